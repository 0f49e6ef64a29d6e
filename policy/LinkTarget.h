#pragma once

// Recognition of the program's own link form in a navigation target: a marker word, a colon
// and a document title ("_TITLE:标题", "ACCESS:标题").

#include <QString>
#include <QStringList>
#include <optional>

namespace vt::policy {

// Whether the target holds one of the marker texts "ACCESS:", "_TITLE:", "access:", "_title:"
// (case-sensitive).
bool hasMarkerText(const QString& target);

// Splits a target into elements: colon-delimited, blanks and control characters (1..32) also
// delimit, double-quoted elements with doubled quotes inside, empty elements kept, a colon at
// the very end adding one empty element. The text ends at a NUL character, if any.
QStringList splitElements(const QString& target);

// The title after the first element that contains a marker word ("ACCESS", "_TITLE", "access",
// "_title"); nothing when no element has one or when it is the last element.
std::optional<QString> titleAfterMarker(const QStringList& elements);

// What to do with one navigation.
struct LinkDecision {
    bool cancel = false;           // the target holds a marker text: the navigation stops
    std::optional<QString> title;  // the document to show instead, if one was named
};

// `target` is the text the browser pane reports: already decoded (a local file as its path, a
// link in a document such as "ACCESS:标题" as "access:标题"), so a Chinese title arrives as
// written. It is not decoded a second time, which would change titles holding "%".
LinkDecision decideNavigation(const QString& target);

}  // namespace vt::policy
