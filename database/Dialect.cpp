/*
 * Adapts statements for the engine. toEngineDialect moves a leading "select top N" to a trailing
 * "limit N", and withRowKey prepends the row key to a select it can show reads plain rows of one
 * table. withRowKey works on tokens, so quoted names, comments and punctuation are never mistaken
 * for keywords. Any shape it does not recognise yields an empty string.
 */
#include "database/Dialect.h"

#include <QList>
#include <QRegularExpression>

namespace vt::sql {

// For example, "SELECT TOP 10 name FROM t;" becomes "SELECT name FROM t limit 10". Trailing blanks
// and semicolons are dropped so the limit lands inside the statement. A top anywhere but right
// after the leading select is left unchanged.
QString toEngineDialect(const QString& statement) {
    static const QRegularExpression top(
        QStringLiteral("^(\\s*select)\\s+top\\s+(\\d+)\\s+(.*?)[\\s;]*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = top.match(statement);
    if (!m.hasMatch()) return statement;
    return m.captured(1) + QLatin1Char(' ') + m.captured(3) + QStringLiteral(" limit ") +
           m.captured(2);
}

namespace {

// end is used to splice text in right behind a token.
struct Token {
    enum Kind { Word, Quoted, Punct } kind;
    QString text;   // lower case for words
    qsizetype end;  // position just behind the token
};

bool isWordChar(QChar c) {
    // The engine takes every character beyond ASCII as part of a name (full-width
    // parentheses included), like letters, digits, '_' and '$'.
    return c.unicode() >= 0x80 || c.isLetterOrNumber() || c == QLatin1Char('_') ||
           c == QLatin1Char('$');
}

// Splits a statement into words, quoted pieces and punctuation; false when a quote or
// comment is left open.
bool tokenize(const QString& s, QList<Token>& out) {
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
            while (i < n && s[i] != QLatin1Char('\n')) ++i;
        } else if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
            const qsizetype close = s.indexOf(QStringLiteral("*/"), i + 2);
            if (close < 0) return false;
            i = close + 2;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') ||
                   c == QLatin1Char('[')) {
            const QChar closing = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            qsizetype j = i + 1;
            while (true) {
                if (j >= n) return false;
                if (s[j] == closing) {
                    // Inside [ ] the first ']' always closes the name, whereas other quotes may be
                    // doubled.
                    if (closing != QLatin1Char(']') && j + 1 < n && s[j + 1] == closing) {
                        j += 2;  // a doubled quote stands for itself
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // Quoted tokens keep their quotes and case, so a quoted name never matches a keyword
            // in isWord.
            out.append({Token::Quoted, s.mid(i, j + 1 - i), j + 1});
            i = j + 1;
        } else if (isWordChar(c)) {
            qsizetype j = i;
            while (j < n && isWordChar(s[j])) ++j;
            // Words are lowered so keyword checks in isWord ignore case.
            out.append({Token::Word, s.mid(i, j - i).toLower(), j});
            i = j;
        } else {
            out.append({Token::Punct, QString(c), i + 1});
            ++i;
        }
    }
    return true;
}

bool isWord(const Token& t, const char* word) {
    return t.kind == Token::Word && t.text == QLatin1String(word);
}

}  // namespace

QString withRowKey(const QString& engineStatement) {
    QList<Token> tokens;
    // The shortest accepted shape is four tokens: select, a name, from, a table.
    if (!tokenize(engineStatement, tokens) || tokens.size() < 4) return {};
    if (!isWord(tokens[0], "select")) return {};
    // DISTINCT merges rows, so result rows would no longer map one to one to row keys.
    if (isWord(tokens[1], "distinct") || isWord(tokens[1], "all")) return {};

    // The select list: plain names and '*' only, up to the first "from".
    qsizetype i = 1;
    while (i < tokens.size() && !isWord(tokens[i], "from")) {
        // A '(' in the select list means a function call or subquery, whose values are not plain
        // table columns.
        if (tokens[i].kind == Token::Punct && tokens[i].text == QLatin1String("(")) return {};
        ++i;
    }
    // i == 1 is an empty select list. i + 1 past the end means there is no from, or nothing after
    // it.
    if (i + 1 >= tokens.size() || i == 1) return {};
    const Token& table = tokens[i + 1];
    if (table.kind == Token::Punct) return {};
    // Right behind the table only the end of the statement or a where, order or limit clause.
    if (i + 2 < tokens.size()) {
        const Token& next = tokens[i + 2];
        const bool clause = isWord(next, "where") || isWord(next, "order") ||
                            isWord(next, "limit") ||
                            (next.kind == Token::Punct && next.text == QLatin1String(";"));
        if (!clause) return {};
    }
    // Only depth 0 counts. A second statement after ';', or grouping, compound or join words
    // there, would break the rule of one result row per table row.
    int depth = 0;
    for (qsizetype k = i + 2; k < tokens.size(); ++k) {
        const Token& t = tokens[k];
        if (t.kind == Token::Punct) {
            if (t.text == QLatin1String("(")) ++depth;
            if (t.text == QLatin1String(")")) --depth;
            if (depth == 0 && t.text == QLatin1String(";") && k + 1 < tokens.size()) return {};
            continue;
        }
        if (depth != 0) continue;
        if (isWord(t, "group") || isWord(t, "having") || isWord(t, "union") ||
            isWord(t, "intersect") || isWord(t, "except") || isWord(t, "join"))
            return {};
    }
    // For example, "select * from t where a=1" becomes "select _rowid_, * from t where a=1", with
    // the rest kept exactly as written.
    const qsizetype afterSelect = tokens[0].end;
    return engineStatement.left(afterSelect) + QStringLiteral(" _rowid_,") +
           engineStatement.mid(afterSelect);
}

}  // namespace vt::sql
