// The dialect step rewrites every statement before the engine sees it, and statements carry
// text from the boxes (in quotes). Only a statement that begins "select top N" may change, and
// then only by moving the count to a "limit" at the end.

#include "database/Dialect.h"
#include "fuzz/FuzzCheck.h"

using namespace vt::fuzz;

namespace {

// White space as the step counts it (ASCII only, as in the engine).
bool isSpace(QChar c) {
    const ushort u = c.unicode();
    return u == ' ' || (u >= 0x09 && u <= 0x0D);
}

// Case-insensitive match of an ASCII word at `i`. The long s (U+017F) folds to "s" in the
// pattern engine's caseless matching; the engine then refuses the statement either way.
bool wordAt(const QString& s, qsizetype i, const char* word) {
    for (qsizetype k = 0; word[k]; ++k, ++i) {
        if (i >= s.size()) return false;
        const QChar c = s[i];
        if (word[k] == 's' && c.unicode() == 0x17F) continue;
        if (c.unicode() >= 128 || c.toLower().unicode() != static_cast<ushort>(word[k]))
            return false;
    }
    return true;
}

// The rewrite written as a scan: blanks, "select", blanks, "top", blanks, digits, blanks, the
// rest less its trailing blanks and semicolons; the empty text when the statement does not
// begin that way.
QString expectedRewrite(const QString& s) {
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n && isSpace(s[i])) ++i;
    if (!wordAt(s, i, "select")) return {};
    i += 6;
    const qsizetype selectEnd = i;
    auto blanks = [&] {
        const qsizetype start = i;
        while (i < n && isSpace(s[i])) ++i;
        return i > start;
    };
    if (!blanks() || !wordAt(s, i, "top")) return {};
    i += 3;
    if (!blanks()) return {};
    const qsizetype countStart = i;
    while (i < n && s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('9')) ++i;
    if (i == countStart) return {};
    const QString count = s.mid(countStart, i - countStart);
    if (!blanks()) return {};
    qsizetype end = n;
    while (end > i && (isSpace(s[end - 1]) || s[end - 1] == QLatin1Char(';'))) --end;
    return s.left(selectEnd) + QLatin1Char(' ') + s.mid(i, end - i) + QStringLiteral(" limit ") +
           count;
}

bool isWordChar(QChar c) {
    return c.unicode() >= 0x80 || c.isLetterOrNumber() || c == QLatin1Char('_') ||
           c == QLatin1Char('$');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString statement = anyText(data, size);

    const QString engine = vt::sql::toEngineDialect(statement);
    QString expected = expectedRewrite(statement);
    if (expected.isNull()) expected = statement;
    if (engine != expected)
        std::fprintf(stderr, "statement %s\nbecame   %s\nexpected %s\n", qUtf8Printable(statement),
                     qUtf8Printable(engine), qUtf8Printable(expected));
    VT_FUZZ_CHECK(engine == expected);

    // The row key goes in right behind a "select" word and changes nothing else.
    const QString keyed = vt::sql::withRowKey(statement);
    if (!keyed.isEmpty()) {
        static const QString insert = QStringLiteral(" _rowid_,");
        VT_FUZZ_CHECK(keyed.size() == statement.size() + insert.size());
        bool found = false;
        for (qsizetype k = 6; k <= statement.size() && !found; ++k) {
            const QString word = statement.mid(k - 6, 6);
            if (word.compare(QLatin1String("select"), Qt::CaseInsensitive) != 0) continue;
            if (word.contains(QChar(0x17F))) continue;
            if (k < statement.size() && isWordChar(statement[k])) continue;
            if (k > 6 && isWordChar(statement[k - 7])) continue;
            found = keyed == statement.left(k) + insert + statement.mid(k);
        }
        if (!found)
            std::fprintf(stderr, "keyed %s\nas    %s\n", qUtf8Printable(statement),
                         qUtf8Printable(keyed));
        VT_FUZZ_CHECK(found);
    }
    return 0;
}
