#pragma once

// Reading members of a zip archive (the container of an .xlsx workbook) through minizip.
// minizip is also the library libxlsxwriter writes its archives with, so both share one
// zip implementation in the process.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace vt::exchange {

class ZipArchive {
  public:
    // The archive held in memory; nullopt when the bytes are not a zip archive.
    static std::optional<ZipArchive> fromBytes(QByteArray bytes);

    QStringList names() const;
    // The member's uncompressed bytes; nullopt when it is missing, damaged or would be larger
    // than the limit.
    std::optional<QByteArray> read(const QString& name, qint64 limit = kDefaultLimit) const;

    static constexpr qint64 kDefaultLimit = qint64(2) << 30;

  private:
    explicit ZipArchive(QByteArray bytes) : bytes_(std::move(bytes)) {}
    QByteArray bytes_;
};

}  // namespace vt::exchange
