/*
 * Drives the policy pages through TForm1's handlers against a small fixture database, built for
 * each test in a temporary program folder whose name holds a blank and Chinese characters. A
 * category or title page is written as bytes to test.html in the program folder and then navigated
 * to. Tests compare those bytes with what the head, the saved left column CategoryPane, the
 * document content and the tail should give. The ADO object's Active state shows whether a read
 * closed it. The authoring page's buttons insert, read, modify, clear and preview a document taken
 * from ComboBox1, Edit1 and Memo1.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "app/TForm1.h"
#include "database/GuardedLoad.h"
#include "database/Statements.h"
#include "platform/AnsiCodec.h"
#include "platform/ExeDir.h"
#include "support/AppTestMain.h"
#include "support/FixtureDb.h"
#include "support/MessageRecorder.h"

// The policy pages through the main window's handlers, on a small database: the bytes of the
// scratch page, the saved left column, the messages, the channel states, the link handler and
// the authoring page.
namespace {

// Expected page bytes are built with vt::toAnsi, the encoding in which the form writes test.html.
QByteArray gb(const QString& s) { return vt::toAnsi(s); }

// One row of 政策文件: category and title go into the insert text, and content is bound as a blob.
struct Doc {
    QString category;
    QString title;
    QByteArray content;
};

// Builds the expected left-column entry. arg(title) fills both %1 places first, then arg(n) fills
// %2; for example, link(1, "甲") gives the href _TITLE:甲 and the text "1. 甲".
QString link(int n, const QString& title) {
    return QStringLiteral(
               "<a href=\"_TITLE:%1\" style=\"text-align: left;font-size:12px;\">%2. "
               "%1</a><br><br>")
        .arg(title)
        .arg(n);
}

// Closes the left column and opens the right one; HtmlMiddle must equal it exactly.
const QString kMiddle = QStringLiteral(
    "</div><div class=\"jybzc_right\" id=\"b\" style=\"float:left; height:100%;width:79%;padding: "
    "2%; \">");
const QString kTail = QStringLiteral("</div><div style=\"clear:both\"></div></div></body></html>");

}  // namespace

class TestPolicy : public QObject {
    Q_OBJECT
    // A folder with a blank and Chinese characters, like a program folder a user might pick.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<vt::test::FixtureDb> db_;
    std::unique_ptr<TForm1> w_;

    QString path(const QString& name) const { return dir_->filePath(name); }
    // Returns the bytes of test.html, or the marker <missing> when the file cannot be read, so a
    // test expecting an empty page cannot pass on an absent file.
    QByteArray scratch() const {
        QFile f(path(QStringLiteral("test.html")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // This is the path in the form the browser is given, so it matches the strings navigations()
    // records.
    QString scratchPath() const { return vt::exeDir() + QStringLiteral("test.html"); }

    // Appends one insert per document after the schema, quoting category and title with
    // sql::quoted so titles such as 乙'引号 stay literal. blobs holds each content in the same order
    // as the inserts carrying a ? placeholder.
    void makeDb(const QList<Doc>& docs) {
        QStringList statements = vt::test::FixtureDb::schema();
        QList<QByteArray> blobs;
        for (const Doc& d : docs) {
            statements << QStringLiteral("insert into 政策文件 values ('%1', '%2', ?)")
                              .arg(vt::sql::quoted(d.category), vt::sql::quoted(d.title));
            blobs << d.content;
        }
        db_ = std::make_unique<vt::test::FixtureDb>(dir_->path(), statements, blobs);
    }
    // Replaces any earlier form, so the returned reference stays valid only until the next call or
    // cleanup.
    TForm1& form() {
        w_ = std::make_unique<TForm1>();
        w_->FormCreate();
        return *w_;
    }
    QByteArray storedContent(const QString& title) {
        const auto rows =
            db_->rows(QStringLiteral("select 内容 from 政策文件 where 文件标题 = '%1'")
                          .arg(vt::sql::quoted(title)));
        return rows.isEmpty() ? QByteArray("<none>") : rows.first().first().toByteArray();
    }

  private slots:
    void initTestCase() { vt::TCppWebBrowser::setWebAddressesEnabled(false); }
    void init() {
        dir_ =
            std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/政策 页-XXXXXX"));
        QVERIFY(dir_->isValid());
        vt::setExeDirOverride(dir_->path());
    }
    void cleanup() {
        // The form goes first, then the database, then the folder, so nothing still uses the
        // database file when the folder is removed.
        w_.reset();
        db_.reset();
        dir_.reset();
    }

    void headFollowsTheProgramFolder() {
        makeDb({});
        TForm1& w = form();
        // The folder's blank and Chinese characters are escaped, nothing else of it.
        QString folderUrl = vt::exeDir();
        QVERIFY(folderUrl.contains(QStringLiteral("/政策 页-")));
        // In the expected head the folder appears as a URL. Its name part becomes the UTF-8
        // percent-encoded form, with %20 for the blank, while the rest of the path stays as
        // exeDir() gives it.
        folderUrl.replace(QStringLiteral("政策 页"),
                          QStringLiteral("%E6%94%BF%E7%AD%96%20%E9%A1%B5"));
        QCOMPARE(
            w.HtmlHead,
            QStringLiteral("<html><body><div id=\"c\" style=\"float:left;width:100%;height:100%\">"
                           "<div class=\"jybzc_left\" id=\"a\" style=\"float:left; "
                           "height:100%;width:20%;background: url(") +
                folderUrl + QStringLiteral("xxgkbg.png) repeat; padding: 20px;\">"));
        QCOMPARE(w.HtmlMiddle, kMiddle);
        QCOMPARE(w.HtmlTail, kTail);
        // No page has been built yet, so both saved values are empty.
        QVERIFY(w.CategoryPane.isEmpty());
        QVERIFY(w.AboutTitle.isEmpty());
    }

    void categoryWithThreeDocuments() {
        // Other categories and an ACCESS row are mixed in. Only the three 国家政策 rows are listed,
        // numbered 1 to 3 in insertion order, and the quote and markup in their titles are written
        // unchanged.
        makeDb({{"浙江政策", "别的", "x"},
                {"国家政策", "甲 文件", gb("<p>甲一</p>\r\n<p>甲二</p>")},
                {"ACCESS", "隐藏", "h"},
                {"国家政策", "乙'引号", "b"},
                {"国家政策", "丙<b>", "c"}});
        vt::test::MessageRecorder rec;
        TForm1& w = form();
        w.bsSkinButtonsBar1Sections1Items0Click();

        // The pane is the head, each link and the middle, each followed by CR LF. The page then
        // adds the first document's content closed by CR LF, a further CR LF, the tail and a last
        // CR LF.
        const QString pane = w.HtmlHead + "\r\n" + link(1, "甲 文件") + "\r\n" +
                             link(2, "乙'引号") + "\r\n" + link(3, "丙<b>") + "\r\n" + kMiddle +
                             "\r\n";
        QCOMPARE(w.CategoryPane, pane);
        QCOMPARE(scratch(),
                 gb(pane) + gb("<p>甲一</p>\r\n<p>甲二</p>\r\n") + "\r\n" + gb(kTail) + "\r\n");
        QCOMPARE(w.CppWebBrowser1->navigations().last(), scratchPath());
        QCOMPARE(w.bsSkinPageControl1->currentWidget(), w.bsSkinTabSheet2);
        // A successful read closes the ADO object again, unlike a zero-row result.
        QVERIFY(!w.ADO->Active());
        QCOMPARE(rec.count(), 0);
    }

    void eachItemOpensItsCategory_data() {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("category");
        QTest::newRow("国家政策") << 0 << "国家政策";
        QTest::newRow("浙江政策") << 1 << "浙江政策";
        QTest::newRow("自招政策") << 2 << "自招政策";
        QTest::newRow("三位一体") << 3 << "三位一体";
        QTest::newRow("专家解读") << 4 << "专家解读";
    }
    // The page is first switched away through section 0, so the item click must bring the
    // information page back. Each category holds one document, so exactly one link is expected.
    void eachItemOpensItsCategory() {
        QFETCH(int, item);
        QFETCH(QString, category);
        QList<Doc> docs;
        for (const char* c : {"国家政策", "浙江政策", "自招政策", "三位一体", "专家解读"})
            docs << Doc{QString::fromUtf8(c), QString::fromUtf8(c) + "的文件", "d"};
        makeDb(docs);
        vt::test::MessageRecorder rec;
        TForm1& w = form();
        w.bsSkinButtonsBar1Sections0Click();  // from another page
        w.bsSkinButtonsBar1->itemButton(1, item)->click();
        QCOMPARE(w.bsSkinPageControl1->currentWidget(), w.bsSkinTabSheet2);
        QVERIFY(w.CategoryPane.contains(link(1, category + "的文件")));
        QCOMPARE(w.CategoryPane.count("<a href="), 1);
    }

    void overviewListsTenExceptAccess() {
        QList<Doc> docs;
        docs << Doc{"ACCESS", "链接目标", "a"} << Doc{"关于", "软件说明", "s"};
        // Eleven articles alternate between two categories. With the ACCESS row dropped and the 关于
        // row kept, 软件说明 is link 1 and 第1篇 to 第9篇 take links 2 to 10, so 第10篇 and 第11篇 fall
        // outside the ten.
        for (int i = 1; i <= 11; ++i)
            docs << Doc{i % 2 ? "国家政策" : "专家解读", QStringLiteral("第%1篇").arg(i), "x"};
        makeDb(docs);
        vt::test::MessageRecorder rec;
        TForm1& w = form();
        w.bsSkinButtonsBar1->sectionButton(1)->click();  // 招生政策
        QString expected = w.HtmlHead + "\r\n" + link(1, "软件说明") + "\r\n";
        for (int i = 1; i <= 9; ++i)
            expected += link(i + 1, QStringLiteral("第%1篇").arg(i)) + "\r\n";
        expected += kMiddle + "\r\n";
        QCOMPARE(w.CategoryPane, expected);
        // The overview page shows the content of its first link, here s.
        QCOMPARE(scratch(), gb(expected) + "s\r\n\r\n" + gb(kTail) + "\r\n");
        QVERIFY(!w.ADO->Active());
    }

    void documentTextRules_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("shown");
        // Empty content shows nothing, and content stops at its first NUL. CR, LF and CR LF each
        // give one CR LF, while LF followed by CR gives two. A closing CR LF is added unless the
        // content already ends with a break.
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("nul inside")
            << gb("<p>前</p>") + QByteArray(1, '\0') + gb("<p>后</p>") << gb("<p>前</p>\r\n");
        QTest::newRow("cr lf mixture")
            << QByteArray("a\rb\nc\r\nd\n\re") << QByteArray("a\r\nb\r\nc\r\nd\r\n\r\ne\r\n");
        QTest::newRow("break at end") << QByteArray("a\n") << QByteArray("a\r\n");
    }
    void documentTextRules() {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, shown);
        makeDb({{"国家政策", "文", content}, {"关于", "软件说明", content}});
        vt::test::MessageRecorder rec;
        TForm1& w = form();
        w.ShowPolicyCategory("国家政策");
        // The three page kinds frame the same text differently. A category page puts it right
        // after the pane, a title page puts an extra CR LF before it, and the about page writes
        // only the text and one CR LF, with no pane or tail.
        QCOMPARE(scratch(), gb(w.CategoryPane) + shown + "\r\n" + gb(kTail) + "\r\n");
        w.ShowPolicyByTitle("文");
        QCOMPARE(scratch(), gb(w.CategoryPane) + "\r\n" + shown + "\r\n" + gb(kTail) + "\r\n");
        w.bsSkinButtonsBar1Sections3Items0Click();
        QCOMPARE(scratch(), shown + "\r\n");
        QCOMPARE(rec.count(), 0);
    }

    void categoryWithoutRows() {
        makeDb({{"国家政策", "甲", "a"}, {"国家政策", "乙", "b"}});
        vt::test::MessageRecorder rec;
        TForm1& w = form();
        w.ShowPolicyCategory("国家政策");
        // The state after a successful category is kept so the test can show that an empty
        // category changes none of it.
        const QString pane = w.CategoryPane;
        const int navigations = w.CppWebBrowser1->navigations().size();
        const QByteArray page = scratch();

        w.ShowPolicyCategory("自招政策");
        // A zero-row category shows one system message with caption 提示 and leaves the pane, the
        // page and the navigation count as they were.
        QCOMPARE(rec.texts(), QStringList{"读取数据为0条！"});
        QCOMPARE(rec.messages().first().kind, vt::MessageKind::System);
        QCOMPARE(rec.messages().first().caption, QStringLiteral("提示"));
        QCOMPARE(w.CategoryPane, pane);
        QCOMPARE(scratch(), page);
        QCOMPARE(w.CppWebBrowser1->navigations().size(), navigations);
        QVERIFY(w.ADO->Active());  // the channel stays open after a zero-row result

        // A title page still shows the left column of the category shown before.
        w.ShowPolicyByTitle("乙");
        QCOMPARE(scratch(), gb(pane) + "\r\nb\r\n\r\n" + gb(kTail) + "\r\n");
        // Unlike the zero-row result, the title read closes the ADO object.
        QVERIFY(!w.ADO->Active());
    }

    void titlePageBeforeAnyCategoryDoesNothing() {
        makeDb({{"国家政策", "甲", "a"}});
        vt::test::MessageRecorder rec;
        TForm1& w = form();
        const int navigations = w.CppWebBrowser1->navigations().size();
        // While CategoryPane is still empty, the call writes no file, shows no message and
        // navigates nowhere.
        w.ShowPolicyByTitle("甲");
        QCOMPARE(rec.count(), 0);
        QVERIFY(!QFile::exists(path("test.html")));
        QCOMPARE(w.CppWebBrowser1->navigations().size(), navigations);
        // A link in the cover page is cancelled all the same.
        bool cancel = false;
        w.CppWebBrowser1BeforeNavigate2(vt::exeDir() + "_TITLE:甲", cancel);
        QVERIFY(cancel);
        QVERIFY(!QFile::exists(path("test.html")));
    }

    void titlePageFindsFirstRowAndQuotesLiterally() {
        // The lookup goes by title alone, across all categories including ACCESS. For the
        // duplicate 同名 the first inserted row wins, and the quote in 它's is matched literally.
        makeDb({{"国家政策", "甲", "a"},
                {"ACCESS", "它's", "quoted"},
                {"ACCESS", "同名", "first"},
                {"浙江政策", "同名", "second"}});
        vt::test::MessageRecorder rec;
        TForm1& w = form();
        w.ShowPolicyCategory("国家政策");
        w.ShowPolicyByTitle("它's");
        QCOMPARE(scratch(), gb(w.CategoryPane) + "\r\nquoted\r\n\r\n" + gb(kTail) + "\r\n");
        w.ShowPolicyByTitle("同名");
        QCOMPARE(scratch(), gb(w.CategoryPane) + "\r\nfirst\r\n\r\n" + gb(kTail) + "\r\n");
        // An unknown title gives the zero-row message and leaves the ADO object open.
        w.ShowPolicyByTitle("没有");
        QCOMPARE(rec.texts(), QStringList{"读取数据为0条！"});
        QVERIFY(w.ADO->Active());
    }

    void readErrorClosesTheChannel() {
        makeDb({{"国家政策", "甲", "a"}});
        vt::test::MessageRecorder rec;
        TForm1& w = form();
        w.ShowPolicyCategory("国家政策");
        const QByteArray page = scratch();
        // With the table dropped, each of the three reads fails. Each one shows the same system
        // message, closes the ADO object and leaves test.html as it was.
        db_->exec({"drop table 政策文件"});
        w.ShowPolicyCategory("国家政策");
        w.ShowPolicyByTitle("甲");
        w.ShowAboutDocument("软件说明");
        QCOMPARE(rec.texts(), QStringList(3, "读取数据出错！"));
        QCOMPARE(rec.messages().first().kind, vt::MessageKind::System);
        QVERIFY(!w.ADO->Active());
        QCOMPARE(scratch(), page);
    }

    void scratchPageThatCannotBeWrittenIsAReadError() {
        makeDb({{"国家政策", "甲", "a"}});
        vt::test::MessageRecorder rec;
        TForm1& w = form();
        // A directory named test.html makes writing the page fail. That failure is reported as a
        // read error, closes the ADO object and skips the navigation.
        QVERIFY(QDir(dir_->path()).mkdir("test.html"));  // a folder where the file should go
        const int navigations = w.CppWebBrowser1->navigations().size();
        w.ShowPolicyCategory("国家政策");
        QCOMPARE(rec.texts(), QStringList{"读取数据出错！"});
        QVERIFY(!w.ADO->Active());
        QCOMPARE(w.CppWebBrowser1->navigations().size(), navigations);
        // The left column was saved before the file was written.
        QVERIFY(w.CategoryPane.contains(link(1, "甲")));
    }

    void missingDatabaseReportsReadError() {
        vt::test::MessageRecorder rec;
        TForm1& w = form();  // no database file: the channels get no connection text
        w.bsSkinButtonsBar1Sections1Click();
        // The failure shows the read-error message and saves no pane.
        QCOMPARE(rec.texts(), QStringList{"读取数据出错！"});
        QVERIFY(w.CategoryPane.isEmpty());
    }

    void aboutPage() {
        // The same title under another category must be ignored, because the about page reads only
        // the 关于 row.
        makeDb({{"国家政策", "软件说明", "wrong category"},
                {"关于", "软件说明", gb("<h1>软件说明</h1>\n<p>版本</p>")}});
        vt::test::MessageRecorder rec;
        TForm1& w = form();
        w.bsSkinButtonsBar1Sections2Click();  // another page first
        rec.clear();                          // (its own messages about the batch lines)
        w.bsSkinButtonsBar1->itemButton(3, 0)->click();
        QCOMPARE(w.AboutTitle, QStringLiteral("软件说明"));
        QCOMPARE(w.bsSkinPageControl1->currentWidget(), w.bsSkinTabSheet2);
        // The about page is the bare content with CR LF breaks, a closing CR LF and one more, with
        // no head, pane or tail; it also leaves CategoryPane empty.
        QCOMPARE(scratch(), gb("<h1>软件说明</h1>\r\n<p>版本</p>\r\n\r\n"));
        QCOMPARE(w.CppWebBrowser1->navigations().last(), scratchPath());
        QVERIFY(!w.ADO->Active());
        QVERIFY(w.CategoryPane.isEmpty());
        QCOMPARE(rec.count(), 0);
    }

    void linkHandler_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QByteArray>("shown");  // the document on the title page, or empty
        // A _TITLE: link after the program folder is cancelled and opens that title. So is an
        // access: link, whose title ends at the blank. The marker is case-sensitive, and other
        // targets go ahead untouched.
        QTest::newRow("title link") << "<dir>_TITLE:乙" << true << QByteArray("b");
        QTest::newRow("access link from a document") << "access:丙 更多" << true << QByteArray("c");
        QTest::newRow("scratch page goes ahead") << "<dir>test.html" << false << QByteArray();
        QTest::newRow("cover page goes ahead") << "<dir>封面.html" << false << QByteArray();
        QTest::newRow("web address goes ahead")
            << "http://www.zju.edu.cn/" << false << QByteArray();
        QTest::newRow("capitalised marker goes ahead") << "<dir>_Title:乙" << false << QByteArray();
        // The marker with nothing after it but a quote is cancelled, yet opens no page.
        QTest::newRow("no title after marker") << "\"_TITLE:\"" << true << QByteArray();
    }
    void linkHandler() {
        QFETCH(QString, target);
        QFETCH(bool, cancel);
        QFETCH(QByteArray, shown);
        makeDb({{"国家政策", "甲", "a"}, {"国家政策", "乙", "b"}, {"ACCESS", "丙", "c"}});
        vt::test::MessageRecorder rec;
        TForm1& w = form();
        w.ShowPolicyCategory("国家政策");
        const QByteArray before = scratch();
        const int navigations = w.CppWebBrowser1->navigations().size();
        bool flag = false;
        // QString::replace changes target in place, so the handler receives the expanded path.
        w.CppWebBrowser1BeforeNavigate2(target.replace("<dir>", vt::exeDir()), flag);
        QCOMPARE(flag, cancel);
        // When nothing is shown, test.html and the navigation count must stay unchanged. Otherwise
        // the title page is written after the current pane and one navigation is added.
        if (shown.isEmpty()) {
            QCOMPARE(scratch(), before);
            QCOMPARE(w.CppWebBrowser1->navigations().size(), navigations);
        } else {
            QCOMPARE(scratch(),
                     gb(w.CategoryPane) + "\r\n" + shown + "\r\n\r\n" + gb(kTail) + "\r\n");
            QCOMPARE(w.CppWebBrowser1->navigations().size(), navigations + 1);
        }
        QCOMPARE(rec.count(), 0);
    }

    // ---- authoring page ----

    void insertThenReadGivesTheMemoBack() {
        makeDb({});
        vt::test::MessageRecorder rec;
        TForm1& w = form();
        w.ComboBox1->setEditText("浙江政策");
        w.Edit1->setText("新'文件");
        w.Memo1->setPlainText("<p>第一行</p>\n<p>第二行</p>\n");
        w.Button2->click();
        QCOMPARE(rec.texts(), QStringList{"当前信息入库成功！"});
        QCOMPARE(rec.messages().first().kind, vt::MessageKind::App);
        QCOMPARE(rec.messages().first().caption, QStringLiteral("提示"));
        // The memo's LF breaks are stored as CR LF in the page encoding. The insert query is
        // closed afterwards and keeps kPolicyInsert as its SQL.
        QCOMPARE(storedContent("新'文件"), gb("<p>第一行</p>\r\n<p>第二行</p>\r\n"));
        QVERIFY(!w.ADOQuery1->Active());
        QCOMPARE(w.ADOQuery1->SQL(), vt::sql::kPolicyInsert);
        const auto rows = db_->rows("select 分类, 文件标题 from 政策文件");
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0][0].toString(), QStringLiteral("浙江政策"));

        // Button3 empties the three fields without touching the table.
        w.Button3->click();
        QVERIFY(w.ComboBox1->currentText().isEmpty());
        QVERIFY(w.Edit1->text().isEmpty());
        QVERIFY(w.Memo1->toPlainText().isEmpty());
        QCOMPARE(db_->rows("select * from 政策文件").size(), 1);

        w.ComboBox1->setEditText("浙江政策");
        w.Edit1->setText("新'文件");  // a quote in the title matches literally
        // Button5 reads by category and title. The stored CR LF comes back as LF lines in the
        // memo, the ADO object stays open and no message is added.
        w.Button5->click();
        QCOMPARE(w.Memo1->toPlainText(), QStringLiteral("<p>第一行</p>\n<p>第二行</p>\n"));
        QVERIFY(w.ADO->Active());
        QCOMPARE(rec.count(), 1);
    }

    void readTurnsEveryBreakIntoCrLf() {
        // Thirteen bytes with a NUL before tail: the read stops at the NUL. The bare CR, the bare
        // LF and the LF-CR pair each become breaks, giving five lines: a, b, c, an empty line and
        // d.
        makeDb({{"关于", "说明", QByteArray("a\rb\nc\n\rd\0tail", 13)}});
        vt::test::MessageRecorder rec;
        TForm1& w = form();
        w.ComboBox1->setCurrentIndex(w.ComboBox1->findText("关于"));
        w.Edit1->setText("说明");
        w.Button5->click();
        QCOMPARE(w.Memo1->blockCount(), 5);
        QCOMPARE(w.Memo1->toPlainText(), QStringLiteral("a\nb\nc\n\nd"));
        // Written back unchanged it is the CR LF form of the stored text.
        w.Button6->click();
        // Button6 writes the memo back with CR LF breaks and no closing break, which is the stored
        // text in normalised form without the part after the NUL.
        QCOMPARE(storedContent("说明"), QByteArray("a\r\nb\r\nc\r\n\r\nd"));
        QCOMPARE(rec.texts(), QStringList{"当前信息修改成功！"});
    }

    void readWithoutRowLeavesMemoEmpty() {
        makeDb({{"国家政策", "甲", "a"}});
        vt::test::MessageRecorder rec;
        TForm1& w = form();
        w.Memo1->setPlainText("old text");
        w.ComboBox1->setEditText("手写分类");
        w.Edit1->setText("甲");
        w.Button5->click();
        QCOMPARE(rec.texts(), QStringList{"读取数据为0条！"});
        // A read that finds no row still empties the memo and leaves the ADO object open.
        QVERIFY(w.Memo1->toPlainText().isEmpty());
        QVERIFY(w.ADO->Active());
    }

    void readErrorClosesAdo() {
        makeDb({});
        vt::test::MessageRecorder rec;
        TForm1& w = form();
        db_->exec({"drop table 政策文件"});
        w.Memo1->setPlainText("old text");
        w.Button5->click();
        QCOMPARE(rec.texts(), QStringList{"读取数据出错！"});
        // A failed read empties the memo as well, but closes the ADO object.
        QVERIFY(w.Memo1->toPlainText().isEmpty());
        QVERIFY(!w.ADO->Active());
    }

    void modifyChangesTheTitlePage() {
        makeDb(
            {{"国家政策", "甲", "old"}, {"国家政策", "甲", "twin"}, {"浙江政策", "甲", "other"}});
        vt::test::MessageRecorder rec;
        TForm1& w = form();
        w.ShowPolicyCategory("国家政策");
        w.ComboBox1->setEditText("国家政策");
        w.Edit1->setText("甲");
        w.Memo1->setPlainText("<p>新</p>\n<p>内容</p>");
        w.Button6->click();
        QCOMPARE(rec.texts(), QStringList{"当前信息修改成功！"});
        QCOMPARE(rec.messages().first().kind, vt::MessageKind::App);
        QVERIFY(w.ADO->Active());
        const auto rows = db_->rows("select 分类, 内容 from 政策文件");
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0][1].toByteArray(), gb("<p>新</p>\r\n<p>内容</p>"));
        QCOMPARE(rows[1][1].toByteArray(), QByteArray("twin"));  // only the first row changes
        QCOMPARE(rows[2][1].toByteArray(), QByteArray("other"));

        // The title page then shows the new content, since the modified row is the first row with
        // that title.
        w.ShowPolicyByTitle("甲");
        QCOMPARE(scratch(), gb(w.CategoryPane) + "\r\n" + gb("<p>新</p>\r\n<p>内容</p>\r\n") +
                                "\r\n" + gb(kTail) + "\r\n");
    }

    void modifyWithoutRowChangesNothing() {
        makeDb({{"国家政策", "甲", "old"}});
        vt::test::MessageRecorder rec;
        TForm1& w = form();
        w.ComboBox1->setEditText("浙江政策");
        w.Edit1->setText("甲");
        w.Memo1->setPlainText("new");
        w.Button6->click();
        QCOMPARE(rec.texts(), QStringList{"读取数据为0条！"});
        // A modify whose category has no such title shows the zero-row message and leaves the row
        // alone.
        QCOMPARE(storedContent("甲"), QByteArray("old"));
    }

    void writeErrorsShowEngineText() {
        makeDb({});
        vt::test::MessageRecorder rec;
        TForm1& w = form();
        db_->exec({"drop table 政策文件"});
        w.Button2->click();
        w.Button6->click();
        QCOMPARE(rec.count(), 2);
        for (int i = 0; i < 2; ++i) {
            // Each failure shows a Plain message: the fixed insert or modify text, followed
            // directly by the engine's own error, which names the missing table.
            const vt::Message& m = rec.messages()[i];
            QCOMPARE(m.kind, vt::MessageKind::Plain);
            const QString fixed = i == 0 ? vt::kInsertErrorText : vt::kModifyErrorText;
            QVERIFY2(m.text.startsWith(fixed), qPrintable(m.text));
            const QString engine = m.text.mid(fixed.size());
            QVERIFY2(engine.contains("政策文件"), qPrintable(m.text));  // "no such table: 政策文件"
            QVERIFY(!engine.at(0).isSpace());
        }
    }

    void previewWritesTheMemo() {
        makeDb({});
        vt::test::MessageRecorder rec;
        TForm1& w = form();
        w.Memo1->clear();
        w.Button4->click();
        // An empty memo writes an empty test.html, which scratch() tells apart from a missing
        // file, and the browser is sent to it.
        QCOMPARE(scratch(), QByteArray());
        QCOMPARE(w.CppWebBrowser1->navigations().last(), scratchPath());
        w.Memo1->setPlainText("<p>预览</p>\n\u00a0x");
        w.Button4->click();
        // The preview keeps the content as typed except for CR LF breaks and the encoding, and
        // adds no closing break.
        QCOMPARE(scratch(), gb("<p>预览</p>\r\n\u00a0x"));
        // Clear leaves the file alone.
        w.Button3->click();
        QCOMPARE(scratch(), gb("<p>预览</p>\r\n\u00a0x"));
        QCOMPARE(w.bsSkinPageControl1->currentWidget(), w.bsSkinTabSheet2);
        QCOMPARE(rec.count(), 0);
    }

    void authoringPageHidesOtherTabs() {
        makeDb({});
        TForm1& w = form();
        // While the authoring page is current, its header is the only one visible.
        w.bsSkinPageControl1->setCurrentWidget(w.bsSkinTabSheet3);
        for (int i = 0; i < w.bsSkinPageControl1->count(); ++i)
            QCOMPARE(w.bsSkinPageControl1->isTabVisible(i),
                     w.bsSkinPageControl1->widget(i) == w.bsSkinTabSheet3);
    }
};

VT_APP_TEST_MAIN(TestPolicy)
#include "tst_policy.moc"
