#pragma once

// Exporting what a grid shows: a table source (captions and rows of cells) streamed through a
// TableWriter row by row, so no whole file is ever held in memory.

#include <QStringList>
#include <QVariantList>
#include <functional>
#include <vector>

#include "exchange/TableWriter.h"

class QTableWidget;

namespace vt {
class ResultStore;
}

namespace vt::exchange {

struct TableSource {
    QStringList captions;
    qint64 rowCount = 0;
    // A source gives its rows one of two ways: as QVariants, or as cells that point into its
    // own storage (valid until the next call), which spares a QVariant and a QString a cell.
    std::function<QVariantList(qint64 row)> row;
    std::function<void(qint64 row, std::vector<TableWriter::Cell>& cells)> cells;
};

// An open result in its display order (the filters and the sort it was opened and sorted
// with), titled with its column names: integers and reals as numbers, NULL as an empty cell.
TableSource resultSource(const ResultStore& result);

// A string grid whose first row holds the titles; rows after the last one with any text are
// left out. A cell whose whole text is a number by the program's number rule is a number,
// unless a leading zero marks it as a code ("0101").
TableSource stringGridSource(const QTableWidget& grid);
QVariant gridTextCell(const QString& text);

// Writes the table; `progress` (optional) is told the rows written so far now and then and
// stops the export when it returns false: the target is then left as it was and false
// returned. Throws vt::FileError when the file cannot be written.
bool exportTable(const TableSource& source, const QString& path, TableFormat format,
                 const std::function<bool(qint64 written)>& progress = {});

}  // namespace vt::exchange
