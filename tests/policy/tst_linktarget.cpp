/*
 * Tests the link-target policy. splitElements breaks a target string into elements, and
 * decideNavigation uses those elements to decide whether a clicked link is stopped and which
 * title, if any, follows a marker. The data functions list targets as text, and the test functions
 * fetch each row and compare with the stated outcome.
 */
#include <QTest>

#include "policy/LinkTarget.h"

using vt::policy::decideNavigation;
using vt::policy::splitElements;
using vt::policy::titleAfterMarker;

class TestLinkTarget : public QObject {
    Q_OBJECT
  private slots:
    void split_data();
    void split();
    void decide_data();
    void decide();
};

// The colon, blanks and control characters delimit, but '!' does not. Blanks around one colon form
// a single delimiter, yet two adjacent colons leave an empty element between them. A quote opening
// an element keeps blanks and colons inside it, and a doubled quote stands for one quote. An
// unterminated quote loses its last character, a quote inside an element is plain, the full-width
// colon does not delimit, and NUL ends the text.
void TestLinkTarget::split_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("elements");

    const QString t = QStringLiteral("浙江省普通高校招生工作实施意见");
    QTest::newRow("marker and title") << QStringLiteral("_TITLE:") + t << QStringList{"_TITLE", t};
    QTest::newRow("file address") << QStringLiteral("file:///C:/Apps/_TITLE:T")
                                  << QStringList{"file", "///C", "/Apps/_TITLE", "T"};
    QTest::newRow("two words") << QStringLiteral("_TITLE:A B") << QStringList{"_TITLE", "A", "B"};
    // A trailing colon yields an empty last element, while a colon followed only by blanks yields
    // none.
    QTest::newRow("colon at the end") << QStringLiteral("_TITLE:") << QStringList{"_TITLE", ""};
    QTest::newRow("two colons") << QStringLiteral("a::b") << QStringList{"a", "", "b"};
    QTest::newRow("colon then blanks at the end") << QStringLiteral("a: ") << QStringList{"a"};
    QTest::newRow("blanks around colon")
        << QStringLiteral("  a \t: \n b  ") << QStringList{"a", "b"};
    QTest::newRow("control characters delimit") << QStringLiteral(
                                                       "a\x01"
                                                       "b\x1f"
                                                       "c")
                                                << QStringList{"a", "b", "c"};
    QTest::newRow("char 33 does not delimit") << QStringLiteral("a!b") << QStringList{"a!b"};
    QTest::newRow("quoted with blank and colon")
        << QStringLiteral("_TITLE:\"A B:C\"") << QStringList{"_TITLE", "A B:C"};
    QTest::newRow("doubled quote inside")
        << QStringLiteral("\"a\"\"b\":c") << QStringList{"a\"b", "c"};
    QTest::newRow("empty quoted") << QStringLiteral("\"\":x") << QStringList{"", "x"};
    // The closing quote ends the element, so the text right after it starts a new one.
    QTest::newRow("text after closing quote")
        << QStringLiteral("\"a\"bc:d") << QStringList{"a", "bc", "d"};
    QTest::newRow("unterminated drops last character")
        << QStringLiteral("x:\"abc") << QStringList{"x", "ab"};
    QTest::newRow("unterminated with doubled quote")
        << QStringLiteral("\"a\"\"bc") << QStringList{"a\"b"};
    QTest::newRow("unterminated ending in doubled quote")
        << QStringLiteral("\"ab\"\"") << QStringList{"ab"};
    QTest::newRow("quote inside an element is plain")
        << QStringLiteral("a\"b:c") << QStringList{"a\"b", "c"};
    QTest::newRow("chinese kept whole")
        << QStringLiteral("ACCESS:三位一体：解读") << QStringList{"ACCESS", "三位一体：解读"};
    QTest::newRow("nul ends the text")
        << QString::fromUtf16(u"a:b\0:c", 6) << QStringList{"a", "b"};
    QTest::newRow("empty text") << QString() << QStringList{};
}

void TestLinkTarget::split() {
    QFETCH(QString, target);
    QFETCH(QStringList, elements);
    QCOMPARE(splitElements(target), elements);
}

// _TITLE and ACCESS count only in all capitals or all small letters, anywhere inside an element.
// The title is the element after the first element holding one. Navigation is stopped whenever a
// marker word appears in the reported text, even past a NUL, but a title exists only if an element
// follows the marker.
void TestLinkTarget::decide_data() {
    QTest::addColumn<QString>("reported");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<bool>("hasTitle");
    QTest::addColumn<QString>("title");

    QTest::newRow("title link") << "_TITLE:T" << true << true << "T";
    QTest::newRow("access link") << "ACCESS:T" << true << true << "T";
    QTest::newRow("small letters") << "access:T" << true << true << "T";
    QTest::newRow("small title marker") << "_title:T" << true << true << "T";
    QTest::newRow("capital then small not a marker") << "Access:T" << false << false << "";
    QTest::newRow("title marker capitalised") << "_Title:T" << false << false << "";
    QTest::newRow("scratch page") << "/tmp/v/test.html" << false << false << "";
    QTest::newRow("cover page") << QStringLiteral("/tmp/v/封面.html") << false << false << "";
    QTest::newRow("web address") << "http://www.zju.edu.cn/" << false << false << "";
    // Links as the pane reports them: resolved against the page's file, or with the marker
    // taken for a scheme and put in small letters.
    QTest::newRow("resolved title link")
        << QStringLiteral("/tmp/x y/_TITLE:浙江政策") << true << true << QStringLiteral("浙江政策");
    QTest::newRow("access taken for a scheme")
        << QStringLiteral("access:三位一体 x") << true << true << QStringLiteral("三位一体");
    // The title is not percent-decoded: %25 stays as written.
    QTest::newRow("percent sign kept") << "access:100%25" << true << true << "100%25";
    QTest::newRow("empty title") << "_TITLE:" << true << true << "";
    QTest::newRow("blank before marker") << "x _TITLE:" << true << true << "";
    // The element with the marker word is the last one: no title follows it.
    QTest::newRow("marker word in last element") << "\"_TITLE:\"" << true << false << "";
    // The text ends at the NUL, so no element is left, but the navigation is still stopped.
    QTest::newRow("marker after a NUL")
        << QString::fromUtf16(u"a\0_TITLE:T", 10) << true << false << "";
    // The first element, /tmp/my_title, already holds _title in small letters, so the title is the
    // next element, dir/_TITLE, not T.
    QTest::newRow("earlier element wins")
        << "/tmp/my_title dir/_TITLE:T" << true << true << "dir/_TITLE";
    QTest::newRow("marker word anywhere in element") << "/tmp/x/ACCESS:T" << true << true << "T";
}

void TestLinkTarget::decide() {
    QFETCH(QString, reported);
    QFETCH(bool, cancel);
    QFETCH(bool, hasTitle);
    QFETCH(QString, title);
    const auto decision = decideNavigation(reported);
    QCOMPARE(decision.cancel, cancel);
    QCOMPARE(decision.title.has_value(), hasTitle);
    // title is dereferenced only when one is expected, because an empty optional holds no value.
    if (hasTitle) QCOMPARE(*decision.title, title);
}

QTEST_APPLESS_MAIN(TestLinkTarget)
#include "tst_linktarget.moc"
