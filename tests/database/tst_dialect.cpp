/*
 * Checks the text functions the channel builds on: toEngineDialect moves a leading TOP n to a
 * trailing limit n, and withRowKey prepends _rowid_ to simple single-table selects, returning
 * empty text otherwise. connectionText and parseConnectionText build and read back the provider
 * string that carries the file path and password. Each data row pairs an input with the exact
 * expected output, so blanks, case and line breaks in the results matter.
 */
#include <QTest>

#include "database/Connection.h"
#include "database/Dialect.h"
#include "database/Statements.h"
#include "platform/Errors.h"

using namespace vt;

class TestDialect : public QObject {
    Q_OBJECT
  private slots:
    void topBecomesLimit_data();
    void topBecomesLimit();
    void rowKey_data();
    void rowKey();
    void connectionText();
    void connectionTextRejected_data();
    void connectionTextRejected();
};

void TestDialect::topBecomesLimit_data() {
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("expected");
    QTest::newRow("top without ordering")
        << sql::kPolicyOverview
        << QStringLiteral(
               "select 分类,文件标题,内容 from 政策文件 where 分类 <> 'ACCESS' limit 10");
    QTest::newRow("top with ordering")
        << sql::kFitHead + "30" + sql::kFitColumns + "583.5" + sql::kFitRank + "12000" +
               sql::kFitOrder
        << QStringLiteral(
               "select 校名,专业名称,分数线,位次 from 平行投档分数线（普通类） where 分数线 "
               "<= 583.5 or 位次 >= 12000 Order by 分数线 desc limit 30");
    // The case of SELECT is kept, the doubled blanks around TOP collapse, and the trailing
    // semicolon is dropped before limit is appended.
    QTest::newRow("upper case, two blanks, trailing semicolon")
        << QStringLiteral("SELECT  TOP  5  a from t;") << QStringLiteral("SELECT a from t limit 5");
    // "top 3" and the whitespace after it, line break included, are removed; the leading blanks
    // and later line breaks stay.
    QTest::newRow("leading blanks and line breaks")
        << QStringLiteral("  select top 3\r\n a,\r\n b from t order by a")
        << QStringLiteral("  select a,\r\n b from t order by a limit 3");
    QTest::newRow("two blanks, no top")
        << sql::kPolicyCategoryHead + "国家政策'" << sql::kPolicyCategoryHead + "国家政策'";
    QTest::newRow("column named top")
        << QStringLiteral("select topic from t") << QStringLiteral("select topic from t");
    // TOP without a following count is not rewritten.
    QTest::newRow("top without count")
        << QStringLiteral("select top a from t") << QStringLiteral("select top a from t");
    QTest::newRow("top inside a quoted value")
        << QStringLiteral("select a from t where b = 'select top 5 x'")
        << QStringLiteral("select a from t where b = 'select top 5 x'");
    QTest::newRow("insert") << sql::kPolicyInsert << sql::kPolicyInsert;
}

void TestDialect::topBecomesLimit() {
    QFETCH(QString, statement);
    QFETCH(QString, expected);
    QCOMPARE(sql::toEngineDialect(statement), expected);
}

// Empty expected text means withRowKey declines the statement; the channel test shows such a
// result has no row keys and is read-only.
void TestDialect::rowKey_data() {
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("expected");  // empty: no row key
    QTest::newRow("plain load") << sql::kLoadUniversities
                                << QStringLiteral(
                                       "select _rowid_, 校名,所在地,院校特色,高校隶属,"
                                       "办学层次,学校网址 from 高校录");
    QTest::newRow("full-width table name, where, order, limit")
        << QStringLiteral(
               "select 校名 from 平行投档分数线（普通类） where 分数线 <= 1 Order by 分数线 "
               "desc limit 3")
        << QStringLiteral(
               "select _rowid_, 校名 from 平行投档分数线（普通类） where 分数线 <= 1 Order by "
               "分数线 desc limit 3");
    // "_rowid_, " goes right after select, and the blanks that followed select are kept.
    QTest::newRow("two blanks") << QStringLiteral("select  内容 from 政策文件 where 文件标题 = 'a'")
                                << QStringLiteral(
                                       "select _rowid_,  内容 from 政策文件 where 文件标题 = 'a'");
    QTest::newRow("star") << QStringLiteral("select * from t")
                          << QStringLiteral("select _rowid_, * from t");
    // Keywords inside a quoted value or inside a subquery in where do not stop the row key from
    // being added.
    QTest::newRow("keyword only inside a value")
        << QStringLiteral("select a from t where b like '%group by, join%'")
        << QStringLiteral("select _rowid_, a from t where b like '%group by, join%'");
    QTest::newRow("subquery in where")
        << QStringLiteral("select a from t where b in (select b from u group by b)")
        << QStringLiteral("select _rowid_, a from t where b in (select b from u group by b)");
    // From here on, each statement whose rows may not map to single rows of one table gets no key:
    // several tables, joins, aliases, grouping, distinct, aggregates, unions, derived tables, no
    // table, non-selects, an unclosed quote or a second statement.
    QTest::newRow("two tables") << QStringLiteral("select a from t, u") << QString();
    QTest::newRow("join") << QStringLiteral("select a from t join u on t.x = u.x") << QString();
    QTest::newRow("alias") << QStringLiteral("select a from t x where x.a = 1") << QString();
    QTest::newRow("group by") << QStringLiteral("select a from t group by a") << QString();
    QTest::newRow("distinct") << QStringLiteral("select distinct a from t") << QString();
    QTest::newRow("aggregate") << QStringLiteral("select count(*) from t") << QString();
    QTest::newRow("union") << QStringLiteral("select a from t union select a from u") << QString();
    QTest::newRow("subquery as table")
        << QStringLiteral("select a from (select a from t)") << QString();
    QTest::newRow("no table") << QStringLiteral("select 1") << QString();
    QTest::newRow("insert") << sql::kPolicyInsert << QString();
    QTest::newRow("open quote") << QStringLiteral("select a from t where b = 'x") << QString();
    QTest::newRow("second statement")
        << QStringLiteral("select a from t; delete from t") << QString();
}

void TestDialect::rowKey() {
    QFETCH(QString, statement);
    QFETCH(QString, expected);
    QCOMPARE(sql::withRowKey(statement), expected);
}

// Checks the exact format for a path with a non-ASCII directory, then that parsing returns the
// same path and default password; a password holding ';' and ' =' round-trips too.
void TestDialect::connectionText() {
    const QString path = QStringLiteral("/home/学生/app/") + kDatabaseFileName;
    const QString text = vt::connectionText(path);
    QCOMPARE(text, QStringLiteral("Provider=SQLCipher;Data Source=") + path +
                       QStringLiteral("; Persist Security Info =False;Jet OLEDB:Database Password "
                                      "=MavrotPelgin"));
    const ConnectionTarget target = parseConnectionText(text);
    QCOMPARE(target.path, path);
    QCOMPARE(target.password, QStringLiteral("MavrotPelgin"));
    QCOMPARE(parseConnectionText(vt::connectionText(path, QStringLiteral("a;b =c"))).password,
             QStringLiteral("a;b =c"));
}

// Parsing throws on empty text, on a provider other than SQLCipher and on text without a password
// piece.
void TestDialect::connectionTextRejected_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("old provider") << QStringLiteral(
        "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/x.mdb; Persist Security Info =False;Jet "
        "OLEDB:Database Password =MavrotPelgin");
    QTest::newRow("no password piece") << QStringLiteral("Provider=SQLCipher;Data Source=/x.mdb");
}

void TestDialect::connectionTextRejected() {
    QFETCH(QString, text);
    QVERIFY_THROWS_EXCEPTION(DatabaseError, parseConnectionText(text));
}

QTEST_GUILESS_MAIN(TestDialect)
#include "tst_dialect.moc"
