/*
 * Builds and serves a query result kept column by column. appendRow, appendFrom and replaceFrom
 * pass engine values through store into each column's kinds, cells and byte arena. While loading,
 * texts go through a per-column interner and blobs are always appended; finishLoading drops the
 * interners. Readers reach storage rows through order_, and removeRow, resetOrder and sortBy
 * change only that index, never the stored rows or keys.
 */
#include "database/ResultStore.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <algorithm>
#include <cstring>
#include <numeric>
#include <type_traits>

#include "platform/AnsiCodec.h"
#include "platform/NumberText.h"

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

namespace vt {

// Each name gets one empty column with its own interner, and origins use the same column numbers.
ResultStore::ResultStore(QStringList names, std::vector<Origin> origins, QString table, bool keyed)
    : names_(std::move(names)),
      origins_(std::move(origins)),
      table_(std::move(table)),
      keyed_(keyed),
      columns_(names_.size()) {}

namespace {

// Interning stops for a column whose texts turn out mostly distinct (names, documents):
// checked whenever the count of texts seen reaches a power of two from kInternProbe on.
constexpr std::size_t kInternProbe = 65536;
constexpr std::size_t kInternLargest = 256;  // longer texts are stored as they come

// Decodes the unsigned LEB128 length at p into `length` and returns how many bytes it used. For
// example, bytes 0xAC 0x02 give 0x2C + (2 << 7) = 300 and return 2, and the value's bytes start
// right after them.
std::size_t readLength(const char* p, std::size_t& length) {
    std::size_t n = 0;
    int shift = 0;
    std::size_t used = 0;
    while (true) {
        const auto b = static_cast<unsigned char>(p[used++]);
        n |= static_cast<std::size_t>(b & 0x7F) << shift;
        if (!(b & 0x80)) break;
        shift += 7;
    }
    length = n;
    return used;
}

std::size_t hashOf(const char* p, std::size_t n) { return qHashBits(p, n); }

}  // namespace

// Writes the length seven bits per byte, low bits first, with the high bit set on every byte but
// the last, then the bytes, and returns the offset of the length. For example, n = 300 writes 0xAC
// 0x02. Offsets are kept instead of pointers because the arena may move when it grows.
std::int64_t ResultStore::append(Column& c, const char* p, std::size_t n) {
    const auto place = static_cast<std::int64_t>(c.arena.size());
    std::size_t v = n;
    do {
        const auto b = static_cast<char>((v & 0x7F) | (v > 0x7F ? 0x80 : 0));
        c.arena.push_back(b);
        v >>= 7;
    } while (v);
    c.arena.insert(c.arena.end(), p, p + n);
    return place;
}

// Returns the offset of an equal text already in the arena, or appends the text and records it.
// Without an interner, or for a text over kInternLargest bytes, it just appends.
std::int64_t ResultStore::intern(Column& c, const char* p, std::size_t n) {
    Interner* in = c.interner.get();
    if (!in || n > kInternLargest) return append(c, p, n);
    ++in->seen;
    // At each power of two from 65536 on, the interner is dropped if more than half the texts seen
    // were new (for example 40000 distinct out of 65536), and every later text is appended.
    if (in->seen >= kInternProbe && (in->seen & (in->seen - 1)) == 0 && in->count * 2 > in->seen) {
        c.interner.reset();
        return append(c, p, n);
    }
    // The table stays at most half full and its size is a power of two from 1024, so the mask acts
    // as a modulo and probing always reaches a free entry. At 1024 entries it doubles once 512
    // texts are stored.
    if (in->places.empty() || (in->count + 1) * 2 > in->places.size()) {
        // Grow and re-insert every place.
        std::vector<std::uint64_t> old = std::move(in->places);
        in->places.assign(old.empty() ? 1024 : old.size() * 2, 0);
        const std::size_t mask = in->places.size() - 1;
        for (std::uint64_t entry : old) {
            if (!entry) continue;
            std::size_t len;
            // Entries hold offset + 1, so 0 can mark a free slot, and each text is rehashed from
            // its own bytes in the arena.
            const char* q = c.arena.data() + entry - 1;
            const std::size_t head = readLength(q, len);
            std::size_t i = hashOf(q + head, len) & mask;
            while (in->places[i]) i = (i + 1) & mask;
            in->places[i] = entry;
        }
    }
    const std::size_t mask = in->places.size() - 1;
    std::size_t i = hashOf(p, n) & mask;
    while (const std::uint64_t entry = in->places[i]) {
        std::size_t len;
        const char* q = c.arena.data() + entry - 1;
        const std::size_t head = readLength(q, len);
        if (len == n && std::memcmp(q + head, p, n) == 0)
            return static_cast<std::int64_t>(entry - 1);
        i = (i + 1) & mask;
    }
    const std::int64_t place = append(c, p, n);
    in->places[i] = static_cast<std::uint64_t>(place) + 1;
    ++in->count;
    return place;
}

// Decodes the engine value at `index` into one kind byte and one 64-bit cell, then writes them at
// storage row `at`. It appends when `at` is one past the end and overwrites otherwise.
void ResultStore::store(Column& c, std::size_t at, sqlite3_stmt* stmt, int index) {
    Kind kind = Kind::Null;
    std::int64_t cell = 0;
    switch (sqlite3_column_type(stmt, index)) {
        case SQLITE_INTEGER:
            kind = Kind::Integer;
            cell = sqlite3_column_int64(stmt, index);
            break;
        case SQLITE_FLOAT: {
            kind = Kind::Real;
            const double d = sqlite3_column_double(stmt, index);
            std::memcpy(&cell, &d, sizeof d);
            break;
        }
        case SQLITE_TEXT: {
            kind = Kind::Text;
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, index));
            const auto n = static_cast<std::size_t>(sqlite3_column_bytes(stmt, index));
            // A null pointer is stored as a zero-length text, so the kind stays Text.
            cell = intern(c, p ? p : "", n);
            break;
        }
        case SQLITE_BLOB: {
            kind = Kind::Blob;
            const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt, index));
            const auto n = static_cast<std::size_t>(sqlite3_column_bytes(stmt, index));
            cell = append(c, p ? p : "", n);
            break;
        }
        default:
            break;
    }
    if (at == c.kinds.size()) {
        c.kinds.push_back(kind);
        c.cells.push_back(cell);
    } else {
        c.kinds[at] = kind;
        c.cells[at] = cell;
    }
}

// Trims only when there is more than a quarter of slack, so a 1000-byte arena is shrunk at
// capacity 1300 but left alone at 1200.
void ResultStore::finishLoading() {
    for (Column& c : columns_) {
        c.interner.reset();  // later values (edits) are stored as they come
        if (c.arena.capacity() > c.arena.size() + c.arena.size() / 4) c.arena.shrink_to_fit();
        if (c.cells.capacity() > c.cells.size() + c.cells.size() / 4) {
            c.cells.shrink_to_fit();
            c.kinds.shrink_to_fit();
        }
    }
}

// In a keyed result, column 0 holds the row key, so result column c is read from statement column
// c + 1. The new row is shown last.
void ResultStore::appendRow(sqlite3_stmt* stmt) {
    const int first = keyed_ ? 1 : 0;
    if (keyed_) keys_.push_back(sqlite3_column_int64(stmt, 0));
    for (std::size_t c = 0; c < columns_.size(); ++c)
        store(columns_[c], stored_, stmt, static_cast<int>(c) + first);
    order_.push_back(static_cast<std::uint32_t>(stored_));
    ++stored_;
}

// Every column first gets a Null cell, so all columns keep one entry per stored row. The listed
// columns are then overwritten from statement columns 0, 1, … in the order of `columns`. The
// return value is the new row's display row, which is the last one.
int ResultStore::appendFrom(qint64 key, sqlite3_stmt* stmt, const std::vector<int>& columns) {
    keys_.push_back(key);
    for (Column& c : columns_) {
        c.kinds.push_back(Kind::Null);
        c.cells.push_back(0);
    }
    for (std::size_t i = 0; i < columns.size(); ++i)
        store(columns_[columns[i]], stored_, stmt, static_cast<int>(i));
    order_.push_back(static_cast<std::uint32_t>(stored_));
    ++stored_;
    return rowCount() - 1;
}

void ResultStore::replaceFrom(int storageRow, sqlite3_stmt* stmt, const std::vector<int>& columns) {
    for (std::size_t i = 0; i < columns.size(); ++i)
        store(columns_[columns[i]], static_cast<std::size_t>(storageRow), stmt,
              static_cast<int>(i));
}

// For a text or blob, the view points into the column's arena and is usable only until that arena
// grows or is shrunk.
ResultStore::Value ResultStore::get(const Column& c, std::size_t row) const {
    Value v;
    v.kind = c.kinds[row];
    const std::int64_t cell = c.cells[row];
    switch (v.kind) {
        case Kind::Integer:
            v.integer = cell;
            break;
        case Kind::Real:
            std::memcpy(&v.real, &cell, sizeof v.real);
            break;
        case Kind::Text:
        case Kind::Blob: {
            const char* p = c.arena.data() + cell;
            std::size_t n;
            const std::size_t head = readLength(p, n);
            v.bytes = QByteArrayView(p + head, static_cast<qsizetype>(n));
            break;
        }
        case Kind::Null:
            break;
    }
    return v;
}

ResultStore::Value ResultStore::value(int row, int column) const {
    return get(columns_[column], order_[row]);
}

QString ResultStore::textOf(const Value& v) {
    switch (v.kind) {
        case Kind::Integer:
            return QString::number(v.integer);
        case Kind::Real:
            return numberToText(static_cast<long double>(v.real));
        case Kind::Text:
            return QString::fromUtf8(v.bytes);
        case Kind::Blob:
            return fromAnsi(v.bytes.toByteArray());
        case Kind::Null:
            break;
    }
    return {};
}

QString ResultStore::text(int row, int column) const { return textOf(value(row, column)); }

// A blob comes back as stored and NULL as empty. Any other value goes through its display text and
// is converted to ANSI bytes, so the integer 42 becomes the bytes of "42".
QByteArray ResultStore::bytes(int row, int column) const {
    const Value v = value(row, column);
    if (v.kind == Kind::Blob) return v.bytes.toByteArray();
    if (v.kind == Kind::Null) return {};
    return toAnsi(textOf(v));
}

bool ResultStore::editable(int column) const {
    return keyed_ && column >= 0 && column < columnCount() && !origins_[column].column.isEmpty();
}

int ResultStore::columnIndex(const QString& name) const {
    const int exact = static_cast<int>(names_.indexOf(name));
    if (exact >= 0) return exact;
    for (int i = 0; i < columnCount(); ++i)
        if (names_[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// Only the display index loses the row; its values and key stay stored, so storage row numbers do
// not shift.
void ResultStore::removeRow(int row) { order_.erase(order_.begin() + row); }

// Puts the remaining rows back in storage order, so {4, 0, 2} becomes {0, 2, 4}.
void ResultStore::resetOrder() {
    // Rows removed from the display stay out of it.
    std::vector<char> shown(stored_, 0);
    for (std::uint32_t r : order_) shown[r] = 1;
    order_.clear();
    for (std::size_t r = 0; r < stored_; ++r)
        if (shown[r]) order_.push_back(static_cast<std::uint32_t>(r));
}

// Classifies every stored row of the column and turns texts and blobs into ranks. It then
// stable-sorts only the rows in the display order, by class and then by value or rank.
void ResultStore::sortBy(int column, bool descending) {
    const Column& c = columns_[column];
    const std::size_t n = stored_;
    // Ordering classes as the engine has them: NULL, numbers, text, blobs.
    std::vector<std::uint8_t> cls(n);
    std::vector<long double> number;
    std::vector<std::uint32_t> rank(n, 0);
    bool anyNumber = false;
    std::vector<std::uint32_t> textRows, blobRows;
    for (std::size_t r = 0; r < n; ++r) {
        switch (c.kinds[r]) {
            case Kind::Null:
                cls[r] = 0;
                break;
            case Kind::Integer:
            case Kind::Real:
                cls[r] = 1;
                anyNumber = true;
                break;
            case Kind::Text:
                cls[r] = 2;
                textRows.push_back(static_cast<std::uint32_t>(r));
                break;
            case Kind::Blob:
                cls[r] = 3;
                blobRows.push_back(static_cast<std::uint32_t>(r));
                break;
        }
    }
    if (anyNumber) {
        number.assign(n, 0);
        for (std::size_t r = 0; r < n; ++r) {
            if (c.kinds[r] == Kind::Integer) {
                number[r] = static_cast<long double>(c.cells[r]);
            } else if (c.kinds[r] == Kind::Real) {
                double d;
                std::memcpy(&d, &c.cells[r], sizeof d);
                number[r] = d;
            }
        }
    }
    // Equal byte strings share one index into texts, so a column of many repeated names needs few
    // sort keys.
    if (!textRows.empty()) {
        // Collation keys are made once per distinct text, then rows compare by rank.
        QHash<QByteArrayView, std::uint32_t> distinct;
        std::vector<QString> texts;
        for (std::uint32_t r : textRows) {
            const QByteArrayView t = get(c, r).bytes;
            auto it = distinct.find(t);
            if (it == distinct.end()) {
                it = distinct.insert(t, static_cast<std::uint32_t>(texts.size()));
                texts.push_back(QString::fromUtf8(t));
            }
            rank[r] = it.value();
        }
        QCollator collator{QLocale(QLocale::Chinese, QLocale::China)};
        std::vector<QCollatorSortKey> keys;
        keys.reserve(texts.size());
        for (const QString& t : texts) keys.push_back(collator.sortKey(t));
        std::vector<std::uint32_t> byKey(texts.size());
        std::iota(byKey.begin(), byKey.end(), 0u);
        std::sort(byKey.begin(), byKey.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return keys[a].compare(keys[b]) < 0; });
        // Texts the collation cannot tell apart share a rank, so the sort keeps their order.
        std::vector<std::uint32_t> position(texts.size());
        std::uint32_t current = 0;
        // Tied texts take the first position of their run, so sorted keys a, a, b give positions
        // 0, 0, 2.
        for (std::size_t i = 0; i < byKey.size(); ++i) {
            if (i > 0 && keys[byKey[i - 1]].compare(keys[byKey[i]]) != 0)
                current = static_cast<std::uint32_t>(i);
            position[byKey[i]] = current;
        }
        for (std::uint32_t r : textRows) rank[r] = position[rank[r]];
    }
    if (!blobRows.empty()) {
        std::vector<std::uint32_t> sortedRows = blobRows;
        std::stable_sort(
            sortedRows.begin(), sortedRows.end(),
            [&](std::uint32_t a, std::uint32_t b) { return get(c, a).bytes < get(c, b).bytes; });
        std::uint32_t current = 0;
        for (std::size_t i = 0; i < sortedRows.size(); ++i) {
            if (i > 0 && get(c, sortedRows[i - 1]).bytes != get(c, sortedRows[i]).bytes)
                current = static_cast<std::uint32_t>(i);
            rank[sortedRows[i]] = current;
        }
    }
    // The rows are sorted as one contiguous array of keys in their present order, each key
    // carrying its row, rather than as row numbers that look their values up all over memory.
    auto sortKeys = [&](auto& keys, auto less) {
        using Key = typename std::decay_t<decltype(keys)>::value_type;
        // Descending swaps the arguments instead of reversing the result, so equal keys keep their
        // present order and NULLs come last.
        if (descending)
            std::stable_sort(keys.begin(), keys.end(),
                             [&](const Key& a, const Key& b) { return less(b, a); });
        else
            std::stable_sort(keys.begin(), keys.end(), less);
        for (std::size_t i = 0; i < keys.size(); ++i) order_[i] = keys[i].row;
    };
    // When numbers are present, the key is a long double: a number carries its value, a text or
    // blob its rank. Class is compared first, so a rank is never compared with a number.
    if (anyNumber) {
        struct Key {
            long double value;  // the number, or the rank of a text or blob
            std::uint32_t row;
            std::uint8_t cls;
        };
        std::vector<Key> keys(order_.size());
        for (std::size_t i = 0; i < order_.size(); ++i) {
            const std::uint32_t r = order_[i];
            keys[i] = {cls[r] == 1 ? number[r] : static_cast<long double>(rank[r]), r, cls[r]};
        }
        sortKeys(keys, [](const Key& a, const Key& b) {
            return a.cls != b.cls ? a.cls < b.cls : a.value < b.value;
        });
    } else {
        // Without numbers, one integer comparison is enough: the class sits in the high 32 bits
        // and the rank in the low, so a text of rank 5 is (2 << 32) | 5.
        struct Key {
            std::uint64_t value;  // the class above the rank
            std::uint32_t row;
        };
        std::vector<Key> keys(order_.size());
        for (std::size_t i = 0; i < order_.size(); ++i) {
            const std::uint32_t r = order_[i];
            keys[i] = {(std::uint64_t{cls[r]} << 32) | rank[r], r};
        }
        sortKeys(keys, [](const Key& a, const Key& b) { return a.value < b.value; });
    }
}

}  // namespace vt
