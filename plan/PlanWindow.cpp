/*
 * The window where the user's named plans are managed. It has a chooser with new, rename, copy and
 * delete, the choices table with its editing, undo and export buttons, and a check panel with the
 * reach:match:safe split and a tolerance. It owns a PlanStore and a PlanDocument; each document
 * change or check-setting change saves the current plan to the store and then refreshes the facts,
 * counts and findings. loading_ is set while load() pushes a stored plan into the spin boxes and
 * the document, so the signals this raises do not save a half-loaded plan.
 */
#include "plan/PlanWindow.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStandardPaths>
#include <QTableView>
#include <QVBoxLayout>

#include "plan/Explain.h"
#include "plan/PlanPrint.h"
#include "plan/PlanTableModel.h"
#include "platform/Errors.h"
#include "ui/Dialogs.h"
#include "ui/HandlerGuard.h"

namespace vt::plan {

namespace {

// Base for new plan names; freeName adds " 2", " 3" and so on when it is taken.
const QString kDefaultName = QStringLiteral("我的志愿表");

QPushButton* button(QWidget* parent, const QString& text, const QString& name) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

// Where exported files go unless the user picks another folder: the documents folder.
QString exportFolder() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/');
}

// A guarded handler that takes no notice of the signal's arguments.
template <class F>
auto guardedIgnoringArgs(F handler) {
    // The lambda takes any arguments (such as clicked's bool or a spin box's value) and drops
    // them; mutable lets a handler with state be called.
    return guarded([handler](auto&&...) mutable { handler(); });
}

}  // namespace

// The dialog is not modal and deletes itself when closed, so the returned pointer is valid only
// until the user closes it.
QWidget* showExplanation(QWidget* parent, const QString& text) {
    auto* dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("ExplainDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("计算过程"));
    auto* layout = new QVBoxLayout(dialog);
    auto* view = new QPlainTextEdit(text, dialog);
    view->setReadOnly(true);
    view->setObjectName(QStringLiteral("ExplainText"));
    layout->addWidget(view);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, dialog);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::close);
    layout->addWidget(buttons);
    dialog->resize(640, 420);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

PlanWindow::PlanWindow(const QString& directory, QWidget* parent)
    : QMainWindow(parent), store_(std::make_unique<PlanStore>(directory)) {
    setObjectName(QStringLiteral("PlanWindow"));
    setWindowTitle(QStringLiteral("我的志愿表"));
    // Closing the main window ends the program whether or not this one is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    // The document is made before the model, which connects to it, and both before build(), which
    // gives model_ to the table.
    doc_ = new PlanDocument(this);
    model_ = new PlanTableModel(doc_, this);
    build();
    // The model's own reset connection was made first, so the table is up to date before refresh()
    // reads it.
    connect(doc_, &PlanDocument::changed, this, guardedIgnoringArgs([this] {
                if (!loading_) save();
                refresh();
            }));
    // Called after build(), because loading sets values on the spin boxes that build() creates.
    openSomePlan();
    resize(1100, 640);
}

PlanWindow::~PlanWindow() = default;

void PlanWindow::build() {
    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);

    // The named plans.
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("志愿表："), central));
    chooser_ = new QComboBox(central);
    chooser_->setObjectName(QStringLiteral("PlanChooser"));
    chooser_->setMinimumWidth(180);
    top->addWidget(chooser_);
    auto* newButton = button(central, QStringLiteral("新建…"), QStringLiteral("PlanNew"));
    auto* renameButton = button(central, QStringLiteral("重命名…"), QStringLiteral("PlanRename"));
    auto* copyButton = button(central, QStringLiteral("复制…"), QStringLiteral("PlanDuplicate"));
    auto* deleteButton =
        button(central, QStringLiteral("删除志愿表"), QStringLiteral("PlanDelete"));
    for (QPushButton* b : {newButton, renameButton, copyButton, deleteButton}) top->addWidget(b);
    top->addStretch();
    facts_ = new QLabel(central);
    facts_->setObjectName(QStringLiteral("PlanFacts"));
    top->addWidget(facts_);
    outer->addLayout(top);

    auto* splitter = new QSplitter(Qt::Horizontal, central);
    outer->addWidget(splitter, 1);

    // The table with its buttons.
    auto* left = new QWidget(splitter);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    table_ = new QTableView(left);
    table_->setObjectName(QStringLiteral("PlanTable"));
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setDragEnabled(true);
    table_->setAcceptDrops(true);
    table_->setDropIndicatorShown(true);
    table_->setDragDropMode(QAbstractItemView::InternalMove);
    table_->setDragDropOverwriteMode(false);
    table_->setDefaultDropAction(Qt::MoveAction);
    table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 8);
    table_->horizontalHeader()->setStretchLastSection(true);
    // Widths for the first eight columns; the last one, the note, stretches to fill the rest.
    const int widths[] = {40, 170, 220, 80, 80, 70, 60, 50};
    for (int c = 0; c < 8; ++c) table_->setColumnWidth(c, widths[c]);
    // The right-click menu of the table lists exactly the actions added to table_ further down.
    table_->setContextMenuPolicy(Qt::ActionsContextMenu);
    leftLayout->addWidget(table_, 1);

    auto* buttons = new QHBoxLayout;
    auto* up = button(left, QStringLiteral("上移"), QStringLiteral("PlanMoveUp"));
    auto* down = button(left, QStringLiteral("下移"), QStringLiteral("PlanMoveDown"));
    auto* remove = button(left, QStringLiteral("删除"), QStringLiteral("PlanRemove"));
    auto* undo = button(left, QStringLiteral("撤销"), QStringLiteral("PlanUndo"));
    auto* redo = button(left, QStringLiteral("重做"), QStringLiteral("PlanRedo"));
    auto* sort = button(left, QStringLiteral("按分数线排序"), QStringLiteral("PlanSort"));
    auto* explainButton = button(left, QStringLiteral("计算过程"), QStringLiteral("PlanExplain"));
    auto* preview = button(left, QStringLiteral("打印预览…"), QStringLiteral("PlanPrintPreview"));
    auto* pdf = button(left, QStringLiteral("导出 PDF…"), QStringLiteral("PlanExportPdf"));
    auto* table = button(left, QStringLiteral("导出表格…"), QStringLiteral("PlanExportTable"));
    for (QPushButton* b : {up, down, remove, undo, redo, sort, explainButton, preview, pdf, table})
        buttons->addWidget(b);
    buttons->addStretch();
    leftLayout->addLayout(buttons);

    // The check.
    auto* right = new QWidget(splitter);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(new QLabel(QStringLiteral("<b>体检</b>"), right));
    auto* form = new QFormLayout;
    auto* split = new QHBoxLayout;
    // The box pointer is taken by reference so the member (reach_, match_, safe_) is set.
    auto makePart = [&](QSpinBox*& box, const QString& name, int value) {
        box = new QSpinBox(right);
        box->setObjectName(name);
        box->setRange(0, 100);
        box->setValue(value);
        split->addWidget(box);
    };
    // check_ still holds its defaults here; load() later replaces them with the plan's settings.
    makePart(reach_, QStringLiteral("PlanReachPart"), check_.reach);
    split->addWidget(new QLabel(QStringLiteral(":"), right));
    makePart(match_, QStringLiteral("PlanMatchPart"), check_.match);
    split->addWidget(new QLabel(QStringLiteral(":"), right));
    makePart(safe_, QStringLiteral("PlanSafePart"), check_.safe);
    form->addRow(QStringLiteral("尝试:可报:稳妥"), split);
    tolerance_ = new QDoubleSpinBox(right);
    tolerance_->setObjectName(QStringLiteral("PlanTolerance"));
    tolerance_->setRange(0, 100);
    tolerance_->setSingleStep(0.5);
    tolerance_->setDecimals(1);
    tolerance_->setSuffix(QStringLiteral(" 分"));
    tolerance_->setValue(check_.tolerance);
    form->addRow(QStringLiteral("顺序容差"), tolerance_);
    rightLayout->addLayout(form);
    counts_ = new QLabel(right);
    counts_->setObjectName(QStringLiteral("PlanCounts"));
    counts_->setWordWrap(true);
    rightLayout->addWidget(counts_);
    findings_ = new QListWidget(right);
    findings_->setObjectName(QStringLiteral("PlanFindings"));
    findings_->setWordWrap(true);
    rightLayout->addWidget(findings_, 1);
    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    setCentralWidget(central);

    // Actions with their keys; the table's right-click menu shows them.
    auto action = [this](const QString& text, const QKeySequence& key, auto handler) {
        auto* a = new QAction(text, this);
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        connect(a, &QAction::triggered, this, guardedIgnoringArgs(handler));
        addAction(a);
        return a;
    };
    QAction* upAction = action(QStringLiteral("上移"), QKeySequence(Qt::CTRL | Qt::Key_Up),
                               [this] { moveSelection(-1); });
    QAction* downAction = action(QStringLiteral("下移"), QKeySequence(Qt::CTRL | Qt::Key_Down),
                                 [this] { moveSelection(1); });
    QAction* removeChoices =
        action(QStringLiteral("删除"), QKeySequence::Delete, [this] { removeSelection(); });
    QAction* explainAction =
        action(QStringLiteral("计算过程"), QKeySequence(), [this] { explainCurrent(); });
    action(QStringLiteral("撤销"), QKeySequence(Qt::CTRL | Qt::Key_Z),
           [this] { doc_->undoStack()->undo(); });
    QAction* redoAction =
        action(QStringLiteral("重做"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
               [this] { doc_->undoStack()->redo(); });
    // Replaces the single shortcut with two, so both Ctrl+Shift+Z and Ctrl+Y redo.
    redoAction->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    for (QAction* a : {upAction, downAction, removeChoices, explainAction}) table_->addAction(a);
    // Delete removes choices only while the table has the focus.
    QWidget::removeAction(removeChoices);
    removeChoices->setShortcutContext(Qt::WidgetWithChildrenShortcut);

    connect(up, &QPushButton::clicked, this, guardedIgnoringArgs([this] { moveSelection(-1); }));
    connect(down, &QPushButton::clicked, this, guardedIgnoringArgs([this] { moveSelection(1); }));
    connect(remove, &QPushButton::clicked, this,
            guardedIgnoringArgs([this] { removeSelection(); }));
    connect(undo, &QPushButton::clicked, this,
            guardedIgnoringArgs([this] { doc_->undoStack()->undo(); }));
    connect(redo, &QPushButton::clicked, this,
            guardedIgnoringArgs([this] { doc_->undoStack()->redo(); }));
    // The undo and redo buttons follow the stack from here on; they start disabled because a new
    // stack has nothing to undo.
    connect(doc_->undoStack(), &QUndoStack::canUndoChanged, undo, &QPushButton::setEnabled);
    connect(doc_->undoStack(), &QUndoStack::canRedoChanged, redo, &QPushButton::setEnabled);
    undo->setEnabled(false);
    redo->setEnabled(false);
    connect(sort, &QPushButton::clicked, this, guardedIgnoringArgs([this] { sortByLine(); }));
    connect(explainButton, &QPushButton::clicked, this,
            guardedIgnoringArgs([this] { explainCurrent(); }));
    connect(preview, &QPushButton::clicked, this, guardedIgnoringArgs([this] {
                // The printer lives on the stack while exec() runs modally, so it outlives every
                // paint request.
                QPrinter printer(QPrinter::HighResolution);
                auto dialog = makePrintPreview(&printer);
                dialog->exec();
            }));
    connect(pdf, &QPushButton::clicked, this, guardedIgnoringArgs([this] {
                const QString path =
                    QFileDialog::getSaveFileName(this, QStringLiteral("导出 PDF"),
                                                 exportFolder() + name_ + QStringLiteral(".pdf"),
                                                 QStringLiteral("PDF 文件 (*.pdf)"));
                if (path.isEmpty()) return;
                exportPdfTo(path);
                showAppMessage(QStringLiteral("已导出到 %1").arg(path));
            }));
    connect(table, &QPushButton::clicked, this, guardedIgnoringArgs([this] {
                const QString xlsx = QStringLiteral("Excel 工作簿 (*.xlsx)");
                const QString csv = QStringLiteral("CSV 文件 (*.csv)");
                QString filter = xlsx;
                QString path =
                    QFileDialog::getSaveFileName(this, QStringLiteral("导出表格"),
                                                 exportFolder() + name_ + QStringLiteral(".xlsx"),
                                                 xlsx + QStringLiteral(";;") + csv, &filter);
                if (path.isEmpty()) return;
                // With no known suffix typed, one is added from the chosen filter; for example "A"
                // with the CSV filter becomes "A.csv". exportTable then picks the format by that
                // suffix.
                if (!path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive) &&
                    !path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
                    path += filter == csv ? QStringLiteral(".csv") : QStringLiteral(".xlsx");
                exportTableTo(path);
                showAppMessage(QStringLiteral("已导出到 %1").arg(path));
            }));
    // Queued because the drop is still in progress in the view; the selection is set only after it
    // has finished.
    connect(model_, &PlanTableModel::rowsDropped, this, [this](const QList<int>& rows) {
        // Selected once the view has finished the drop.
        QMetaObject::invokeMethod(
            this, [this, rows] { selectRows(rows); }, Qt::QueuedConnection);
    });

    connect(newButton, &QPushButton::clicked, this, guardedIgnoringArgs([this] {
                const QString name = askName(QStringLiteral("新建志愿表"), freeName(kDefaultName));
                if (!name.isEmpty()) newPlan(name);
            }));
    connect(renameButton, &QPushButton::clicked, this, guardedIgnoringArgs([this] {
                const QString name = askName(QStringLiteral("重命名志愿表"), name_);
                // An unchanged name does nothing, which also avoids nameProblem reporting the
                // plan's own name as taken.
                if (!name.isEmpty() && name != name_) renamePlan(name);
            }));
    connect(copyButton, &QPushButton::clicked, this, guardedIgnoringArgs([this] {
                const QString name = askName(QStringLiteral("复制志愿表"),
                                             freeName(name_ + QStringLiteral(" 副本")));
                if (!name.isEmpty()) duplicatePlan(name);
            }));
    connect(deleteButton, &QPushButton::clicked, this,
            guardedIgnoringArgs([this] { deletePlan(); }));
    // activated fires only on a user's choice; refreshChooser also blocks signals while it
    // rebuilds the list.
    connect(chooser_, &QComboBox::activated, this, guarded([this](int index) {
                const QString name = chooser_->itemText(index);
                if (name != name_) switchTo(name);
            }));

    // Ignored while loading, because load() sets the four boxes one by one and each setValue would
    // otherwise save a partly updated check.
    auto settingsChanged = [this] {
        if (loading_) return;
        check_.reach = reach_->value();
        check_.match = match_->value();
        check_.safe = safe_->value();
        check_.tolerance = tolerance_->value();
        save();
        refresh();
    };
    for (QSpinBox* box : {reach_, match_, safe_})
        connect(box, &QSpinBox::valueChanged, this, guardedIgnoringArgs(settingsChanged));
    connect(tolerance_, &QDoubleSpinBox::valueChanged, this, guardedIgnoringArgs(settingsChanged));
    // Both signals are used: a click shows the rows again for the item that is already current,
    // and keyboard moves change the current row.
    connect(findings_, &QListWidget::itemClicked, this,
            guardedIgnoringArgs([this] { showFindingRows(); }));
    connect(findings_, &QListWidget::currentRowChanged, this,
            guardedIgnoringArgs([this] { showFindingRows(); }));
}

// ---- plans ----

QString PlanWindow::freeName(const QString& base) const {
    // Tries the base, then " 2", " 3" and so on until a name has no file.
    if (!store_->contains(base)) return base;
    for (int i = 2;; ++i) {
        const QString name = base + QLatin1Char(' ') + QString::number(i);
        if (!store_->contains(name)) return name;
    }
}

// The plan used last is tried first, then the others in name order. A plan that fails shows an
// error and the store sets its file aside, then the next plan is tried.
void PlanWindow::openSomePlan() {
    QStringList candidates = store_->names();
    const QString last = store_->lastUsed();
    if (candidates.contains(last)) {
        candidates.removeAll(last);
        candidates.prepend(last);
    }
    for (const QString& name : candidates) {
        try {
            load(name);
            return;
        } catch (const FileError& e) {
            showErrorBox(e.message());
        }
    }
    // No plan that can be read: a new, empty one.
    loading_ = true;
    // The changed signal from reset is not saved while loading_ is set, so the new plan is saved
    // once, explicitly, after name_ is in place.
    name_ = freeName(kDefaultName);
    doc_->reset({});
    loading_ = false;
    save();
    refreshChooser();
    refresh();
}

// The store is read first, so a FileError leaves the window, name_ and document exactly as they
// were.
void PlanWindow::load(const QString& name) {
    const StoredPlan plan = store_->load(name);
    loading_ = true;
    name_ = name;
    check_ = plan.check;
    // These setValue calls run with loading_ set, so settingsChanged returns at once; check_ was
    // already set above.
    reach_->setValue(check_.reach);
    match_->setValue(check_.match);
    safe_->setValue(check_.safe);
    tolerance_->setValue(check_.tolerance);
    doc_->reset(plan.state);
    loading_ = false;
    store_->setLastUsed(name_);
    refreshChooser();
    refresh();
}

StoredPlan PlanWindow::currentPlan() const { return {name_, doc_->state(), check_}; }

// Recording the last-used name on each save lets openSomePlan reopen this plan next time.
void PlanWindow::save() {
    store_->save(currentPlan());
    store_->setLastUsed(name_);
}

// A new plan starts empty but copies the current check settings; it is saved before load(), which
// reads it back from disk.
bool PlanWindow::newPlan(const QString& name) {
    if (const QString problem = store_->nameProblem(name); !problem.isEmpty()) {
        showAppMessage(problem);
        return false;
    }
    StoredPlan plan;
    plan.name = name;
    plan.check = check_;
    store_->save(plan);
    load(name);
    return true;
}

// The current plan is saved under its old name, then the file is renamed. The plan is then saved
// again so the last-used record names the new name.
bool PlanWindow::renamePlan(const QString& name) {
    if (const QString problem = store_->nameProblem(name); !problem.isEmpty()) {
        showAppMessage(problem);
        return false;
    }
    save();
    store_->rename(name_, name);
    name_ = name;
    save();
    refreshChooser();
    refresh();
    return true;
}

// The copy is taken from the state in memory, not from the file, so it includes changes that were
// just made.
bool PlanWindow::duplicatePlan(const QString& name) {
    if (const QString problem = store_->nameProblem(name); !problem.isEmpty()) {
        showAppMessage(problem);
        return false;
    }
    StoredPlan copy = currentPlan();
    copy.name = name;
    store_->save(copy);
    load(name);
    return true;
}

// After the file is removed, openSomePlan loads another plan, or makes a new empty one when none
// is left.
bool PlanWindow::deletePlan() {
    if (!askConfirmation(QStringLiteral("删除志愿表“%1”（%2 个志愿）？删除后不能恢复。")
                             .arg(name_)
                             .arg(doc_->choices().size())))
        return false;
    store_->remove(name_);
    name_.clear();
    openSomePlan();
    return true;
}

// The current plan is saved first. If the target fails to load, the window keeps the current plan,
// and the chooser is rebuilt because the failed file has been set aside and is no longer listed.
bool PlanWindow::switchTo(const QString& name) {
    save();
    try {
        load(name);
    } catch (const FileError& e) {
        showErrorBox(e.message());
        refreshChooser();
        return false;
    }
    return true;
}

// Cancel gives an empty string, and callers do nothing on empty; an empty name that is typed in is
// therefore ignored in the same way.
QString PlanWindow::askName(const QString& title, const QString& proposal) {
    bool ok = false;
    const QString name = QInputDialog::getText(this, title, QStringLiteral("志愿表名称："),
                                               QLineEdit::Normal, proposal, &ok);
    return ok ? name : QString();
}

void PlanWindow::refreshChooser() {
    // Signals are blocked so that clearing and refilling do not fire activated; if name_ is not
    // listed, findText gives -1 and nothing is selected.
    const QSignalBlocker blocker(chooser_);
    chooser_->clear();
    chooser_->addItems(store_->names());
    chooser_->setCurrentIndex(chooser_->findText(name_));
}

// ---- the table ----

void PlanWindow::addChoices(const QList<Choice>& choices, const FittingInputs& fitting) {
    // The old row count is kept so that the result.added rows from that position on can be
    // selected after the add.
    const int before = static_cast<int>(doc_->choices().size());
    const AddResult result = doc_->add(choices, fitting);
    if (result.added > 0) {
        QList<int> rows;
        for (int i = before; i < before + result.added; ++i) rows << i;
        selectRows(rows);
    }
    if (const QString message = additionMessage(result); !message.isEmpty())
        showAppMessage(message);
}

void PlanWindow::showAndRaise() {
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

QList<int> PlanWindow::selectedRows() const {
    QList<int> rows;
    for (const QModelIndex& i : table_->selectionModel()->selectedRows()) rows << i.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void PlanWindow::selectRows(const QList<int>& rows) {
    QItemSelection selection;
    // Rows out of range are skipped, so callers may pass -1 or rows from before a change.
    for (int r : rows)
        if (r >= 0 && r < model_->rowCount())
            selection.select(model_->index(r, 0), model_->index(r, model_->columnCount() - 1));
    table_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    if (!rows.isEmpty() && rows.first() < model_->rowCount()) {
        // The current index goes to the school column with NoUpdate, so the selection just made
        // stays as it is.
        table_->selectionModel()->setCurrentIndex(model_->index(rows.first(), 1),
                                                  QItemSelectionModel::NoUpdate);
        table_->scrollTo(model_->index(rows.first(), 1));
    }
}

void PlanWindow::moveSelection(int delta) {
    QList<int> rows = selectedRows();
    // moveBy returning false means nothing moved and the selection is left alone; otherwise [2,3]
    // moved by -1 is selected again as [1,2].
    if (!doc_->moveBy(rows, delta)) return;
    for (int& r : rows) r += delta;
    selectRows(rows);
}

void PlanWindow::removeSelection() {
    const QList<int> rows = selectedRows();
    if (!doc_->remove(rows)) return;
    // Selects the row that now sits where the first removed one was, or the last row. With five
    // rows, removing [3,4] leaves three rows, so min(3,2) gives 2; an emptied table gives -1,
    // which selectRows skips.
    selectRows({std::min(rows.first(), static_cast<int>(doc_->choices().size()) - 1)});
}

void PlanWindow::sortByLine() { doc_->sortByLine(); }

// Each setValue that changes a box fires settingsChanged, which saves and refreshes.
void PlanWindow::setCheckSettings(const CheckSettings& settings) {
    reach_->setValue(settings.reach);
    match_->setValue(settings.match);
    safe_->setValue(settings.safe);
    tolerance_->setValue(settings.tolerance);
}

void PlanWindow::explainCurrent() {
    const QModelIndex current = table_->currentIndex();
    if (!current.isValid()) {
        showAppMessage(QStringLiteral("请先选中一个志愿。"));
        return;
    }
    showExplanation(this, choiceExplanation(doc_->choices()[current.row()]));
}

void PlanWindow::refresh() {
    const QList<Choice>& choices = doc_->choices();
    const FittingInputs& f = doc_->state().fitting;
    facts_->setText(f.isSet() ? QStringLiteral("总分 %1　位次 %2　今年批次线 %3/%4/%5")
                                    .arg(f.score, f.rank, numberText(f.current[0]),
                                         numberText(f.current[1]), numberText(f.current[2]))
                              : QString());
    // counts[0] to counts[2] follow the three category groups in the same order as targets;
    // counts[3] counts the choices with no estimate.
    int counts[4] = {0, 0, 0, 0};
    for (const Choice& c : choices) ++counts[static_cast<int>(categoryOf(c.verdict))];
    const auto targets = splitTargets(static_cast<int>(choices.size()), check_);
    QString text = QStringLiteral("共 %1 个志愿（最多 %2 个）。尝试 %3/%4，可报 %5/%6，稳妥 %7/%8")
                       .arg(choices.size())
                       .arg(kMaxChoices)
                       .arg(counts[0])
                       .arg(targets[0])
                       .arg(counts[1])
                       .arg(targets[1])
                       .arg(counts[2])
                       .arg(targets[2]);
    if (counts[3] > 0) text += QStringLiteral("，未估算 %1").arg(counts[3]);
    counts_->setText(text + QStringLiteral("（实有/建议）"));

    // Blocked so that clear() does not fire currentRowChanged and change the table's selection.
    const QSignalBlocker blocker(findings_);
    findings_->clear();
    const QList<Finding> list = checkPlan(choices, check_);
    for (const Finding& finding : list) {
        auto* item = new QListWidgetItem(finding.text, findings_);
        // The finding's rows are kept on the item so showFindingRows can select them later.
        item->setData(Qt::UserRole, QVariant::fromValue(finding.rows));
    }
    if (list.isEmpty()) {
        auto* item = new QListWidgetItem(
            choices.isEmpty() ? QStringLiteral("志愿表是空的。") : QStringLiteral("没有发现问题。"),
            findings_);
        // The placeholder is enabled but cannot be selected and carries no rows, so clicking it
        // selects nothing.
        item->setFlags(Qt::ItemIsEnabled);
    }
}

void PlanWindow::showFindingRows() {
    const QListWidgetItem* item = findings_->currentItem();
    if (!item) return;
    const QList<int> rows = item->data(Qt::UserRole).value<QList<int>>();
    if (!rows.isEmpty()) selectRows(rows);
}

// ---- out ----

std::unique_ptr<QPrintPreviewDialog> PlanWindow::makePrintPreview(QPrinter* printer) {
    // The dialog is parented to the window and also held by the unique_ptr. The plan is captured
    // by value, so the preview shows the plan as it was when the dialog opened.
    auto dialog = std::make_unique<QPrintPreviewDialog>(printer, this);
    dialog->setWindowTitle(QStringLiteral("打印预览：") + name_);
    const StoredPlan plan = currentPlan();
    connect(dialog.get(), &QPrintPreviewDialog::paintRequested, this,
            guarded([plan](QPrinter* p) { paintPlan(plan, QDate::currentDate(), p); }));
    return dialog;
}

void PlanWindow::exportTableTo(const QString& path) { exportTable(currentPlan(), path); }

void PlanWindow::exportPdfTo(const QString& path) {
    exportPdf(currentPlan(), QDate::currentDate(), path);
}

}  // namespace vt::plan
