// The wait splash: its window, size, placement over the main window and its timer.

#include <QLabel>
#include <QTest>
#include <QTimer>

#include "app/TForm3.h"

namespace {

// Places the main window the way it places itself from its settings.
void setBounds(QWidget& window, const QRect& bounds) {
    window.move(bounds.topLeft());
    window.resize(bounds.size());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(window.pos(), bounds.topLeft());
    QCOMPARE(window.size(), bounds.size());
}

}  // namespace

class TestSplash : public QObject {
    Q_OBJECT
  private slots:
    void window();
    void placement_data();
    void placement();
    void secondShowNeitherMovesNorRestarts();
    void documentCompleteLeavesTimerRunning();
    void timerTickHidesAndStops();
};

void TestSplash::window() {
    QWidget main;
    TForm3 splash(&main);
    QCOMPARE(splash.objectName(), QString("Form3"));
    QCOMPARE(splash.windowTitle(), QString("正在与超慢的网速搏斗....."));
    QVERIFY(splash.isWindow());  // its own window, not a child inside the main window
    QVERIFY(splash.windowFlags() & Qt::Tool);
    QCOMPARE(splash.parentWidget(), &main);  // destroyed with the main window
    QVERIFY(!splash.isVisible());
    QCOMPARE(splash.minimumSize(), QSize(334, 268));
    QCOMPARE(splash.maximumSize(), QSize(334, 268));
    QCOMPARE(splash.Timer1->objectName(), QString("Timer1"));
    QCOMPARE(splash.Timer1->interval(), 5000);
    QVERIFY(!splash.Timer1->isActive());
    QCOMPARE(splash.bsSkinLinkImage1->objectName(), QString("bsSkinLinkImage1"));
    // The picture is there once the splash shows, and the label has its size.
    const QSize before = splash.bsSkinLinkImage1->size();
    splash.Show();
    const QPixmap picture = splash.bsSkinLinkImage1->pixmap();
    QVERIFY(!picture.isNull());
    QCOMPARE(picture.size(), before);
    QCOMPARE(splash.bsSkinLinkImage1->size(), picture.size());
    splash.hide();
    QCOMPARE(splash.findChild<QTimer*>("Timer1"), splash.Timer1);
}

void TestSplash::placement_data() {
    QTest::addColumn<QRect>("main");
    QTest::addColumn<QPoint>("topLeft");
    QTest::newRow("default bounds") << QRect(96, 54, 1104, 644) << QPoint(481, 242);
    // (299 - 334) / 2 is -17: halving truncates toward zero.
    QTest::newRow("narrow main window") << QRect(100, 80, 299, 644) << QPoint(83, 268);
    QTest::newRow("low main window, odd") << QRect(10, 20, 335, 255) << QPoint(10, 14);
    QTest::newRow("off the screen") << QRect(-500, -300, 800, 600) << QPoint(-267, -134);
}

void TestSplash::placement() {
    QFETCH(QRect, main);
    QFETCH(QPoint, topLeft);
    QWidget mainWindow;
    setBounds(mainWindow, main);
    TForm3 splash(&mainWindow);
    splash.Show();
    QVERIFY(splash.isVisible());
    QCOMPARE(splash.frameGeometry(), QRect(topLeft, QSize(334, 268)));
    QCOMPARE(splash.geometry(), splash.frameGeometry());  // frame and caption are its own
    QVERIFY(splash.Timer1->isActive());
}

void TestSplash::secondShowNeitherMovesNorRestarts() {
    QWidget main;
    setBounds(main, QRect(96, 54, 1104, 644));
    TForm3 splash(&main);
    splash.Show();
    const QRect first = splash.frameGeometry();
    QTest::qWait(600);
    main.move(300, 300);
    splash.Show();  // already visible: only brought to the front
    QCOMPARE(splash.frameGeometry(), first);
    QVERIFY(splash.Timer1->isActive());
    QVERIFY2(splash.Timer1->remainingTime() <= 4700,
             qPrintable(QString::number(splash.Timer1->remainingTime())));
}

void TestSplash::documentCompleteLeavesTimerRunning() {
    QWidget main;
    setBounds(main, QRect(96, 54, 1104, 644));
    TForm3 splash(&main);

    splash.CloseIfShowing();  // hidden: nothing changes
    QVERIFY(!splash.isVisible());
    QVERIFY(!splash.Timer1->isActive());

    splash.Show();
    QTest::qWait(600);
    splash.CloseIfShowing();
    QVERIFY(!splash.isVisible());
    QVERIFY(splash.Timer1->isActive());  // the count goes on

    // Shown again while the count runs: placed anew, the count is not restarted.
    setBounds(main, QRect(200, 100, 1000, 600));
    splash.Show();
    QVERIFY(splash.isVisible());
    QCOMPARE(splash.frameGeometry().topLeft(), QPoint(200 + 333, 100 + 166));
    QVERIFY2(splash.Timer1->remainingTime() <= 4700,
             qPrintable(QString::number(splash.Timer1->remainingTime())));
    QVERIFY(main.isVisible());
}

void TestSplash::timerTickHidesAndStops() {
    QWidget main;
    setBounds(main, QRect(96, 54, 1104, 644));
    TForm3 splash(&main);
    splash.Timer1->setInterval(100);
    splash.Show();
    QTRY_VERIFY(!splash.isVisible());
    QVERIFY(!splash.Timer1->isActive());
    QVERIFY(main.isVisible());

    // A tick while hidden (after a document completed) only stops the timer.
    splash.Show();
    splash.CloseIfShowing();
    QVERIFY(splash.Timer1->isActive());
    QTRY_VERIFY(!splash.Timer1->isActive());
    QVERIFY(!splash.isVisible());
}

QTEST_MAIN(TestSplash)
#include "tst_splash.moc"
