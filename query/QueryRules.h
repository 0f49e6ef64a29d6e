#pragma once

// The data query page's text rules: the filter statement, the sort markers on the grid's titles
// and the web addresses of the look-up from the grid.

#include <QString>

namespace vt::query {

// Removes blanks and control characters (every character up to U+0020) at both ends; other
// white space, such as the ideographic space, is kept.
QString trimText(const QString& text);

// The statement of one more filter: `statement` · " where " (first filter) or " and " ·
// `column` · " like '%" or " not like '%" · the keyword, its single quotes doubled so it is
// matched literally · "%'". "%" and "_" in the keyword still act as wildcards.
QString filterStatement(const QString& statement, bool filterApplied, const QString& column,
                        bool contains, const QString& keyword);

// The sort markers appended to a title caption.
inline const QString kAscendingMarker = QStringLiteral(" △");
inline const QString kDescendingMarker = QStringLiteral(" ▽");

// The caption after a sort: trimmed, an earlier marker (a blank and the marker, the last two
// characters) cut, then the marker of this sort appended.
QString sortedCaption(const QString& caption, bool ascending);

// The columns the look-up understands, by field name (never by caption).
inline const QString kAddressColumn = QStringLiteral("学校网址");
inline const QString kNameColumn = QStringLiteral("校名");

// The address prefixes: the school's own site, a web search, an encyclopedia item.
inline const QString kSitePrefix = QStringLiteral("http://");
inline const QString kSearchPrefix = QStringLiteral("https://www.baidu.com/s?wd=");
inline const QString kEncyclopediaPrefix = QStringLiteral("https://baike.baidu.com/item/");

// The address a double-click on a cell opens, or an empty text when it opens nothing.
// `field` is the selected field's name, `value` its text in the current row, `schoolName` the
// row's 校名 text (used only when the address is empty). The value goes in unencoded.
QString lookupAddress(const QString& field, const QString& value, const QString& schoolName);

}  // namespace vt::query
