// The GB18030 codec: stored documents and test.html pass through it, so any bytes must
// decode without harm, and any text the program holds must come back from its bytes.

#include <vector>

#include "fuzz/FuzzCheck.h"
#include "platform/AnsiCodec.h"

using namespace vt::fuzz;

namespace {

// The code points of a text, a lone surrogate counted as one of its own.
std::vector<char32_t> codePoints(const QString& s) {
    std::vector<char32_t> out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            out.push_back(QChar::surrogateToUcs4(s[i], s[i + 1]));
            ++i;
        } else {
            out.push_back(s[i].unicode());
        }
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Any bytes: decoding never fails, never yields more units than bytes (one unit per byte at
    // most, U+FFFD included), never yields a broken surrogate pair, and what it yields is
    // stable: encoding and decoding it again changes nothing.
    const QByteArray raw = bytes(data, size);
    const QString decoded = vt::fromAnsi(raw);
    VT_FUZZ_CHECK(decoded.size() <= raw.size());
    VT_FUZZ_CHECK(!hasLoneSurrogate(decoded));
    VT_FUZZ_CHECK(vt::fromAnsi(vt::toAnsi(decoded)) == decoded);

    bool ascii = true;
    for (char c : raw) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) VT_FUZZ_CHECK(decoded == QString::fromLatin1(raw));
    // A decode without replacement characters came from valid bytes: they encode back exactly.
    if (!decoded.contains(QChar(0xFFFD))) VT_FUZZ_CHECK(vt::toAnsi(decoded) == raw);

    // Any UTF-16 text: it survives the round trip character for character, except that a
    // lone surrogate (which no encoding can hold) comes back as "?", and a private-use
    // character GBK once gave the code of a now standard character comes back as that
    // character, written with the same bytes.
    const QString text = anyText(data, size);
    const QString back = vt::fromAnsi(vt::toAnsi(text));
    const std::vector<char32_t> sent = codePoints(text);
    const std::vector<char32_t> got = codePoints(back);
    if (sent.size() != got.size())
        std::fprintf(stderr, "text %s came back as %s\n", qUtf8Printable(text),
                     qUtf8Printable(back));
    VT_FUZZ_CHECK(sent.size() == got.size());
    for (size_t i = 0; i < sent.size(); ++i) {
        if (sent[i] == got[i]) continue;
        bool expected = false;
        if (QChar::isSurrogate(sent[i])) {
            expected = got[i] == '?';
        } else if (sent[i] >= 0xE000 && sent[i] <= 0xF8FF && (got[i] < 0xE000 || got[i] > 0xF8FF)) {
            const QByteArray written = vt::toAnsi(QString::fromUcs4(&sent[i], 1));
            expected = written != "?" && written == vt::toAnsi(QString::fromUcs4(&got[i], 1));
        }
        if (!expected)
            std::fprintf(stderr, "U+%04X came back as U+%04X\n", unsigned(sent[i]),
                         unsigned(got[i]));
        VT_FUZZ_CHECK(expected);
    }
    return 0;
}
