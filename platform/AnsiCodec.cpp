#include "platform/AnsiCodec.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace vt {

namespace {

// Converts with glibc's iconv; bytes that cannot be converted are replaced (and the
// conversion goes on) so that damaged input never loses the text around it.
QByteArray convert(const char* to, const char* from, const char* data, size_t size,
                   const QByteArray& replacement, size_t unitSize) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    QByteArray out;
    std::vector<char> buffer(4096);
    char* in = const_cast<char*>(data);
    size_t inLeft = size;
    while (true) {
        char* outPtr = buffer.data();
        size_t outLeft = buffer.size();
        size_t rc = iconv(cd, inLeft ? &in : nullptr, inLeft ? &inLeft : nullptr, &outPtr, &outLeft);
        out.append(buffer.data(), static_cast<qsizetype>(buffer.size() - outLeft));
        if (rc != static_cast<size_t>(-1)) {
            if (inLeft == 0) break;
            continue;
        }
        if (errno == E2BIG) continue;
        // EILSEQ or EINVAL (truncated sequence at the end): skip one unit and mark it.
        out.append(replacement);
        size_t skip = inLeft < unitSize ? inLeft : unitSize;
        in += skip;
        inLeft -= skip;
        if (inLeft == 0) break;
    }
    iconv_close(cd);
    return out;
}

}  // namespace

QByteArray toAnsi(const QString& text) {
    if (text.isEmpty()) return {};
    // Lone surrogates cannot be encoded; they become '?'.
    static const QByteArray question("?");
    return convert("GB18030", "UTF-16LE", reinterpret_cast<const char*>(text.utf16()),
                   static_cast<size_t>(text.size()) * 2, question, 2);
}

QString fromAnsi(const QByteArray& bytes) {
    if (bytes.isEmpty()) return {};
    static const QByteArray replacement("\xFD\xFF", 2);  // U+FFFD in UTF-16LE
    QByteArray utf16 = convert("UTF-16LE", "GB18030", bytes.constData(),
                               static_cast<size_t>(bytes.size()), replacement, 1);
    return QString(reinterpret_cast<const QChar*>(utf16.constData()), utf16.size() / 2);
}

}  // namespace vt
