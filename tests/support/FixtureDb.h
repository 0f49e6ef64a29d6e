#pragma once

// Small databases for tests: a SQLCipher file with the program's password, built from a list
// of statements. Every failure throws vt::DatabaseError with the engine's text.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "database/Connection.h"

namespace vt::test {

class FixtureDb {
  public:
    // Creates (replacing any file there) `fileName` in `folder`, encrypted with `password` (an
    // empty password makes a plain, unencrypted file),
    // and runs `statements` in order in one transaction. Each '?' in a statement is bound to
    // the next value of `blobs` as a blob, in statement order.
    FixtureDb(const QString& folder, const QStringList& statements,
              const QList<QByteArray>& blobs = {}, const QString& fileName = kDatabaseFileName,
              const QString& password = kDatabasePassword);

    QString path() const { return path_; }
    QString connectionString() const { return connectionText(path_, password_); }

    // Runs more statements on the file, '?' bound to `blobs` as above.
    void exec(const QStringList& statements, const QList<QByteArray>& blobs = {}) const;

    // All rows of a select, straight from the engine: qint64, double, QString, QByteArray (blob)
    // or a null QVariant.
    QList<QVariantList> rows(const QString& select) const;

    // The engine's integrity check, then every table of schema(), each as a row holding its
    // name followed by its rows (rowid first, in rowid order); read over one connection.
    QList<QVariantList> dump() const;

    // CREATE TABLE statements for the eight tables the program reads, with the columns it uses.
    static QStringList schema();

  private:
    QString path_;
    QString password_;
};

}  // namespace vt::test
