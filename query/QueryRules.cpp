/*
 * Stateless text helpers for the query page: trimming, appending one filter clause to a statement,
 * replacing the sort marker on a caption, and forming the look-up address from a cell.
 */
#include "query/QueryRules.h"

#include "database/Statements.h"

namespace vt::query {

QString trimText(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20) ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20) --end;
    // For example, "\t a b " gives "a b"; the inner blank stays.
    return text.mid(begin, end - begin);
}

QString filterStatement(const QString& statement, bool filterApplied, const QString& column,
                        bool contains, const QString& keyword) {
    // Each call appends one clause to the previous statement, so with filterApplied set the new
    // condition narrows the earlier ones instead of replacing them.
    return statement + (filterApplied ? sql::kAnd : sql::kWhere) + column +
           (contains ? sql::kLike : sql::kNotLike) + sql::quoted(keyword) + sql::kLikeEnd;
}

QString sortedCaption(const QString& caption, bool ascending) {
    QString text = trimText(caption);
    // Whenever either marker character appears anywhere, the last two characters are cut. For
    // example, "校名 △" becomes "校名", and a descending sort then makes it "校名 ▽".
    if (text.contains(QChar(0x25BD)) || text.contains(QChar(0x25B3))) text.chop(2);
    return text + (ascending ? kAscendingMarker : kDescendingMarker);
}

QString lookupAddress(const QString& field, const QString& value, const QString& schoolName) {
    if (field == kAddressColumn) {
        const QString address = trimText(value);
        if (!address.isEmpty()) return kSitePrefix + address;
        // An empty address falls back to a web search for the trimmed school name, even if that
        // name is empty too.
        return kSearchPrefix + trimText(schoolName);
    }
    if (field == kNameColumn) {
        const QString name = trimText(value);
        if (!name.isEmpty()) return kEncyclopediaPrefix + name;
    }
    // Any other field, or an empty 校名 value, gives an empty text, and the double-click opens
    // nothing.
    return {};
}

}  // namespace vt::query
