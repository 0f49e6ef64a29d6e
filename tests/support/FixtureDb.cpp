/*
 * Creates and reads small SQLite files for tests, keyed through sqlite3_key when a password is
 * given. The local Db type owns one connection for a single call. Its run() executes a list of
 * statement strings in one transaction, binding blobs to '?' in order and rolling back on failure.
 * The constructor, exec(), rows() and dump() each open their own Db, so no connection outlives a
 * call. runSelect() turns a query's rows into QVariant lists by the engine's type for each value.
 */
#include "FixtureDb.h"

#include <QDir>
#include <QFile>

#include "platform/Errors.h"

// Must come before the header so that sqlite3.h declares sqlite3_key.
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

namespace vt::test {

namespace {

// A null handle means the engine could not allocate a connection at all, so there is no error text
// to read.
[[noreturn]] void fail(sqlite3* db, const QString& what) {
    throw DatabaseError(what + QStringLiteral(": ") +
                        (db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("no memory")));
}

struct Db {
    sqlite3* handle = nullptr;
    Db(const QString& path, const QString& password, bool create) {
        const QByteArray file = QFile::encodeName(path);
        int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
        if (sqlite3_open_v2(file.constData(), &handle, flags, nullptr) != SQLITE_OK)
            fail(handle, QStringLiteral("open ") + path);
        if (password.isEmpty()) return;  // a plain, unencrypted file
        const QByteArray key = password.toUtf8();
        if (sqlite3_key(handle, key.constData(), static_cast<int>(key.size())) != SQLITE_OK)
            fail(handle, QStringLiteral("key"));
    }
    ~Db() { sqlite3_close_v2(handle); }
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    // `nextBlob` runs across every statement of the call, so blobs are taken in the order their
    // '?' appear in the whole list. Blobs left over raise no error.
    void run(const QStringList& statements, const QList<QByteArray>& blobs) {
        qsizetype nextBlob = 0;
        if (sqlite3_exec(handle, "begin", nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(handle, QStringLiteral("begin"));
        for (const QString& statement : statements) {
            const QByteArray text = statement.toUtf8();
            const char* tail = text.constData();
            const char* end = tail + text.size();
            // One string may hold several statements. sqlite3_prepare_v2 compiles the first and
            // moves `tail` past it, so the loop walks them all. Example: "create table a(x);
            // insert into a values(?)" prepares twice and takes one blob.
            while (tail < end) {
                sqlite3_stmt* stmt = nullptr;
                if (sqlite3_prepare_v2(handle, tail, static_cast<int>(end - tail), &stmt, &tail) !=
                    SQLITE_OK) {
                    // The message is read before the rollback, which could replace the engine's
                    // last error text.
                    const QString message = QString::fromUtf8(sqlite3_errmsg(handle));
                    sqlite3_exec(handle, "rollback", nullptr, nullptr, nullptr);
                    throw DatabaseError(statement + QStringLiteral(": ") + message);
                }
                if (!stmt) continue;  // blanks or a comment
                for (int i = 1; i <= sqlite3_bind_parameter_count(stmt); ++i) {
                    if (nextBlob >= blobs.size()) {
                        sqlite3_finalize(stmt);
                        sqlite3_exec(handle, "rollback", nullptr, nullptr, nullptr);
                        throw DatabaseError(statement + QStringLiteral(": too few blobs"));
                    }
                    const QByteArray& b = blobs[nextBlob++];
                    sqlite3_bind_blob(stmt, i, b.constData(), static_cast<int>(b.size()),
                                      SQLITE_TRANSIENT);
                }
                int rc;
                // Rows a statement returns are stepped through and dropped, so a select in the
                // list runs without adding anything.
                while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
                }
                sqlite3_finalize(stmt);
                if (rc != SQLITE_DONE) {
                    const QString message = QString::fromUtf8(sqlite3_errmsg(handle));
                    sqlite3_exec(handle, "rollback", nullptr, nullptr, nullptr);
                    throw DatabaseError(statement + QStringLiteral(": ") + message);
                }
            }
        }
        if (sqlite3_exec(handle, "commit", nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(handle, QStringLiteral("commit"));
    }
};

}  // namespace

// Any earlier file is removed first, so the database starts empty instead of adding to an old one.
// The connection closes when `db` leaves scope.
FixtureDb::FixtureDb(const QString& folder, const QStringList& statements,
                     const QList<QByteArray>& blobs, const QString& fileName,
                     const QString& password)
    : path_(QDir(folder).filePath(fileName)), password_(password) {
    QDir().mkpath(folder);
    QFile::remove(path_);
    Db db(path_, password_, true);
    db.run(statements, blobs);
}

// Opens without the create flag, so a missing file fails at open instead of being made empty.
void FixtureDb::exec(const QStringList& statements, const QList<QByteArray>& blobs) const {
    Db db(path_, password_, false);
    db.run(statements, blobs);
}

namespace {

// Only the first statement of `select` is prepared, since no tail pointer is asked for.
QList<QVariantList> runSelect(sqlite3* handle, const QString& select) {
    const QByteArray text = select.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(handle, text.constData(), static_cast<int>(text.size()), &stmt,
                           nullptr) != SQLITE_OK)
        fail(handle, select);
    QList<QVariantList> out;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        QVariantList row;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_INTEGER:
                    row.append(QVariant::fromValue<qint64>(sqlite3_column_int64(stmt, c)));
                    break;
                case SQLITE_FLOAT:
                    row.append(sqlite3_column_double(stmt, c));
                    break;
                case SQLITE_TEXT:
                    // The byte count from sqlite3_column_bytes bounds the conversion, not a
                    // terminating NUL.
                    row.append(QString::fromUtf8(
                        reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                        sqlite3_column_bytes(stmt, c)));
                    break;
                case SQLITE_BLOB: {
                    // For a zero-length blob the engine returns a null pointer; with size 0 this
                    // gives an empty QByteArray.
                    const void* p = sqlite3_column_blob(stmt, c);
                    row.append(
                        QByteArray(static_cast<const char*>(p), sqlite3_column_bytes(stmt, c)));
                    break;
                }
                default:
                    row.append(QVariant());
            }
        }
        out.append(row);
    }
    sqlite3_finalize(stmt);
    // A step error after some rows throws, and the rows already read are lost.
    if (rc != SQLITE_DONE) fail(handle, select);
    return out;
}

}  // namespace

QList<QVariantList> FixtureDb::rows(const QString& statement) const {
    Db db(path_, password_, false);
    return runSelect(db.handle, statement);
}

QList<QVariantList> FixtureDb::dump() const {
    Db db(path_, password_, false);
    QList<QVariantList> out = runSelect(db.handle, QStringLiteral("pragma integrity_check"));
    for (const QString& create : schema()) {
        // section(' ', 2, 2) takes the third space-separated word, which is the table name after
        // "create" and "table". This works because no table name holds a space; the bracketed
        // names use full-width parentheses. Example: "create table 批次线 (..." gives 批次线.
        const QString table = create.section(QLatin1Char(' '), 2, 2);
        out.append(QVariantList{table});
        // Putting rowid first and ordering by it makes dumps comparable between runs.
        out += runSelect(db.handle,
                         QStringLiteral("select rowid, * from %1 order by rowid").arg(table));
    }
    return out;
}

QStringList FixtureDb::schema() {
    return {
        QStringLiteral("create table 高校录 (校名 text, 所在地 text, 院校特色 text, 高校隶属 text, "
                       "办学层次 text, 学校网址 text)"),
        QStringLiteral(
            "create table 各高校历年分数线 (校名 text, 分科 text, 年份 integer, 最低 real, "
            "最高 real, 平均 real, 录取人数 integer, 录取批次 text)"),
        QStringLiteral(
            "create table 专业分数线 (专业名称 text, 校名 text, 平均分 real, 最高分 real, "
            "考生地区 text, 科别 text, 年份 integer, 批次 text)"),
        QStringLiteral("create table 批次线 (年份 integer, 考生所在地 text, 文理分科 text, "
                       "批次名称 text, 最低控制分数线 real)"),
        QStringLiteral(
            "create table 全国第四轮学科评估结果（2017年） (学科类别 text, 学科代码 text, "
            "学科名称 text, 学校代码 text, 校名 text, 评估结果 text, 位次百分位 text)"),
        QStringLiteral("create table 政策文件 (分类 text, 文件标题 text, 内容 blob)"),
        QStringLiteral("create table 拟合批次线 (年份 text, 批次 text, 分数 real)"),
        QStringLiteral(
            "create table 平行投档分数线（普通类） (校名 text, 专业名称 text, 分数线 real, "
            "位次 integer)"),
    };
}

}  // namespace vt::test
