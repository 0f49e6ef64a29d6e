// The link-target splitter reads every navigation target the browser pane reports, which
// includes addresses written in stored documents. It must split any text by its rules and
// give back exactly the title of the program's own links.

#include <QRegularExpression>
#include <QStringList>

#include "fuzz/FuzzCheck.h"
#include "policy/LinkTarget.h"

using namespace vt::fuzz;
using vt::policy::decideNavigation;
using vt::policy::splitElements;

namespace {

bool isDelimiting(QChar c) { return c.unicode() >= 1 && c.unicode() <= 32; }

// Pattern matching needs valid UTF-16: while the reference splits, each lone surrogate stands
// as a character of plane 15 (high surrogate DB80 or DB81). Texts that hold such characters
// themselves are left to the other checks.
bool hidingIsSafe(const QString& s) {
    for (QChar c : s)
        if (c.unicode() == 0xDB80 || c.unicode() == 0xDB81) return false;
    return true;
}

QString hideLoneSurrogates(const QString& s) {
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const ushort u = s[i].unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            out += s[i];
            out += s[++i];
        } else if (QChar::isSurrogate(u)) {
            out += QChar(static_cast<ushort>(0xDB80 + ((u - 0xD800) >> 10)));
            out += QChar(static_cast<ushort>(0xDC00 + ((u - 0xD800) & 0x3FF)));
        } else {
            out += s[i];
        }
    }
    return out;
}

QString showLoneSurrogates(const QString& s) {
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const ushort u = s[i].unicode();
        if ((u == 0xDB80 || u == 0xDB81) && i + 1 < s.size()) {
            out += QChar(
                static_cast<ushort>(0xD800 + ((u - 0xDB80) << 10) + (s[i + 1].unicode() - 0xDC00)));
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The splitting rule for text without quotes, written from its description rather than as a
// scan: blanks and control characters around a colon belong to it, a run of them without a
// colon delimits on its own, leading and trailing ones delimit nothing, every element before
// a colon counts even when empty, and a colon adds an empty last element only as the text's
// very last character.
QStringList referenceSplit(QString s) {
    const qsizetype nul = s.indexOf(QChar(u'\0'));
    if (nul >= 0) s.truncate(nul);
    s = hideLoneSurrogates(s);
    static const QRegularExpression leading(QStringLiteral("^[\\x{01}-\\x{20}]+"));
    static const QRegularExpression trailing(QStringLiteral("[\\x{01}-\\x{20}]+\\z"));
    static const QRegularExpression delimiter(
        QStringLiteral("[\\x{01}-\\x{20}]*:[\\x{01}-\\x{20}]*|[\\x{01}-\\x{20}]+"));
    s.remove(leading);
    if (s.isEmpty()) return {};
    const bool colonLast = s.endsWith(QLatin1Char(':'));
    s.remove(trailing);
    if (!colonLast && s.endsWith(QLatin1Char(':'))) {
        s.chop(1);
        s.remove(trailing);
    }
    QStringList parts = s.split(delimiter);
    for (QString& p : parts) p = showLoneSurrogates(p);
    return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString target = anyText(data, size);
    const QStringList elements = splitElements(target);
    const vt::policy::LinkDecision decision = decideNavigation(target);

    // A title is only ever named for a cancelled navigation, and nothing after a NUL counts.
    VT_FUZZ_CHECK(decision.cancel || !decision.title);
    for (const QString& e : elements) VT_FUZZ_CHECK(!e.contains(QChar(u'\0')));
    if (decision.title) VT_FUZZ_CHECK(!decision.title->contains(QChar(u'\0')));

    if (!target.contains(QLatin1Char('"')) && hidingIsSafe(target)) {
        const QStringList expected = referenceSplit(target);
        if (elements != expected)
            std::fprintf(stderr, "split %s: got [%s], expected [%s]\n", qUtf8Printable(target),
                         qUtf8Printable(elements.join(QLatin1Char('|'))),
                         qUtf8Printable(expected.join(QLatin1Char('|'))));
        VT_FUZZ_CHECK(elements == expected);
        for (const QString& e : elements) {
            VT_FUZZ_CHECK(!e.contains(QLatin1Char(':')));
            for (QChar c : e) VT_FUZZ_CHECK(!isDelimiting(c));
        }
    }

    // Quoting is the way to carry any element: elements quoted (inner quotes doubled) and
    // joined by colons come back exactly.
    QStringList parts = target.split(QChar(u'\x1e'));  // the input's own element boundaries
    for (QString& p : parts) p.remove(QChar(u'\0'));
    QStringList quoted;
    for (QString p : parts)
        quoted << QLatin1Char('"') + p.replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                      QLatin1Char('"');
    const QStringList back = splitElements(quoted.join(QLatin1Char(':')));
    if (back != parts)
        std::fprintf(stderr, "quoted [%s] came back as [%s]\n",
                     qUtf8Printable(parts.join(QLatin1Char('|'))),
                     qUtf8Printable(back.join(QLatin1Char('|'))));
    VT_FUZZ_CHECK(back == parts);

    // The program's own links: a marker, a colon and a title that holds no delimiter give back
    // that title, whatever comes before the marker in the address.
    QString title;
    for (QChar c : target)
        if (c.unicode() > 32 && c != QLatin1Char(':') && c != QLatin1Char('"')) title += c;
    if (!title.isEmpty()) {
        for (const char* marker : {"_TITLE:", "ACCESS:", "access:", "_title:"}) {
            const QString link = QStringLiteral("file:///tmp/x/") + QLatin1String(marker) + title;
            const vt::policy::LinkDecision d = decideNavigation(link);
            VT_FUZZ_CHECK(d.cancel);
            if (!d.title || *d.title != title)
                std::fprintf(stderr, "link %s gave title %s\n", qUtf8Printable(link),
                             d.title ? qUtf8Printable(*d.title) : "(none)");
            VT_FUZZ_CHECK(d.title && *d.title == title);
        }
    }
    return 0;
}
