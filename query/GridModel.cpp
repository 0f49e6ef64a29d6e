/*
 * Presents a channel's current result as a table model. It rebuilds the counts, captions and
 * colours when the channel opens a result, clears them when it closes, and repaints when it sorts.
 * Cell text is read from the result on each data call; the model keeps only the counts, column
 * captions and column colours. Cell writes, inserts and deletes go to the channel first, and the
 * view is told of a change only after the channel accepted it; a thrown Error becomes writeRefused
 * instead.
 */
#include "query/GridModel.h"

#include "database/Channel.h"
#include "platform/Errors.h"

namespace vt {

GridModel::GridModel(TADOQuery* channel, QObject* parent)
    : QAbstractTableModel(parent), channel_(channel) {
    connect(channel_, &TADOQuery::opened, this, &GridModel::rebuild);
    connect(channel_, &TADOQuery::closed, this, &GridModel::clear);
    connect(channel_, &TADOQuery::sorted, this, &GridModel::reorder);
    // A result that was already open before the model existed would otherwise stay unseen until
    // the next opened signal.
    if (channel_->Result()) rebuild();
}

QString GridModel::deleteQuestion() { return QStringLiteral("删除记录吗？"); }

void GridModel::rebuild() {
    // The counts change inside the reset bracket, so attached views never read with stale sizes.
    beginResetModel();
    const ResultSet* result = channel_->Result();
    rows_ = result ? result->rowCount() : 0;
    columns_ = result ? result->columnCount() : 0;
    captions_.clear();
    colors_.clear();
    for (int c = 0; c < columns_; ++c) {
        captions_.append(result->columnName(c));
        // An invalid colour stands for the default, and data then gives no ForegroundRole value.
        colors_.append(QColor());
    }
    endResetModel();
}

void GridModel::clear() {
    beginResetModel();
    rows_ = 0;
    columns_ = 0;
    captions_.clear();
    colors_.clear();
    endResetModel();
}

void GridModel::reorder() {
    // Same rows, same columns: only the cells' contents moved, so the view just repaints and
    // keeps its column widths.
    if (rows_ > 0 && columns_ > 0) emit dataChanged(index(0, 0), index(rows_ - 1, columns_ - 1));
}

int GridModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_;
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    // The cached counts are checked first; a cell outside them gives nothing, even when the result
    // holds more.
    if (!index.isValid() || index.row() >= rows_ || index.column() >= columns_) return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: {
            const ResultSet* result = channel_->Result();
            // The result's own row count is checked as well, so a row in the cached count but not
            // in the result gives an empty value.
            if (!result || index.row() >= result->rowCount()) return {};
            return result->text(index.row(), index.column());
        }
        case Qt::ForegroundRole: {
            const QColor& color = colors_.at(index.column());
            if (color.isValid()) return color;
            return {};
        }
        default:
            return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Vertical) return {};  // the row indicator carries no text
    if (section < 0 || section >= columns_) return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole) return captions_.at(section);
    return {};
}

bool GridModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                              int role) {
    if (orientation != Qt::Horizontal || section < 0 || section >= columns_) return false;
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        // DisplayRole and EditRole set the same caption, which rebuild replaces with the column
        // name on the next result.
        captions_[section] = value.toString();
    } else if (role == Qt::ForegroundRole) {
        colors_[section] = value.value<QColor>();
        // A column colour applies to every cell of the column, so the whole column is repainted;
        // with no rows only the header is told.
        if (rows_ > 0) emit dataChanged(index(0, section), index(rows_ - 1, section));
    } else {
        return false;
    }
    // Sent for both caption and colour changes, so the header repaints either way.
    emit headerDataChanged(Qt::Horizontal, section, section);
    return true;
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.column() >= columns_) return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const ResultSet* result = channel_->Result();
    // Whether a cell is editable depends only on its column, so every row of a column behaves
    // alike.
    if (result && result->editable(index.column())) flags |= Qt::ItemIsEditable;
    return flags;
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || index.row() >= rows_ ||
        index.column() >= columns_)
        return false;
    const QString text = value.toString();
    // Unchanged text returns true without asking the channel, so nothing is written and
    // writeRefused is not emitted.
    if (text == data(index, Qt::EditRole).toString()) return true;  // nothing changed
    try {
        channel_->SetCellText(index.row(), index.column(), text);
    } catch (const Error& e) {
        // The counts and signals are untouched, so the view goes back to the stored text.
        emit writeRefused(e.message());
        return false;
    }
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

QString GridModel::fieldName(int column) const {
    const ResultSet* result = channel_->Result();
    // The range is taken from the cached column count, so it agrees with headerData.
    if (!result || column < 0 || column >= columns_) return {};
    return result->columnName(column);
}

QString GridModel::titleCaption(int column) const {
    // An out-of-range column gives an empty text, because headerData returns an empty variant
    // there.
    return headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

void GridModel::setTitleCaption(int column, const QString& caption) {
    setHeaderData(column, Qt::Horizontal, caption, Qt::DisplayRole);
}

void GridModel::setColumnColor(int column, const QColor& color) {
    setHeaderData(column, Qt::Horizontal, color, Qt::ForegroundRole);
}

QColor GridModel::columnColor(int column) const {
    if (column < 0 || column >= columns_) return {};
    return colors_.at(column);
}

int GridModel::insertRecord() {
    // Without a result, or with rows that have no keys, nothing is attempted and -1 is returned.
    if (!channel_->Result() || !channel_->Result()->hasRowKeys()) return -1;
    int row;
    try {
        row = channel_->InsertRow();
    } catch (const Error& e) {
        emit writeRefused(e.message());
        return -1;
    }
    // The channel has already placed the row; announcing it now keeps the view in step because
    // nothing reads the model in between.
    beginInsertRows(QModelIndex(), row, row);
    ++rows_;
    endInsertRows();
    return row;
}

bool GridModel::canDeleteRecord(int row) const {
    return channel_->Result() && channel_->Result()->hasRowKeys() && row >= 0 && row < rows_;
}

bool GridModel::deleteRecord(int row) {
    // The range check uses the cached row count, so a row past the end is refused before the
    // channel is asked.
    if (!canDeleteRecord(row)) return false;
    try {
        channel_->DeleteRow(row);
    } catch (const Error& e) {
        emit writeRefused(e.message());
        return false;
    }
    // The removal is announced only after the channel deleted the row; after an error the row
    // count stays as it was.
    beginRemoveRows(QModelIndex(), row, row);
    --rows_;
    endRemoveRows();
    return true;
}

}  // namespace vt
