/*
 * Joins and splits the connection text of provider prefix, path, password key and password, and
 * gives the database file's full path.
 */
#include "database/Connection.h"

#include "platform/Errors.h"
#include "platform/ExeDir.h"

namespace vt {

QString connectionText(const QString& path, const QString& password) {
    return kConnectionProvider + path + kConnectionPasswordKey + password;
}

ConnectionTarget parseConnectionText(const QString& text) {
    if (text.isEmpty()) throw DatabaseError(QStringLiteral("连接字符串为空，未指定数据库文件"));
    if (!text.startsWith(kConnectionProvider))
        throw DatabaseError(QStringLiteral("无法识别的数据库提供程序"));
    // The last occurrence of the password key is used, so a path that itself contains the key text
    // still splits at the real password.
    const qsizetype key = text.lastIndexOf(kConnectionPasswordKey);
    // Not found (-1) also lands here, because it is below the provider length.
    if (key < kConnectionProvider.size())
        throw DatabaseError(QStringLiteral("连接字符串中缺少数据库密码"));
    return {text.mid(kConnectionProvider.size(), key - kConnectionProvider.size()),
            text.mid(key + kConnectionPasswordKey.size())};
}

QString databasePath() { return exeDir() + kDatabaseFileName; }

}  // namespace vt
