/*
 * Turns an open result or a string grid into a TableSource and streams a source through a
 * TableWriter. resultSource fills the `cells` callback, whose cells point into the result or into
 * a per-row scratch buffer. stringGridSource fills `row` instead, typing each grid text with
 * gridTextCell. exportTable writes the captions, then each row through whichever callback is set,
 * then finishes the writer.
 */
#include "exchange/TableExport.h"

#include <QTableWidget>
#include <cmath>
#include <memory>

#include "database/ResultStore.h"
#include "platform/NumberText.h"

namespace vt::exchange {

// The callback holds `result` by reference, so the returned source is usable only while that
// result lives.
TableSource resultSource(const ResultStore& result) {
    TableSource source;
    for (int c = 0; c < result.columnCount(); ++c) source.captions << result.columnName(c);
    source.rowCount = result.rowCount();
    // Text cells point at the result's UTF-8; a blob is shown through the text codec, so its
    // text is made here and kept until the next row.
    auto scratch = std::make_shared<std::vector<QByteArray>>();
    // The shared_ptr lets every copy of the std::function share one scratch buffer, which lives as
    // long as any copy.
    source.cells = [&result, scratch](qint64 row, std::vector<TableWriter::Cell>& cells) {
        const int columns = result.columnCount();
        cells.resize(std::size_t(columns));
        // Dropping the previous row's blob texts here is why a row's cells stay valid only until
        // the next call.
        scratch->clear();
        // With one slot per column, no push_back in this row reallocates, so earlier entries do
        // not move.
        scratch->reserve(std::size_t(columns));
        for (int c = 0; c < columns; ++c) {
            const ResultStore::Value v = result.value(int(row), c);
            TableWriter::Cell& cell = cells[std::size_t(c)];
            cell = TableWriter::Cell{};
            switch (v.kind) {
                case ResultStore::Kind::Null:
                    break;
                case ResultStore::Kind::Integer:
                    cell.kind = TableWriter::Cell::Kind::Integer;
                    cell.integer = v.integer;
                    break;
                case ResultStore::Kind::Real:
                    cell.kind = TableWriter::Cell::Kind::Real;
                    cell.real = v.real;
                    break;
                case ResultStore::Kind::Text:
                    cell.kind = TableWriter::Cell::Kind::Text;
                    cell.utf8 = v.bytes;
                    break;
                case ResultStore::Kind::Blob:
                    scratch->push_back(ResultStore::textOf(v).toUtf8());
                    cell.kind = TableWriter::Cell::Kind::Text;
                    cell.utf8 = scratch->back();
                    break;
            }
        }
    };
    return source;
}

// Example: "0101" stays text because a digit follows its leading zero, while "0" and "0.5" (with
// '.' as separator) become numbers. " 12" stays text because trimming changed it, and so does a
// number that no finite double can hold.
QVariant gridTextCell(const QString& text) {
    if (text.isEmpty()) return QVariant();
    long double value = 0;
    const QString t = text.trimmed();
    const bool code = t.size() > 1 && t.front() == QLatin1Char('0') &&
                      t.at(1) != decimalSeparator() && t.at(1).isDigit();
    if (t == text && !code && tryTextToNumber(text, value)) {
        const double d = double(value);
        if (std::isfinite(d)) return QVariant(d);
    }
    return QVariant(text);
}

// Source row r is grid row r + 1. Example: titles in columns 0 to 2, text in column 4 on row 3 and
// nothing below row 5 give five captions (the last two empty) and rowCount 5.
TableSource stringGridSource(const QTableWidget& grid) {
    auto cellText = [&grid](int row, int column) {
        const QTableWidgetItem* item = grid.item(row, column);
        return item ? item->text() : QString();
    };
    TableSource source;
    const int columns = grid.columnCount();
    int lastTitled = -1;
    for (int c = 0; c < columns; ++c)
        if (!cellText(0, c).isEmpty()) lastTitled = c;
    int lastRow = 0;
    for (int r = grid.rowCount() - 1; r > 0 && lastRow == 0; --r)
        for (int c = 0; c < columns; ++c)
            if (!cellText(r, c).isEmpty()) {
                lastRow = r;
                break;
            }
    int lastColumn = lastTitled;
    for (int r = 1; r <= lastRow; ++r)
        for (int c = lastColumn + 1; c < columns; ++c)
            if (!cellText(r, c).isEmpty()) lastColumn = c;
    if (grid.rowCount() == 0) return source;
    for (int c = 0; c <= lastColumn; ++c) source.captions << cellText(0, c);
    source.rowCount = lastRow;
    source.row = [cellText, lastColumn](qint64 row) {
        QVariantList cells;
        for (int c = 0; c <= lastColumn; ++c) cells << gridTextCell(cellText(int(row) + 1, c));
        return cells;
    };
    return source;
}

// `progress` is asked after 1024, 2048, … rows, and a false returns before finish() is called. The
// last call passes the full row count, and its answer is ignored.
bool exportTable(const TableSource& source, const QString& path, TableFormat format,
                 const std::function<bool(qint64)>& progress) {
    auto writer = TableWriter::open(path, format);
    writer->writeHeader(source.captions);
    std::vector<TableWriter::Cell> cells;
    for (qint64 r = 0; r < source.rowCount; ++r) {
        if (source.cells) {
            source.cells(r, cells);
            writer->writeCells(cells.data(), qsizetype(cells.size()));
        } else {
            writer->writeRow(source.row(r));
        }
        if (progress && (r & 1023) == 1023 && !progress(r + 1)) return false;
    }
    writer->finish();
    if (progress) progress(source.rowCount);
    return true;
}

}  // namespace vt::exchange
