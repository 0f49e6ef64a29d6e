// The fitting's result grid: what its narrower repaints leave on screen, its own horizontal
// scroll bar, and the repaints a row added below the view no longer causes.

#include <QGuiApplication>
#include <QHeaderView>
#include <QPaintEvent>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include "app/StringGrid.h"

namespace {

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
  public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++count;
        return false;
    }
};

// A window holding only the grid, shown the way the fitting page shows it.
struct Window {
    QWidget top;
    TStringGrid* grid;
    Window() : grid(new TStringGrid(5, 5)) {
        auto* layout = new QVBoxLayout(&top);
        layout->addWidget(grid->frame());
        grid->verticalHeader()->hide();
        grid->horizontalHeader()->hide();
        top.resize(520, 320);
        top.show();
    }
};

// Adds rows one at a time and lets the window repaint after each, as the fitting does.
void fillRows(QTableWidget* grid, int from, int to) {
    for (int row = from; row < to; ++row) {
        grid->setRowHeight(row, TStringGrid::kRowHeight);
        for (int column = 0; column < grid->columnCount(); ++column)
            grid->setItem(row, column,
                          new QTableWidgetItem(QStringLiteral("行%1列%2").arg(row).arg(column)));
        grid->setRowCount(grid->rowCount() + 1);
        QCoreApplication::processEvents();
    }
}

void setColumns(QTableWidget* grid, int width) {
    grid->setColumnCount(6);
    for (int column = 0; column < 6; ++column) grid->setColumnWidth(column, width);
}

// What is on screen now, against what a complete repaint of the window draws.
void compareScreenWithFreshPaint(QWidget& top) {
    QCoreApplication::processEvents();
    QScreen* screen = QGuiApplication::primaryScreen();
    const QImage shown =
        screen->grabWindow(top.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage fresh = top.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), fresh.size());
    if (shown != fresh) {
        int differing = 0;
        QPoint first(-1, -1);
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixel(x, y) != fresh.pixel(x, y)) {
                    if (differing++ == 0) first = QPoint(x, y);
                }
        QFAIL(qPrintable(QStringLiteral("%1 pixels differ from a fresh paint, the first at %2,%3")
                             .arg(differing)
                             .arg(first.x())
                             .arg(first.y())));
    }
}

}  // namespace

class TestStringGrid : public QObject {
    Q_OBJECT
  private slots:
    void screenMatchesFreshPaint_data();
    void screenMatchesFreshPaint();
    void rowBelowViewRepaintsNothing();
    void columnsBarFollowsTheView();
};

void TestStringGrid::screenMatchesFreshPaint_data() {
    QTest::addColumn<QString>("steps");
    QTest::newRow("rows added within the view") << "few";
    QTest::newRow("rows added into and below the view") << "fill";
    QTest::newRow("rows added while scrolled to the bottom") << "bottom fill";
    QTest::newRow("rows removed after a long fill") << "fill shrink";
    QTest::newRow("rows removed while scrolled down") << "fill bottom shrink";
    QTest::newRow("columns narrowed, horizontal bar gone") << "fill narrow";
    QTest::newRow("scrolled sideways, then a refill") << "fill right shrink fill";
}

void TestStringGrid::screenMatchesFreshPaint() {
    QFETCH(QString, steps);
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.top));
    TStringGrid* grid = w.grid;
    setColumns(grid, 110);
    grid->setRowCount(2);
    QCoreApplication::processEvents();
    for (const QString& step : steps.split(QLatin1Char(' '))) {
        if (step == QLatin1String("few"))
            fillRows(grid, grid->rowCount() - 1, grid->rowCount() + 4);
        else if (step == QLatin1String("fill"))
            fillRows(grid, grid->rowCount() - 1, grid->rowCount() + 39);
        else if (step == QLatin1String("bottom"))
            grid->scrollToBottom();
        else if (step == QLatin1String("right"))
            grid->columnsBar()->setValue(grid->columnsBar()->maximum());
        else if (step == QLatin1String("shrink"))
            grid->setRowCount(2);
        else if (step == QLatin1String("narrow"))
            setColumns(grid, 40);
        QCoreApplication::processEvents();
        compareScreenWithFreshPaint(w.top);
    }
}

void TestStringGrid::rowBelowViewRepaintsNothing() {
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.top));
    TStringGrid* grid = w.grid;
    setColumns(grid, 110);
    grid->setRowCount(2);
    fillRows(grid, 1, 400);  // the handle of the vertical bar is at its shortest by now
    QTest::qWait(50);

    PaintCounter view(grid->viewport());
    PaintCounter rowsBar(grid->verticalScrollBar());
    PaintCounter columnsBar(grid->columnsBar());
    const int range = grid->verticalScrollBar()->maximum();
    fillRows(grid, 400, 420);
    QTest::qWait(50);
    QVERIFY(grid->verticalScrollBar()->maximum() > range);
    QCOMPARE(view.count, 0);
    QCOMPARE(rowsBar.count, 0);
    QCOMPARE(columnsBar.count, 0);

    // A row that is in view still shows at once.
    grid->item(2, 1)->setText(QStringLiteral("改"));
    QTRY_VERIFY(view.count > 0);
    compareScreenWithFreshPaint(w.top);
}

void TestStringGrid::columnsBarFollowsTheView() {
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.top));
    TStringGrid* grid = w.grid;
    QScrollBar* shown = grid->columnsBar();
    QScrollBar* view = grid->horizontalScrollBar();

    setColumns(grid, 50);  // 300 pixels: they fit
    QCoreApplication::processEvents();
    QVERIFY(!shown->isVisible());
    QCOMPARE(grid->geometry(), grid->frame()->contentsRect());

    setColumns(grid, 180);  // 1080 pixels: they do not
    QCoreApplication::processEvents();
    QVERIFY(shown->isVisible());
    QCOMPARE(shown->maximum(), view->maximum());
    QVERIFY(shown->maximum() > 0);
    QCOMPARE(shown->pageStep(), view->pageStep());
    // The bar lies below the grid, inside the frame, as wide as the view.
    QFrame* frame = grid->frame();
    QCOMPARE(shown->parentWidget(), frame);
    QCOMPARE(grid->parentWidget(), frame);
    QCOMPARE(shown->geometry().top(), grid->geometry().bottom() + 1);
    QCOMPARE(shown->geometry().bottom(), frame->contentsRect().bottom());
    QCOMPARE(shown->geometry().left(), frame->contentsRect().left());
    QCOMPARE(shown->width(), grid->viewport()->width());

    // Moving the bar scrolls the columns; scrolling the view moves the bar.
    shown->setValue(shown->maximum());
    QCOMPARE(view->value(), view->maximum());
    QVERIFY(grid->columnViewportPosition(0) < 0);
    grid->scrollTo(grid->model()->index(0, 0));
    QCOMPARE(view->value(), 0);
    QCOMPARE(shown->value(), 0);

    // Enough rows for the vertical bar: the narrower view scrolls further sideways.
    const int before = shown->maximum();
    grid->setRowCount(100);
    QCoreApplication::processEvents();
    QVERIFY(grid->verticalScrollBar()->isVisible());
    QCOMPARE(shown->maximum(), view->maximum());
    QVERIFY(shown->maximum() >= before);
    QCOMPARE(shown->width(), grid->viewport()->width());

    setColumns(grid, 20);
    QCoreApplication::processEvents();
    QVERIFY(!shown->isVisible());
    QCOMPARE(grid->geometry(), grid->frame()->contentsRect());

    // The window made narrower than the columns, and wide again: the bar comes and goes with
    // the resize itself, and the view leaves it its room.
    setColumns(grid, 70);  // 420 pixels, with room to spare at 520
    QCoreApplication::processEvents();
    QVERIFY(!shown->isVisible());
    w.top.resize(300, 320);
    QCoreApplication::processEvents();
    QVERIFY(shown->isVisible());
    QCOMPARE(shown->geometry().top(), grid->geometry().bottom() + 1);
    QCOMPARE(shown->geometry().bottom(), frame->contentsRect().bottom());
    QCOMPARE(shown->width(), grid->viewport()->width());
    QCOMPARE(shown->maximum(), view->maximum());
    w.top.resize(700, 320);
    QCoreApplication::processEvents();
    QVERIFY(!shown->isVisible());
    QCOMPARE(grid->geometry(), frame->contentsRect());
}

QTEST_MAIN(TestStringGrid)
#include "tst_stringgrid.moc"
