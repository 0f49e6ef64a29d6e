#pragma once

#include <QByteArray>
#include <QString>

namespace vt {

// The program's 8-bit text: GB18030, a superset of GBK, so every text survives the round trip,
// but for lone surrogates (written as "?") and the 24 private-use characters GBK once used for
// what are now standard characters (written, and read back, as those).
QByteArray toAnsi(const QString& text);
// Invalid byte sequences decode to U+FFFD; nothing is dropped silently.
QString fromAnsi(const QByteArray& bytes);

}  // namespace vt
