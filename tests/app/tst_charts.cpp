// The chart entries of the main window: "历年走势图" on the data query grid and "结果分布图"
// on the fitting's result grid, on a fixture database.

#include <QBarSet>
#include <QLineSeries>
#include <QMenu>
#include <QScatterSeries>
#include <QSignalBlocker>
#include <QStackedBarSeries>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "app/GridMenu.h"
#include "app/TForm1.h"
#include "charts/ChartWindow.h"
#include "platform/ExeDir.h"
#include "query/GridModel.h"
#include "support/AppTestMain.h"
#include "support/FixtureDb.h"
#include "support/GridMenuEntries.h"
#include "support/MessageRecorder.h"

using vt::charts::ChartWindow;
using vt::test::FixtureDb;
using vt::test::MessageRecorder;

namespace {

QStringList fixture() {
    QStringList s = FixtureDb::schema();
    s << QStringLiteral(
        "insert into 拟合批次线 values ('2017','本科一批',580),('2017','本科二批',490),"
        "('2017','本科三批',350)");
    s << QStringLiteral(
        "insert into 平行投档分数线（普通类） values ('甲大学','计算机',680,2500),"
        "('乙大学','数学',650,3500),('丙大学','物理',600,5000),('丁大学','化学',700,800)");
    // 甲大学 has two streams and no row for 2017; the grid shows 乙大学's row first.
    s << QStringLiteral(
        "insert into 各高校历年分数线 values ('乙大学','理科',2016,580,610,590,80,'第二段'),"
        "('甲大学','理科',2015,600,640,620,100,'第一段'),"
        "('甲大学','理科',2016,605,645,625,120,'第一段'),"
        "('甲大学','普通类',2018,610,650,630,130,'一段'),"
        "('甲大学','文科',2016,590,630,null,'n/a','第一段')");
    s << QStringLiteral(
        "insert into 专业分数线 values ('计算机','甲大学',650,670,'浙江','普通类',2017,'一段'),"
        "('计算机','乙大学',600,620,'浙江','普通类',2017,'二段')");
    return s;
}

// Opens the menu of `grid` and triggers the entry with `text`; returns the chart window
// that it opened, or null.
ChartWindow* trigger(TForm1& form, QAbstractItemView* grid, const QString& text) {
    QMenu menu;
    const QList<ChartWindow*> before = form.findChildren<ChartWindow*>();
    if (QAction* a = vt::test::gridMenuEntry(grid, menu, text)) a->trigger();
    for (ChartWindow* w : form.findChildren<ChartWindow*>())
        if (!before.contains(w)) return w;
    return nullptr;
}

template <class T>
QList<T*> seriesOf(QChart* chart) {
    QList<T*> out;
    for (QAbstractSeries* s : chart->series())
        if (auto* t = qobject_cast<T*>(s)) out << t;
    return out;
}

}  // namespace

class TestCharts : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir_;

    std::unique_ptr<TForm1> makeForm() {
        auto form = std::make_unique<TForm1>();
        form->FormCreate();
        return form;
    }
    // Makes `row` of the data query grid the current row (the menu's row when it is opened
    // from the keyboard).
    static void pickRow(TForm1& form, const QString& school) {
        for (int r = 0; r < form.DBGrid1Model->rowCount(); ++r)
            if (form.DBGrid1Model->index(r, 1).data().toString() == school ||
                form.DBGrid1Model->index(r, 0).data().toString() == school)
                form.DBGrid1->setCurrentIndex(form.DBGrid1Model->index(r, 0));
    }

  private slots:
    void initTestCase() { vt::TCppWebBrowser::setWebAddressesEnabled(false); }
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        vt::setExeDirOverride(dir_->path());
        FixtureDb(dir_->path(), fixture());
        QCursor::setPos(0, 0);  // away from the grids: the menu is about the current row
    }
    void cleanup() { dir_.reset(); }

    void trendEntryOnlyForScoreLineTables() {
        MessageRecorder rec;
        auto form = makeForm();
        // Nothing loaded: no chart entry (other features' entries, such as export, may be there).
        QVERIFY(!vt::test::gridMenuTexts(form->DBGrid1).contains(QStringLiteral("历年走势图")));
        form->bsSkinButtonsBar1Sections0Items0Click();  // 高校简介
        form->DBGrid1->setCurrentIndex(form->DBGrid1Model->index(0, 0));
        QVERIFY(!vt::test::gridMenuTexts(form->DBGrid1).contains(QStringLiteral("历年走势图")));
        form->bsSkinButtonsBar1Sections0Items1Click();  // 历年分数线
        pickRow(*form, QStringLiteral("甲大学"));
        QCOMPARE(vt::test::gridMenuTexts(form->DBGrid1).count(QStringLiteral("历年走势图")), 1);
        form->bsSkinButtonsBar1Sections0Items2Click();  // 专业分数线
        pickRow(*form, QStringLiteral("甲大学"));
        QCOMPARE(vt::test::gridMenuTexts(form->DBGrid1).count(QStringLiteral("历年走势图")), 1);
        form->bsSkinButtonsBar1Sections0Items3Click();  // 浙江批次线
        QVERIFY(!vt::test::gridMenuTexts(form->DBGrid1).contains(QStringLiteral("历年走势图")));
        QVERIFY(rec.texts().isEmpty());
    }

    void schoolTrendReadsTheDatabase() {
        MessageRecorder rec;
        auto form = makeForm();
        form->bsSkinButtonsBar1Sections0Items1Click();
        // Narrowed to one row: the chart still draws every row of the school.
        form->bsSkinComboBox1->setCurrentText(QStringLiteral("年份"));
        form->bsSkinEdit1->setText(QStringLiteral("2015"));
        form->bsSkinButton1Click();
        QCOMPARE(form->DBGrid1Model->rowCount(), 1);
        pickRow(*form, QStringLiteral("甲大学"));
        const QString sqlBefore = form->QuerySql;

        ChartWindow* w = trigger(*form, form->DBGrid1, QStringLiteral("历年走势图"));
        QVERIFY(w);
        QVERIFY(w->isWindow() && w->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("甲大学 历年分数线走势"));
        // 理科 2015–2016, 普通类 2018 and 文科 2016 (its NULL 平均 and 'n/a' count left out).
        QStringList drawn;
        for (QLineSeries* line : seriesOf<QLineSeries>(w->chart())) {
            if (line->count() == 0) continue;  // the key of the dashes
            QStringList points;
            for (const QPointF& p : line->points())
                points << QStringLiteral("%1:%2").arg(2015 + p.x()).arg(p.y());
            drawn << line->name() + QLatin1Char(' ') + points.join(QLatin1Char(','));
        }
        QCOMPARE(drawn, (QStringList{"理科 最低 2015:600,2016:605", "理科 平均 2015:620,2016:625",
                                     "理科 最高 2015:640,2016:645", "文科 最低 2016:590",
                                     "文科 最高 2016:630", "普通类 最低 2018:610",
                                     "普通类 平均 2018:630", "普通类 最高 2018:650"}));
        const QList<QBarSet*> sets = seriesOf<QStackedBarSeries>(w->chart()).value(0)->barSets();
        QCOMPARE(sets.size(), 3);
        QCOMPARE(sets[0]->at(0), 100.0);
        QCOMPARE(sets[2]->at(3), 130.0);
        QVERIFY(w->note()->text().contains(QStringLiteral("2 个")));
        // The grid and its statement are left alone.
        QCOMPARE(form->QuerySql, sqlBefore);
        QCOMPARE(form->DBGrid1Model->rowCount(), 1);
        QVERIFY(rec.texts().isEmpty());

        // The window closes with the main window.
        const QPointer<ChartWindow> guard(w);
        form.reset();
        QVERIFY(!guard);
    }

    void majorTrendReadsTheDatabase() {
        auto form = makeForm();
        form->bsSkinButtonsBar1Sections0Items2Click();
        pickRow(*form, QStringLiteral("甲大学"));
        ChartWindow* w = trigger(*form, form->DBGrid1, QStringLiteral("历年走势图"));
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("甲大学 计算机 专业分数线走势"));
        const QList<QLineSeries*> lines = seriesOf<QLineSeries>(w->chart());
        QCOMPARE(lines.size(), 4);  // two lines, then the key of their dashes
        QCOMPARE(lines[0]->points(), (QList<QPointF>{{0, 650}}));
        QCOMPARE(lines[1]->points(), (QList<QPointF>{{0, 670}}));
        QVERIFY(seriesOf<QStackedBarSeries>(w->chart()).isEmpty());
    }

    void unreadableDatabaseIsReported() {
        MessageRecorder rec;
        auto form = makeForm();
        form->bsSkinButtonsBar1Sections0Items1Click();
        pickRow(*form, QStringLiteral("甲大学"));
        FixtureDb(dir_->path(), {QStringLiteral("create table x (y)")});  // table gone
        QVERIFY(!trigger(*form, form->DBGrid1, QStringLiteral("历年走势图")));
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("读取数据出错！")});
    }

    // Lines 600/500/400 now and 580/490/350 in 2017, score 660, rank 3000.
    void fitMapEqualsTheGrid() {
        MessageRecorder rec;
        auto form = makeForm();
        QVERIFY(!vt::test::gridMenuTexts(form->StringGrid1)
                     .contains(QStringLiteral("结果分布图")));  // no fitting yet
        form->BatchLineNow1 = 600;
        form->BatchLineNow2 = 500;
        form->BatchLineNow3 = 400;
        form->showPage(form->bsSkinTabSheet4);
        {
            const QSignalBlocker b2(form->Edit2), b3(form->Edit3);
            form->Edit2->setText(QStringLiteral("660"));
            form->Edit3->setText(QStringLiteral("3000"));
        }
        form->ComboBox3->setCurrentIndex(form->ComboBox3->findText(QStringLiteral("100")));
        form->Button1Click();
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("志愿方案拟合完成！")});
        QCOMPARE(form->StringGrid1->rowCount(), 5);  // three rows, the header, one empty row
        // The inputs change after the fitting: the map keeps the E the grid was filled with.
        form->Edit2->setText(QStringLiteral("500"));

        ChartWindow* w = trigger(*form, form->StringGrid1, QStringLiteral("结果分布图"));
        QVERIFY(w);
        QList<QPointF> points;
        for (QScatterSeries* s : seriesOf<QScatterSeries>(w->chart())) points += s->points();
        // The grid's own lines and percentages: 甲 可报 90, 乙 稳妥 109, 丙 稳妥 126.
        QList<QPointF> fromGrid;
        for (int r = 1; r <= 3; ++r) {
            const QString line = form->StringGrid1->item(r, 3)->text();
            const QString verdict = form->StringGrid1->item(r, 5)->text();
            fromGrid << QPointF(
                line.chopped(6).toDouble(),
                verdict.mid(verdict.indexOf(QStringLiteral("约 ")) + 2).chopped(1).toDouble());
        }
        std::sort(points.begin(), points.end(), [](auto a, auto b) { return a.x() > b.x(); });
        QCOMPARE(points, fromGrid);
        QCOMPARE(fromGrid.mid(0, 2), (QList<QPointF>{{680, 90}, {650, 109}}));
        QList<double> vertical;
        for (QLineSeries* line : seriesOf<QLineSeries>(w->chart()))
            if (line->at(0).x() == line->at(1).x()) vertical << line->at(0).x();
        QCOMPARE(vertical, QList<double>{682.75860595703125});

        // A click on 乙大学's point selects its row in the grid.
        for (QScatterSeries* s : seriesOf<QScatterSeries>(w->chart()))
            if (s->points().contains(QPointF(650, 109))) emit s->clicked(QPointF(650, 109));
        QCOMPARE(form->StringGrid1->currentRow(), 2);
        QVERIFY(form->StringGrid1->item(2, 1)->isSelected());
        QVERIFY(!form->StringGrid1->item(1, 1)->isSelected());
    }
};

VT_APP_TEST_MAIN(TestCharts)
#include "tst_charts.moc"
