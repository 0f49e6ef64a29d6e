/*
 * Writes through QSaveFile, so the bytes go to a temporary file and only a full, verified write is
 * committed over the target.
 */
#include "platform/AtomicFile.h"

#include <QSaveFile>

namespace vt {

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* why) {
    QSaveFile file(path);
    const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() &&
                         file.flush() && file.size() == bytes.size();
    if (!written) file.cancelWriting();
    if (written && file.commit()) return true;
    // No device error means the size check failed, so a fixed message is given.
    if (why)
        *why = file.error() == QFileDevice::NoError ? QStringLiteral("文件没有完整写入")
                                                    : file.errorString();
    return false;
}

}  // namespace vt
