#pragma once

// The few places where the program's statements and the engine's grammar part ways.

#include <QString>

namespace vt::sql {

// "select Top N …" becomes "select … limit N" (the row count moves behind any ordering);
// every other statement is returned unchanged.
QString toEngineDialect(const QString& statement);

// For a plain select on one table (no join, grouping, distinct, compound or function in the
// select list) the statement with the row key "_rowid_" as an extra first column, so that
// rows of the result can be written back; an empty text for any other statement.
QString withRowKey(const QString& engineStatement);

}  // namespace vt::sql
