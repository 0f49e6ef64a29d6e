#include "platform/AnsiCodec.h"

#include <iconv.h>

#include <algorithm>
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
        size_t rc =
            iconv(cd, inLeft ? &in : nullptr, inLeft ? &inLeft : nullptr, &outPtr, &outLeft);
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

// GBK gave 24 private-use code points two-byte codes (A6D9…, FE51…) that GB18030 now gives to
// standard characters; glibc encodes only the standard ones. A private-use character written
// as its standard one keeps the bytes GBK wrote for it (and its look) instead of becoming '?'.
struct PrivateUse {
    char16_t privateUse;
    char32_t standard;
};
constexpr PrivateUse kPrivateUse[] = {
    {0xE78D, 0xFE10},  {0xE78E, 0xFE12},  {0xE78F, 0xFE11},  {0xE790, 0xFE13}, {0xE791, 0xFE14},
    {0xE792, 0xFE15},  {0xE793, 0xFE16},  {0xE794, 0xFE17},  {0xE795, 0xFE18}, {0xE796, 0xFE19},
    {0xE816, 0x20087}, {0xE817, 0x20089}, {0xE818, 0x200CC}, {0xE81E, 0x9FB4}, {0xE826, 0x9FB5},
    {0xE82B, 0x9FB6},  {0xE82C, 0x9FB7},  {0xE831, 0x215D7}, {0xE832, 0x9FB8}, {0xE83B, 0x2298F},
    {0xE843, 0x9FB9},  {0xE854, 0x9FBA},  {0xE855, 0x241FE}, {0xE864, 0x9FBB}};

// The standard character for one of those private-use ones; 0 for any other.
char32_t standardFor(char16_t c) {
    if (c < 0xE78D || c > 0xE864) return 0;
    for (const PrivateUse& p : kPrivateUse)
        if (p.privateUse == c) return p.standard;
    return 0;
}

}  // namespace

QByteArray toAnsi(const QString& text) {
    if (text.isEmpty()) return {};
    QString source = text;  // shared: copied only when a private-use character needs mapping
    if (std::any_of(text.begin(), text.end(),
                    [](QChar c) { return standardFor(c.unicode()) != 0; })) {
        source.clear();
        for (QChar c : text) {
            const char32_t s = standardFor(c.unicode());
            source += s != 0 ? QString::fromUcs4(&s, 1) : QString(c);
        }
    }
    // Lone surrogates cannot be encoded; they become '?'.
    static const QByteArray question("?");
    return convert("GB18030", "UTF-16LE", reinterpret_cast<const char*>(source.utf16()),
                   static_cast<size_t>(source.size()) * 2, question, 2);
}

QString fromAnsi(const QByteArray& bytes) {
    if (bytes.isEmpty()) return {};
    static const QByteArray replacement("\xFD\xFF", 2);  // U+FFFD in UTF-16LE
    QByteArray utf16 = convert("UTF-16LE", "GB18030", bytes.constData(),
                               static_cast<size_t>(bytes.size()), replacement, 1);
    return QString(reinterpret_cast<const QChar*>(utf16.constData()), utf16.size() / 2);
}

}  // namespace vt
