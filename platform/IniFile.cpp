/*
 * Parses a profile file's bytes into two index-aligned lists, decoded text lines and their raw
 * bytes, and answers reads by scanning the text lines. findSection gives a header's index, and
 * findKey searches from there up to the next header. Writes go through setLine and insertLine,
 * which change both lists together. save then writes raw_ alone, each line followed by CR LF, so
 * lines never written keep their original bytes.
 */
#include "platform/IniFile.h"

#include <QFile>
#include <QSaveFile>
#include <cmath>
#include <limits>

#include "platform/AnsiCodec.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"

namespace vt {

namespace {

bool isBlank(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); }

// Strips only spaces and tabs; other whitespace stays part of the text.
QString trimBlanks(const QString& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    return s.mid(b, e - b);
}

// "[name]" (blanks allowed around) gives name; anything else is not a section line.
bool sectionName(const QString& line, QString& name) {
    QString t = trimBlanks(line);
    if (!t.startsWith(QLatin1Char('['))) return false;
    qsizetype close = t.indexOf(QLatin1Char(']'));
    if (close < 0) return false;
    // Text after the first ']' is ignored, so "[a]x" still names section a and "[]" names the
    // empty section.
    name = trimBlanks(t.mid(1, close - 1));
    return true;
}

bool keyOf(const QString& line, QString& key, QString& value) {
    // The first '=' splits the line, so a value may itself contain '='; a line without one is not
    // a key line.
    qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0) return false;
    key = trimBlanks(line.left(eq));
    value = trimBlanks(line.mid(eq + 1));
    return true;
}

}  // namespace

bool parseIniInteger(const QString& text, int& value) {
    if (text.isEmpty()) return false;
    qint64 v = 0;
    // Hex needs at least one digit after the prefix and takes no sign; "0x" alone goes to the
    // decimal branch and fails at 'x'.
    if (text.size() > 2 &&
        (text.startsWith(QLatin1String("0x")) || text.startsWith(QLatin1String("0X")))) {
        for (qsizetype i = 2; i < text.size(); ++i) {
            // Only ASCII 0-9 and a-f/A-F count as digits; anything else gives -1 and rejects the
            // text.
            int d = QChar(text[i]).isDigit() && text[i].unicode() < 128
                        ? text[i].unicode() - '0'
                        : (text[i].toLower() >= QLatin1Char('a') &&
                                   text[i].toLower() <= QLatin1Char('f')
                               ? text[i].toLower().unicode() - 'a' + 10
                               : -1);
            if (d < 0) return false;
            v = v * 16 + d;
            // Checked after each digit, so long texts stop before qint64 could overflow;
            // 0x80000000 is rejected as beyond int.
            if (v > std::numeric_limits<int>::max()) return false;
        }
        value = static_cast<int>(v);
        return true;
    }
    qsizetype i = 0;
    bool negative = false;
    if (text[0] == QLatin1Char('+') || text[0] == QLatin1Char('-')) {
        negative = text[0] == QLatin1Char('-');
        i = 1;
    }
    if (i >= text.size()) return false;
    for (; i < text.size(); ++i) {
        ushort c = text[i].unicode();
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
        // Allows one past INT_MAX so "-2147483648" can pass; the range check after the sign
        // rejects "+2147483648".
        if (v > qint64(std::numeric_limits<int>::max()) + 1) return false;
    }
    if (negative) v = -v;
    if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min()) return false;
    value = static_cast<int>(v);
    return true;
}

IniFile::IniFile(const QString& path) : path_(path) {
    QFile f(path);
    // A missing or unreadable file leaves both lists empty, so every read gives empty text or the
    // default.
    if (f.open(QIODevice::ReadOnly)) parse(f.readAll());
}

IniFile IniFile::fromBytes(const QByteArray& bytes, const QString& path) {
    IniFile ini;
    ini.path_ = path;
    ini.parse(bytes);
    return ini;
}

void IniFile::parse(const QByteArray& bytes) {
    // Lines end at CR LF, CR or LF. Each keeps its own bytes, so a line the program does not
    // write goes back to the file exactly as it was, whatever bytes it holds.
    qsizetype start = 0;
    // i runs one past the end so the last line is taken even without a final break.
    for (qsizetype i = 0; i <= bytes.size(); ++i) {
        if (i < bytes.size() && bytes[i] != '\r' && bytes[i] != '\n') continue;
        raw_.append(bytes.mid(start, i - start));
        // CR LF counts as one break, while a lone CR or LF each end a line: "a\r\rb" gives a, an
        // empty line, then b.
        if (i + 1 < bytes.size() && bytes[i] == '\r' && bytes[i + 1] == '\n') ++i;
        start = i + 1;
    }
    // A file ending in a break leaves an empty entry from the past-the-end step; dropping it keeps
    // save from adding a blank line on each round trip.
    if (!raw_.isEmpty() && raw_.back().isEmpty()) raw_.removeLast();
    for (const QByteArray& line : raw_) lines_.append(fromAnsi(line));
}

int IniFile::findSection(const QString& section) const {
    for (int i = 0; i < lines_.size(); ++i) {
        QString name;
        // The first matching header wins; a later section with the same name is never read or
        // written.
        if (sectionName(lines_[i], name) && name.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int IniFile::findKey(int sectionLine, const QString& key) const {
    for (int i = sectionLine + 1; i < lines_.size(); ++i) {
        QString name, k, v;
        if (sectionName(lines_[i], name)) break;
        // Lines without '=' are skipped, and the first matching key in the section wins.
        if (keyOf(lines_[i], k, v) && k.compare(key, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

QString IniFile::readString(const QString& section, const QString& key) const {
    int s = findSection(section);
    if (s < 0) return {};
    int k = findKey(s, key);
    if (k < 0) return {};
    QString name, value;
    keyOf(lines_[k], name, value);
    // Quotes go only when both ends carry the same mark: "\"a" stays as it is, and "\"\"" becomes
    // empty.
    if (value.size() >= 2 &&
        (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
        value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value;
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const {
    int v = 0;
    // Empty text from a missing key fails to parse and so gives the default.
    return parseIniInteger(readString(section, key), v) ? v : defaultValue;
}

double IniFile::readFloat(const QString& section, const QString& key, double defaultValue) const {
    QString text = readString(section, key);
    long double v = 0;
    if (text.isEmpty() || !tryTextToNumber(text, v)) return defaultValue;
    double d = static_cast<double>(v);
    // A value too large for double, such as 1e400, turns infinite on narrowing and gives the
    // default.
    return std::isfinite(d) ? d : defaultValue;
}

void IniFile::setLine(int index, const QString& line) {
    lines_[index] = line;
    // Only the touched line is re-encoded; both lists change together so raw_ stays aligned with
    // lines_.
    raw_[index] = toAnsi(line);
}

void IniFile::insertLine(int index, const QString& line) {
    lines_.insert(index, line);
    raw_.insert(index, toAnsi(line));
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    // Key and value are written without blanks or quotes, so a value starting and ending with the
    // same quote mark loses those marks when read back.
    const QString line = key + QLatin1Char('=') + value;
    int s = findSection(section);
    if (s < 0) {
        // A missing section is appended at the file's end as a header followed by the key line.
        insertLine(lines_.size(), QLatin1Char('[') + section + QLatin1Char(']'));
        insertLine(lines_.size(), line);
        return;
    }
    int k = findKey(s, key);
    if (k >= 0) {
        // The whole line is replaced, taking the key's new spelling and dropping anything else on
        // it.
        setLine(k, line);
        return;
    }
    // After the section's last key line (blank lines before the next section stay below).
    int last = s;
    for (int i = s + 1; i < lines_.size(); ++i) {
        QString name;
        if (sectionName(lines_[i], name)) break;
        // Comment lines count as non-blank, so a new key goes below a comment that ends the
        // section.
        if (!trimBlanks(lines_[i]).isEmpty()) last = i;
    }
    insertLine(last + 1, line);
}

void IniFile::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}

void IniFile::writeFloat(const QString& section, const QString& key, double value) {
    // numberToText writes the program's decimal separator, the one readFloat's parse expects back.
    writeString(section, key, numberToText(value));
}

void IniFile::save() const {
    QByteArray bytes;
    for (const QByteArray& line : raw_) {
        // Every line gets CR LF whatever break it was read with, so the file always ends with a
        // break unless it has no lines.
        bytes += line;
        bytes += "\r\n";
    }
    // Unbuffered, so a write cut short (a full disk) shows at once: a buffered write reports
    // success and commit() would then put the short file in place of the old one.
    QSaveFile f(path_);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || f.write(bytes) != bytes.size() ||
        !f.commit())
        throw FileError(QStringLiteral("Unable to write to %1").arg(path_));
}

}  // namespace vt
