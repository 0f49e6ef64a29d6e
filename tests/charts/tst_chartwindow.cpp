// The chart windows: what they draw for given series, zoom and reset, and saving pictures.

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPushButton>
#include <QScatterSeries>
#include <QStackedBarSeries>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QValueAxis>
#include <QtTest>

#include "charts/ChartWindow.h"
#include "platform/Errors.h"

using vt::charts::ChartWindow;

namespace {

// Gives 理科 最低 values for 2015, 2016 and 2018 and 文科 a single 2017 value, so the union of years is
// 2015..2018. The fourth member of each entry is left empty. 录取人数 is given only for 理科, without
// 2017.
vt::charts::TrendData trend() {
    vt::charts::TrendData data;
    data.title = QStringLiteral("甲大学 历年分数线走势");
    data.lines = {{QStringLiteral("理科"),
                   QStringLiteral("最低"),
                   {{2015, 600}, {2016, 605}, {2018, 610}},
                   {}},
                  {QStringLiteral("文科"), QStringLiteral("最低"), {{2017, 590}}, {}}};
    data.bars = {{QStringLiteral("理科"),
                  QStringLiteral("录取人数"),
                  {{2015, 100}, {2016, 120}, {2018, 130}},
                  {}}};
    // The window's note must report this count as "3 个".
    data.leftOut = 3;
    return data;
}

// Keeps the chart's series order and drops series of other types. This lets the tests index lines,
// bars and dots on their own.
template <class T>
QList<T*> seriesOf(QChart* chart) {
    QList<T*> out;
    for (QAbstractSeries* s : chart->series())
        if (auto* t = qobject_cast<T*>(s)) out << t;
    return out;
}

}  // namespace

// Every window is built with font_, and the axis labels are expected to use its family.
class TestChartWindow : public QObject {
    Q_OBJECT
    QFont font_{QStringLiteral("WenQuanYi Zen Hei"), 10};

  private slots:
    // x is the year's place counted from 2015, so 理科 2015→0, 2016→1, 2018→3. The missing 2017
    // splits it into [0,1] and [3]. 文科's lone 2017 lands at 2.
    void trendDrawsEveryValueWithGaps() {
        std::unique_ptr<ChartWindow> w(vt::charts::makeTrendWindow(trend(), font_, nullptr));
        QVERIFY(w->isWindow());
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QCOMPARE(w->windowTitle(), QStringLiteral("甲大学 历年分数线走势"));
        QCOMPARE(w->chart()->title(), w->windowTitle());
        QVERIFY(w->note()->text().contains(QStringLiteral("3 个")));

        // Years 2015 to 2018 on the axis, 2017 included though 理科 has no value there.
        auto* x = qobject_cast<QBarCategoryAxis*>(w->chart()->axes(Qt::Horizontal).value(0));
        QVERIFY(x);
        QCOMPARE(x->categories(), (QStringList{"2015", "2016", "2017", "2018"}));
        QCOMPARE(x->titleText(), QStringLiteral("年份"));
        QCOMPARE(x->labelsFont().family(), font_.family());

        // 理科 is cut at 2017 into two pieces; x counts from 2015. The last line is the key.
        const QList<QLineSeries*> lines = seriesOf<QLineSeries>(w->chart());
        // The four lines are the two 理科 pieces, the one 文科 piece and an empty line that carries
        // only the legend entry for the measure 最低.
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0]->points(), (QList<QPointF>{{0, 600}, {1, 605}}));
        QCOMPARE(lines[1]->points(), (QList<QPointF>{{3, 610}}));
        QCOMPARE(lines[2]->points(), (QList<QPointF>{{2, 590}}));
        QCOMPARE(lines[3]->count(), 0);
        QCOMPARE(lines[0]->name(), QStringLiteral("理科 最低"));
        // Pieces of one set share a pen colour, while another set gets a different one. 最低 is
        // drawn dashed.
        QCOMPARE(lines[0]->pen().color(), lines[1]->pen().color());
        QVERIFY(lines[0]->pen().color() != lines[2]->pen().color());
        QCOMPARE(lines[0]->pen().style(), Qt::DashLine);
        // The legend names each set once and the measure once.
        QStringList legend;
        // Hidden markers are skipped, so the second 理科 piece adds no second "理科".
        for (QLegendMarker* marker : w->chart()->legend()->markers())
            if (marker->isVisible()) legend << marker->label();
        QCOMPARE(legend, (QStringList{"理科", "文科", "最低"}));

        // Counts as bars on their own axis; the missing year has no bar.
        const QList<QStackedBarSeries*> bars = seriesOf<QStackedBarSeries>(w->chart());
        QCOMPARE(bars.size(), 1);
        QBarSet* set = bars[0]->barSets().value(0);
        // The bar set has one slot per axis category. The 2017 slot (index 2) holds 0, so the
        // other counts stay under their years.
        QCOMPARE(set->count(), 4);
        QCOMPARE((QList<double>{set->at(0), set->at(1), set->at(2), set->at(3)}),
                 (QList<double>{100, 120, 0, 130}));
        const QList<QAbstractAxis*> counts = bars[0]->attachedAxes();
        // The count axis is found among the bar series' attached axes by its right-hand alignment
        // and its title.
        QVERIFY(std::any_of(counts.begin(), counts.end(), [](QAbstractAxis* a) {
            return a->alignment() == Qt::AlignRight &&
                   a->titleText() == QStringLiteral("录取人数（柱）");
        }));

        // A click on a set's legend entry hides its lines and bars, a second shows them again.
        QLegendMarker* entry = w->chart()->legend()->markers(lines[0]).value(0);
        const QColor barColor = set->color();
        // Emitting clicked stands in for a real legend click. The bars are hidden by setting alpha
        // to 0 rather than removed, so the second click can give back exactly barColor. The marker
        // of the second piece stays hidden in both states.
        emit entry->clicked();
        QVERIFY(!lines[0]->isVisible() && !lines[1]->isVisible() && lines[2]->isVisible());
        QCOMPARE(set->color().alpha(), 0);
        QVERIFY(entry->isVisible());
        QVERIFY(!w->chart()->legend()->markers(lines[1]).value(0)->isVisible());
        emit entry->clicked();
        QVERIFY(lines[0]->isVisible() && lines[1]->isVisible());
        QCOMPARE(set->color(), barColor);
        QVERIFY(!w->chart()->legend()->markers(lines[1]).value(0)->isVisible());

        // Hovering a piece tells the exact value of the year under the mouse.
        emit lines[1]->hovered(QPointF(2.9, 611), true);
        QVERIFY(w->lastTip().startsWith(QStringLiteral("2018年 理科 最低：610")));
    }

    // With no lines or bars there are no series at all. The note still reports the 2 left out and
    // says that there is nothing to draw.
    void emptyTrendSaysSo() {
        vt::charts::TrendData data;
        data.title = QStringLiteral("无数据");
        data.leftOut = 2;
        std::unique_ptr<ChartWindow> w(vt::charts::makeTrendWindow(data, font_, nullptr));
        QVERIFY(w->chart()->series().isEmpty());
        QVERIFY(w->note()->text().contains(QStringLiteral("2 个")));
        QVERIFY(w->note()->text().contains(QStringLiteral("没有可画的数据")));
    }

    // A zoom by 2 at the viewport centre should about halve the y span, and the 0.6 bound leaves a
    // margin. The reset button, found by its object name, must restore the span exactly.
    void wheelZoomsAndResetRestores() {
        std::unique_ptr<ChartWindow> w(vt::charts::makeTrendWindow(trend(), font_, nullptr));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        auto* y = qobject_cast<QValueAxis*>(w->chart()->axes(Qt::Vertical).value(0));
        QVERIFY(y);
        const double span = y->max() - y->min();
        const QPointF centre = w->view()->mapToScene(w->view()->viewport()->rect().center());
        w->view()->zoomAt(centre, 2);
        QVERIFY(y->max() - y->min() < span * 0.6);
        w->findChild<QPushButton*>(QStringLiteral("ChartResetZoom"))->click();
        QCOMPARE(y->max() - y->min(), span);
    }

    // Each point holds its row, its line score (x), its percent (y), its verdict and its grid
    // cells. The thresholds 80 and 100 are percents, and equivalent is a score.
    void fitMapDrawsPointsAndLines() {
        vt::charts::FitMap map;
        map.equivalent = 682.75860595703125;
        map.tryBelow = 80;
        map.safeAbove = 100;
        map.points = {{1, 680, 90, vt::Verdict::Apply, {"1", "甲大学"}},
                      {2, 650, 109, vt::Verdict::Safe, {"2", "乙大学"}},
                      {3, 700, -38, vt::Verdict::Try, {"3", "丁大学"}},
                      {4, 640, 120, vt::Verdict::Safe, {"4", "戊大学"}}};
        // The callback records the row it is handed. It returns false for row 4, which stands for
        // a row the grid no longer shows.
        int selected = -1;
        std::unique_ptr<ChartWindow> w(vt::charts::makeFitMapWindow(
            map, font_,
            [&](const vt::charts::FitPoint& p) {
                selected = p.row;
                return p.row != 4;
            },
            nullptr));
        const QList<QScatterSeries*> dots = seriesOf<QScatterSeries>(w->chart());
        // Dots are grouped by verdict into Try, Apply and Safe series. Both Safe points share one
        // series in input order (650 before 640).
        QCOMPARE(dots.size(), 3);
        QCOMPARE(dots[0]->points(), (QList<QPointF>{{700, -38}}));
        QCOMPARE(dots[1]->points(), (QList<QPointF>{{680, 90}}));
        QCOMPARE(dots[2]->points(), (QList<QPointF>{{650, 109}, {640, 120}}));
        QCOMPARE(dots[0]->color(), vt::verdictColor(vt::Verdict::Try));
        QCOMPARE(dots[1]->color(), vt::verdictColor(vt::Verdict::Apply));
        QCOMPARE(dots[2]->color(), vt::verdictColor(vt::Verdict::Safe));

        // Two horizontal thresholds and the vertical equivalent score.
        const QList<QLineSeries*> lines = seriesOf<QLineSeries>(w->chart());
        // A guide is two points. Equal y means a horizontal threshold at a percent, and equal x
        // means the vertical line at the equivalent score.
        QList<double> horizontal, vertical;
        for (QLineSeries* line : lines) {
            QCOMPARE(line->count(), 2);
            if (line->at(0).y() == line->at(1).y()) horizontal << line->at(0).y();
            if (line->at(0).x() == line->at(1).x()) vertical << line->at(0).x();
        }
        QCOMPARE(horizontal, (QList<double>{80, 100}));
        QCOMPARE(vertical, (QList<double>{682.75860595703125}));

        // The guide lines follow the zoom and never reach past the plot area.
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        auto* x = qobject_cast<QValueAxis*>(w->chart()->axes(Qt::Horizontal).value(0));
        auto* y = qobject_cast<QValueAxis*>(w->chart()->axes(Qt::Vertical).value(0));
        // After zooming out by 0.5, horizontal guides must end at the x axis min and max, and the
        // vertical one at the y axis min and max.
        w->view()->zoomAt(w->view()->mapToScene(w->view()->viewport()->rect().center()), 0.5);
        for (QLineSeries* line : lines) {
            if (line->at(0).y() == line->at(1).y())
                QCOMPARE((QList<double>{line->at(0).x(), line->at(1).x()}),
                         (QList<double>{x->min(), x->max()}));
            else
                QCOMPARE((QList<double>{line->at(0).y(), line->at(1).y()}),
                         (QList<double>{y->min(), y->max()}));
        }

        // A click on a point hands its row over; a row the grid no longer shows says so.
        emit dots[2]->clicked(QPointF(650.2, 108.7));
        QCOMPARE(selected, 2);
        const QString note = w->note()->text();
        // Row 4's callback returns false, so the note text must change.
        emit dots[2]->clicked(QPointF(640, 120));
        QCOMPARE(selected, 4);
        QVERIFY(w->note()->text() != note);
    }

    // The folder name holds blanks and Chinese characters to check that such paths are written.
    void savedPicturesLoadAgain() {
        std::unique_ptr<ChartWindow> w(vt::charts::makeTrendWindow(trend(), font_, nullptr));
        w->resize(800, 500);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/图 片 XXXXXX"));
        QVERIFY(dir.isValid());

        const QString png = dir.filePath(QStringLiteral("走势.png"));
        {
            // 100000 bytes of 'x' are written first. If the saved PNG did not replace them whole,
            // QImage would fail to read the file.
            QFile old(png);  // an older picture of the same name is replaced whole
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(QByteArray(100000, 'x'));
        }
        w->saveImage(png);
        QImage image(png);
        QVERIFY(!image.isNull());
        // The PNG matches the viewport size, not the window size.
        QCOMPARE(image.size(), w->view()->viewport()->size());
        // Not a blank picture: the lines and text left marks of other colours.
        QSet<QRgb> colours;
        // Every 7th pixel in both directions is sampled. More than 5 distinct colours shows that
        // something was drawn.
        for (int y = 0; y < image.height(); y += 7)
            for (int x = 0; x < image.width(); x += 7) colours.insert(image.pixel(x, y));
        QVERIFY(colours.size() > 5);

        // Zoomed in, the SVG still holds the whole chart, and the view stays zoomed.
        const QString svg = dir.filePath(QStringLiteral("走势.SVG"));
        auto* y = qobject_cast<QValueAxis*>(w->chart()->axes(Qt::Vertical).value(0));
        const double fullSpan = y->max() - y->min();
        w->view()->zoomAt(w->view()->mapToScene(w->view()->viewport()->rect().center()), 2);
        const double zoomedSpan = y->max() - y->min();
        w->saveImage(svg);
        QVERIFY(w->chart()->isZoomed());
        // Saving must not undo the zoom: the span after the save stays within a relative 1e-6 of
        // the zoomed span.
        QVERIFY(qAbs(y->max() - y->min() - zoomedSpan) < zoomedSpan * 1e-6);
        QVERIFY(zoomedSpan < fullSpan * 0.6);
        QSvgRenderer renderer(svg);
        QVERIFY(renderer.isValid());
        // The SVG view box covers the whole viewport even while the chart is zoomed.
        QCOMPARE(renderer.viewBox(), QRect(QPoint(0, 0), w->view()->viewport()->size()));
        QFile svgFile(svg);
        QVERIFY(svgFile.open(QIODevice::ReadOnly));
        QVERIFY(svgFile.readAll().contains("<svg"));

        // A folder that does not exist: an error, and nothing written.
        const QString nowhere = dir.filePath(QStringLiteral("无/走势.png"));
        // A missing folder raises vt::FileError and creates no file. Only the PNG and the SVG
        // remain in the folder.
        QVERIFY_THROWS_EXCEPTION(vt::FileError, w->saveImage(nowhere));
        QVERIFY(!QFile::exists(nowhere));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    }
};

// QTEST_MAIN is used here because the tests show windows and need a GUI application.
QTEST_MAIN(TestChartWindow)
#include "tst_chartwindow.moc"
