/*
 * Drives TForm1 through its settings file, side bar, page control and embedded browser, with the
 * program folder redirected to a temporary directory that also holds a copy of the cover page.
 * QMRD.ini is deleted before every test, so each window starts as on a first run unless the test
 * writes the file itself. A MessageRecorder captures the messages the window would show, so tests
 * can check both their count and their text. Browser navigation to web addresses is switched off
 * for the whole run.
 */
#include <QFile>
#include <QKeyEvent>
#include <QTabBar>
#include <QTemporaryDir>
#include <QtTest>

#include "app/TForm1.h"
#include "platform/ExeDir.h"
#include "support/AppTestMain.h"
#include "support/MessageRecorder.h"

// The main window: bounds and settings, the side bar, the tab rule, the cover page.
class TestMainWindow : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

    // Collects the texts of the tabs whose headers are shown, in tab order; hidden tabs are left
    // out, so an empty list means the tab bar shows no header at all.
    QStringList visibleHeaders(TForm1& w) {
        QStringList out;
        for (int i = 0; i < w.bsSkinPageControl1->count(); ++i)
            if (w.bsSkinPageControl1->isTabVisible(i)) out << w.bsSkinPageControl1->tabText(i);
        return out;
    }
    // Returns the raw bytes of the settings file, or an empty array when it cannot be opened, so a
    // missing file fails the byte comparison instead of stopping the test.
    QByteArray settingsBytes() {
        QFile f(dir_.filePath(QStringLiteral("QMRD.ini")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

  private slots:
    // Runs once, so every window created later reads and writes its settings and finds the cover
    // page in the temporary directory. The copy's result is not checked, so a missing
    // VT_SOURCE_DIR first shows up as a timeout in the cover-page tests.
    void initTestCase() {
        vt::setExeDirOverride(dir_.path());
        vt::TCppWebBrowser::setWebAddressesEnabled(false);
        QFile::copy(QString::fromLocal8Bit(qgetenv("VT_SOURCE_DIR")) + "/resources/封面.html",
                    dir_.filePath(QStringLiteral("封面.html")));
    }
    // reopensAtTheBoundsItWasClosedAt depends on the file that its own first window writes within
    // the same test.
    void init() { QFile::remove(dir_.filePath(QStringLiteral("QMRD.ini"))); }

    void firstStartUsesDefaultBoundsAndWritesSettingsOnClose() {
        vt::test::MessageRecorder rec;
        {
            // The window lives in an inner scope so it is destroyed before the file is read; the
            // bounds checked here are the ones used when no settings exist.
            TForm1 w;
            QCOMPARE(w.pos(), QPoint(96, 54));
            QCOMPARE(w.size(), QSize(1104, 644));
            QCOMPARE(w.windowTitle(), QStringLiteral("Veltrano"));
            QCOMPARE(w.BatchLineNow1, 0.0f);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QVERIFY(w.close());
        }
        // Closing writes one section with CR LF line ends and the keys in exactly this order: the
        // four bounds as shown, then NYB1 to NYB3.
        QCOMPARE(settingsBytes(),
                 QByteArray("[QMRD]\r\nYLeft=96\r\nYTop=54\r\nYHeight=644\r\nYWidth=1104\r\n"
                            "NYB1=0\r\nNYB2=0\r\nNYB3=0\r\n"));
        QCOMPARE(rec.count(), 0);
    }

    void reopensAtTheBoundsItWasClosedAt() {
        {
            TForm1 w;
            w.show();
            w.move(10, 20);
            w.resize(900, 600);
            w.close();
        }
        // This window reads the bounds the first one saved on close; init does not run between the
        // two, so the file is still there.
        TForm1 again;
        QCOMPARE(again.pos(), QPoint(10, 20));
        QCOMPARE(again.size(), QSize(900, 600));
    }

    void onlyInformationHeaderUntilFirstSwitch() {
        vt::test::MessageRecorder rec;
        TForm1 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Before any switch the information page is current and its header is the only one shown;
        // header height is checked on the tab at index 1.
        QCOMPARE(w.bsSkinPageControl1->currentWidget(), w.bsSkinTabSheet2);
        QCOMPARE(visibleHeaders(w), QStringList{QStringLiteral("信息浏览")});
        const QTabBar* headers = w.bsSkinPageControl1->findChild<QTabBar*>();
        QVERIFY(headers);
        QCOMPARE(headers->tabRect(1).height(), 20);
        w.bsSkinButtonsBar1->sectionButton(2)->click();  // 志愿拟合
        QCOMPARE(w.bsSkinPageControl1->currentWidget(), w.bsSkinTabSheet4);
        QVERIFY(w.bsSkinTabSheet4->isVisible());
        QVERIFY(!w.bsSkinTabSheet2->isVisible());
        // After the first switch by the side bar every header stays hidden, even when a later
        // section returns to the information page.
        QCOMPARE(visibleHeaders(w), QStringList());
        w.bsSkinButtonsBar1->sectionButton(3)->click();  // 关于
        QCOMPARE(w.bsSkinPageControl1->currentWidget(), w.bsSkinTabSheet2);
        QVERIFY(w.bsSkinTabSheet2->isVisible());
        QVERIFY(visibleHeaders(w).isEmpty());
        QCOMPARE(w.bsSkinButtonsBar1->openSection(), 3);
    }

    void ctrlTabAndSideBarNeverShowAuthoringPage() {
        vt::test::MessageRecorder rec;
        TForm1 w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // With a single visible header, Ctrl+Tab and Ctrl+Shift+Backtab find no other tab to move
        // to and leave the page unchanged.
        QWidget* before = w.bsSkinPageControl1->currentWidget();
        QTest::keyClick(w.bsSkinPageControl1, Qt::Key_Tab, Qt::ControlModifier);
        QTest::keyClick(w.bsSkinPageControl1, Qt::Key_Backtab,
                        Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(w.bsSkinPageControl1->currentWidget(), before);
        for (int s = 0; s < w.bsSkinButtonsBar1->sectionCount(); ++s) {
            w.bsSkinButtonsBar1->sectionButton(s)->click();
            QVERIFY(w.bsSkinPageControl1->currentWidget() != w.bsSkinTabSheet3);
            // Every visible tool button without an arrow is clicked, section headers and items
            // alike; arrowed buttons are skipped.
            for (QToolButton* item : w.bsSkinButtonsBar1->findChildren<QToolButton*>()) {
                if (!item->isVisible() || item->arrowType() != Qt::NoArrow) continue;
                item->click();
                QVERIFY(w.bsSkinPageControl1->currentWidget() != w.bsSkinTabSheet3);
            }
            QTest::keyClick(w.bsSkinPageControl1, Qt::Key_Tab, Qt::ControlModifier);
            QVERIFY(w.bsSkinPageControl1->currentWidget() != w.bsSkinTabSheet3);
        }
    }

    void sideBarHasItsSectionsAndItems() {
        TForm1 w;
        TbsSkinButtonsBar* bar = w.bsSkinButtonsBar1;
        // The sections and their items exist before the window is shown, and section 0 is the one
        // open at first.
        QCOMPARE(bar->sectionCount(), 4);
        QStringList headers;
        for (int s = 0; s < 4; ++s) headers << bar->sectionButton(s)->text();
        QCOMPARE(headers, (QStringList{"数据查询", "招生政策", "志愿拟合", "关于"}));
        QCOMPARE(bar->itemButton(0, 4)->text(), QStringLiteral("学科评诂"));
        QCOMPARE(bar->itemButton(1, 0)->text(), QStringLiteral("国家政策"));
        QCOMPARE(bar->itemButton(3, 0)->text(), QStringLiteral("软件说明"));
        QCOMPARE(bar->openSection(), 0);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(bar->sectionButton(0)->height(), TbsSkinButtonsBar::kHeaderHeight);
        QCOMPARE(bar->itemButton(0, 0)->height(), TbsSkinButtonsBar::kItemHeight);
        // A window too low for the items shows a scroll button that reaches the last item.
        w.resize(w.width(), 300);
        // The new layout takes effect through events, so the check is retried until item 4 of
        // section 0 is hidden.
        QTRY_VERIFY(!bar->itemButton(0, 4)->isVisible());
        auto* down = bar->findChild<QToolButton*>(QStringLiteral("bsSkinButtonsBar1ScrollDown"));
        QVERIFY(down && down->isVisible());
        // The loop stops after five clicks or as soon as the down button hides; after that the
        // last item must be in view.
        for (int i = 0; i < 5 && down->isVisible(); ++i) down->click();
        QVERIFY(bar->itemButton(0, 4)->isVisible());
    }

    void bannerShowsThePicture() {
        // The banner is compiled in as pixels; they are the picture's.
        vt::test::MessageRecorder rec;
        TForm1 w;
        const QImage expected(qEnvironmentVariable("VT_SOURCE_DIR") +
                              QStringLiteral("/resources/banner.png"));
        QVERIFY(!expected.isNull());
        const QImage shown = w.bsSkinLinkImage1->pixmap().toImage();
        QCOMPARE(shown.size(), expected.size());
        // Both images are converted to ARGB32 first, so a difference in storage format alone
        // cannot fail the comparison.
        QCOMPARE(shown.convertToFormat(QImage::Format_ARGB32),
                 expected.convertToFormat(QImage::Format_ARGB32));
    }

    void currentYearIsFourDigits() {
        TForm1 w;
        QCOMPARE(w.CurrentYear, QString::number(QDate::currentDate().year()));
        // The length check holds for any year from 1000 to 9999.
        QCOMPARE(w.CurrentYear.size(), 4);
    }

    void coverPageLoadsAndAboutReturnsToIt() {
        vt::test::MessageRecorder rec;
        TForm1 w;
        w.show();
        // The spy exists before the event loop runs again, so the DocumentComplete from the cover
        // load cannot be missed.
        QSignalSpy done(w.CppWebBrowser1, &vt::TCppWebBrowser::DocumentComplete);
        const QUrl cover = QUrl::fromLocalFile(vt::exeDir() + QStringLiteral("封面.html"));
        QTRY_COMPARE_WITH_TIMEOUT(w.CppWebBrowser1->url(), cover, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(done.count() >= 1, 20000);
        // navigations() records each requested path as a string: one for the startup cover load,
        // and one more when the 关于 section sends the browser back to the cover page.
        QCOMPARE(w.CppWebBrowser1->navigations().size(), 1);
        w.bsSkinButtonsBar1->sectionButton(3)->click();
        QCOMPARE(w.CppWebBrowser1->navigations().size(), 2);
        QCOMPARE(w.CppWebBrowser1->navigations().last(),
                 vt::exeDir() + QStringLiteral("封面.html"));
    }

    void cancelledNavigationKeepsThePage() {
        vt::test::MessageRecorder rec;
        TForm1 w;
        w.show();
        const QUrl cover = QUrl::fromLocalFile(vt::exeDir() + QStringLiteral("封面.html"));
        QTRY_COMPARE_WITH_TIMEOUT(w.CppWebBrowser1->url(), cover, 20000);
        QStringList seen;
        // The hook is installed only after the cover has loaded, so it sees just the navigation
        // below; it records the target and cancels it.
        w.CppWebBrowser1->setBeforeNavigate2([&](const QString& target, bool& cancel) {
            seen << target;
            cancel = true;
        });
        QFile other(dir_.filePath(QStringLiteral("other.html")));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("<html><body>other</body></html>");
        other.close();
        w.CppWebBrowser1->Navigate(other.fileName());
        // The wait is fixed because a cancelled navigation gives no signal to wait for. Afterwards
        // the hook must have seen exactly the path passed to Navigate, and the browser must still
        // show the cover URL.
        QTest::qWait(500);
        QCOMPARE(seen, QStringList{other.fileName()});
        QCOMPARE(w.CppWebBrowser1->url(), cover);
    }

    void unwritableSettingsShowErrorAndWindowStillCloses() {
        vt::test::MessageRecorder rec;
        QTemporaryDir gone;
        // This subfolder does not exist, so writing the settings file fails.
        const QString folder = gone.path() + QStringLiteral("/missing");
        vt::setExeDirOverride(folder);
        {
            TForm1 w;
            w.show();
            QVERIFY(w.close());
            QVERIFY(!w.isVisible());
        }
        // The override is restored before any assertion, because a failed QCOMPARE returns at once
        // and would leave later tests pointing at the missing folder.
        vt::setExeDirOverride(dir_.path());
        // The failed write gives one error message that names the settings path, and close still
        // succeeds.
        QCOMPARE(rec.count(), 1);
        QCOMPARE(rec.messages()[0].kind, vt::MessageKind::Error);
        QCOMPARE(rec.messages()[0].text,
                 QStringLiteral("Unable to write to ") + folder + QStringLiteral("/QMRD.ini."));
    }
};

VT_APP_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
