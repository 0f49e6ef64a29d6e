#pragma once

// Turning the rows of a table file into the rows of a data table: where the header is, which
// file column goes into which table column, which rows are titles, blanks, totals or notes,
// and every value as it will be stored. Pure: nothing here touches the database.

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <vector>

#include "exchange/TableFile.h"

namespace vt::exchange {

struct TableColumn {
    enum class Kind { Text, Integer, Real };
    QString name;
    Kind kind = Kind::Text;
};

// The column kind a declared type gives, as the grid's in-place editing reads it.
TableColumn::Kind kindOfDeclaredType(const QString& declaredType);

// The seven data tables an import may write into.
const QStringList& importTables();

// The names official files use for a table column, the column's own name first.
QStringList synonymsOf(const QString& column);

// Whether a file's header cell names the column (blanks, line breaks and brackets aside).
bool headerNames(const QString& cell, const QString& column);

// The row (index into `rows`, among the first 30) whose cells name the most columns; -1 when
// no row names any.
int findHeaderRow(const std::vector<SourceRow>& rows, const std::vector<TableColumn>& columns);

// For each table column, the file column whose header names it, or -1.
std::vector<int> defaultMapping(const QStringList& header, const std::vector<TableColumn>& columns);

// An import that cannot go on; the text names the place, the column and what is wrong.
class ImportError : public Error {
  public:
    using Error::Error;
};

struct ImportPlan {
    std::vector<QVariantList>
        values;  // per stored row, per table column: QString, qint64, double or null
    std::vector<qint64> places;  // each stored row's place in the file
    qint64 aboveHeader = 0;      // title rows and merged cells above the header
    qint64 blank = 0;            // blank lines
    qint64 totals = 0;           // total rows (合计, 总计, …)
    qint64 notes = 0;            // notes and section lines (one cell of text), repeated headers
};

// The value a cell is stored as in a column of that kind: empty text is NULL, numbers follow
// the program's number-text rule (integers must be whole). Returns false with the problem.
bool convertCell(const QString& text, TableColumn::Kind kind, QVariant& value, QString& problem);

// Plans the rows after the header: `mapping` as defaultMapping gives it, `placeText` names a
// row's place for messages. Stops after `limit` stored rows when limit ≥ 0 (the preview).
// Throws ImportError at the first cell that cannot be stored; "第 12 行，“投档线”列：…".
ImportPlan planImport(const std::vector<SourceRow>& rows, int headerRow,
                      const std::vector<int>& mapping, const std::vector<TableColumn>& columns,
                      const std::function<QString(qint64 place)>& placeText, qint64 limit = -1);

// The summary shown when the import is done.
QString summaryText(const ImportPlan& plan, const QString& table, bool replaced);

}  // namespace vt::exchange
