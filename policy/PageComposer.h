#pragma once

// Composition of the policy pages: fixed fragments, link lines and document text, joined into
// the bytes of the scratch page. Fragments and titles are program text (QString) written in the
// ANSI code page; document bytes come from the database and pass through unchanged.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vt::policy {

// The four fixed fragments of a page.
extern const QString kFragment1;
extern const QString kFragment2;
extern const QString kFragment3;
extern const QString kFragment4;

// The folder as it is written inside `url(` of the left column's background: the folder path
// itself, with its trailing separator, no quotes and no scheme. A character that would end the
// CSS token or the attribute early, or that a URL path cannot hold (a blank, a quote, a
// parenthesis, "\\", "%", "#", "?", "&", a control character, anything outside ASCII), is
// percent-encoded (UTF-8) so the background is still found; every other character stays as it
// is, so an ordinary folder is written byte for byte.
QString backgroundFolder(const QString& folder);

// Fragment 1 · the folder (see backgroundFolder) · fragment 2.
QString htmlHead(const QString& folder);
inline QString htmlMiddle() { return kFragment3; }
inline QString htmlTail() { return kFragment4; }

// One line of the left column for record `number` (from 1) with title `title`.
QString linkLine(int number, const QString& title);

// The document text of a stored document: cut at the first NUL byte, every line break (CR,
// LF or CR LF; LF CR is two) turned into CR LF, every line ending with CR LF. Empty gives
// empty.
QByteArray documentText(const QByteArray& content);

// The memo's text of a stored document: cut at the first NUL byte, every line break turned
// into CR LF, nothing added or dropped at the end.
QByteArray adjustLineBreaks(const QByteArray& content);

// An ordered list of page items; its text is every item followed by CR LF.
class PageList {
  public:
    void add(const QString& item);          // written in the ANSI code page
    void addBytes(const QByteArray& item);  // written as is
    const QByteArray& text() const { return text_; }

  private:
    QByteArray text_;
};

// The left column of a category page as the page list holds it: head, one link line per title
// (numbered from 1), middle, each followed by CR LF. Kept by the window for the title pages.
QString categoryPane(const QString& head, const QStringList& titles, const QString& middle);

// The category page: its left column, then the first document and the tail.
QByteArray categoryPage(const QString& pane, const QByteArray& firstContent, const QString& tail);

// The title page: the saved left column as one item, then the document and the tail.
QByteArray titlePage(const QString& pane, const QByteArray& content, const QString& tail);

// The about page: the document alone.
QByteArray aboutPage(const QByteArray& content);

}  // namespace vt::policy
