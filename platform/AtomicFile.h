#pragma once

#include <QByteArray>
#include <QString>

namespace vt {

// Writes `bytes` to `path` through a temporary file renamed over it, so the file is either the
// old one or the whole new one. A short write is not always reported as an error (a file-size
// limit cuts the data and the write still "succeeds"), so the size on disk is checked before the
// rename. On failure the old file stays, false is returned and `why` (when given) says why.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* why = nullptr);

}  // namespace vt
