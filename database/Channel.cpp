/*
 * Runs a channel's statements against the engine and keeps the whole result in a ResultStore,
 * which the cursor, the sort and the grid all read from. A channel turns its connection text into
 * a keyed connection that channels on the same file share. Open first tries the statement with the
 * row key prepended, and only a result that kept the key accepts writes through
 * Edit/SetFieldBlob/Post, SetCellText, InsertRow and DeleteRow. Each write runs in a transaction,
 * requires exactly one affected row, and rereads the written columns before it changes the
 * in-memory row. SetSQL drops parameters, and Close drops the sort and pending edits.
 */
#include "database/Channel.h"

#include <QFile>
#include <cmath>
#include <memory>
#include <vector>

#include "database/Connection.h"
#include "database/Dialect.h"
#include "database/Engine.h"
#include "database/ResultStore.h"
#include "platform/AnsiCodec.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

namespace vt {

namespace {

// Strips one leading ':', '@' or '$', so a value set for ":year" and the engine's parameter name
// ":year" meet under the same key "year". A name without a prefix is kept as it is.
QString paramKey(const QString& name) {
    if (name.startsWith(QLatin1Char(':')) || name.startsWith(QLatin1Char('@')) ||
        name.startsWith(QLatin1Char('$')))
        return name.mid(1);
    return name;
}

// The engine's type affinity of a declared column type.
enum class Affinity { Integer, Text, Blob, Real, Numeric };

// The rules are checked in this order and the first match wins. For example, "BIGINT" is Integer
// and "VARCHAR(20)" is Text. "FLOATING POINT" is Integer, because "POINT" contains INT. An empty
// type is Blob, and "DECIMAL" falls through to Numeric.
Affinity affinityOf(const QString& declared) {
    const QString t = declared.toUpper();
    if (t.contains(QLatin1String("INT"))) return Affinity::Integer;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) ||
        t.contains(QLatin1String("TEXT")))
        return Affinity::Text;
    if (t.isEmpty() || t.contains(QLatin1String("BLOB"))) return Affinity::Blob;
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) ||
        t.contains(QLatin1String("DOUB")))
        return Affinity::Real;
    return Affinity::Numeric;
}

}  // namespace

TADOQuery::TADOQuery(QObject* parent) : QObject(parent) {}

TADOQuery::~TADOQuery() = default;

namespace {

// The open connections, one for each file and password, shared by the channels that read
// that file: opening one derives the key from the password, which takes tens of
// milliseconds, so it is done once and not once for each channel. A connection whose file
// was replaced no longer serves and gives way to a new one; it closes when the last channel
// lets it go. Every use is on the GUI thread and finishes before the next begins.
std::shared_ptr<engine::Connection> sharedConnection(const ConnectionTarget& target) {
    // Weak pointers, so the registry never keeps a connection alive by itself; the channels'
    // shared pointers are what own each connection.
    static std::vector<std::weak_ptr<engine::Connection>> open;
    // Dropping expired entries first means every entry left in the loop below locks to a live
    // connection.
    std::erase_if(open, [](const std::weak_ptr<engine::Connection>& c) { return c.expired(); });
    for (const std::weak_ptr<engine::Connection>& entry : open)
        if (std::shared_ptr<engine::Connection> c = entry.lock();
            c->serves(target.path, target.password))
            return c;
    // Nothing matched, so a new connection is opened and registered; the caller's pointer is its
    // only owner.
    auto made = std::make_shared<engine::Connection>(target.path, target.password);
    open.push_back(made);
    return made;
}

}  // namespace

// The connection text is parsed on every call, so a changed ConnectionString takes effect at the
// next use. An empty or unrecognised text throws DatabaseError before any connection is touched.
engine::Connection& TADOQuery::connection() {
    const ConnectionTarget target = parseConnectionText(ConnectionString);
    if (!connection_ || !connection_->serves(target.path, target.password)) {
        // Releasing the old pointer first lets the registry drop that connection if no other
        // channel holds it, before a match is looked for.
        connection_.reset();
        connection_ = sharedConnection(target);
    }
    return *connection_;
}

bool TADOQuery::Active() const { return result_ != nullptr; }

// Edit state is dropped even on a closed channel. closed() is emitted only when a result was
// actually released, so repeated Close calls signal once.
void TADOQuery::Close() {
    editing_ = false;
    pending_.clear();
    if (!result_) return;
    result_.reset();
    sort_.clear();
    emit closed();
}

// Parameters belong to one statement, so values must be set after SetSQL, not before.
void TADOQuery::SetSQL(const QString& statement) {
    Close();
    sql_ = statement;
    params_.clear();
}

QString TADOQuery::SQL() const { return sql_; }

void TADOQuery::SetParamText(const QString& name, const QString& value) {
    params_[paramKey(name)] = Param{false, value, {}};
}

void TADOQuery::SetParamBlob(const QString& name, const QByteArray& bytes) {
    params_[paramKey(name)] = Param{true, {}, bytes};
}

// Every parameter the statement names needs a value, otherwise DatabaseError. Values set but not
// named in the statement are ignored. Indices run from 1, as the engine counts them.
void TADOQuery::bindParams(void* handle) const {
    auto* stmt = static_cast<sqlite3_stmt*>(handle);
    for (int i = 1; i <= sqlite3_bind_parameter_count(stmt); ++i) {
        const char* raw = sqlite3_bind_parameter_name(stmt, i);
        const QString name = raw ? paramKey(QString::fromUtf8(raw)) : QString();
        const auto it = params_.find(name);
        if (it == params_.end())
            throw DatabaseError(QStringLiteral("参数 %1 没有值").arg(raw ? raw : "?"));
        const Param& p = it->second;
        // An empty blob is bound from a non-null empty buffer, so it stores a zero-length blob
        // rather than NULL. Text length is given in bytes (UTF-16 units × 2), and SQLITE_TRANSIENT
        // makes the engine take its own copy.
        if (p.blob)
            sqlite3_bind_blob(stmt, i, p.bytes.isEmpty() ? "" : p.bytes.constData(),
                              static_cast<int>(p.bytes.size()), SQLITE_TRANSIENT);
        else
            sqlite3_bind_text16(stmt, i, p.text.utf16(), static_cast<int>(p.text.size() * 2),
                                SQLITE_TRANSIENT);
    }
}

// Closing first means any throw below leaves the channel closed, never showing the previous
// result.
void TADOQuery::Open() {
    Close();
    const QString statement = sql::toEngineDialect(sql_);
    engine::Connection& db = connection();

    // Single-table selects carry the row key along, so their rows can be written back.
    std::unique_ptr<engine::Statement> stmt;
    bool keyed = false;
    const QString withKey = sql::withRowKey(statement);
    if (!withKey.isEmpty()) {
        try {
            stmt = std::make_unique<engine::Statement>(db, withKey);
            // The prepended key counts only when the engine traces result column 0 back to a
            // table; otherwise the plain statement is prepared instead.
            const char* keyTable = sqlite3_column_table_name(stmt->get(), 0);
            keyed = keyTable != nullptr;
            if (!keyed) stmt.reset();
        } catch (const DatabaseError&) {
            stmt.reset();  // a table without row keys: read it as written
        }
    }
    if (!stmt) stmt = std::make_unique<engine::Statement>(db, statement);
    sqlite3_stmt* s = stmt->get();
    // With the key in column 0, the user's columns start at 1. For example, "select a,b from t"
    // runs as "select _rowid_, a,b from t": the engine reports 3 columns, and columns becomes 2.
    const int first = keyed ? 1 : 0;
    const int columns = sqlite3_column_count(s) - first;
    if (columns <= 0 && !keyed) throw DatabaseError(QStringLiteral("该语句不返回记录集"));

    QString table;
    if (keyed) table = QString::fromUtf8(sqlite3_column_table_name(s, 0));
    QStringList names;
    std::vector<ResultStore::Origin> origins;
    for (int c = 0; c < columns; ++c) {
        names.append(QString::fromUtf8(sqlite3_column_name(s, c + first)));
        ResultStore::Origin origin;
        const char* t = sqlite3_column_table_name(s, c + first);
        const char* o = sqlite3_column_origin_name(s, c + first);
        // A column gets an origin only when it comes from the keyed table itself; expressions and
        // columns without a traced table keep a default Origin.
        if (keyed && t && o && table == QString::fromUtf8(t)) {
            origin.column = QString::fromUtf8(o);
            const char* d = sqlite3_column_decltype(s, c + first);
            origin.declaredType = d ? QString::fromUtf8(d) : QString();
        }
        origins.push_back(origin);
    }
    // Parameters are bound after the column metadata is read and before the first step fetches a
    // row.
    bindParams(s);
    auto result = std::make_unique<ResultStore>(names, std::move(origins), table, keyed);
    while (stmt->step()) result->appendRow(s);
    result->finishLoading();

    // The cursor starts on the first row, and eof_ is already true for an empty result.
    result_ = std::move(result);
    cursor_ = 0;
    eof_ = result_->rowCount() == 0;
    emit opened();
}

// Unlike Open, this leaves any open result and its cursor untouched. The commit is reached only
// after every step has succeeded.
void TADOQuery::ExecSQL() {
    engine::Connection& db = connection();
    engine::Statement stmt(db, sql::toEngineDialect(sql_));
    bindParams(stmt.get());
    engine::Transaction transaction(db);
    while (stmt.step()) {
    }
    transaction.commit();
}

void TADOQuery::checkActive() const {
    if (!result_)
        throw DatabaseError(QStringLiteral("%1: 不能对关闭的数据集执行此操作").arg(objectName()));
}

int TADOQuery::RecordCount() const {
    checkActive();
    return result_->rowCount();
}

void TADOQuery::First() {
    checkActive();
    cursor_ = 0;
    eof_ = result_->rowCount() == 0;
}

// For example, with 3 rows and the cursor at 2, Next leaves the cursor at 2 and sets eof_.
void TADOQuery::Next() {
    checkActive();
    if (cursor_ + 1 < result_->rowCount())
        ++cursor_;
    else
        eof_ = true;
}

// A closed channel reads as at end, so a read loop on it stops at once instead of throwing.
bool TADOQuery::Eof() const { return !result_ || eof_; }

int TADOQuery::FieldCount() const { return result_ ? result_->columnCount() : 0; }

QString TADOQuery::FieldName(int column) const {
    checkActive();
    if (column < 0 || column >= result_->columnCount())
        throw DatabaseError(QStringLiteral("列序号 %1 超出范围").arg(column));
    return result_->columnName(column);
}

int TADOQuery::fieldIndex(const QString& name) const {
    checkActive();
    const int index = result_->columnIndex(name);
    if (index < 0)
        throw DatabaseError(QStringLiteral("%1: 未找到字段 '%2'").arg(objectName(), name));
    return index;
}

// Assumes an open result; every caller passes through checkActive first, directly or via
// fieldIndex or checkWritable.
int TADOQuery::currentRow() const { return result_->rowCount() == 0 ? -1 : cursor_; }

// An empty result gives an empty text instead of throwing, but an unknown column name still
// throws.
QString TADOQuery::FieldText(const QString& name) const {
    const int column = fieldIndex(name);
    const int row = currentRow();
    return row < 0 ? QString() : result_->text(row, column);
}

QByteArray TADOQuery::FieldBlob(const QString& name) const {
    const int column = fieldIndex(name);
    const int row = currentRow();
    return row < 0 ? QByteArray() : result_->bytes(row, column);
}

void TADOQuery::checkWritable() const {
    checkActive();
    if (!result_->hasRowKeys())
        throw DatabaseError(QStringLiteral("%1: 该结果集不可更新").arg(objectName()));
}

void TADOQuery::checkRow(int row) const {
    if (row < 0 || row >= result_->rowCount())
        throw DatabaseError(QStringLiteral("行号 %1 超出范围").arg(row));
}

// Starting an edit discards any unposted values from an earlier Edit.
void TADOQuery::Edit() {
    checkWritable();
    if (currentRow() < 0)
        throw DatabaseError(QStringLiteral("%1: 数据集为空，无法编辑").arg(objectName()));
    editing_ = true;
    pending_.clear();
}

// The name is resolved first, so an unknown column throws even outside edit mode. Values are kept
// by column index, and a second value for the same column replaces the first.
void TADOQuery::SetFieldBlob(const QString& name, const QByteArray& v) {
    const int column = fieldIndex(name);
    if (!editing_) throw DatabaseError(QStringLiteral("%1: 数据集不在编辑状态").arg(objectName()));
    if (!result_->editable(column))
        throw DatabaseError(QStringLiteral("%1: 字段 '%2' 不可修改").arg(objectName(), name));
    pending_[column] = v;
}

// Edit mode with no pending column just ends, without a write.
void TADOQuery::Post() {
    if (!editing_) return;
    checkWritable();
    const int row = currentRow();
    checkRow(row);
    if (!pending_.empty()) {
        std::vector<int> columns;
        QString sets;
        QString names;
        // pending_ is ordered by column index, so this loop and the binding loop below visit
        // columns in the same order. For example, pending columns 3 and 1 give "c1 = ?,c3 = ?",
        // bound at 1 and 2, with the key at 3.
        for (const auto& [column, bytes] : pending_) {
            const QString name = engine::quoteName(result_->origin(column).column);
            if (!columns.empty()) {
                sets += QLatin1Char(',');
                names += QLatin1Char(',');
            }
            sets += name + QStringLiteral(" = ?");
            names += name;
            columns.push_back(column);
        }
        const QString table = engine::quoteName(result_->table());
        engine::Connection& db = connection();
        engine::Transaction transaction(db);
        {
            engine::Statement update(
                db, QStringLiteral("update %1 set %2 where _rowid_ = ?").arg(table, sets));
            int index = 1;
            for (const auto& [column, bytes] : pending_) update.bindBlob(index++, bytes);
            update.bindInt(index, result_->key(row));
            update.step();
            // Exactly one changed row shows the key still names the row. Zero means no row has
            // that key any more, and the throw skips the commit.
            if (sqlite3_changes(db.handle()) != 1)
                throw DatabaseError(QStringLiteral("%1: 要修改的记录已不存在").arg(objectName()));
        }
        // The reread takes the values as the engine stored them after its type conversion, so the
        // in-memory row matches the table.
        engine::Statement reread(
            db, QStringLiteral("select %1 from %2 where _rowid_ = ?").arg(names, table));
        reread.bindInt(1, result_->key(row));
        if (!reread.step())
            throw DatabaseError(QStringLiteral("%1: 要修改的记录已不存在").arg(objectName()));
        // The commit comes before the in-memory change. row is a display position and is passed
        // through storageRow for the replace.
        transaction.commit();
        result_->replaceFrom(result_->storageRow(row), reread.get(), columns);
    }
    // This point is reached only after a successful write; a throw above keeps editing_ and
    // pending_, so the caller can Post again or Close.
    editing_ = false;
    pending_.clear();
}

// The direction is the word after the last blank, and only ASC or DESC count. "Score desc" sorts
// column "Score" descending. "Total Score" has no direction word and is looked up whole. An
// unknown column throws in fieldIndex before sort_ changes.
void TADOQuery::SetSort(const QString& sortText) {
    checkActive();
    const QString text = sortText.trimmed();
    if (text.isEmpty()) {
        result_->resetOrder();
    } else {
        QString column = text;
        bool descending = false;
        const qsizetype blank = text.lastIndexOf(QLatin1Char(' '));
        if (blank > 0) {
            const QString direction = text.mid(blank + 1);
            if (direction.compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0) {
                descending = true;
                column = text.left(blank).trimmed();
            } else if (direction.compare(QLatin1String("ASC"), Qt::CaseInsensitive) == 0) {
                column = text.left(blank).trimmed();
            }
        }
        result_->sortBy(fieldIndex(column), descending);
    }
    sort_ = sortText;
    // Any re-order sends the cursor back to the first row.
    cursor_ = 0;
    eof_ = result_->rowCount() == 0;
    emit sorted();
}

QString TADOQuery::Sort() const { return sort_; }

// The text is converted by the column's declared type before binding. For an INTEGER column, "12"
// binds 12 and "12.5" throws ConvertError. For a REAL column, "12.5" binds 12.5.
void TADOQuery::SetCellText(int row, int column, const QString& text) {
    checkWritable();
    checkRow(row);
    if (!result_->editable(column))
        throw DatabaseError(QStringLiteral("%1: 该列不可修改").arg(objectName()));
    const ResultStore::Origin& origin = result_->origin(column);
    const QString name = engine::quoteName(origin.column);
    const QString table = engine::quoteName(result_->table());
    engine::Connection& db = connection();
    engine::Statement update(
        db, QStringLiteral("update %1 set %2 = ? where _rowid_ = ?").arg(table, name));
    if (text.isEmpty()) {
        update.bindNull(1);
    } else {
        switch (affinityOf(origin.declaredType)) {
            case Affinity::Integer: {
                long double v;
                // The 9.2e18 bound keeps the cast to qint64 inside its range, whose largest value
                // is about 9.22e18.
                if (!tryTextToNumber(text, v) || v != std::trunc(v) || std::fabs(v) > 9.2e18L)
                    throw ConvertError(
                        QStringLiteral("'%1' is not a valid integer value").arg(text));
                update.bindInt(1, static_cast<qint64>(v));
                break;
            }
            case Affinity::Real:
            case Affinity::Numeric:
                update.bindDouble(1, static_cast<double>(textToNumber(text)));
                break;
            case Affinity::Blob:
                // A column with no declared type gets the text as text, while a declared BLOB
                // column gets the bytes toAnsi produces.
                if (origin.declaredType.isEmpty())
                    update.bindText(1, text);
                else
                    update.bindBlob(1, toAnsi(text));
                break;
            case Affinity::Text:
                update.bindText(1, text);
                break;
        }
    }
    update.bindInt(2, result_->key(row));
    // The transaction opens only after binding, so a ConvertError above is thrown before any
    // transaction exists.
    engine::Transaction transaction(db);
    update.step();
    if (sqlite3_changes(db.handle()) != 1)
        throw DatabaseError(QStringLiteral("%1: 要修改的记录已不存在").arg(objectName()));
    engine::Statement reread(
        db, QStringLiteral("select %1 from %2 where _rowid_ = ?").arg(name, table));
    reread.bindInt(1, result_->key(row));
    if (!reread.step())
        throw DatabaseError(QStringLiteral("%1: 要修改的记录已不存在").arg(objectName()));
    transaction.commit();
    // Only the edited column of that row is replaced, and rowsChanged then lets the grid repaint.
    result_->replaceFrom(result_->storageRow(row), reread.get(), {column});
    emit rowsChanged();
}

// Inserts a row of default values, then reads the editable columns back, so the new in-memory row
// shows what the engine filled in. The cursor moves to the display row that appendFrom returns.
int TADOQuery::InsertRow() {
    checkWritable();
    const QString table = engine::quoteName(result_->table());
    std::vector<int> columns;
    QString names;
    for (int c = 0; c < result_->columnCount(); ++c) {
        if (!result_->editable(c)) continue;
        if (!columns.empty()) names += QLatin1Char(',');
        names += engine::quoteName(result_->origin(c).column);
        columns.push_back(c);
    }
    engine::Connection& db = connection();
    engine::Transaction transaction(db);
    {
        engine::Statement insert(db, QStringLiteral("insert into %1 default values").arg(table));
        insert.step();
    }
    // Read right after the insert, on the same connection and inside the transaction, so it is
    // this insert's key.
    const qint64 key = sqlite3_last_insert_rowid(db.handle());
    std::unique_ptr<engine::Statement> reread;
    // With no editable column nothing is reread; appendFrom then gets a null statement and only
    // the key.
    if (!columns.empty()) {
        reread = std::make_unique<engine::Statement>(
            db, QStringLiteral("select %1 from %2 where _rowid_ = ?").arg(names, table));
        reread->bindInt(1, key);
        if (!reread->step())
            throw DatabaseError(QStringLiteral("%1: 新记录未能读回").arg(objectName()));
    }
    transaction.commit();
    const int row = result_->appendFrom(key, reread ? reread->get() : nullptr, columns);
    cursor_ = row;
    eof_ = false;
    emit rowsChanged();
    return row;
}

void TADOQuery::DeleteRow(int row) {
    checkWritable();
    checkRow(row);
    engine::Connection& db = connection();
    engine::Transaction transaction(db);
    {
        engine::Statement remove(db, QStringLiteral("delete from %1 where _rowid_ = ?")
                                         .arg(engine::quoteName(result_->table())));
        remove.bindInt(1, result_->key(row));
        remove.step();
        if (sqlite3_changes(db.handle()) != 1)
            throw DatabaseError(QStringLiteral("%1: 要删除的记录已不存在").arg(objectName()));
    }
    transaction.commit();
    result_->removeRow(row);
    // Deleting the last row moves the cursor back one. For example, 3 rows with the cursor at 2:
    // deleting row 2 leaves 2 rows with the cursor at 1. An emptied result keeps cursor 0 with
    // eof_ true.
    if (cursor_ >= result_->rowCount()) cursor_ = std::max(0, result_->rowCount() - 1);
    eof_ = result_->rowCount() == 0;
    emit rowsChanged();
}

ResultSet* TADOQuery::Result() const { return result_.get(); }

bool setUpChannels(TADOQuery& adoQuery1, TADOQuery& ado, TADOQuery& adoQuery2) {
    const QString path = databasePath();
    // The file check comes first, so a missing file leaves each channel's ConnectionString as it
    // was.
    if (!QFile::exists(path)) return false;
    const QString text = connectionText(path);
    adoQuery1.ConnectionString = text;
    ado.ConnectionString = text;
    adoQuery2.ConnectionString = text;
    return true;
}

}  // namespace vt
