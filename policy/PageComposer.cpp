#include "policy/PageComposer.h"

#include <QUrl>

#include "platform/AnsiCodec.h"

namespace vt::policy {

const QString kFragment1 = QStringLiteral(
    "<html><body><div id=\"c\" style=\"float:left;width:100%;height:100%\"><div "
    "class=\"jybzc_left\" id=\"a\" style=\"float:left; height:100%;width:20%;background: url(");
const QString kFragment2 = QStringLiteral("xxgkbg.png) repeat; padding: 20px;\">");
const QString kFragment3 = QStringLiteral(
    "</div><div class=\"jybzc_right\" id=\"b\" style=\"float:left; "
    "height:100%;width:79%;padding: 2%; \">");
const QString kFragment4 =
    QStringLiteral("</div><div style=\"clear:both\"></div></div></body></html>");

namespace {
const QByteArray kCrLf("\r\n");
}

// Besides letters, digits and "-._~", which are never encoded, these stand as they are inside
// the double-quoted style attribute, the unquoted CSS url( token and a URL path alike. "&" (a
// character reference in HTML), quotes, parentheses, blanks, "\\", "%", "#", "?" and the like
// do not.
QString backgroundFolder(const QString& folder) {
    return QString::fromLatin1(QUrl::toPercentEncoding(folder, "/!$*+,;=:@"));
}

QString htmlHead(const QString& folder) {
    return kFragment1 + backgroundFolder(folder) + kFragment2;
}

QString linkLine(int number, const QString& title) {
    return QStringLiteral("<a href=\"_TITLE:") + title +
           QStringLiteral("\" style=\"text-align: left;font-size:12px;\">") +
           QString::number(number) + QStringLiteral(". ") + title + QStringLiteral("</a><br><br>");
}

QByteArray adjustLineBreaks(const QByteArray& content) {
    qsizetype end = content.indexOf('\0');
    if (end < 0) end = content.size();
    QByteArray out;
    out.reserve(end + end / 16 + 2);
    for (qsizetype i = 0; i < end; ++i) {
        const char c = content.at(i);
        if (c == '\r' || c == '\n') {
            out += kCrLf;
            if (c == '\r' && i + 1 < end && content.at(i + 1) == '\n') ++i;  // CR LF is one break
        } else {
            out += c;
        }
    }
    return out;
}

QByteArray documentText(const QByteArray& content) {
    QByteArray out = adjustLineBreaks(content);
    // The last line ends with a break like every other; a break already there adds no line.
    if (!out.isEmpty() && !out.endsWith(kCrLf)) out += kCrLf;
    return out;
}

void PageList::add(const QString& item) { addBytes(vt::toAnsi(item)); }

void PageList::addBytes(const QByteArray& item) {
    text_ += item;
    text_ += kCrLf;
}

QString categoryPane(const QString& head, const QStringList& titles, const QString& middle) {
    const QString crLf = QStringLiteral("\r\n");
    QString pane = head + crLf;
    for (int i = 0; i < titles.size(); ++i) pane += linkLine(i + 1, titles.at(i)) + crLf;
    pane += middle + crLf;
    return pane;
}

QByteArray categoryPage(const QString& pane, const QByteArray& firstContent, const QString& tail) {
    // The pane is already a run of page items, each ending with CR LF.
    PageList page;
    page.addBytes(documentText(firstContent));
    page.add(tail);
    return vt::toAnsi(pane) + page.text();
}

QByteArray titlePage(const QString& pane, const QByteArray& content, const QString& tail) {
    PageList page;
    page.add(pane);
    page.addBytes(documentText(content));
    page.add(tail);
    return page.text();
}

QByteArray aboutPage(const QByteArray& content) {
    PageList page;
    page.addBytes(documentText(content));
    return page.text();
}

}  // namespace vt::policy
