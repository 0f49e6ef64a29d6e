// The INI reader takes "QMRD.ini" as it finds it: any bytes at all. Reading must answer every
// name by its rules, writing must change only the key written, and a saved file must read back
// exactly as the object it came from.

#include <fuzzer/FuzzedDataProvider.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "platform/AnsiCodec.h"
#include "platform/IniFile.h"
#include "platform/NumberText.h"

using namespace vt::fuzz;

namespace {

using Pair = std::pair<QString, QString>;

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

QString trimBlanks(QString s) {
    while (!s.isEmpty() && isBlank(s.front())) s.remove(0, 1);
    while (!s.isEmpty() && isBlank(s.back())) s.chop(1);
    return s;
}

// The section and key names a file holds, found by a plain reading of its lines.
std::vector<Pair> namesIn(const QByteArray& file) {
    std::vector<Pair> pairs;
    QString section;
    bool inSection = false;
    const QString text = vt::fromAnsi(file);
    for (QString line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        const QString t = trimBlanks(line);
        if (t.startsWith(QLatin1Char('[')) && t.contains(QLatin1Char(']'))) {
            section = trimBlanks(t.mid(1, t.indexOf(QLatin1Char(']')) - 1));
            inSection = true;
        } else if (inSection && line.contains(QLatin1Char('='))) {
            pairs.emplace_back(section, trimBlanks(line.left(line.indexOf(QLatin1Char('=')))));
        }
        if (pairs.size() >= 64) break;
    }
    return pairs;
}

bool samePair(const Pair& a, const Pair& b) {
    return a.first.compare(b.first, Qt::CaseInsensitive) == 0 &&
           a.second.compare(b.second, Qt::CaseInsensitive) == 0;
}

// The integer rule written from its description: "0x" and hex digits, or an optional sign and
// decimal digits, in the 32-bit signed range.
bool referenceInteger(const QString& t, int& value) {
    static const QRegularExpression hex(QStringLiteral("^0[xX][0-9a-fA-F]+\\z"));
    static const QRegularExpression dec(QStringLiteral("^[+-]?[0-9]+\\z"));
    const bool isHex = hex.match(t).hasMatch();
    if (!isHex && !dec.match(t).hasMatch()) return false;
    QString digits = isHex ? t.mid(2) : t;
    const bool negative = digits.startsWith(QLatin1Char('-'));
    if (!isHex && (negative || digits.startsWith(QLatin1Char('+')))) digits.remove(0, 1);
    while (digits.size() > 1 && digits.front() == QLatin1Char('0')) digits.remove(0, 1);
    if (digits.size() > 10) return false;
    bool ok = false;
    const qlonglong v = digits.toLongLong(&ok, isHex ? 16 : 10);
    if (!ok) return false;
    const qlonglong s = negative ? -v : v;
    if (s < std::numeric_limits<int>::min() || s > std::numeric_limits<int>::max()) return false;
    value = static_cast<int>(s);
    return true;
}

// What writeString is meant for: a name that reads back as itself and cannot pass for a
// section line; a value that reads back as itself (no line breaks, no blanks at its ends, not
// wrapped in matching quotes).
bool writable(const QString& section, const QString& key, const QString& value) {
    for (const QString& s : {section, key, value})
        if (s.contains(QLatin1Char('\r')) || s.contains(QLatin1Char('\n')) || s != trimBlanks(s))
            return false;
    if (section.isEmpty() || section.contains(QLatin1Char(']'))) return false;
    if (key.isEmpty() || key.contains(QLatin1Char('=')) || key.startsWith(QLatin1Char('[')))
        return false;
    if (value.size() >= 2 &&
        (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
        value.back() == value.front())
        return false;
    return true;
}

const QString kSection = QStringLiteral("QMRD");
const QStringList kIntegerKeys = {QStringLiteral("YLeft"), QStringLiteral("YTop"),
                                  QStringLiteral("YHeight"), QStringLiteral("YWidth")};
const QStringList kFloatKeys = {QStringLiteral("NYB1"), QStringLiteral("NYB2"),
                                QStringLiteral("NYB3")};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    static const QString path = dir.path() + QStringLiteral("/QMRD.ini");
    vt::setDecimalSeparator(QLatin1Char('.'));

    FuzzedDataProvider in(data, size);
    const std::string s = in.ConsumeRandomLengthString(40);
    const std::string k = in.ConsumeRandomLengthString(40);
    const std::string v = in.ConsumeRandomLengthString(80);
    const int integer = in.ConsumeIntegral<int>();
    const double number = in.ConsumeFloatingPoint<float>();  // batch lines are singles
    const std::vector<char> rest = in.ConsumeRemainingBytes<char>();
    const QByteArray file(rest.data(), static_cast<qsizetype>(rest.size()));

    vt::IniFile ini = vt::IniFile::fromBytes(file, path);
    std::vector<Pair> pairs = namesIn(file);
    for (const QString& key : kIntegerKeys + kFloatKeys) pairs.emplace_back(kSection, key);

    // Reading: integers by their rule, floats finite or the default.
    std::vector<QString> before;
    for (const Pair& p : pairs) {
        const QString text = ini.readString(p.first, p.second);
        before.push_back(text);
        int expected = 0;
        const int got = ini.readInteger(p.first, p.second, -7);
        if (referenceInteger(text, expected)) {
            VT_FUZZ_CHECK(got == expected);
        } else {
            VT_FUZZ_CHECK(got == -7);
        }
        const double f = ini.readFloat(p.first, p.second, std::nan(""));
        VT_FUZZ_CHECK(std::isnan(f) || std::isfinite(f));
    }

    // Writing one key changes that key and nothing else.
    const Pair written{QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())),
                       QString::fromUtf8(k.data(), static_cast<qsizetype>(k.size()))};
    const QString value = QString::fromUtf8(v.data(), static_cast<qsizetype>(v.size()));
    if (writable(written.first, written.second, value)) {
        ini.writeString(written.first, written.second, value);
        VT_FUZZ_CHECK(ini.readString(written.first, written.second) == value);
        for (size_t i = 0; i < pairs.size(); ++i) {
            if (samePair(pairs[i], written)) continue;
            if (ini.readString(pairs[i].first, pairs[i].second) != before[i])
                std::fprintf(stderr, "writing [%s] %s changed [%s] %s\n",
                             qUtf8Printable(written.first), qUtf8Printable(written.second),
                             qUtf8Printable(pairs[i].first), qUtf8Printable(pairs[i].second));
            VT_FUZZ_CHECK(ini.readString(pairs[i].first, pairs[i].second) == before[i]);
        }
        pairs.push_back(written);
    }

    // What the program writes on closing reads back as written.
    ini.writeInteger(kSection, kIntegerKeys[integer & 3], integer);
    VT_FUZZ_CHECK(ini.readInteger(kSection, kIntegerKeys[integer & 3], ~integer) == integer);
    const QString floatKey = kFloatKeys[static_cast<unsigned>(integer) % 3];
    ini.writeFloat(kSection, floatKey, number);
    const double readBack = ini.readFloat(kSection, floatKey, std::nan(""));
    if (!std::isfinite(number)) {
        VT_FUZZ_CHECK(std::isnan(readBack));
    } else {
        // 15 significant digits.
        VT_FUZZ_CHECK(std::fabs(readBack - number) <= std::fabs(number) * 1e-14);
    }

    // Saving and reading the file again gives every name the same answer.
    std::vector<QString> saved;
    for (const Pair& p : pairs) saved.push_back(ini.readString(p.first, p.second));
    ini.save();
    QFile f(path);
    VT_FUZZ_CHECK(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    VT_FUZZ_CHECK(bytes.isEmpty() || bytes.endsWith("\r\n"));
    const vt::IniFile reread(path);
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (reread.readString(pairs[i].first, pairs[i].second) != saved[i])
            std::fprintf(stderr, "[%s] %s read %s before saving, %s after\n",
                         qUtf8Printable(pairs[i].first), qUtf8Printable(pairs[i].second),
                         qUtf8Printable(saved[i]),
                         qUtf8Printable(reread.readString(pairs[i].first, pairs[i].second)));
        VT_FUZZ_CHECK(reread.readString(pairs[i].first, pairs[i].second) == saved[i]);
    }
    return 0;
}
