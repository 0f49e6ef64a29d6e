#include "database/Engine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include "platform/Errors.h"

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

namespace vt::engine {

namespace {

bool identify(const QString& path, dev_t& device, ino_t& inode, off_t* size = nullptr) {
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
    device = st.st_dev;
    inode = st.st_ino;
    if (size) *size = st.st_size;
    return true;
}

}  // namespace

// A channel and its connection live on the GUI thread alone, so the engine's locking is off.
Connection::Connection(const QString& path, const QString& password)
    : path_(path), password_(password) {
    off_t size = 0;
    const bool exists = identify(path, device_, inode_, &size);
    // An empty file would pass for an empty database; it is no database of ours.
    if (exists && size == 0) throw DatabaseError(QString::fromUtf8(sqlite3_errstr(SQLITE_NOTADB)));
    const QByteArray file = QFile::encodeName(path);
    const int rc = sqlite3_open_v2(
        file.constData(), &db_,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_PRIVATECACHE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString message =
            db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw DatabaseError(message);
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    sqlite3_extended_result_codes(db_, 0);
    try {
        const QByteArray key = password.toUtf8();
        if (sqlite3_key(db_, key.constData(), static_cast<int>(key.size())) != SQLITE_OK) fail();
        // The key is only checked when the first page is read.
        exec("select count(*) from sqlite_master");
        // The engine falls back to reading when the file cannot be written.
        readOnly_ = sqlite3_db_readonly(db_, "main") == 1;
    } catch (...) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw;
    }
}

Connection::~Connection() {
    if (db_) sqlite3_close_v2(db_);
}

bool Connection::serves(const QString& path, const QString& password) const {
    if (path != path_ || password != password_) return false;
    dev_t device;
    ino_t inode;
    if (!identify(path, device, inode) || device != device_ || inode != inode_) return false;
    // A file made writable again is opened anew, so writes work without a restart.
    return !readOnly_ || ::access(QFile::encodeName(path).constData(), W_OK) != 0;
}

void Connection::fail() const { throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(db_))); }

void Connection::exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message =
            error ? QString::fromUtf8(error) : QString::fromUtf8(sqlite3_errmsg(db_));
        sqlite3_free(error);
        throw DatabaseError(message);
    }
}

Statement::Statement(Connection& connection, const QString& text) : connection_(connection) {
    const QByteArray utf8 = text.toUtf8();
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(connection.handle(), utf8.constData(), static_cast<int>(utf8.size()),
                           &stmt_, &tail) != SQLITE_OK)
        connection.fail();
    if (!stmt_) throw DatabaseError(QStringLiteral("语句为空"));
    // Whatever follows the first statement is refused rather than silently dropped.
    for (const char* p = tail; p && *p; ++p) {
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n' && *p != ';') {
            sqlite3_finalize(stmt_);
            stmt_ = nullptr;
            throw DatabaseError(QStringLiteral("语句结束后还有多余的字符"));
        }
    }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    connection_.fail();
}

void Statement::bindNull(int index) { sqlite3_bind_null(stmt_, index); }

void Statement::bindInt(int index, qint64 value) { sqlite3_bind_int64(stmt_, index, value); }

void Statement::bindDouble(int index, double value) { sqlite3_bind_double(stmt_, index, value); }

void Statement::bindText(int index, const QString& value) {
    sqlite3_bind_text16(stmt_, index, value.utf16(), static_cast<int>(value.size() * 2),
                        SQLITE_TRANSIENT);
}

void Statement::bindBlob(int index, const QByteArray& value) {
    // A null pointer would bind NULL; an empty stream is an empty blob.
    sqlite3_bind_blob(stmt_, index, value.isEmpty() ? "" : value.constData(),
                      static_cast<int>(value.size()), SQLITE_TRANSIENT);
}

Transaction::Transaction(Connection& connection) : connection_(connection) {
    connection_.exec("begin immediate");
}

Transaction::~Transaction() {
    if (open_) sqlite3_exec(connection_.handle(), "rollback", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
    connection_.exec("commit");
    open_ = false;
}

QString quoteName(const QString& name) {
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

}  // namespace vt::engine
