// The browser pane in the real web engine: documents shown in it may not run javascript: links
// nor open local files outside the program's folder; the program's own navigations go ahead.

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QtTest>
#include <memory>

#include "app/BrowserPane.h"
#include "platform/ExeDir.h"
#include "support/PageScript.h"

namespace {

// Milliseconds allowed for page loads and for the QTRY waits.
constexpr int kTimeout = 20000;

QVariant js(QWebEnginePage* page, const QString& code) { return vt::test::runScript(page, code); }

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // True only when the file opened and every byte was written.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

}  // namespace

class TestBrowserPane : public QObject {
    Q_OBJECT
    // The program's folder lies inside the temporary folder, beside a folder whose name starts
    // the same way and beside a file of the user's.
    QTemporaryDir root_;
    // The program's folder; it also becomes the override of the program's folder for the pane.
    QString program_;
    std::unique_ptr<vt::TCppWebBrowser> pane_;
    // Every target the pane reports before navigating, cleared by showOwnPage so each test sees
    // only its own.
    QStringList announced_;

    QWebEnginePage* page() const { return pane_->page(); }

    // Shows the program's page with the links and marks its document.
    void showOwnPage() {
        // The spy exists before Navigate, so a load that finishes quickly is not missed.
        QSignalSpy finished(pane_.get(), &QWebEngineView::loadFinished);
        pane_->Navigate(program_ + "/own.html");
        QTRY_VERIFY_WITH_TIMEOUT(finished.count() > 0, kTimeout);
        QCOMPARE(js(page(), "document.title").toString(), QString("own"));
        // A flag in the current document's window: any navigation or reload drops it, so
        // verifyStillOwnPage can tell the same document from a reloaded one.
        js(page(), "window.vtOldPage = true;");
        announced_.clear();
    }

    // A real mouse click in the middle of the element.
    bool click(const QString& selector) {
        // Returns the element's centre in viewport coordinates, or an empty list when the selector
        // matches nothing.
        const QVariantList r =
            js(page(), QStringLiteral("(function(){var e=document.querySelector('%1');"
                                      "if(!e)return [];var r=e.getBoundingClientRect();"
                                      "return [r.left+r.width/2,r.top+r.height/2];})()")
                           .arg(selector))
                .toList();
        if (r.size() != 2) return false;
        // Mouse input goes to the view's focus proxy when it has one, otherwise to the view
        // itself.
        QWidget* target = pane_->focusProxy();
        if (!target) target = pane_.get();
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(r[0].toInt(), r[1].toInt()));
        return true;
    }

    // The pane still shows the program's page, untouched.
    void verifyStillOwnPage() {
        // A refused navigation sends no signal, so a fixed wait gives any navigation time to
        // happen before the checks.
        QTest::qWait(600);
        QCOMPARE(pane_->url(), QUrl::fromLocalFile(program_ + "/own.html"));
        // A javascript: link that ran would have changed the title to "ran".
        QCOMPARE(js(page(), "document.title").toString(), QString("own"));
        QVERIFY(js(page(), "window.vtOldPage === true").toBool());
    }

  private slots:
    void initTestCase() {
        QVERIFY(root_.isValid());
        // The folder name holds a blank and non-ASCII characters, so every path and link to it
        // needs encoding.
        program_ = root_.filePath(QStringLiteral("程序 目录"));
        QVERIFY(QDir().mkpath(program_));
        // A sibling folder named like the program's folder plus "2": any check by plain path
        // prefix would wrongly accept it.
        QVERIFY(QDir().mkpath(program_ + "2"));
        // The pane's folder rule now uses the temporary folder.
        vt::setExeDirOverride(program_);
        vt::TCppWebBrowser::setWebAddressesEnabled(false);
        // own.html holds one link for each row of linksInADocument, found by its id.
        QVERIFY(writeFile(program_ + "/own.html",
                          "<html><head><title>own</title></head><body>"
                          "<p><a id=js href=\"javascript:document.title='ran'\">js</a></p>"
                          "<p><a id=jsobscured href=\" JavaScript&#9;:document.title='ran'\">"
                          "js2</a></p>"
                          "<p><a id=passwd href=\"file:///etc/passwd\">passwd</a></p>"
                          "<p><a id=up href=\"../user.html\">up</a></p>"
                          "<p><a id=sibling href=\"../" +
                              QStringLiteral("程序 目录").toUtf8() +
                              "2/other.html\">sibling</a></p>"
                              "<p><a id=other href=\"other.html\">other</a></p></body></html>"));
        QVERIFY(writeFile(program_ + "/other.html",
                          "<html><head><title>other</title></head><body>o</body></html>"));
        QVERIFY(writeFile(program_ + "2/other.html",
                          "<html><head><title>sibling</title></head><body>s</body></html>"));
        // user.html lies one level above the program's folder, as the target of the "up" link.
        QVERIFY(writeFile(root_.filePath("user.html"),
                          "<html><head><title>user</title></head><body>u</body></html>"));
        pane_ = std::make_unique<vt::TCppWebBrowser>();
        pane_->setSilent(true);
        // The handler only records the target and leaves the cancel flag as it is.
        pane_->setBeforeNavigate2([this](const QString& target, bool&) { announced_ << target; });
        pane_->resize(800, 600);
        pane_->show();
        // Clicks land only once the window is actually shown.
        QVERIFY(QTest::qWaitForWindowExposed(pane_.get()));
    }
    void cleanupTestCase() { pane_.reset(); }

    void linksInADocument_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("opens");  // the title of the page it opens, or empty
        // An empty "opens" value means the pane must stay on its own page.
        QTest::newRow("javascript: link") << "#js"
                                          << "";
        QTest::newRow("javascript: link, mixed case with a tab") << "#jsobscured"
                                                                 << "";
        QTest::newRow("local file of the system") << "#passwd"
                                                  << "";
        QTest::newRow("file above the program's folder") << "#up"
                                                         << "";
        QTest::newRow("folder whose name starts the same") << "#sibling"
                                                           << "";
        QTest::newRow("file in the program's folder") << "#other"
                                                      << "other";
    }
    void linksInADocument() {
        QFETCH(QString, link);
        QFETCH(QString, opens);
        showOwnPage();
        QVERIFY(click(link));
        if (opens.isEmpty()) {
            verifyStillOwnPage();
        } else {
            // A permitted link must replace the page with the one it opens, shown by its title.
            QTRY_COMPARE_WITH_TIMEOUT(js(page(), "document.title").toString(), opens, kTimeout);
        }
    }

    void scriptCannotSendThePaneToALocalFile() {
        showOwnPage();
        // A script assignment rather than a click, so this checks the same rule through another
        // path.
        js(page(), "location.href = 'file:///etc/hosts';");
        verifyStillOwnPage();
        // The navigation was announced (and refused), not silently skipped.
        QCOMPARE(announced_, QStringList{"/etc/hosts"});
    }

    // contentMayOpen is checked on addresses directly, with nothing loaded.
    void contentMayOpen_data() {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("web address") << QUrl("http://www.zju.edu.cn/") << true;
        QTest::newRow("secure web address") << QUrl("https://baike.baidu.com/item/x") << true;
        QTest::newRow("script") << QUrl("javascript:alert(1)") << false;
        QTest::newRow("script, capitals") << QUrl("JAVASCRIPT:alert(1)") << false;
        QTest::newRow("scratch page") << QUrl::fromLocalFile(program_ + "/test.html") << true;
        QTest::newRow("cover page") << QUrl::fromLocalFile(program_ + "/封面.html") << true;
        QTest::newRow("system file") << QUrl("file:///etc/passwd") << false;
        // The path names the program's folder and then leaves it through "..".
        QTest::newRow("dot segments out of the folder")
            << QUrl::fromLocalFile(program_ + "/../user.html") << false;
        QTest::newRow("the folder's name without separator")
            << QUrl::fromLocalFile(program_ + "2/other.html") << false;
        // The right folder path on another host is still refused.
        QTest::newRow("file on another host")
            << QUrl("file://server" + program_ + "/a.html") << false;
    }
    void contentMayOpen() {
        QFETCH(QUrl, url);
        QFETCH(bool, allowed);
        QCOMPARE(vt::TCppWebBrowser::contentMayOpen(url), allowed);
    }
};

int main(int argc, char** argv) {
    // As the program starts the web engine (it shares one graphics context).
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // The test object runs with the application object above already in place.
    TestBrowserPane tc;
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_browserpane.moc"
