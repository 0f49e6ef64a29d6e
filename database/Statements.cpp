/*
 * Doubles each single quote (O'Neil becomes O''Neil) without adding enclosing quotes.
 */
#include "database/Statements.h"

namespace vt::sql {

QString quoted(const QString& value) {
    QString doubled = value;
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return doubled;
}

}  // namespace vt::sql
