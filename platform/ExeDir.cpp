/*
 * Gives the program's folder, always ending in '/', preferring any non-empty folder set through
 * setExeDirOverride over the executable's own folder.
 */
#include "platform/ExeDir.h"

#include <QCoreApplication>

namespace vt {

namespace {
QString& overrideDir() {
    static QString dir;
    return dir;
}
}  // namespace

QString exeDir() {
    QString dir = overrideDir().isEmpty() ? QCoreApplication::applicationDirPath() : overrideDir();
    if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
    return dir;
}

void setExeDirOverride(const QString& folder) { overrideDir() = folder; }

}  // namespace vt
