// The data query page's text rules: trimming, the filter statement, sort captions and look-up
// addresses.

#include <QTest>

#include "database/Statements.h"
#include "query/QueryRules.h"

using namespace vt::query;

// Data-driven checks of four text functions in vt::query. Each _data slot lists rows of inputs and
// expected strings, and its partner slot fetches one row and compares the function's result with
// QCOMPARE. The rows pin the edge cases: which characters trimming removes, how a filter clause is
// appended and quoted, how a sort marker is swapped, and which address a cell's value leads to,
// including the cases that give none.
class TestQueryRules : public QObject {
    Q_OBJECT
  private slots:
    void trimText_data();
    void trimText();
    void filterStatement_data();
    void filterStatement();
    void sortedCaption_data();
    void sortedCaption();
    void lookupAddress_data();
    void lookupAddress();
};

// The rows set the rule. Tab, CR, LF and the other codes up to 0x1f are cut from both ends, as are
// plain blanks. DEL, U+3000, U+00A0 and blanks inside the text are kept, so text made only of
// blanks becomes empty.
void TestQueryRules::trimText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("trimmed");
    QTest::newRow("blanks both ends") << "  浙江  "
                                      << "浙江";
    QTest::newRow("control characters") << "\t\r\n\x01浙江\x1f"
                                        << "浙江";
    QTest::newRow("DEL is not a control character here") << "浙江\x7f"
                                                         << "浙江\x7f";
    QTest::newRow("blanks inside kept") << " 浙 江 "
                                        << "浙 江";
    QTest::newRow("ideographic space kept")
        << QString::fromUtf8("\u3000浙江 ") << QString::fromUtf8("\u3000浙江");
    QTest::newRow("no-break space kept")
        << QString::fromUtf8("\u00a0x") << QString::fromUtf8("\u00a0x");
    QTest::newRow("blanks only") << "   \t"
                                 << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestQueryRules::trimText() {
    QFETCH(QString, text);
    QFETCH(QString, trimmed);
    QCOMPARE(vt::query::trimText(text), trimmed);
}

// The joining word comes from `applied` alone: " where " when false and " and " when true,
// whatever the statement already holds. `contains` picks like or not like, each quote in the
// keyword is doubled, and % and _ stay wildcards. Example: keyword '' with applied true and
// contains false gives " and 校名 not like '%''''%'".
void TestQueryRules::filterStatement_data() {
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("applied");
    QTest::addColumn<QString>("column");
    QTest::addColumn<bool>("contains");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("expected");
    // Every row starts from the program's own load statement, so the expected text follows it if
    // that statement changes.
    const QString load = vt::sql::kLoadUniversities;
    QTest::newRow("first filter, contains")
        << load << false << "所在地" << true << "浙江" << load + " where 所在地 like '%浙江%'";
    QTest::newRow("second filter, excludes")
        << load + " where 所在地 like '%浙江%'" << true << "办学层次" << false << "专科"
        << load + " where 所在地 like '%浙江%' and 办学层次 not like '%专科%'";
    QTest::newRow("quote matched literally")
        << load << false << "校名" << true << "O'Neil" << load + " where 校名 like '%O''Neil%'";
    QTest::newRow("two quotes") << load << true << "校名" << false << "''"
                                << load + " and 校名 not like '%''''%'";
    QTest::newRow("wildcards pass through")
        << load << false << "校名" << true << "浙_%" << load + " where 校名 like '%浙_%%'";
}

void TestQueryRules::filterStatement() {
    QFETCH(QString, statement);
    QFETCH(bool, applied);
    QFETCH(QString, column);
    QFETCH(bool, contains);
    QFETCH(QString, keyword);
    QFETCH(QString, expected);
    QCOMPARE(vt::query::filterStatement(statement, applied, column, contains, keyword), expected);
}

// The caption is trimmed first. If it holds either marker, its last two characters are dropped,
// and then " △" (ascending) or " ▽" (descending) is added. Example: "校名△" holds a marker, loses
// "名△" and becomes "校 △".
void TestQueryRules::sortedCaption_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain, ascending") << "校名" << true << "校名 △";
    QTest::newRow("plain, descending") << "校名" << false << "校名 ▽";
    QTest::newRow("ascending marker replaced") << "校名 △" << false << "校名 ▽";
    QTest::newRow("descending marker replaced") << "校名 ▽" << true << "校名 △";
    QTest::newRow("blanks trimmed first") << "  校名 ▽  " << true << "校名 △";
    QTest::newRow("plain with blanks") << " 年份 " << false << "年份 ▽";
    // A marker anywhere cuts the last two characters, whatever they are.
    QTest::newRow("marker inside") << "a△bcd" << true << "a△b △";
    QTest::newRow("marker without blank") << "校名△" << true << "校 △";
}

void TestQueryRules::sortedCaption() {
    QFETCH(QString, caption);
    QFETCH(bool, ascending);
    QFETCH(QString, expected);
    QCOMPARE(vt::query::sortedCaption(caption, ascending), expected);
}

void TestQueryRules::lookupAddress_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::newRow("site") << "学校网址"
                          << "  www.zju.edu.cn\t"
                          << "浙江大学"
                          << "http://www.zju.edu.cn";
    QTest::newRow("site kept as stored") << "学校网址"
                                         << "https://a.cn/x y"
                                         << "甲"
                                         << "http://https://a.cn/x y";
    QTest::newRow("empty site searches the name") << "学校网址"
                                                  << "   "
                                                  << " 浙江大学 "
                                                  << "https://www.baidu.com/s?wd=浙江大学";
    QTest::newRow("empty site and name") << "学校网址"
                                         << ""
                                         << ""
                                         << "https://www.baidu.com/s?wd=";
    QTest::newRow("name") << "校名"
                          << " 浙江工业大学 "
                          << "ignored"
                          << "https://baike.baidu.com/item/浙江工业大学";
    QTest::newRow("blank name opens nothing") << "校名"
                                              << " \t "
                                              << "x"
                                              << "";
    QTest::newRow("other column") << "所在地"
                                  << "杭州"
                                  << "浙江大学"
                                  << "";
    QTest::newRow("caption with marker is not a field") << "校名 △"
                                                        << "浙江大学"
                                                        << ""
                                                        << "";
}

void TestQueryRules::lookupAddress() {
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, name);
    QFETCH(QString, address);
    QCOMPARE(vt::query::lookupAddress(field, value, name), address);
}

// No QApplication is built, since the functions under test work on strings alone.
QTEST_APPLESS_MAIN(TestQueryRules)
#include "tst_queryrules.moc"
