/*
 * Shows the PlanDocument's choices as a nine-column table for a view, and turns edits and drag and
 * drop into calls on the document. The model keeps no rows of its own: every call reads
 * doc_->choices(), and each changed signal from the document resets the whole model. Only the note
 * cell is editable, through setData and setNote. A drag packs the dragged row numbers into a
 * private MIME type. A drop unpacks them, asks the document to move them, and reports their new
 * places through rowsDropped.
 */
#include "plan/PlanTableModel.h"

#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

#include "plan/Explain.h"
#include "platform/Errors.h"

namespace vt::plan {

namespace {

// Private MIME type: mimeTypes offers only this one, so drops of other data are refused.
const QString kRowsMime = QStringLiteral("application/x-veltrano-plan-rows");

}  // namespace

QStringList PlanTableModel::captions() {
    return {QStringLiteral("序号"),       QStringLiteral("校名"),       QStringLiteral("专业名称"),
            QStringLiteral("参考分数线"), QStringLiteral("分数线年份"), QStringLiteral("参考位次"),
            QStringLiteral("估算"),       QStringLiteral("结论"),       QStringLiteral("备注")};
}

// A verdict whose category is Unknown leaves the conclusion cell empty, while the estimate cell
// still shows estimateOf's text.
QStringList rowTexts(const Choice& c, int place) {
    const Category category = categoryOf(c.verdict);
    return {QString::number(place),
            c.school,
            c.major,
            c.line,
            c.year,
            c.rank,
            estimateOf(c.verdict),
            category == Category::Unknown ? QString() : categoryName(category),
            c.note};
}

// Recomputes the explanation from the inputs stored with the choice. If the fresh verdict differs
// from the one saved when the choice was added, a warning is put in front. Any vt::Error from
// explain becomes a sentence instead of escaping into the view.
QString choiceExplanation(const Choice& c) {
    if (!c.fromFitting()) return QStringLiteral("这个志愿不是从志愿拟合加入的，没有估算。");
    QString text;
    try {
        const Explanation x = explain(c.inputs, c.line, c.rank);
        text = x.text;
        if (x.row.verdict != c.verdict)
            text = QStringLiteral("注意：按记下的输入重算的结果（%1）与加入时的“%2”不同。\n")
                       .arg(x.row.verdict, c.verdict) +
                   text;
    } catch (const vt::Error& e) {
        text = QStringLiteral("无法重现这个估算：") + e.message();
    }
    return QStringLiteral("%1 %2\n").arg(c.school, c.major) + text;
}

PlanTableModel::PlanTableModel(PlanDocument* doc, QObject* parent)
    : QAbstractTableModel(parent), doc_(doc) {
    // A full reset on every change is simple but loses the view's selection, so the window selects
    // rows again after moves and drops.
    connect(doc_, &PlanDocument::changed, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

int PlanTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(doc_->choices().size());
}

int PlanTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PlanTableModel::data(const QModelIndex& index, int role) const {
    // The row check guards against an index that outlived a change to the document.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const Choice& c = doc_->choices()[index.row()];
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            // All nine texts are built and one is picked; value() gives an empty string for a
            // column past the end.
            return rowTexts(c, index.row() + 1).value(index.column());
        case Qt::ToolTipRole:
            // Tooltips appear only on the estimate and conclusion cells of fitting choices, where
            // an explanation exists.
            if ((index.column() == Estimate || index.column() == Verdict) && c.fromFitting())
                return choiceExplanation(c);
            return {};
        case Qt::TextAlignmentRole:
            if (index.column() == Number || index.column() == Line || index.column() == Rank ||
                index.column() == Estimate)
                return int(Qt::AlignRight | Qt::AlignVCenter);
            return {};
        default:
            return {};
    }
}

QVariant PlanTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return captions().value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags PlanTableModel::flags(const QModelIndex& index) const {
    // The invalid index stands for the empty area below the rows; making it drop-enabled lets a
    // drop there append at the end.
    if (!index.isValid()) return Qt::ItemIsDropEnabled;
    // Drop-enabled, so that rows dropped onto a row land before it (not at the end).
    Qt::ItemFlags f =
        Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    if (index.column() == Note) f |= Qt::ItemIsEditable;
    return f;
}

bool PlanTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Only note edits are accepted; the other columns come from fitting or the plan data and are
    // never edited here.
    if (role != Qt::EditRole || index.column() != Note) return false;
    doc_->setNote(index.row(), value.toString());
    return true;
}

Qt::DropActions PlanTableModel::supportedDropActions() const { return Qt::MoveAction; }

QStringList PlanTableModel::mimeTypes() const { return {kRowsMime}; }

// The indexes include every selected cell, so the row numbers are deduplicated; one full selected
// row 2 across nine columns gives [2].
QMimeData* PlanTableModel::mimeData(const QModelIndexList& indexes) const {
    QList<int> rows;
    for (const QModelIndex& i : indexes)
        if (!rows.contains(i.row())) rows << i.row();
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << rows;
    auto* data = new QMimeData;
    data->setData(kRowsMime, bytes);
    return data;
}

bool PlanTableModel::dropMimeData(const QMimeData* data, Qt::DropAction, int row, int,
                                  const QModelIndex& parent) {
    if (!data || !data->hasFormat(kRowsMime)) return false;
    QList<int> rows;
    QDataStream in(data->data(kRowsMime));
    in >> rows;
    std::sort(rows.begin(), rows.end());
    // The drop target: a row between items, otherwise the row dropped on (the rows go before it),
    // otherwise the end.
    int before = row >= 0 ? row : parent.isValid() ? parent.row() : rowCount();
    // Each moved row above the target shifts the landing place up by one; moving [1,2] before 5
    // gives firstNew 3, so the rows end at 3 and 4.
    int firstNew = before;
    for (int r : rows)
        if (r < before) --firstNew;
    // If the document refuses the move, nothing changes and no rowsDropped is sent.
    if (!doc_->moveTo(rows, before)) return false;
    QList<int> now;
    for (int i = 0; i < rows.size(); ++i) now << firstNew + i;
    emit rowsDropped(now);
    // The move is done here: the view must not remove the dragged rows afterwards.
    return false;
}

}  // namespace vt::plan
