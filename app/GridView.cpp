/*
 * Wires a table view to a GridModel: a delegate that reopens a refused edit with its text, a key
 * filter for inserting and deleting rows, and fixed selection, editing and header settings. A
 * refused write takes this path: setData fails in the delegate, which keeps the index and the
 * text; a zero-delay timer then makes the cell current and edits it again; and setEditorData puts
 * the kept text into the new line editor instead of the model's value.
 */
#include "app/GridView.h"

#include <QEvent>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>

#include "query/GridModel.h"
#include "ui/Dialogs.h"
#include "ui/HandlerGuard.h"

namespace vt {

namespace {

// An editor whose text the table refused comes back with that text, so nothing typed is lost;
// Escape then gives up the edit.
class GridDelegate : public QStyledItemDelegate {
  public:
    GridDelegate(QTableView* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        // The kept text is used once: the first line editor opened on that index takes it and
        // clears it, and later edits start from the model's value again.
        if (pending_.isValid() && pending_ == index) {
            if (auto* line = qobject_cast<QLineEdit*>(editor)) {
                line->setText(pendingText_);
                pending_ = QPersistentModelIndex();
                return;
            }
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (!line) {
            QStyledItemDelegate::setModelData(editor, model, index);
            return;
        }
        const QString text = line->text();
        if (model->setData(index, text, Qt::EditRole)) return;
        // A persistent index follows the row if rows are inserted or removed before the editor
        // reopens.
        pending_ = QPersistentModelIndex(index);
        pendingText_ = text;
        // The editor is being closed by the caller; open a new one once that is done.
        QPointer<QTableView> grid = grid_;
        QPersistentModelIndex target = pending_;
        QTimer::singleShot(0, grid_, guarded([grid, target] {
                               if (!grid || !target.isValid()) return;
                               grid->setCurrentIndex(target);
                               grid->edit(target);
                           }));
    }

  private:
    QTableView* grid_;
    mutable QPersistentModelIndex pending_;
    mutable QString pendingText_;
};

// Insert and Ctrl+Delete on the grid itself (an open cell editor keeps its own keys).
class GridKeys : public QObject {
  public:
    GridKeys(QTableView* grid, GridModel* model) : QObject(grid), grid_(grid), model_(model) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != grid_ || event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // Other modifiers such as keypad are masked out, so only Shift, Ctrl and Alt decide;
        // Shift+Insert, for example, is left to the grid.
        const Qt::KeyboardModifiers mods =
            key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        if (key->key() == Qt::Key_Insert && mods == Qt::NoModifier) {
            runGuarded([&] {
                // With no current cell the column is -1, so the new row is entered in column 0.
                const int column = qMax(0, grid_->currentIndex().column());
                const int row = model_->insertRecord();
                // A negative row from insertRecord means no row was added, and the current cell
                // stays where it was.
                if (row >= 0) grid_->setCurrentIndex(model_->index(row, column));
            });
            // The key is consumed even when the handler failed, so the view never acts on it as
            // well.
            return true;
        }
        if (key->key() == Qt::Key_Delete && mods == Qt::ControlModifier) {
            runGuarded([&] {
                const QModelIndex current = grid_->currentIndex();
                // The question is asked only for a row the model allows deleting; otherwise
                // Ctrl+Delete does nothing.
                if (current.isValid() && model_->canDeleteRecord(current.row()) &&
                    askConfirmation(GridModel::deleteQuestion()))
                    model_->deleteRecord(current.row());
            });
            return true;
        }
        return false;
    }

  private:
    QTableView* grid_;
    GridModel* model_;
};

}  // namespace

void setUpGrid(QTableView* grid, GridModel* model) {
    grid->setModel(model);
    // What the table refused is shown in the plain message dialog the moment it is refused.
    QObject::connect(model, &GridModel::writeRefused, grid,
                     guarded([](const QString& text) { showPlainMessage(text); }));
    grid->setItemDelegate(new GridDelegate(grid));
    // The delegate and the key filter are parented to the grid and go with it.
    grid->installEventFilter(new GridKeys(grid, model));

    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    grid->setSortingEnabled(false);
    grid->setWordWrap(false);

    QHeaderView* rows = grid->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // Six pixels above the font height: a 16-pixel font gives 22-pixel rows.
    rows->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    rows->setFixedWidth(12);  // the row indicator, no row numbers

    QHeaderView* titles = grid->horizontalHeader();
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setSectionsClickable(true);
    titles->setHighlightSections(false);
    titles->setStretchLastSection(false);
}

}  // namespace vt
