// The application plan's hooks into the main window: "加入志愿表" on the right-click menus of
// the fitting result and of the major score-line table, "计算过程" for a fitting result row
// (menu entry and the tooltip of its estimate cell), Ctrl+L to bring the plan window up.

#include <QEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QPointer>
#include <QShortcut>
#include <QToolTip>

#include "app/GridMenu.h"
#include "app/TForm1.h"
#include "database/Statements.h"
#include "fitting/Fitting.h"
#include "plan/Explain.h"
#include "plan/PlanTableModel.h"
#include "plan/PlanWindow.h"
#include "query/GridModel.h"
#include "ui/HandlerGuard.h"

namespace {

using vt::plan::Choice;
using vt::plan::FittingInputs;

const QString kEstimateCaption = QStringLiteral("录取概率");

QString cellText(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

// Watches the main window for the plan: remembers what each fitting was computed from, answers
// the estimate cell's tooltip, closes the plan window with the main window.
class PlanHook : public QObject {
  public:
    explicit PlanHook(TForm1* form)
        : QObject(form),
          form_(form),
          watchedForm_(form),
          viewport_(form->StringGrid1->viewport()) {}
    ~PlanHook() override { delete window_; }

    vt::plan::PlanWindow* window() {
        if (!window_) window_ = new vt::plan::PlanWindow(vt::plan::PlanStore::defaultDirectory());
        return window_;
    }

    // The fitting clears the grid right after it has computed the equivalent score, before any
    // pending event can run: the inputs read then are the ones it used. (The rank is read again
    // for every row; an explanation checks its result against the row's text.)
    void gridRebuilt() {
        shown_ = {{form_->BatchLineNow1, form_->BatchLineNow2, form_->BatchLineNow3},
                  {form_->BatchLineFit1, form_->BatchLineFit2, form_->BatchLineFit3},
                  form_->Edit2->text(),
                  form_->Edit3->text()};
    }

    int estimateColumn() const {
        const QTableWidget* grid = form_->StringGrid1;
        for (int c = 0; c < grid->columnCount(); ++c)
            if (cellText(grid, 0, c) == kEstimateCaption) return c;
        return -1;
    }
    bool isResultRow(int row) const {
        return row >= 1 && !cellText(form_->StringGrid1, row, 1).isEmpty() &&
               estimateColumn() > 0 &&
               !cellText(form_->StringGrid1, row, estimateColumn()).isEmpty();
    }
    Choice resultChoice(int row) const {
        const QTableWidget* grid = form_->StringGrid1;
        Choice c;
        c.school = cellText(grid, row, 1).trimmed();
        c.major = cellText(grid, row, 2).trimmed();
        c.line = vt::plan::bareLine(cellText(grid, row, 3));
        c.year = vt::fitting::kReferenceYear;
        c.rank = cellText(grid, row, 4).trimmed();
        c.verdict = cellText(grid, row, estimateColumn());
        c.inputs = shown_;
        return c;
    }
    QString explanation(int row) const { return vt::plan::choiceExplanation(resultChoice(row)); }

    QList<int> selectedResultRows() const {
        QList<int> rows;
        for (const QModelIndex& i : form_->StringGrid1->selectionModel()->selectedIndexes())
            if (!rows.contains(i.row()) && isResultRow(i.row())) rows << i.row();
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Compared as plain objects: events also arrive while the window is being destroyed.
        if (watched == watchedForm_ && event->type() == QEvent::Close) {
            // The main window always closes; the plan window goes with it.
            if (window_) window_->close();
        } else if (watched == viewport_ && event->type() == QEvent::ToolTip) {
            bool handled = false;
            vt::runGuarded([&] {
                const auto* help = static_cast<QHelpEvent*>(event);
                const QModelIndex index = form_->StringGrid1->indexAt(help->pos());
                if (!index.isValid() || index.column() != estimateColumn() ||
                    !isResultRow(index.row()))
                    return;
                QToolTip::showText(help->globalPos(), explanation(index.row()),
                                   form_->StringGrid1->viewport());
                handled = true;
            });
            return handled;
        }
        return QObject::eventFilter(watched, event);
    }

    FittingInputs shown_;

  private:
    TForm1* form_;
    const QObject* watchedForm_;
    const QObject* viewport_;
    QPointer<vt::plan::PlanWindow> window_;
};

// The rows of 专业分数线 selected in the data query grid as choices; empty for other tables.
QList<Choice> majorLineChoices(const TForm1& form) {
    QList<Choice> choices;
    const vt::GridModel* model = form.DBGrid1Model;
    if (!model || !form.QuerySql.startsWith(vt::sql::kLoadMajorLines)) return choices;
    int school = -1, major = -1, line = -1, year = -1;
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString field = model->fieldName(c);
        if (field == QStringLiteral("校名")) school = c;
        if (field == QStringLiteral("专业名称")) major = c;
        if (field == QStringLiteral("平均分")) line = c;
        if (field == QStringLiteral("年份")) year = c;
    }
    if (school < 0 || major < 0) return choices;
    QList<int> rows;
    for (const QModelIndex& i : form.DBGrid1->selectionModel()->selectedIndexes())
        if (!rows.contains(i.row())) rows << i.row();
    if (rows.isEmpty() && form.DBGrid1->currentIndex().isValid())
        rows << form.DBGrid1->currentIndex().row();
    std::sort(rows.begin(), rows.end());
    auto text = [model](int row, int column) {
        return column < 0 ? QString() : model->data(model->index(row, column)).toString().trimmed();
    };
    for (int row : rows) {
        Choice c;
        c.school = text(row, school);
        c.major = text(row, major);
        c.line = text(row, line);
        c.year = text(row, year);
        if (!c.school.isEmpty() || !c.major.isEmpty()) choices << c;
    }
    return choices;
}

}  // namespace

void TForm1::setUpPlan() {
    auto* hook = new PlanHook(this);
    installEventFilter(hook);
    StringGrid1->viewport()->installEventFilter(hook);
    connect(StringGrid1->model(), &QAbstractItemModel::dataChanged, hook,
            [hook](const QModelIndex& topLeft) {
                if (topLeft.row() == 0 && topLeft.column() == 0) hook->gridRebuilt();
            });

    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, hook,
            vt::guarded([hook] { hook->window()->showAndRaise(); }));

    // Entries only where they apply: a result row selected, the current row a result row.
    vt::GridMenu::of(StringGrid1)->addFiller([this, hook](QMenu& menu) {
        const QList<int> rows = hook->selectedResultRows();
        if (!rows.isEmpty()) {
            QAction* add = menu.addAction(QStringLiteral("加入志愿表"));
            QObject::connect(add, &QAction::triggered, hook, vt::guarded([hook, rows](bool) {
                                 QList<Choice> choices;
                                 for (int row : rows) choices << hook->resultChoice(row);
                                 vt::plan::PlanWindow* window = hook->window();
                                 window->showAndRaise();
                                 window->addChoices(choices, hook->shown_);
                             }));
        }
        const int current = StringGrid1->currentRow();
        if (hook->isResultRow(current)) {
            QAction* explain = menu.addAction(QStringLiteral("计算过程"));
            QObject::connect(explain, &QAction::triggered, hook,
                             vt::guarded([this, hook, current](bool) {
                                 vt::plan::showExplanation(this, hook->explanation(current));
                             }));
        }
    });

    vt::GridMenu::of(DBGrid1)->addFiller([this, hook](QMenu& menu) {
        if (!QuerySql.startsWith(vt::sql::kLoadMajorLines)) return;
        const QList<Choice> choices = majorLineChoices(*this);
        if (choices.isEmpty()) return;
        QAction* add = menu.addAction(QStringLiteral("加入志愿表"));
        QObject::connect(add, &QAction::triggered, hook, vt::guarded([hook, choices](bool) {
                             vt::plan::PlanWindow* window = hook->window();
                             window->showAndRaise();
                             window->addChoices(choices);
                         }));
    });
}
