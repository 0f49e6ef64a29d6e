#pragma once

// Writing a planned import into the database file: one transaction, so a failure or a cancel
// leaves the file as it was; a replace first keeps a dated copy of the file beside it.

#include <QDateTime>
#include <QString>
#include <functional>
#include <vector>

#include "exchange/ImportPlan.h"

namespace vt::exchange {

// The table's columns as the database declares them. Throws DatabaseError.
std::vector<TableColumn> readTableColumns(const QString& databasePath, const QString& table);

// The copy of the database file made before a replace: beside it, named after it with the
// date and time ("…-替换前备份-20261212-203015.mdb"), a number added when that name is taken.
// Throws FileError when it cannot be made.
QString backUpDatabase(const QString& databasePath, const QDateTime& now);

// Thrown when the user cancelled; nothing was written.
class ImportCancelled : public Error {
  public:
    ImportCancelled() : Error(QStringLiteral("导入已取消，数据库没有改动。")) {}
};

// Appends the plan's rows to the table, or replaces the table's rows with them, in one
// transaction. `progress` (optional) is told the rows written now and then; when it returns
// false everything is rolled back and ImportCancelled thrown. A row the engine refuses rolls
// everything back and throws ImportError naming the row's place (`placeText`).
void writeImport(const QString& databasePath, const QString& table,
                 const std::vector<TableColumn>& columns, const ImportPlan& plan, bool replace,
                 const std::function<QString(qint64 place)>& placeText,
                 const std::function<bool(qint64 written)>& progress = {});

}  // namespace vt::exchange
