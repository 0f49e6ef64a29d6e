/*
 * Tests the HTML page builder. Four fixed fragments frame each page, and htmlHead puts the
 * percent-encoded background folder between the first two. linkLine makes one numbered title link,
 * and documentText and adjustLineBreaks turn line breaks into CR LF. categoryPane, categoryPage,
 * titlePage and aboutPage join these pieces with CR LF and encode byte results with vt::toAnsi.
 * Expected pages are rebuilt from the same helpers, so these tests check mainly how the pieces are
 * joined.
 */
#include <QTest>

#include "platform/AnsiCodec.h"
#include "policy/PageComposer.h"

using namespace vt::policy;

namespace {
const QByteArray kCrLf("\r\n");
// Encodes with vt::toAnsi, as the page functions do for their byte results, so expected bytes and
// page bytes match.
QByteArray gb(const QString& s) { return vt::toAnsi(s); }
}  // namespace

class TestPageComposer : public QObject {
    Q_OBJECT
  private slots:
    void fragments();
    void head_data();
    void head();
    void headDiffersOnlyInEscapedCharacters();
    void link();
    void documentText_data();
    void documentText();
    void adjustLineBreaks_data();
    void adjustLineBreaks();
    void categoryPage();
    void categoryPageEmptyDocument();
    void titlePage();
    void aboutPage();
};

// htmlMiddle and htmlTail must return the third and fourth fragments unchanged.
void TestPageComposer::fragments() {
    QCOMPARE(kFragment1,
             QStringLiteral("<html><body><div id=\"c\" style=\"float:left;width:100%;height:100%\">"
                            "<div class=\"jybzc_left\" id=\"a\" style=\"float:left; "
                            "height:100%;width:20%;background: url("));
    QCOMPARE(kFragment2, QStringLiteral("xxgkbg.png) repeat; padding: 20px;\">"));
    QCOMPARE(kFragment3, QStringLiteral("</div><div class=\"jybzc_right\" id=\"b\" "
                                        "style=\"float:left; height:100%;width:79%;padding: 2%; "
                                        "\">"));
    QCOMPARE(kFragment4,
             QStringLiteral("</div><div style=\"clear:both\"></div></div></body></html>"));
    QCOMPARE(htmlMiddle(), kFragment3);
    QCOMPARE(htmlTail(), kFragment4);
}

// Characters other than letters, digits, -._~, the sub-delimiters, ':', '@' and '/' become %XX of
// their UTF-8 bytes in capital hex. For example, a blank becomes %20 and 志 becomes %E5%BF%97,
// while a character outside the basic plane gives four escapes.
void TestPageComposer::head_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("written");
    // An ordinary folder is written as it is: no scheme, no quotes, nothing encoded.
    QTest::newRow("plain") << "/opt/veltrano/"
                           << "/opt/veltrano/";
    QTest::newRow("build folder") << "/home/stu/veltrano-1.0/build/bin/"
                                  << "/home/stu/veltrano-1.0/build/bin/";
    QTest::newRow("unreserved and sub-delimiters kept") << "/a-b_c.d~e/f!g$h*i+j,k;l=m:n@o/"
                                                        << "/a-b_c.d~e/f!g$h*i+j,k;l=m:n@o/";
    // Only the characters that would break the attribute, the CSS token or the URL path are
    // encoded; their neighbours stay.
    QTest::newRow("blank") << "/tmp/x y/"
                           << "/tmp/x%20y/";
    QTest::newRow("chinese") << QStringLiteral("/tmp/志愿/") << "/tmp/%E5%BF%97%E6%84%BF/";
    QTest::newRow("css, html and url specials")
        << "/t/a(b)'c\"d%e#f?g\\h&i<j>k/"
        << "/t/a%28b%29%27c%22d%25e%23f%3Fg%5Ch%26i%3Cj%3Ek/";
    QTest::newRow("control and tab") << "/t/a\tb\x01"
                                        "c/"
                                     << "/t/a%09b%01c/";
    QTest::newRow("outside the basic plane") << QStringLiteral("/t/😀/") << "/t/%F0%9F%98%80/";
}

void TestPageComposer::head() {
    QFETCH(QString, folder);
    QFETCH(QString, written);
    QCOMPARE(backgroundFolder(folder), written);
    QCOMPARE(htmlHead(folder), kFragment1 + written + kFragment2);
    // The folder goes in as a bare path, never as a file: URL.
    QVERIFY(!htmlHead(folder).contains(QStringLiteral("file:")));
}

void TestPageComposer::headDiffersOnlyInEscapedCharacters() {
    // A folder with blanks and Chinese characters: the head is the plain form with exactly
    // those characters replaced by their escapes.
    const QString folder = QStringLiteral("/tmp/志 愿-1/bin/");
    QString expected = kFragment1 + folder + kFragment2;
    // The blank before 愿 is replaced together with it, because the blank also becomes %20.
    expected.replace(QStringLiteral("志"), QStringLiteral("%E5%BF%97"))
        .replace(QStringLiteral(" 愿"), QStringLiteral("%20%E6%84%BF"));
    QCOMPARE(htmlHead(folder), expected);
}

void TestPageComposer::link() {
    // The title goes into both places unchanged, nothing escaped.
    const QString title = QStringLiteral("高考\"<b>&'x");
    QCOMPARE(linkLine(12, title),
             QStringLiteral("<a href=\"_TITLE:") + title +
                 QStringLiteral("\" style=\"text-align: left;font-size:12px;\">12. ") + title +
                 QStringLiteral("</a><br><br>"));
    QVERIFY(linkLine(1, "T").contains("\">1. T</a>"));
}

// documentText cuts the content at its first NUL and turns CR, LF and CR LF into CR LF. LF CR and
// CR CR LF each count as two breaks, and other bytes pass through unchanged. A CR LF is added
// after a last line without one, and empty content stays empty.
void TestPageComposer::documentText_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("one line, no break") << QByteArray("a") << QByteArray("a\r\n");
    QTest::newRow("break at the end adds no line") << QByteArray("a\r\n") << QByteArray("a\r\n");
    QTest::newRow("cr, lf and cr lf")
        << QByteArray("a\rb\nc\r\nd") << QByteArray("a\r\nb\r\nc\r\nd\r\n");
    QTest::newRow("lf cr is two breaks") << QByteArray("a\n\rb") << QByteArray("a\r\n\r\nb\r\n");
    QTest::newRow("lf cr at the end") << QByteArray("a\n\r") << QByteArray("a\r\n\r\n");
    QTest::newRow("cr cr lf") << QByteArray("a\r\r\nb") << QByteArray("a\r\n\r\nb\r\n");
    QTest::newRow("break only") << QByteArray("\n") << QByteArray("\r\n");
    QTest::newRow("nul cuts") << QByteArray("ab\0c\r\nd", 7) << QByteArray("ab\r\n");
    QTest::newRow("nul after break") << QByteArray("ab\n\0cd", 6) << QByteArray("ab\r\n");
    QTest::newRow("leading nul") << QByteArray("\0abc", 4) << QByteArray();
    QTest::newRow("gbk bytes unchanged") << gb(QStringLiteral("<p>浙江</p>\n<p>政策</p>"))
                                         << gb(QStringLiteral("<p>浙江</p>\r\n<p>政策</p>\r\n"));
    QTest::newRow("invalid bytes pass through")
        << QByteArray("\x81\xff\xfe\n", 4) << QByteArray("\x81\xff\xfe\r\n", 5);
}

void TestPageComposer::documentText() {
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, text);
    QCOMPARE(vt::policy::documentText(content), text);
}

// adjustLineBreaks does the same conversion and NUL cut but adds nothing at the end: "a\nb"
// becomes "a\r\nb".
void TestPageComposer::adjustLineBreaks_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("no break added") << QByteArray("a\nb") << QByteArray("a\r\nb");
    QTest::newRow("break at the end kept") << QByteArray("a\r") << QByteArray("a\r\n");
    QTest::newRow("lf cr is two") << QByteArray("a\n\rb") << QByteArray("a\r\n\r\nb");
    QTest::newRow("nul cuts") << QByteArray("a\r\nb\0c", 6) << QByteArray("a\r\nb");
}

void TestPageComposer::adjustLineBreaks() {
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, text);
    QCOMPARE(vt::policy::adjustLineBreaks(content), text);
}

// categoryPane is the head, each link line and the middle fragment, each followed by CR LF.
// categoryPage appends the document as documentText gives it, then CR LF, the tail and CR LF, with
// no byte-order mark in front.
void TestPageComposer::categoryPage() {
    const QString head = htmlHead(QStringLiteral("/tmp/志 愿/"));
    const QStringList titles{QStringLiteral("国家政策一"), QStringLiteral("国家政策二"),
                             QStringLiteral("第三")};
    const QByteArray first = gb(QStringLiteral("<p>第一份</p>\n<p>x</p>"));
    const QString pane = categoryPane(head, titles, htmlMiddle());
    const QByteArray page = vt::policy::categoryPage(pane, first, htmlTail());

    const QByteArray expectedPane = gb(head) + kCrLf + gb(linkLine(1, titles[0])) + kCrLf +
                                    gb(linkLine(2, titles[1])) + kCrLf +
                                    gb(linkLine(3, titles[2])) + kCrLf + gb(kFragment3) + kCrLf;
    QCOMPARE(gb(pane), expectedPane);
    QCOMPARE(page, expectedPane + gb(QStringLiteral("<p>第一份</p>\r\n<p>x</p>\r\n")) + kCrLf +
                       gb(kFragment4) + kCrLf);
    QVERIFY(page.contains(gb(QStringLiteral(">1. 国家政策一</a><br><br>\r\n"))));
    QVERIFY(page.contains(gb(QStringLiteral(">3. 第三</a><br><br>\r\n"))));
    QVERIFY(page.contains("url(/tmp/%E5%BF%97%20%E6%84%BF/xxgkbg.png) repeat;"));
    QVERIFY(!page.startsWith("\xEF\xBB\xBF"));

    // The overview's ten: numbers run to 10 without leading zeros.
    QStringList ten;
    // Ten titles are numbered 1 to 10 in order, with no leading zeros.
    for (int i = 0; i < 10; ++i) ten << QStringLiteral("文件%1").arg(i);
    const QString overview = categoryPane(head, ten, htmlMiddle());
    QVERIFY(overview.contains(QStringLiteral("\">10. 文件9</a>")));
    QVERIFY(overview.contains(QStringLiteral("\">1. 文件0</a>")));
    QCOMPARE(overview.count("<a href=\"_TITLE:"), 10);
}

void TestPageComposer::categoryPageEmptyDocument() {
    const QString pane = categoryPane("H", {"T"}, "M");
    QCOMPARE(pane, "H\r\n" + linkLine(1, "T") + "\r\nM\r\n");
    // An empty document (here: a NUL first) leaves nothing but the line breaks.
    QCOMPARE(vt::policy::categoryPage(pane, QByteArray("\0abc", 4), "Z"), gb(pane) + "\r\nZ\r\n");
}

// Unlike categoryPage, titlePage puts a CR LF straight after the pane. So "a\nb" gives CR LF, a,
// CR LF, b, CR LF, then CR LF, TAIL, CR LF; with no document, the two CR LF pairs sit back to
// back.
void TestPageComposer::titlePage() {
    const QString pane = QStringLiteral("HEAD\r\n标题\r\nMIDDLE\r\n");
    QCOMPARE(vt::policy::titlePage(pane, "a\nb", "TAIL"),
             gb(pane) + QByteArray("\r\na\r\nb\r\n\r\nTAIL\r\n"));
    QCOMPARE(vt::policy::titlePage(pane, {}, "TAIL"), gb(pane) + QByteArray("\r\n\r\nTAIL\r\n"));
}

// aboutPage returns documentText of the document plus one CR LF, so an empty document gives just
// CR LF.
void TestPageComposer::aboutPage() {
    const QByteArray doc = gb(QStringLiteral("<h1>软件说明</h1>\r<p>x</p>"));
    QCOMPARE(vt::policy::aboutPage(doc),
             gb(QStringLiteral("<h1>软件说明</h1>\r\n<p>x</p>\r\n\r\n")));
    QCOMPARE(vt::policy::aboutPage({}), QByteArray("\r\n"));
}

QTEST_APPLESS_MAIN(TestPageComposer)
#include "tst_pagecomposer.moc"
