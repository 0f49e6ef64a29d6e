/*
 * Drives PlanWindow as a user would, through its table model, keys, findings list and export
 * methods, and checks the rows, selection, messages and files that result. init() gives each test
 * a new temporary folder, so every window starts with no stored plans and creates a default one.
 * initTestCase() fixes the decimal separator so that numbers print the same way on any locale.
 * fitted() builds predictable choices whose school, line, rank and verdict all follow from their
 * index, and column() reads one table column as text. MessageRecorder collects the messages the
 * window would show, so tests count and read them instead of facing dialogs.
 */
#include <QAction>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "plan/PlanTableModel.h"
#include "plan/PlanWindow.h"
#include "platform/Errors.h"
#include "platform/NumberText.h"
#include "support/MessageRecorder.h"
#include "ui/Dialogs.h"

using namespace vt::plan;

namespace {

// Shared fitting inputs: every fitted choice carries them, and a reopened plan is compared back
// against them.
const FittingInputs kFitting{{600.0f, 500.0f, 400.0f}, {580.0f, 490.0f, 350.0f}, "660", "3000"};

// `count` choices from a fitting, lines falling from 690, verdicts cycling through the three.
QList<Choice> fitted(int count, int from = 0) {
    const QString verdicts[] = {QStringLiteral("尝试，录取概率约 60%"),
                                QStringLiteral("可报,录取概率约 90%"),
                                QStringLiteral("稳妥,录取概率约 110%")};
    QList<Choice> list;
    for (int i = from; i < from + count; ++i) {
        Choice c;
        c.school = QStringLiteral("大学%1").arg(i, 2, 10, QLatin1Char('0'));
        c.major = QStringLiteral("计算机科学与技术");
        c.line = QString::number(690 - i);
        c.year = QStringLiteral("2017");
        c.rank = QString::number(2000 + 100 * i);
        c.verdict = verdicts[i % 3];
        c.inputs = kFitting;
        list << c;
    }
    return list;
}

QStringList column(const PlanWindow& w, int column) {
    QStringList out;
    // The const_cast is needed because the helper takes the window by const reference; it only
    // reads data.
    const QAbstractItemModel* m = const_cast<PlanWindow&>(w).table()->model();
    for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, column).data().toString();
    return out;
}

}  // namespace

class TestPlanWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir_;
    QString plans() const { return dir_->path() + "/plans"; }

  private slots:
    void initTestCase() { vt::setDecimalSeparator(QLatin1Char('.')); }
    void init() { dir_ = std::make_unique<QTemporaryDir>(); }

    void aFreshWindowHasOneEmptyPlanOnDisk() {
        vt::test::MessageRecorder rec;
        PlanWindow w(plans());
        QCOMPARE(w.objectName(), QStringLiteral("PlanWindow"));
        QCOMPARE(w.windowTitle(), QStringLiteral("我的志愿表"));
        QCOMPARE(w.currentName(), QStringLiteral("我的志愿表"));
        QVERIFY(QFile::exists(plans() + "/我的志愿表.plan.json"));
        QStringList captions;
        for (int c = 0; c < w.table()->model()->columnCount(); ++c)
            captions << w.table()->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(captions, PlanTableModel::captions());
        for (const char* word :
             {"序号", "校名", "专业名称", "参考分数线", "年份", "参考位次", "估算", "结论", "备注"})
            QVERIFY(captions.join("|").contains(QString::fromUtf8(word)));
        // No message at all, so creating the default plan is silent.
        QCOMPARE(rec.count(), 0);
    }

    void addingTellsWhatWasSkippedOrRefused() {
        vt::test::MessageRecorder rec;
        PlanWindow w(plans());
        w.addChoices(fitted(30), kFitting);
        QCOMPARE(rec.count(), 0);
        QCOMPARE(w.table()->model()->rowCount(), 30);
        // Newly added choices are left selected.
        QCOMPARE(w.selectedRows().size(), 30);
        w.addChoices(fitted(3, 29), kFitting);  // 大学29 is there
        // Of 大学29 to 大学31, only the duplicate is skipped and named in a message; the other two go
        // in, giving 30 + 2 = 32 rows.
        QCOMPARE(rec.count(), 1);
        QVERIFY(rec.texts()[0].contains(QStringLiteral("大学29 计算机科学与技术")));
        QCOMPARE(w.table()->model()->rowCount(), 32);
        // Adding 49 more would exceed the room left, which the message gives as 48, so 32 + 48
        // puts the cap at 80; the whole batch is refused and no row is added.
        w.addChoices(fitted(49, 100), kFitting);
        QCOMPARE(rec.count(), 2);
        QVERIFY(rec.texts()[1].contains(QStringLiteral("还能加入 48 个")));
        QCOMPARE(w.table()->model()->rowCount(), 32);
        QCOMPARE(rec.messages()[1].kind, vt::MessageKind::App);
    }

    void keysMoveAndUndo() {
        vt::test::MessageRecorder rec;
        PlanWindow w(plans());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.addChoices(fitted(5), kFitting);
        w.selectRows({1, 2});
        w.table()->setFocus();
        // Ctrl+Down moves the selected rows 1 and 2 one place down, past 大学03, and the selection
        // follows them to rows 2 and 3.
        QTest::keyClick(w.table(), Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(column(w, 1).mid(0, 4), QStringList({"大学00", "大学03", "大学01", "大学02"}));
        QCOMPARE(w.selectedRows(), QList<int>({2, 3}));
        // The first Ctrl+Up restores the original order; the second lifts 大学01 and 大学02 above
        // 大学00.
        QTest::keyClick(w.table(), Qt::Key_Up, Qt::ControlModifier);
        QTest::keyClick(w.table(), Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(column(w, 1).mid(0, 4), QStringList({"大学01", "大学02", "大学00", "大学03"}));
        // Ctrl+Z undoes only the last move, and Ctrl+Shift+Z redoes it.
        QTest::keyClick(w.table(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(column(w, 1).mid(0, 4), QStringList({"大学00", "大学01", "大学02", "大学03"}));
        QTest::keyClick(w.table(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(column(w, 1).mid(0, 4), QStringList({"大学01", "大学02", "大学00", "大学03"}));
        // The number column shows position, not the choice, so it reads 1, 2, 3 after the moves.
        QCOMPARE(column(w, 0).mid(0, 3), QStringList({"1", "2", "3"}));
        w.selectRows({0});
        // Delete removes the selected row, and no message is recorded.
        QTest::keyClick(w.table(), Qt::Key_Delete);
        QCOMPARE(w.table()->model()->rowCount(), 4);
        QCOMPARE(rec.count(), 0);
    }

    void dropMovesTheDraggedRows() {
        PlanWindow w(plans());
        w.addChoices(fitted(6), kFitting);
        QAbstractItemModel* m = w.table()->model();
        std::unique_ptr<QMimeData> data(
            m->mimeData({m->index(4, 1), m->index(4, 2), m->index(5, 1)}));
        // Dropped at row 1 of the root, the two rows land between 大学00 and 大学01.
        m->dropMimeData(data.get(), Qt::MoveAction, 1, 0, {});
        QCOMPARE(column(w, 1),
                 QStringList({"大学00", "大学04", "大学05", "大学01", "大学02", "大学03"}));
        // The new selection is checked only after pending events have run.
        QCoreApplication::processEvents();
        QCOMPARE(w.selectedRows(), QList<int>({1, 2}));
        w.document()->undoStack()->undo();
        QCOMPARE(column(w, 1).first(), QStringLiteral("大学00"));
        QCOMPARE(column(w, 1)[1], QStringLiteral("大学01"));
        // Dropped onto a row: before it.
        QVERIFY(m->flags(m->index(2, 1)) & Qt::ItemIsDropEnabled);
        std::unique_ptr<QMimeData> first(m->mimeData({m->index(0, 1)}));
        // Row -1 with a parent index means a drop onto row 3, so 大学00 lands just before 大学03.
        m->dropMimeData(first.get(), Qt::MoveAction, -1, -1, m->index(3, 1));
        QCOMPARE(column(w, 1).mid(0, 4), QStringList({"大学01", "大学02", "大学00", "大学03"}));
    }

    void sortNoteAndTheCheck() {
        vt::test::MessageRecorder rec;
        PlanWindow w(plans());
        QList<Choice> list = fitted(6);
        std::swap(list[0], list[5]);  // 685 first: the 689 below it is 4 points higher
        w.addChoices(list, kFitting);
        QListWidget* f = w.findingsList();
        int inversion = -1;
        for (int i = 0; i < f->count(); ++i)
            if (inversion < 0 && f->item(i)->text().contains(QStringLiteral("高出"))) inversion = i;
        QVERIFY(inversion >= 0);
        f->setCurrentRow(inversion);
        // Choosing the finding selects the rows it concerns, here rows 0, 1 and 5.
        QCOMPARE(w.selectedRows(), QList<int>({0, 1, 5}));
        // Sorting by line, highest first, removes every higher-than finding.
        w.sortByLine();
        QCOMPARE(column(w, 3), QStringList({"690", "689", "688", "687", "686", "685"}));
        for (int i = 0; i < f->count(); ++i)
            QVERIFY(!f->item(i)->text().contains(QStringLiteral("高出")));
        // Editing the note cell writes through to the document's choice.
        QVERIFY(w.table()->model()->setData(w.table()->model()->index(2, PlanTableModel::Note),
                                            "离家近"));
        QCOMPARE(w.document()->choices()[2].note, QStringLiteral("离家近"));
        // A wider split: the counts follow the settings.
        CheckSettings s;
        s.reach = 0;
        s.match = 0;
        s.safe = 1;
        w.setCheckSettings(s);
        QCOMPARE(w.checkSettings().safe, 1);
        bool splitFinding = false;
        for (int i = 0; i < f->count(); ++i)
            splitFinding = splitFinding || f->item(i)->text().contains(QStringLiteral("0:0:1"));
        QVERIFY(splitFinding);
    }

    void plansAreKeptAndTheLastOneReopens() {
        vt::test::MessageRecorder rec;
        // Every confirmation is answered yes, so deletePlan() goes ahead.
        vt::setConfirmationAnswer(true);
        {
            PlanWindow w(plans());
            w.addChoices(fitted(3), kFitting);
            // newPlan switches to the new plan, which is why the later choices land there; the
            // second call is refused with one message because the name is taken.
            QVERIFY(w.newPlan("备选"));
            QVERIFY(!w.newPlan("备选"));  // taken
            QCOMPARE(rec.count(), 1);
            w.addChoices(fitted(2, 10), kFitting);
            // The duplicate becomes current and the rename applies to it, so the list shows 备选二
            // and no 备选 副本.
            QVERIFY(w.duplicatePlan("备选 副本"));
            QVERIFY(w.renamePlan("备选二"));
            QCOMPARE(w.store().names(), QStringList({"备选", "备选二", "我的志愿表"}));
            // switchTo records the plan as last used, so the second window, built on the same
            // folder, reopens it with its choices and fitting.
            QVERIFY(w.switchTo("备选"));
        }
        {
            PlanWindow w(plans());
            QCOMPARE(w.currentName(), QStringLiteral("备选"));
            QCOMPARE(column(w, 1), QStringList({"大学10", "大学11"}));
            QCOMPARE(w.document()->state().fitting, kFitting);
            QVERIFY(w.deletePlan());
            // After deletion the window moves to another plan, and the deleted one is no longer
            // listed.
            QVERIFY(w.currentName() != QStringLiteral("备选"));
            QCOMPARE(w.store().names(), QStringList({"备选二", "我的志愿表"}));
        }
    }

    void aDamagedPlanIsReportedAndKept() {
        QDir().mkpath(plans());
        QFile f(plans() + "/我的志愿表.plan.json");
        QVERIFY(f.open(QIODevice::WriteOnly));
        // JSON that stops partway, written at the default plan's path.
        f.write("{\"format\":\"veltrano-plan\",\"choi");
        f.close();
        vt::test::MessageRecorder rec;
        PlanWindow w(plans());
        QCOMPARE(rec.count(), 1);
        QCOMPARE(rec.messages()[0].kind, vt::MessageKind::Error);
        QVERIFY(rec.texts()[0].contains(QStringLiteral("无法读取")));
        QCOMPARE(QDir(plans()).entryList({"*.damaged-*"}).size(), 1);
        // The damaged file is moved aside, and the window opens with an empty table and one error
        // message.
        QCOMPARE(w.table()->model()->rowCount(), 0);
    }

    void explanationOfAChoice() {
        PlanWindow w(plans());
        w.addChoices(fitted(1), kFitting);
        const QString tip =
            w.table()->model()->index(0, PlanTableModel::Estimate).data(Qt::ToolTipRole).toString();
        QVERIFY(tip.contains(QStringLiteral("等效分 E")));
        QVERIFY(tip.contains(QStringLiteral("大学00")));
        // The stored verdict is not what the inputs give: said so plainly.
        QVERIFY(tip.contains(QStringLiteral("不同")));
        w.selectRows({0});
        w.explainCurrent();
        // explainCurrent() opens a visible child widget named ExplainDialog for the selected row.
        auto* dialog = w.findChild<QWidget*>("ExplainDialog");
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
    }

    void printPreviewBuildsWithoutAPrinter() {
        PlanWindow w(plans());
        w.addChoices(fitted(60), kFitting);
        QPrinter printer(QPrinter::HighResolution);
        auto dialog = w.makePrintPreview(&printer);
        auto* preview = dialog->findChild<QPrintPreviewWidget*>();
        QVERIFY(preview);
        preview->updatePreview();
        // Sixty rows need at least two pages.
        QVERIFY(preview->pageCount() >= 2);
        QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::A4);
    }

    void tablesHoldTheChoicesInOrder() {
        PlanWindow w(plans());
        w.addChoices(fitted(3), kFitting);
        w.table()->model()->setData(w.table()->model()->index(1, PlanTableModel::Note),
                                    "离家近, \"首选\"");
        const QString csv = dir_->path() + "/志愿表.csv";
        w.exportTableTo(csv);
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The CSV starts with a UTF-8 byte order mark, and its rows end in CRLF.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QString text = QString::fromUtf8(bytes.mid(3));
        const QStringList lines = text.split("\r\n", Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0], QStringLiteral(
                               "序号,校名,专业名称,参考分数线,分数线年份,参考位次,估算,结论,备注"));
        // The stored verdict splits into the estimate 90% and the conclusion 可报; the note holds a
        // comma and quotes, so it is quoted with each quote doubled.
        QCOMPARE(lines[2],
                 QStringLiteral(
                     "2,大学01,计算机科学与技术,689,2017,2100,90%,可报,\"离家近, \"\"首选\"\"\""));
        // A .txt name is refused with FileError.
        QVERIFY_THROWS_EXCEPTION(vt::FileError, w.exportTableTo(dir_->path() + "/志愿表.txt"));

        // The system's Python, where python3-openpyxl is installed.
        const QString python = QStandardPaths::findExecutable("python3", {"/usr/bin"});
        if (python.isEmpty()) QSKIP("python3 missing");
        const QString xlsx = dir_->path() + "/志愿表.xlsx";
        w.exportTableTo(xlsx);
        QProcess p;
        // openpyxl prints each sheet row joined by |, with empty cells as empty text.
        p.start(python, {"-c",
                         "import sys, openpyxl\n"
                         "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                         "for row in ws.iter_rows(values_only=True): print('|'.join('' if v is "
                         "None else str(v) for v in row))",
                         xlsx});
        QVERIFY(p.waitForFinished(30000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
        const QStringList rows =
            QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0], QStringLiteral(
                              "序号|校名|专业名称|参考分数线|分数线年份|参考位次|估算|结论|备注"));
        // The first row's empty note leaves a trailing |.
        QCOMPARE(rows[1], QStringLiteral("1|大学00|计算机科学与技术|690|2017|2000|60%|尝试|"));
        QCOMPARE(rows[3].section('|', 1, 1), QStringLiteral("大学02"));
    }

    void pdfHoldsTheChoicesInOrder() {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty()) QSKIP("poppler-utils missing");
        PlanWindow w(plans());
        w.addChoices(fitted(40), kFitting);
        const QString pdf = dir_->path() + "/志愿表.pdf";
        w.exportPdfTo(pdf);
        QProcess p;
        p.start("pdftotext", {"-enc", "UTF-8", "-layout", pdf, "-"});
        QVERIFY(p.waitForFinished(30000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY(text.contains(QStringLiteral("总分：660")));
        QVERIFY(text.contains(QStringLiteral("位次：3000")));
        QVERIFY(text.contains(QStringLiteral("计算机科学与技术")));
        qsizetype at = 0;
        for (int i = 0; i < 40; ++i) {
            const qsizetype next =
                text.indexOf(QStringLiteral("大学%1").arg(i, 2, 10, QLatin1Char('0')), at);
            // Each school must appear after the previous one, so the 40 rows are in order; only
            // 大学00 may be found at position 0.
            QVERIFY2(next > at || (i == 0 && next >= 0), qPrintable(QString::number(i)));
            at = next;
        }
        QProcess fonts;
        fonts.start("pdffonts", {pdf});
        QVERIFY(fonts.waitForFinished(30000));
        const QStringList lines =
            QString::fromUtf8(fonts.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts).mid(2);
        QVERIFY(!lines.isEmpty());
        for (const QString& line : lines)
            QVERIFY2(line.contains(QStringLiteral(" yes ")), qPrintable(line));
    }
};

QTEST_MAIN(TestPlanWindow)
#include "tst_planwindow.moc"
