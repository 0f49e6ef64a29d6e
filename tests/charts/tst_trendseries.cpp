// The series of the trend charts and of the fitting map, from a small fixture database and
// from result-grid texts.

#include <QTemporaryDir>
#include <QtTest>

#include "charts/FitMap.h"
#include "charts/TrendSeries.h"
#include "database/Connection.h"
#include "platform/Errors.h"
#include "support/FixtureDb.h"

using vt::charts::TrendData;
using vt::charts::TrendSeries;
using Values = QMap<int, double>;

namespace {

// A school with three streams: 理科 with a renamed batch (第一段, then 一段), a missing year
// (2017) and a second line in 2016 (中外合作办学); 文科 with NULL and non-number cells; a row
// without a year, a repeated row, and rows of other schools.
QStringList fixture() {
    // The column order that the expected values rely on is school, stream, year, 最低, 最高, 平均, 录取人数,
    // batch. For example, (600,640,620,100) gives 最低 600, 最高 640, 平均 620 and 录取人数 100.
    QStringList s = vt::test::FixtureDb::schema();
    s << QStringLiteral(
        "insert into 各高校历年分数线 values "
        "('甲大学','理科',2015,600,640,620,100,'第一段'),"
        "('甲大学','理科',2016,605,645,625.5,120,'第一段'),"
        "('甲大学','理科',2016,580,600,590,20,'第一段（中外合作办学）'),"
        "('甲大学','理科',2018,610,650,630,130,'一段'),"
        "('甲大学','文科',2015,590,630,null,'abc','第一段'),"
        "('甲大学','文科',2016,'12x',640,615,90,'第一段'),"
        "('甲大学','普通类','二〇一九',1,2,3,4,'一段'),"
        "('甲大学','理科',2015,1,2,3,4,'第一段'),"
        "('乙大学','理科',2015,500,540,520,300,'第二段'),"
        "('O''Neil学院','理科',2015,400,440,420,30,'第三段')");
    // The 专业分数线 rows are major, school, 平均分, 最高分, province, stream, year, batch. Only 甲大学 计算机 is
    // read back below.
    s << QStringLiteral(
        "insert into 专业分数线 values "
        "('计算机','甲大学',650,670.5,'浙江','普通类',2017,'一段'),"
        "('数学','甲大学',640,660,'浙江','普通类',2017,'一段'),"
        "('计算机','乙大学',600,620,'浙江','普通类',2017,'二段')");
    return s;
}

// Renders a series as "set|measure|year=value ..." in QMap's ascending year order, so whole lists
// compare as plain strings.
QString describe(const TrendSeries& s) {
    QStringList parts;
    for (auto it = s.values.cbegin(); it != s.values.cend(); ++it)
        parts << QStringLiteral("%1=%2").arg(it.key()).arg(it.value());
    return s.set + QLatin1Char('|') + s.measure + QLatin1Char('|') + parts.join(QLatin1Char(' '));
}

QStringList describe(const QList<TrendSeries>& list) {
    QStringList out;
    for (const TrendSeries& s : list) out << describe(s);
    return out;
}

}  // namespace

// A single fixture file is built once in initTestCase and read by every test.
class TestTrendSeries : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString path_;

  private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        // The FixtureDb is a temporary here, and only its path is kept. Every test reopens the
        // file by that path.
        path_ = vt::test::FixtureDb(dir_.path(), fixture()).path();
    }

    void schoolSeriesEqualTheRows() {
        const vt::charts::Table table =
            vt::charts::readSchoolLines(path_, vt::kDatabasePassword, QStringLiteral("甲大学"));
        // All eight 甲大学 rows come back, including the one with no year and the repeated one. Rows
        // of other schools are excluded.
        QCOMPARE(table.rows.size(), 8);
        const TrendData data = vt::charts::schoolTrend(QStringLiteral("甲大学"), table);
        QCOMPARE(data.title, QStringLiteral("甲大学 历年分数线走势"));
        // 理科 keeps one line through the renamed batch, the 2016 second line is a set of its
        // own; 文科 loses its NULL and non-number cells.
        QCOMPARE(describe(data.lines), (QStringList{"文科|最低|2015=590", "文科|平均|2016=615",
                                                    "文科|最高|2015=630 2016=640",
                                                    "理科 一段|最低|2015=600 2016=605 2018=610",
                                                    "理科 一段|平均|2015=620 2016=625.5 2018=630",
                                                    "理科 一段|最高|2015=640 2016=645 2018=650",
                                                    "理科 第一段（中外合作办学）|最低|2016=580",
                                                    "理科 第一段（中外合作办学）|平均|2016=590",
                                                    "理科 第一段（中外合作办学）|最高|2016=600"}));
        QCOMPARE(
            describe(data.bars),
            (QStringList{"文科|录取人数|2016=90", "理科 一段|录取人数|2015=100 2016=120 2018=130",
                         "理科 第一段（中外合作办学）|录取人数|2016=20"}));
        // runs keeps the batch text each year had. lines[3] is 理科 一段 最低, whose batch is 第一段 in
        // 2016 and 一段 in 2018.
        QCOMPARE(data.lines[3].runs.value(2016), QStringLiteral("第一段"));
        QCOMPARE(data.lines[3].runs.value(2018), QStringLiteral("一段"));
        // NULL 平均, 'abc' 录取人数, '12x' 最低; the row without a year and the repeated row
        // with four drawn cells each.
        QCOMPARE(data.leftOut, 3 + 4 + 4);
        QCOMPARE(data.firstYear(), 2015);
        QCOMPARE(data.lastYear(), 2018);
    }

    // The name with a quote must find its one row. The injection-style name must find none, which
    // shows the school is bound as a value.
    void valuesAreBoundNotPasted() {
        const vt::charts::Table table =
            vt::charts::readSchoolLines(path_, vt::kDatabasePassword, QStringLiteral("O'Neil学院"));
        QCOMPARE(table.rows.size(), 1);
        QCOMPARE(vt::charts::readSchoolLines(path_, vt::kDatabasePassword,
                                             QStringLiteral("x' or '1'='1"))
                     .rows.size(),
                 0);
    }

    // For majors the set is the stream (普通类) and the measures are 平均分 and 最高分. There is no count
    // column, so there are no bars.
    void majorWithOneYear() {
        const vt::charts::Table table = vt::charts::readMajorLines(
            path_, vt::kDatabasePassword, QStringLiteral("甲大学"), QStringLiteral("计算机"));
        const TrendData data =
            vt::charts::majorTrend(QStringLiteral("甲大学"), QStringLiteral("计算机"), table);
        QCOMPARE(data.title, QStringLiteral("甲大学 计算机 专业分数线走势"));
        QCOMPARE(describe(data.lines),
                 (QStringList{"普通类|平均分|2017=650", "普通类|最高分|2017=670.5"}));
        QVERIFY(data.bars.isEmpty());
        QCOMPARE(data.leftOut, 0);
        // A single year gives a single one-point run.
        QCOMPARE(vt::charts::consecutiveRuns(data.lines[0].values),
                 (QList<QList<QPointF>>{{QPointF(2017, 650)}}));
    }

    // A wrong password, a missing file and a table whose header lacks the drawn columns each raise
    // vt::DatabaseError.
    void readFailuresThrow() {
        QVERIFY_THROWS_EXCEPTION(
            vt::DatabaseError,
            vt::charts::readSchoolLines(path_, QStringLiteral("wrong"), QStringLiteral("甲大学")));
        QVERIFY_THROWS_EXCEPTION(
            vt::DatabaseError,
            vt::charts::readSchoolLines(dir_.filePath(QStringLiteral("missing.mdb")),
                                        vt::kDatabasePassword, QStringLiteral("甲大学")));
        // A table without the drawn columns.
        QVERIFY_THROWS_EXCEPTION(
            vt::DatabaseError,
            vt::charts::buildTrend(vt::charts::schoolTrendSpec(),
                                   vt::charts::Table{{QStringLiteral("年份")}, {}}));
    }

    // A run continues only while each year is the one before plus one. For example, 2011→2013 and
    // 2013→2016 each start a new run, which gives three runs.
    void gapsBreakTheLine_data() {
        QTest::addColumn<Values>("values");
        QTest::addColumn<QList<QList<QPointF>>>("runs");
        QTest::newRow("none") << Values{} << QList<QList<QPointF>>{};
        QTest::newRow("one year") << Values{{2010, 1}} << QList<QList<QPointF>>{{{2010, 1}}};
        QTest::newRow("no gap") << Values{{2010, 1}, {2011, 2}, {2012, 3}}
                                << QList<QList<QPointF>>{{{2010, 1}, {2011, 2}, {2012, 3}}};
        QTest::newRow("gaps") << Values{{2010, 1}, {2011, 2}, {2013, 3}, {2016, 4}, {2017, 5}}
                              << QList<QList<QPointF>>{
                                     {{2010, 1}, {2011, 2}}, {{2013, 3}}, {{2016, 4}, {2017, 5}}};
    }
    void gapsBreakTheLine() {
        QFETCH(Values, values);
        QFETCH(QList<QList<QPointF>>, runs);
        QCOMPARE(vt::charts::consecutiveRuns(values), runs);
    }

    // The first row is the header. 分数线 text such as "650.5 (17年)" gives 650.5. 录取概率 text gives the
    // verdict word before the comma, ASCII or full-width, and the percent after 约, including the
    // negative -38.
    void fitMapReadsTheGridTexts() {
        const QStringList header{"序号", "校名", "专业名称", "分数线", "位次", "录取概率"};
        const QList<QStringList> rows{
            header,
            {"1", "甲大学", "计算机", "680 (17年)", "2500", "可报,录取概率约 90%"},
            {"2", "乙大学", "数学", "650.5 (17年)", "3500", "稳妥,录取概率约 109%"},
            {"3", "丁大学", "化学", "700 (17年)", "800", "尝试，录取概率约 -38%"},
            {"4", "戊大学", "物理", " (17年)", "", ""},  // a row whose fill failed
            {"", "", "", "", "", ""},                    // the empty row below the last
        };
        const vt::charts::FitMap map = vt::charts::buildFitMap(rows, 682.75860595703125);
        QCOMPARE(map.points.size(), 3);
        // Of rows 4 and 5 and the header, two are counted as left out. A grid of only empty cells
        // counts none.
        QCOMPARE(map.leftOut, 2);
        QCOMPARE(map.equivalent, 682.75860595703125);
        // tryBelow and safeAbove are 80 and 100 whatever the rows hold. Only the equivalent score
        // is passed in.
        QCOMPARE(map.tryBelow, 80.0);
        QCOMPARE(map.safeAbove, 100.0);
        const vt::Verdict verdicts[] = {vt::Verdict::Apply, vt::Verdict::Safe, vt::Verdict::Try};
        const double lines[] = {680, 650.5, 700};
        const double percents[] = {90, 109, -38};
        for (int i = 0; i < 3; ++i) {
            // row is the grid row index, and cells holds that whole row's text unchanged.
            QCOMPARE(map.points[i].row, i + 1);
            QCOMPARE(map.points[i].line, lines[i]);
            QCOMPARE(map.points[i].percent, percents[i]);
            QCOMPARE(map.points[i].verdict, verdicts[i]);
            QCOMPARE(map.points[i].cells, rows[i + 1]);
        }
        // The grid before any fitting: nothing to draw, nothing left out.
        const QList<QStringList> empty(5, QStringList(5));
        QCOMPARE(vt::charts::buildFitMap(empty, 0).points.size(), 0);
        QCOMPARE(vt::charts::buildFitMap(empty, 0).leftOut, 0);
    }
};

// No window is created here, so the tests run without a GUI.
QTEST_GUILESS_MAIN(TestTrendSeries)
#include "tst_trendseries.moc"
