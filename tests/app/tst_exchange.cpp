// Import and export on the main window: the grids' right-click entries, Ctrl+E, what reaches
// the file and the database, on a fixture database.

#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "app/GridMenu.h"
#include "app/TForm1.h"
#include "exchange/FileDialogs.h"
#include "exchange/ImportDialog.h"
#include "platform/ExeDir.h"
#include "query/GridModel.h"
#include "support/AppTestMain.h"
#include "support/FixtureDb.h"
#include "support/GridMenuEntries.h"
#include "support/MessageRecorder.h"

using vt::test::FixtureDb;
using vt::test::MessageRecorder;

namespace {

QStringList fixture() {
    QStringList s = FixtureDb::schema();
    s << QStringLiteral(
        "insert into 专业分数线 values "
        "('计算机','浙江大学',650,680,'浙江','理科',2017,'一批'),"
        "('法学','北京大学',640.5,660,'北京','文科',2017,'一批'),"
        "('数学, \"基础\"','浙江大学',655,null,'浙江','理科',2016,'一批'),"
        "('医学','浙江大学',662.25,690,'浙江','理科',2017,'一批')");
    return s;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class TestExchange : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    std::unique_ptr<FixtureDb> db_;
    std::unique_ptr<TForm1> w_;
    QString answer_;
    QStringList asked_;

    TForm1& form() {
        w_ = std::make_unique<TForm1>();
        w_->FormCreate();
        w_->show();
        if (!QTest::qWaitForWindowExposed(w_.get())) qWarning("main window not exposed");
        return *w_;
    }

  private slots:
    void initTestCase() {
        vt::setExeDirOverride(dir_.path());
        vt::TCppWebBrowser::setWebAddressesEnabled(false);
        vt::exchange::setFileDialogAnswer([this](bool save, const QString& suggested) {
            asked_ << (save ? QStringLiteral("save:") : QStringLiteral("open:")) + suggested;
            return answer_;
        });
    }
    void init() {
        QFile::remove(dir_.filePath(QStringLiteral("QMRD.ini")));
        db_ = std::make_unique<FixtureDb>(dir_.path(), fixture());
        asked_.clear();
        answer_.clear();
    }
    void cleanup() {
        w_.reset();
        db_.reset();
    }

    // The filtered, sorted result goes out in the grid's order, titled without the sort marker.
    void exportDataGridFilteredAndSorted() {
        MessageRecorder messages;
        TForm1& w = form();
        w.bsSkinButtonsBar1Sections0Items2Click();
        w.bsSkinComboBox1->setCurrentIndex(w.bsSkinComboBox1->findText(QStringLiteral("考生地区")));
        w.bsSkinEdit1->setText(QStringLiteral("浙江"));
        w.bsSkinButton1Click();
        w.DBGrid1TitleClick(2);  // 平均分, ascending
        QVERIFY(w.DBGrid1Model->titleCaption(2).endsWith(QStringLiteral(" △")));

        answer_ = dir_.filePath(QStringLiteral("out.csv"));
        QMenu menu;
        QAction* a = vt::test::gridMenuEntry(w.DBGrid1, menu, QStringLiteral("导出…"));
        QVERIFY(a);
        a->trigger();
        QCOMPARE(asked_, QStringList{QStringLiteral("save:专业分数线.xlsx")});
        const QByteArray expected =
            "\xEF\xBB\xBF"
            "专业名称,校名,平均分,最高分,考生地区,科别,年份,批次\r\n"
            "计算机,浙江大学,650,680,浙江,理科,2017,一批\r\n"
            "\"数学, \"\"基础\"\"\",浙江大学,655,,浙江,理科,2016,一批\r\n"
            "医学,浙江大学,662.25,690,浙江,理科,2017,一批\r\n";
        QCOMPARE(readAll(answer_), expected);
        QCOMPARE(messages.texts().size(), 1);
        QVERIFY(messages.texts().front().startsWith(QStringLiteral("已导出 3 行")));
    }

    // Ctrl+E exports the grid that has the focus; the result grid leaves out its empty rows.
    void ctrlEExportsFocusedGrid() {
        MessageRecorder messages;
        TForm1& w = form();
        w.bsSkinButtonsBar1Sections0Items2Click();
        w.StringGrid1->setRowCount(4);
        w.StringGrid1->setColumnCount(3);
        const QStringList cells = {"序号", "校名", "录取概率", "1",   "浙江大学",
                                   "可报", "2",    "0101大学", "稳妥"};
        for (int i = 0; i < cells.size(); ++i)
            w.StringGrid1->setItem(i / 3, i % 3, new QTableWidgetItem(cells[i]));

        answer_ = dir_.filePath(QStringLiteral("fit.csv"));
        w.showPage(w.bsSkinTabSheet4);
        w.StringGrid1->setFocus();
        QTest::keyClick(w.StringGrid1, Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(asked_, QStringList{QStringLiteral("save:志愿拟合结果.xlsx")});
        QCOMPARE(readAll(answer_),
                 QByteArray("\xEF\xBB\xBF序号,校名,录取概率\r\n1,浙江大学,可报\r\n"
                            "2,0101大学,稳妥\r\n"));

        answer_ = dir_.filePath(QStringLiteral("data.csv"));
        w.showPage(w.bsSkinTabSheet1);
        w.DBGrid1->setFocus();
        QTest::keyClick(w.DBGrid1, Qt::Key_E, Qt::ControlModifier);
        // Showing the page loaded 高校录 again, as the page's show handler does.
        QCOMPARE(asked_.size(), 2);
        QCOMPARE(asked_.back(), QStringLiteral("save:高校录.xlsx"));
        QVERIFY(readAll(answer_).startsWith("\xEF\xBB\xBF校名,所在地,"));
    }

    // A cancelled dialog writes nothing; an unwritable place shows the error and keeps nothing.
    void cancelledOrFailedExport() {
        MessageRecorder messages;
        TForm1& w = form();
        w.bsSkinButtonsBar1Sections0Items2Click();
        QMenu menu;
        answer_.clear();
        vt::test::gridMenuEntry(w.DBGrid1, menu, QStringLiteral("导出…"))->trigger();
        QCOMPARE(messages.count(), 0);

        answer_ = dir_.filePath(QStringLiteral("no/such/folder/x.xlsx"));
        vt::test::gridMenuEntry(w.DBGrid1, menu, QStringLiteral("导出…"))->trigger();
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.messages().front().kind, vt::MessageKind::Error);
        QVERIFY(messages.texts().front().contains(QStringLiteral("无法写入文件")));
    }

    void menuEntries() {
        MessageRecorder messages;
        TForm1& w = form();
        w.bsSkinButtonsBar1Sections0Items2Click();
        QCOMPARE(vt::test::gridMenuTexts(w.DBGrid1), (QStringList{"导出…", "导入数据到本表…"}));
        QCOMPARE(vt::test::gridMenuTexts(w.StringGrid1),
                 (QStringList{"导出…", "导入平行投档分数线…", "导入拟合批次线…"}));
        // A grid without a result offers export only.
        w.ADOQuery1->Close();
        QCOMPARE(vt::test::gridMenuTexts(w.DBGrid1), (QStringList{"导出…"}));
    }

    // Import from the data grid's entry: the dialog opens on the chosen file, the rows go in,
    // the grid shows them, with its filter kept.
    void importFromDataGridReloadsIt() {
        MessageRecorder messages;
        TForm1& w = form();
        w.bsSkinButtonsBar1Sections0Items2Click();
        w.bsSkinComboBox1->setCurrentIndex(w.bsSkinComboBox1->findText(QStringLiteral("考生地区")));
        w.bsSkinEdit1->setText(QStringLiteral("浙江"));
        w.bsSkinButton1Click();
        QCOMPARE(w.DBGrid1Model->rowCount(), 3);
        answer_ = dir_.filePath(QStringLiteral("in.csv"));
        QFile f(answer_);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(
            "专业名称,学校名称,平均分,最高分,生源地,科类,年份,批次\n"
            "物理,浙江大学,640,650,浙江,理科,2018,一批\n"
            "化学,复旦大学,641,651,上海,理科,2018,一批\n");
        f.close();
        bool clicked = false;
        QTimer::singleShot(0, this, [&] {
            auto* dialog =
                qobject_cast<vt::exchange::ImportDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            dialog->findChild<QPushButton*>(QStringLiteral("ImportRun"))->click();
            clicked = true;
        });
        QMenu menu;
        vt::test::gridMenuEntry(w.DBGrid1, menu, QStringLiteral("导入数据到本表…"))->trigger();
        QVERIFY(clicked);
        QCOMPARE(messages.texts().back(), QStringLiteral("已导入“专业分数线”：2 行。"));
        QCOMPARE(w.DBGrid1Model->rowCount(), 4);  // the filter 浙江 still applies
        QCOMPARE(db_->rows(QStringLiteral("select count(*) from 专业分数线")).front().front(),
                 QVariant(qint64(6)));
    }
};

VT_APP_TEST_MAIN(TestExchange)
#include "tst_exchange.moc"
