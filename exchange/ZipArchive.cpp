/*
 * Gives minizip a read-only view of a zip archive held in a QByteArray, through file callbacks
 * that copy from memory. Each open of the archive gets its own MemoryStream with its own position.
 * names() and read() each open a fresh Unzip over bytes_ and close it on return. fromBytes keeps
 * the bytes only when minizip accepts them as an archive.
 */
#include "exchange/ZipArchive.h"

#include <unzip.h>

#include <cstring>

namespace vt::exchange {

namespace {

// minizip reads through these callbacks from bytes held in memory.
struct MemoryStream {
    const QByteArray* bytes;
    ZPOS64_T position = 0;
};

voidpf ZCALLBACK openMemory(voidpf opaque, const void*, int mode) {
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
    // The opaque pointer is the QByteArray; the file name is ignored. Any mode other than read is
    // refused. The stream is freed in closeMemory.
    return new MemoryStream{static_cast<const QByteArray*>(opaque)};
}

uLong ZCALLBACK readMemory(voidpf, voidpf stream, void* buf, uLong size) {
    auto* s = static_cast<MemoryStream*>(stream);
    const ZPOS64_T total = ZPOS64_T(s->bytes->size());
    if (s->position >= total) return 0;
    // A read near the end returns what is left, and any read after that returns 0.
    const uLong n = uLong(std::min<ZPOS64_T>(size, total - s->position));
    std::memcpy(buf, s->bytes->constData() + s->position, n);
    s->position += n;
    return n;
}

// Writing is not supported; every write reports 0 bytes written.
uLong ZCALLBACK writeMemory(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK tellMemory(voidpf, voidpf stream) {
    return static_cast<MemoryStream*>(stream)->position;
}

long ZCALLBACK seekMemory(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* s = static_cast<MemoryStream*>(stream);
    const ZPOS64_T total = ZPOS64_T(s->bytes->size());
    ZPOS64_T base = 0;
    switch (origin) {
        case ZLIB_FILEFUNC_SEEK_SET:
            base = 0;
            break;
        case ZLIB_FILEFUNC_SEEK_CUR:
            base = s->position;
            break;
        case ZLIB_FILEFUNC_SEEK_END:
            base = total;
            break;
        default:
            return -1;
    }
    // The bounds test is arranged so base + offset cannot overflow. With 100 bytes, SEEK_END 0
    // goes to 100, while SEEK_CUR 20 from position 90 fails with -1.
    if (offset > total || base > total - offset) return -1;
    s->position = base + offset;
    return 0;
}

int ZCALLBACK closeMemory(voidpf, voidpf stream) {
    delete static_cast<MemoryStream*>(stream);
    return 0;
}

int ZCALLBACK errorMemory(voidpf, voidpf) { return 0; }

class Unzip {
  public:
    explicit Unzip(const QByteArray& bytes) {
        zlib_filefunc64_def f{};
        f.zopen64_file = openMemory;
        f.zread_file = readMemory;
        f.zwrite_file = writeMemory;
        f.ztell64_file = tellMemory;
        f.zseek64_file = seekMemory;
        f.zclose_file = closeMemory;
        f.zerror_file = errorMemory;
        f.opaque = const_cast<QByteArray*>(&bytes);
        // The path only reaches openMemory, which ignores it.
        handle_ = unzOpen2_64("", &f);
    }
    ~Unzip() {
        if (handle_) unzClose(handle_);
    }
    Unzip(const Unzip&) = delete;
    Unzip& operator=(const Unzip&) = delete;
    unzFile get() const { return handle_; }

  private:
    unzFile handle_ = nullptr;
};

}  // namespace

std::optional<ZipArchive> ZipArchive::fromBytes(QByteArray bytes) {
    {
        // The probe handle closes at the end of this block, before bytes is moved, because its
        // stream points at bytes.
        Unzip zip(bytes);
        if (!zip.get()) return std::nullopt;
    }
    return ZipArchive(std::move(bytes));
}

QStringList ZipArchive::names() const {
    QStringList out;
    Unzip zip(bytes_);
    if (!zip.get()) return out;
    for (int rc = unzGoToFirstFile(zip.get()); rc == UNZ_OK; rc = unzGoToNextFile(zip.get())) {
        char name[1024];
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip.get(), &info, name, sizeof name, nullptr, 0, nullptr, 0) !=
            UNZ_OK)
            break;
        out << QString::fromUtf8(name);
    }
    return out;
}

std::optional<QByteArray> ZipArchive::read(const QString& name, qint64 limit) const {
    Unzip zip(bytes_);
    if (!zip.get()) return std::nullopt;
    const QByteArray wanted = name.toUtf8();
    // Names in the archive are compared without regard to case, as spreadsheet programs do.
    if (unzLocateFile(zip.get(), wanted.constData(), 2) != UNZ_OK) return std::nullopt;
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip.get(), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return std::nullopt;
    if (unzOpenCurrentFile(zip.get()) != UNZ_OK) return std::nullopt;
    QByteArray out;
    // The reservation follows the size in the member's header but stops at 64 MiB, so a wrong size
    // cannot force a huge allocation. The data itself may still grow up to limit.
    out.reserve(qsizetype(std::min<ZPOS64_T>(info.uncompressed_size, ZPOS64_T(64) << 20)));
    char buf[65536];
    bool ok = true;
    for (;;) {
        const int n = unzReadCurrentFile(zip.get(), buf, sizeof buf);
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        // A member larger than limit is abandoned, and read returns nullopt.
        if (out.size() + n > limit) {
            ok = false;
            break;
        }
        out.append(buf, n);
    }
    // A CRC mismatch (a damaged member) is reported when the member is closed.
    if (unzCloseCurrentFile(zip.get()) != UNZ_OK) ok = false;
    if (!ok) return std::nullopt;
    return out;
}

}  // namespace vt::exchange
