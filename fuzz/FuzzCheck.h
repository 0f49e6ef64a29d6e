#pragma once

// What every fuzz target shares: a property check that stops the run with the failing
// property spelled out (libFuzzer then saves the input), and ways to read text from bytes.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#define VT_FUZZ_CHECK(condition)                                                                  \
    do {                                                                                          \
        if (!(condition)) {                                                                       \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                         \
        }                                                                                         \
    } while (0)

namespace vt::fuzz {

inline QByteArray bytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// Text from the bytes after the first: their UTF-8 reading when the first byte is even (the
// seeds start with 'T'), which reaches the readable cases sooner, or any UTF-16 sequence, lone
// surrogates included, when it is odd ('U').
inline QString anyText(const uint8_t* data, size_t size) {
    if (size == 0) return {};
    const QByteArray rest = bytes(data + 1, size - 1);
    if (data[0] & 1)
        return QString(reinterpret_cast<const QChar*>(rest.constData()), rest.size() / 2);
    return QString::fromUtf8(rest);
}

inline bool hasLoneSurrogate(const QString& s) {
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i].isHighSurrogate()) {
            if (i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
                ++i;
                continue;
            }
            return true;
        }
        if (s[i].isLowSurrogate()) return true;
    }
    return false;
}

}  // namespace vt::fuzz
