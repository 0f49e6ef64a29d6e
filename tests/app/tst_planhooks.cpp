/*
 * Exercises the plan features reached from the main window: the GridMenu context entries of the
 * fitting result grid and the database grid, the explanation dialog and tooltip for a fitting row,
 * Ctrl+L, and what happens to the plan window when the main window closes. Every test gets a fresh
 * temporary program folder with a fixture database and an emptied plan store, and cleanup deletes
 * any plan window before the folder goes. Menus are filled through GridMenu::of(grid)->fill and
 * entries are looked up by their text, so an entry that is absent comes back as a null action.
 */
#include <QApplication>
#include <QDir>
#include <QHelpEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolTip>
#include <QtTest>
#include <memory>

#include "app/GridMenu.h"
#include "app/TForm1.h"
#include "plan/Explain.h"
#include "plan/PlanStore.h"
#include "plan/PlanWindow.h"
#include "platform/ExeDir.h"
#include "support/AppTestMain.h"
#include "support/FixtureDb.h"
#include "support/GridMenuEntries.h"
#include "support/MessageRecorder.h"
#include "ui/Dialogs.h"

// The plan's hooks in the main window: the right-click entries of the two grids, the
// explanation of a fitting row, Ctrl+L, and the plan window closing with the main window.
namespace {

QStringList data() {
    return {
        QStringLiteral("insert into 拟合批次线 values ('2017','本科一批',580),"
                       "('2017','本科二批',490),('2017','本科三批',350)"),
        QStringLiteral("insert into 平行投档分数线（普通类） values "
                       "('甲大学','计算机',680,2500),('乙大学','数学',650,3500),"
                       "('丙大学','物理',600,5000),('丁大学','化学',700,800)"),
        QStringLiteral(
            "insert into 专业分数线 values ('法学','戊大学',612.5,630,'浙江','理科',2016,'一批'),"
            "('医学','己大学',640,655,'浙江','理科',2015,'一批')"),
        QStringLiteral("insert into 高校录 (校名) values ('甲大学')")};
}

// The plan window is found among the top-level widgets by its object name; null means it has not
// been created yet, which tests use to check that it appears only when asked for.
vt::plan::PlanWindow* planWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("PlanWindow"))
            return static_cast<vt::plan::PlanWindow*>(w);
    return nullptr;
}

// Returns the texts of one plan-table column from top to bottom. planWindow() is dereferenced
// without a check, so call this only once the window exists.
QStringList planColumn(int column) {
    QStringList out;
    const QAbstractItemModel* m = planWindow()->table()->model();
    for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, column).data().toString();
    return out;
}

}  // namespace

class TestPlanHooks : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir_;

    std::unique_ptr<TForm1> fitted() {
        auto form = std::make_unique<TForm1>();
        form->FormCreate();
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
        return form;
    }

  private slots:
    void initTestCase() {
        vt::TCppWebBrowser::setWebAddressesEnabled(false);
        // Test mode moves the standard locations to a test area, so wiping
        // PlanStore::defaultDirectory in init cannot touch a user's own plans.
        QStandardPaths::setTestModeEnabled(true);
    }
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        vt::setExeDirOverride(dir_->path());
        vt::test::FixtureDb(dir_->path(), vt::test::FixtureDb::schema() + data());
        QDir(vt::plan::PlanStore::defaultDirectory()).removeRecursively();
    }
    void cleanup() {
        // The plan window is not owned by the form, so it is deleted here. Deleting a null
        // pointer, when no plan window was opened, does nothing.
        delete planWindow();
        dir_.reset();
    }

    void fittingRowsGoIntoThePlan() {
        vt::test::MessageRecorder rec;
        auto form = fitted();
        QCOMPARE(rec.texts(), QStringList{QStringLiteral("志愿方案拟合完成！")});
        QTableWidget* grid = form->StringGrid1;
        QCOMPARE(grid->rowCount(), 5);  // three rows, the header and the empty row below
        grid->clearSelection();
        // Rows 1 and 3 are selected across all six columns, plus the empty last row, which the add
        // entry must ignore.
        grid->setRangeSelected(QTableWidgetSelectionRange(1, 0, 1, 5), true);
        grid->setRangeSelected(QTableWidgetSelectionRange(3, 0, 3, 5), true);
        grid->setRangeSelected(QTableWidgetSelectionRange(4, 0, 4, 5), true);  // the empty row
        QMenu menu;
        vt::GridMenu::of(grid)->fill(menu);
        QAction* add = vt::test::menuEntry(menu, QStringLiteral("加入志愿表"));
        QVERIFY(add);
        QVERIFY(!planWindow());
        add->trigger();
        QVERIFY(planWindow() && planWindow()->isVisible());
        // The plan keeps the two rows in selection order. Its score column holds the bare value,
        // which the grid shows followed by the year suffix.
        QCOMPARE(planColumn(1), QStringList({grid->item(1, 1)->text(), grid->item(3, 1)->text()}));
        QCOMPARE(planColumn(3)[0] + QStringLiteral(" (17年)"), grid->item(1, 3)->text());
        QCOMPARE(planColumn(4)[0], QStringLiteral("2017"));
        QCOMPARE(planWindow()->document()->choices()[0].verdict, grid->item(1, 5)->text());
        QCOMPARE(planWindow()->document()->state().fitting.score, QStringLiteral("660"));
        // Again: every one is skipped, and named.
        add->trigger();
        // The second trigger adds no row and shows one message that names the skipped rows,
        // checked here for row 3's school.
        QCOMPARE(rec.count(), 2);
        QVERIFY(rec.texts()[1].contains(grid->item(3, 1)->text()));
        QCOMPARE(planColumn(1).size(), 2);
        // The plan's explanation of a choice agrees with the grid.
        const QString tip =
            planWindow()->table()->model()->index(0, 6).data(Qt::ToolTipRole).toString();
        QVERIFY(!tip.contains(QStringLiteral("不同")));
        QVERIFY(tip.contains(grid->item(1, 5)->text()));
    }

    void explanationOfAResultRow() {
        vt::test::MessageRecorder rec;
        auto form = fitted();
        QTableWidget* grid = form->StringGrid1;
        // Row 2's cells are captured first so the later check can show that the explanation left
        // them as they were.
        const QStringList before = [&] {
            QStringList t;
            for (int c = 0; c < grid->columnCount(); ++c) t << grid->item(2, c)->text();
            return t;
        }();
        grid->setCurrentCell(2, 1);
        QMenu menu;
        vt::GridMenu::of(grid)->fill(menu);
        vt::test::menuEntry(menu, QStringLiteral("计算过程"))->trigger();
        auto* dialog = form->findChild<QWidget*>(QStringLiteral("ExplainDialog"));
        QVERIFY(dialog);
        const QString text = dialog->findChild<QPlainTextEdit*>()->toPlainText();
        // These are the same inputs fitted() used: its current lines, the 2017 lines from data(),
        // and the Edit2 and Edit3 texts. explain() on these and the row's columns 3 and 4 must
        // reproduce the dialog's text and the grid's verdict.
        const vt::plan::FittingInputs in{{600, 500, 400}, {580, 490, 350}, "660", "3000"};
        const vt::plan::Explanation x =
            vt::plan::explain(in, grid->item(2, 3)->text(), grid->item(2, 4)->text());
        QCOMPARE(x.row.verdict, grid->item(2, 5)->text());
        QVERIFY(text.contains(x.text));
        QVERIFY(!text.contains(QStringLiteral("不同")));

        // The estimate cell's tooltip tells the same; the cell itself is unchanged.
        const QRect cellRect = grid->visualRect(grid->model()->index(2, 5));
        // A synthetic tooltip event is sent to the viewport at the centre of row 2, column 5,
        // which is where the grid answers tooltips.
        QHelpEvent help(QEvent::ToolTip, cellRect.center(),
                        grid->viewport()->mapToGlobal(cellRect.center()));
        QApplication::sendEvent(grid->viewport(), &help);
        QVERIFY(QToolTip::text().contains(x.text));
        QStringList after;
        for (int c = 0; c < grid->columnCount(); ++c) after << grid->item(2, c)->text();
        QCOMPARE(after, before);
        // The item carries no tooltip data of its own, so the text shown comes from event handling
        // and not from a stored role.
        QVERIFY(!grid->item(2, 5)->data(Qt::ToolTipRole).isValid());
        // No entry for the header row.
        grid->setCurrentCell(0, 1);
        QMenu header;
        vt::GridMenu::of(grid)->fill(header);
        QVERIFY(!vt::test::menuEntry(header, QStringLiteral("计算过程")));
        QVERIFY(!vt::test::menuEntry(header, QStringLiteral("加入志愿表")));
    }

    void majorLinesGoIntoThePlan() {
        vt::test::MessageRecorder rec;
        auto form = std::make_unique<TForm1>();
        form->FormCreate();
        QMenu noFitting;  // no fitting yet: the result grid offers no plan entry
        vt::GridMenu::of(form->StringGrid1)->fill(noFitting);
        QVERIFY(!vt::test::menuEntry(noFitting, QStringLiteral("加入志愿表")));
        QVERIFY(!vt::test::menuEntry(noFitting, QStringLiteral("计算过程")));
        form->bsSkinButtonsBar1Sections0Items0Click();  // 高校录: no entry
        QMenu none;
        vt::GridMenu::of(form->DBGrid1)->fill(none);
        QVERIFY(!vt::test::menuEntry(none, QStringLiteral("加入志愿表")));
        form->bsSkinButtonsBar1Sections0Items2Click();  // 专业分数线
        // The grid takes one cell at a time: each addition is its row.
        for (int row : {0, 1}) {
            form->DBGrid1->setCurrentIndex(form->DBGrid1->model()->index(row, 2));
            QMenu menu;
            vt::GridMenu::of(form->DBGrid1)->fill(menu);
            vt::test::menuEntry(menu, QStringLiteral("加入志愿表"))->trigger();
        }
        // Both rows are added in order. The score is the first of the two numbers in each row, and
        // column 6 stays empty because no fitting lies behind these rows.
        QCOMPARE(planColumn(1), QStringList({"戊大学", "己大学"}));
        QCOMPARE(planColumn(2), QStringList({"法学", "医学"}));
        QCOMPARE(planColumn(3), QStringList({"612.5", "640"}));
        QCOMPARE(planColumn(4), QStringList({"2016", "2015"}));
        QCOMPARE(planColumn(6), QStringList({"", ""}));
        QCOMPARE(rec.count(), 0);
    }

    void ctrlLShowsAndTheMainWindowClosesIt() {
        vt::test::MessageRecorder rec;
        auto* form = new TForm1;
        form->FormCreate();
        // Closing deletes the form, so it is created on the heap and watched through a QPointer
        // rather than held in a unique_ptr.
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QTest::keyClick(form, Qt::Key_L, Qt::ControlModifier);
        QVERIFY(planWindow() && planWindow()->isVisible());
        QTest::keyClick(form, Qt::Key_L, Qt::ControlModifier);  // never hides it
        QVERIFY(planWindow()->isVisible());
        // Without WA_QuitOnClose, the plan window does not keep the application running once the
        // main window is gone.
        QVERIFY(!planWindow()->testAttribute(Qt::WA_QuitOnClose));
        QPointer<TForm1> alive(form);
        QVERIFY(form->close());
        // Deletion on close is deferred, so the pointer is polled until it clears; the plan window
        // must then be gone or hidden.
        QTRY_VERIFY(!alive);
        QVERIFY(!planWindow() || !planWindow()->isVisible());
    }
};

VT_APP_TEST_MAIN(TestPlanHooks)
#include "tst_planhooks.moc"
