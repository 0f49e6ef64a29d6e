/*
 * Decides whether a navigation target is one of the program's own links and, if so, which title it
 * names. decideNavigation first looks for a marker text with its colon in the raw target. Only
 * when one is found does it split the target into elements and take the element after the first
 * one that holds a marker word. Splitting stops at the first NUL, skips blanks between elements,
 * reads double-quoted elements with doubled quotes inside, and treats a colon as the separator.
 */
#include "policy/LinkTarget.h"

#include <array>

namespace vt::policy {

namespace {

const std::array<QString, 4> kMarkerTexts = {QStringLiteral("ACCESS:"), QStringLiteral("_TITLE:"),
                                             QStringLiteral("access:"), QStringLiteral("_title:")};
const std::array<QString, 4> kMarkerWords = {QStringLiteral("ACCESS"), QStringLiteral("_TITLE"),
                                             QStringLiteral("access"), QStringLiteral("_title")};

constexpr QChar kQuote = u'"';
constexpr QChar kDelimiter = u':';

// Code 0 is not counted as blank; splitElements never reaches a NUL, because the text already ends
// at the first one.
bool isBlank(QChar c) { return c.unicode() >= 1 && c.unicode() <= 32; }

// A quoted element starting at `pos` (on the opening quote). Moves `pos` past the closing
// quote. Without a closing quote the element runs to the end of the text, less the text's
// last character.
QString quotedElement(const QString& text, qsizetype end, qsizetype& pos) {
    QString element;
    qsizetype i = pos + 1;
    while (i < end) {
        const QChar c = text.at(i);
        if (c == kQuote) {
            // Inside quotes, a doubled quote is one literal quote: "a""b" gives a"b, and reading
            // goes on.
            if (i + 1 < end && text.at(i + 1) == kQuote) {
                element += kQuote;
                i += 2;
                continue;
            }
            pos = i + 1;
            return element;
        }
        element += c;
        ++i;
    }
    pos = end;
    element.chop(1);
    return element;
}

}  // namespace

bool hasMarkerText(const QString& target) {
    for (const QString& marker : kMarkerTexts)
        if (target.contains(marker, Qt::CaseSensitive)) return true;
    return false;
}

QStringList splitElements(const QString& target) {
    QStringList elements;
    // Everything from the first NUL on is ignored, including any marker text there.
    qsizetype end = target.indexOf(QChar(u'\0'));
    if (end < 0) end = target.size();
    qsizetype pos = 0;
    while (pos < end && isBlank(target.at(pos))) ++pos;
    while (pos < end) {
        if (target.at(pos) == kQuote) {
            elements << quotedElement(target, end, pos);
        } else {
            const qsizetype start = pos;
            while (pos < end && !isBlank(target.at(pos)) && target.at(pos) != kDelimiter) ++pos;
            // An unquoted element ends at a blank or a colon: "_TITLE:abc" gives "_TITLE", then
            // "abc".
            elements << target.mid(start, pos - start);
        }
        while (pos < end && isBlank(target.at(pos))) ++pos;
        // Only one colon is consumed per element, so "a::b" gives "a", an empty element read at
        // the second colon, then "b".
        if (pos < end && target.at(pos) == kDelimiter) {
            // A trailing colon adds an empty element: "_TITLE:" gives ["_TITLE", ""], so the title
            // is an empty text rather than nothing.
            if (pos + 1 == end) elements << QString();
            ++pos;
            while (pos < end && isBlank(target.at(pos))) ++pos;
        }
    }
    return elements;
}

std::optional<QString> titleAfterMarker(const QStringList& elements) {
    for (qsizetype i = 0; i < elements.size(); ++i) {
        for (const QString& word : kMarkerWords) {
            // The match is by containment, so "x_TITLEy" also counts, and only the first matching
            // element is used.
            if (elements.at(i).contains(word, Qt::CaseSensitive)) {
                if (i + 1 < elements.size()) return elements.at(i + 1);
                return std::nullopt;
            }
        }
    }
    return std::nullopt;
}

LinkDecision decideNavigation(const QString& target) {
    LinkDecision decision;
    // A marker word without its colon leaves the default decision: not cancelled and no title.
    if (!hasMarkerText(target)) return decision;
    decision.cancel = true;
    // The navigation is cancelled even when no title follows. For example, a target that is
    // "ACCESS:" in double quotes is one element with nothing after it.
    decision.title = titleAfterMarker(splitElements(target));
    return decision;
}

}  // namespace vt::policy
