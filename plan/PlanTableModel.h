#pragma once

// The plan's choices as a table: one row per choice, the note editable, rows dragged to a new
// place by drag and drop (each drop is one undoable move).

#include <QAbstractTableModel>

#include "plan/Plan.h"

namespace vt::plan {

class PlanTableModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { Number, School, Major, Line, Year, Rank, Estimate, Verdict, Note, ColumnCount };

    explicit PlanTableModel(PlanDocument* doc, QObject* parent = nullptr);

    static QStringList captions();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

  signals:
    // Rows that a drop moved, at their new places.
    void rowsDropped(const QList<int>& rows);

  private:
    PlanDocument* doc_;
};

// The cell texts of one choice, in column order (序号 is its 1-based place).
QStringList rowTexts(const Choice& choice, int place);

// The explanation of a choice that came from a fitting, or a sentence saying why there is none.
QString choiceExplanation(const Choice& choice);

}  // namespace vt::plan
