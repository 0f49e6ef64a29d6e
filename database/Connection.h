#pragma once

// The database file and the connection text that binds the channels to it.

#include <QString>

namespace vt {

// The database file's bare name; it lies in the executable's folder.
inline const QString kDatabaseFileName = QStringLiteral("浙江省高考填报志愿筛选数据信息.mdb");
// The password the file is encrypted with.
inline const QString kDatabasePassword = QStringLiteral("MavrotPelgin");

// The four pieces: provider and source · path · security and password key · password.
inline const QString kConnectionProvider = QStringLiteral("Provider=SQLCipher;Data Source=");
inline const QString kConnectionPasswordKey =
    QStringLiteral("; Persist Security Info =False;Jet OLEDB:Database Password =");

// The connection text for the database file at `path` with the program's password.
QString connectionText(const QString& path, const QString& password = kDatabasePassword);

struct ConnectionTarget {
    QString path;
    QString password;
};

// Takes path and password out of a connection text of the shape connectionText() writes.
// Throws DatabaseError when the text is empty or names another provider.
ConnectionTarget parseConnectionText(const QString& text);

// The full path of the database file: the executable's folder followed by its bare name.
QString databasePath();

}  // namespace vt
