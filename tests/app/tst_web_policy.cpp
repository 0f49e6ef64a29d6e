#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWebEnginePage>
#include <QtTest>
#include <memory>

#include "app/TForm1.h"
#include "platform/AnsiCodec.h"
#include "platform/ExeDir.h"
#include "support/AppTestMain.h"
#include "support/FixtureDb.h"
#include "support/MessageRecorder.h"
#include "support/PageScript.h"

// The policy pages in the real web engine: the composed page shows with its Chinese text and
// background, and real mouse clicks on title links and on "ACCESS:" links in documents bring
// up the document asked for; other links go ahead.
namespace {

QVariant js(QWebEnginePage* page, const QString& code) { return vt::test::runScript(page, code); }

// The text of the element with the id in a page loaded since the last click, else "".
QString text(QWebEnginePage* page, const QString& id) {
    return js(page, QStringLiteral("(function(){var e=document.getElementById('%1');"
                                   "return e&&!window.vtOldPage?e.textContent:'';})()")
                        .arg(id))
        .toString();
}

constexpr int kTimeout = 30000;
const char* const kTallEnd = "<div style=\"height:3000px\"></div>";

}  // namespace

class TestWebPolicy : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<vt::test::FixtureDb> db_;
    std::unique_ptr<TForm1> w_;
    std::unique_ptr<vt::test::MessageRecorder> rec_;

    QWebEnginePage* page() const { return w_->CppWebBrowser1->page(); }

    // A real mouse click in the middle of the element the selector finds. The document shown
    // before is marked, so that a wait afterwards can tell a newly loaded page from it.
    bool click(const QString& selector) {
        js(page(), "window.vtOldPage = true;");
        const QVariantList r =
            js(page(),
               QStringLiteral("(function(){var e=document.querySelector('%1');if(!e)return [];"
                              "e.scrollIntoView({block:'center'});var r=e.getBoundingClientRect();"
                              "return [r.left+r.width/2,r.top+r.height/2];})()")
                   .arg(selector))
                .toList();
        if (r.size() != 2) return false;
        QWidget* target = w_->CppWebBrowser1->focusProxy();
        if (!target) target = w_->CppWebBrowser1;
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(r[0].toInt(), r[1].toInt()));
        return true;
    }

  private slots:
    void initTestCase() {
        vt::TCppWebBrowser::setWebAddressesEnabled(false);
        dir_ =
            std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/网页 政策-XXXXXX"));
        QVERIFY(dir_->isValid());
        vt::setExeDirOverride(dir_->path());
        const QString resources = QString::fromLocal8Bit(qgetenv("VT_SOURCE_DIR")) + "/resources/";
        QVERIFY(QFile::copy(resources + "xxgkbg.png", dir_->filePath("xxgkbg.png")));
        QVERIFY(QFile::copy(resources + "封面.html", dir_->filePath("封面.html")));
        QFile other(dir_->filePath("other.html"));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write(vt::toAnsi("<p id=\"other\">别的页面</p>"));
        other.close();

        QStringList statements = vt::test::FixtureDb::schema();
        statements << "insert into 政策文件 values ('国家政策', '甲', ?)"
                   << "insert into 政策文件 values ('国家政策', '乙二', ?)"
                   << "insert into 政策文件 values ('ACCESS', '丙', ?)"
                   << "insert into 政策文件 values ('关于', '软件说明', ?)";
        db_ = std::make_unique<vt::test::FixtureDb>(
            dir_->path(), statements,
            QList<QByteArray>{
                // The link to 丙 lies below the first screen: the click scrolls down to it.
                vt::toAnsi("<p id=\"doc\">甲的正文</p>\n<div style=\"height:1500px\"></div>\n"
                           "<a id=\"acc\" href=\"ACCESS:丙\">看丙</a>"
                           "<br>\n<a id=\"plain\" href=\"other.html\">别处</a>" +
                           QString(kTallEnd)),
                vt::toAnsi("<p id=\"doc\">乙二的正文</p>"),
                vt::toAnsi("<p id=\"doc\">丙的正文</p>" + QString(kTallEnd)),
                vt::toAnsi("<h1 id=\"doc\">软件说明</h1>")});

        rec_ = std::make_unique<vt::test::MessageRecorder>();
        w_ = std::make_unique<TForm1>();
        w_->FormCreate();
        w_->resize(1100, 700);
        w_->show();
        QVERIFY(QTest::qWaitForWindowExposed(w_.get()));
    }
    void cleanupTestCase() {
        w_.reset();
        rec_.reset();
    }

    void categoryPageShows() {
        w_->bsSkinButtonsBar1->itemButton(1, 0)->click();  // 国家政策
        QTRY_COMPARE_WITH_TIMEOUT(text(page(), "doc"), QStringLiteral("甲的正文"), kTimeout);
        QCOMPARE(js(page(), "document.querySelectorAll('#a a').length").toInt(), 2);
        QCOMPARE(js(page(), "document.querySelector('#a a:nth-of-type(2)').textContent").toString(),
                 QStringLiteral("2. 乙二"));
        // The two columns stand side by side.
        const QVariantList box =
            js(page(),
               "(function(){var a=document.getElementById('a').getBoundingClientRect(),"
               "b=document.getElementById('b').getBoundingClientRect();"
               "return [a.top,b.top,a.right,b.left,b.right,window.innerWidth];})()")
                .toList();
        QCOMPARE(box.size(), 6);
        QCOMPARE(box[1].toDouble(), box[0].toDouble());
        QVERIFY(box[3].toDouble() >= box[2].toDouble());
        QVERIFY(box[4].toDouble() <= box[5].toDouble());
    }

    void backgroundImageLoads() {
        // The folder has a blank and Chinese characters; the image named in the left column's
        // style must still be found and load.
        const QString bg =
            js(page(), "getComputedStyle(document.getElementById('a')).backgroundImage").toString();
        QVERIFY2(bg.startsWith("url(\"file:///") && bg.endsWith("/xxgkbg.png\")"), qPrintable(bg));
        js(page(),
           "window.bgState='';var i=new Image();"
           "i.onload=function(){window.bgState='loaded '+i.naturalWidth};"
           "i.onerror=function(){window.bgState='error'};"
           "i.src=getComputedStyle(document.getElementById('a')).backgroundImage"
           ".slice(5,-2);");
        QTRY_VERIFY_WITH_TIMEOUT(js(page(), "window.bgState").toString().startsWith("loaded "),
                                 kTimeout);
        QVERIFY(js(page(), "window.bgState").toString() != "loaded 0");
    }

    void clickOnTitleShowsTheDocument() {
        QVERIFY(click(QStringLiteral("a[href=\"_TITLE:乙二\"]")));
        QTRY_COMPARE_WITH_TIMEOUT(text(page(), "doc"), QStringLiteral("乙二的正文"), kTimeout);
        // The left column of the category stays beside it.
        QCOMPARE(js(page(), "document.querySelectorAll('#a a').length").toInt(), 2);
        QCOMPARE(page()->url(), QUrl::fromLocalFile(vt::exeDir() + "test.html"));
    }

    void clickOnAccessLinkInDocument() {
        QVERIFY(click(QStringLiteral("a[href=\"_TITLE:甲\"]")));
        QTRY_COMPARE_WITH_TIMEOUT(text(page(), "doc"), QStringLiteral("甲的正文"), kTimeout);
        QVERIFY(click(QStringLiteral("#acc")));
        QTRY_COMPARE_WITH_TIMEOUT(text(page(), "doc"), QStringLiteral("丙的正文"), kTimeout);
        QCOMPARE(js(page(), "document.querySelectorAll('#a a').length").toInt(), 2);
        // A new page starts at its top, not at the place the page before was scrolled to.
        QCOMPARE(js(page(), "window.scrollY").toInt(), 0);
    }

    void linkWithoutMarkerGoesAhead() {
        QVERIFY(click(QStringLiteral("a[href=\"_TITLE:甲\"]")));
        QTRY_COMPARE_WITH_TIMEOUT(text(page(), "doc"), QStringLiteral("甲的正文"), kTimeout);
        QVERIFY(click(QStringLiteral("#plain")));
        QTRY_COMPARE_WITH_TIMEOUT(text(page(), "other"), QStringLiteral("别的页面"), kTimeout);
        QCOMPARE(page()->url(), QUrl::fromLocalFile(vt::exeDir() + "other.html"));
    }

    void linkToMissingTitleKeepsThePage() {
        // The message comes up while the web view waits for the link's verdict; like the real
        // box, the stand-in runs an event loop of its own until it is closed.
        auto shown = std::make_shared<QStringList>();
        rec_.reset();
        vt::setMessageSink([shown](const vt::Message& m) {
            *shown << m.text;
            QEventLoop loop;
            QTimer::singleShot(300, &loop, &QEventLoop::quit);
            loop.exec();
        });
        struct Restore {
            std::unique_ptr<vt::test::MessageRecorder>& rec;
            ~Restore() { rec = std::make_unique<vt::test::MessageRecorder>(); }
        } restore{rec_};

        w_->bsSkinButtonsBar1->itemButton(1, 0)->click();  // 国家政策
        QTRY_COMPARE_WITH_TIMEOUT(text(page(), "doc"), QStringLiteral("甲的正文"), kTimeout);
        js(page(),
           "var l=document.createElement('a');l.id='missing';l.href='ACCESS:没有';"
           "l.textContent='没有';document.getElementById('b').prepend(l);");
        QVERIFY(click(QStringLiteral("#missing")));
        QTRY_COMPARE_WITH_TIMEOUT(*shown, QStringList{"读取数据为0条！"}, kTimeout);
        QTest::qWait(500);
        QCOMPARE(js(page(), "document.getElementById('doc').textContent").toString(),
                 QStringLiteral("甲的正文"));
        QVERIFY(js(page(), "window.vtOldPage").toBool());  // still the same document
        // The pane goes on answering links.
        QVERIFY(click(QStringLiteral("a[href=\"_TITLE:乙二\"]")));
        QTRY_COMPARE_WITH_TIMEOUT(text(page(), "doc"), QStringLiteral("乙二的正文"), kTimeout);
    }

    void aboutPageShowsAlone() {
        w_->bsSkinButtonsBar1->itemButton(3, 0)->click();  // 软件说明
        QTRY_COMPARE_WITH_TIMEOUT(text(page(), "doc"), QStringLiteral("软件说明"), kTimeout);
        QCOMPARE(js(page(), "document.getElementById('a')===null").toBool(), true);
        QCOMPARE(rec_->count(), 0);
    }
};

VT_APP_TEST_MAIN(TestWebPolicy)
#include "tst_web_policy.moc"
