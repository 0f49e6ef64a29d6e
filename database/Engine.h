#pragma once

// A keyed connection to one SQLCipher file and the statement helpers the channels use.
// Internal to the database layer; every failure throws DatabaseError with the engine's text.

#include <sys/types.h>

#include <QByteArray>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace vt::engine {

// How long a statement waits for a lock another process holds before it fails.
inline constexpr int kBusyTimeoutMs = 1000;

class Connection {
  public:
    // Opens an existing file for reading and writing (never creates one), applies the
    // password and reads the schema, so a missing, foreign, damaged or wrongly keyed file
    // fails here without a byte of it changed.
    Connection(const QString& path, const QString& password);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Whether this connection still stands for the file now at `path` with `password`
    // (the same file, not one put in its place, and not a file that could only be read when
    // the connection was made and can now be written).
    bool serves(const QString& path, const QString& password) const;

    sqlite3* handle() const { return db_; }
    [[noreturn]] void fail() const;  // throws the engine's last error text

    void exec(const char* sql);  // a statement without values or rows

  private:
    sqlite3* db_ = nullptr;
    QString path_;
    QString password_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    bool readOnly_ = false;
};

// A prepared statement, finalized when it goes out of scope.
class Statement {
  public:
    Statement(Connection& connection, const QString& text);  // one statement only
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    sqlite3_stmt* get() const { return stmt_; }
    bool step();  // true for a row, false when done; throws on error
    void bindNull(int index);
    void bindInt(int index, qint64 value);
    void bindDouble(int index, double value);
    void bindText(int index, const QString& value);
    void bindBlob(int index, const QByteArray& value);

  private:
    Connection& connection_;
    sqlite3_stmt* stmt_ = nullptr;
};

// A write transaction that rolls back unless committed.
class Transaction {
  public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    void commit();

  private:
    Connection& connection_;
    bool open_ = true;
};

// Quotes a table or column name for the engine.
QString quoteName(const QString& name);

}  // namespace vt::engine
