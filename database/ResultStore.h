#pragma once

// The open result of a channel, held whole in memory: per column one type byte and one
// 64-bit cell per row (an integer, a double, or the place of a text or blob in the
// column's arena), and a row index in display order that sorting permutes. Texts are kept
// as the engine's UTF-8 and stored once per column while a column repeats its texts (school
// names, regions, batches); the QString of a cell is formed on demand.

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <vector>

#include "database/Channel.h"

struct sqlite3_stmt;

namespace vt {

class ResultStore : public ResultSet {
  public:
    enum class Kind : std::uint8_t { Null, Integer, Real, Text, Blob };

    // One value as the engine gave it; views point into the store.
    struct Value {
        Kind kind = Kind::Null;
        qint64 integer = 0;
        double real = 0;
        QByteArrayView bytes;  // UTF-8 of a text, or the bytes of a blob
    };

    // Where a column of the result comes from, when it can be written back.
    struct Origin {
        QString column;        // the table's column name; empty when not writable
        QString declaredType;  // the column's declared type
    };

    ResultStore(QStringList names, std::vector<Origin> origins, QString table, bool keyed);

    // Appends one row from the statement's current row; the key is column 0 when keyed.
    void appendRow(sqlite3_stmt* stmt);
    // Appends a row from a statement whose columns are (in order) the writable columns.
    int appendFrom(qint64 key, sqlite3_stmt* stmt, const std::vector<int>& columns);
    // Replaces values of one stored row from a statement over the given columns.
    void replaceFrom(int storageRow, sqlite3_stmt* stmt, const std::vector<int>& columns);

    int rowCount() const override { return static_cast<int>(order_.size()); }
    int columnCount() const override { return static_cast<int>(names_.size()); }
    QString columnName(int column) const override { return names_[column]; }
    QString text(int row, int column) const override;
    bool editable(int column) const override;
    bool hasRowKeys() const override { return keyed_; }

    Value value(int row, int column) const;  // display row
    QByteArray bytes(int row, int column) const;
    int columnIndex(const QString& name) const;  // -1 when absent; case-insensitive
    const QString& table() const { return table_; }
    const Origin& origin(int column) const { return origins_[column]; }
    qint64 key(int row) const { return keys_[order_[row]]; }
    int storageRow(int row) const { return static_cast<int>(order_[row]); }
    void removeRow(int row);  // from the display order

    // Stable sort of the display order by one column; NULLs first ascending, numbers by
    // value, text by the collation of Chinese in China (pinyin), blobs by bytes.
    void sortBy(int column, bool descending);
    void resetOrder();
    void finishLoading();  // gives back memory held for growth

    static QString textOf(const Value& v);

  private:
    // Places of the texts already in a column's arena, found by their bytes.
    struct Interner {
        std::vector<std::uint64_t> places;  // place + 1; 0 marks a free entry
        std::size_t count = 0;
        std::size_t seen = 0;
    };
    struct Column {
        std::vector<Kind> kinds;
        std::vector<std::int64_t> cells;
        std::vector<char> arena;  // per value: its length (LEB128), then its bytes
        std::unique_ptr<Interner> interner = std::make_unique<Interner>();
    };
    void store(Column& c, std::size_t at, sqlite3_stmt* stmt, int index);
    static std::int64_t append(Column& c, const char* p, std::size_t n);
    static std::int64_t intern(Column& c, const char* p, std::size_t n);
    Value get(const Column& c, std::size_t storageRow) const;

    QStringList names_;
    std::vector<Origin> origins_;
    QString table_;
    bool keyed_;
    std::vector<Column> columns_;
    std::vector<qint64> keys_;
    std::vector<std::uint32_t> order_;
    std::size_t stored_ = 0;
};

}  // namespace vt
