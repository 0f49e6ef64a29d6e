#include "exchange/TableExport.h"

#include <QTableWidget>
#include <cmath>

#include "database/ResultStore.h"
#include "platform/NumberText.h"

namespace vt::exchange {

TableSource resultSource(const ResultStore& result) {
    TableSource source;
    for (int c = 0; c < result.columnCount(); ++c) source.captions << result.columnName(c);
    source.rowCount = result.rowCount();
    source.row = [&result](qint64 row) {
        QVariantList cells;
        const int columns = result.columnCount();
        cells.reserve(columns);
        for (int c = 0; c < columns; ++c) {
            const ResultStore::Value v = result.value(int(row), c);
            switch (v.kind) {
                case ResultStore::Kind::Null:
                    cells << QVariant();
                    break;
                case ResultStore::Kind::Integer:
                    cells << QVariant(v.integer);
                    break;
                case ResultStore::Kind::Real:
                    cells << QVariant(v.real);
                    break;
                case ResultStore::Kind::Text:
                case ResultStore::Kind::Blob:
                    cells << QVariant(ResultStore::textOf(v));
                    break;
            }
        }
        return cells;
    };
    return source;
}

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

bool exportTable(const TableSource& source, const QString& path, TableFormat format,
                 const std::function<bool(qint64)>& progress) {
    auto writer = TableWriter::open(path, format);
    writer->writeHeader(source.captions);
    for (qint64 r = 0; r < source.rowCount; ++r) {
        writer->writeRow(source.row(r));
        if (progress && (r & 1023) == 1023 && !progress(r + 1)) return false;
    }
    writer->finish();
    if (progress) progress(source.rowCount);
    return true;
}

}  // namespace vt::exchange
