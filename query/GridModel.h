#pragma once

// The data grid's model: shows a channel's open result, one column per result column titled
// with its name, rows in the result's display order. Nothing is held per row: every cell is
// formatted when the view asks for it, so a result of a million rows costs the model nothing.
// Edits, inserted and deleted rows go to the table through the channel.

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QStringList>

namespace vt {

class TADOQuery;

class GridModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit GridModel(TADOQuery* channel, QObject* parent = nullptr);

    TADOQuery* channel() const { return channel_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Writes a cell to the table (Qt::EditRole). When the engine refuses it (or a numeric column
    // gets text that is not a number) writeRefused carries the error's text, the cell keeps its
    // stored value and false is returned. Only columns that come straight from one table's
    // column are editable.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Title captions (Qt::DisplayRole) and the cell text colour of a column (Qt::ForegroundRole)
    // are the grid's view state: set here, gone when the next result opens.
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;

    // The result column's name behind a grid column, whatever its caption shows.
    QString fieldName(int column) const;
    QString titleCaption(int column) const;
    void setTitleCaption(int column, const QString& caption);
    void setColumnColor(int column, const QColor& color);  // an invalid colour: the default
    QColor columnColor(int column) const;

    // A new empty row in the table, shown where the channel puts it; returns its row or -1 after
    // an error (reported as for setData) or when the result's rows cannot be written.
    int insertRecord();
    // Whether `row` is a row of the table that deleteRecord can remove.
    bool canDeleteRecord(int row) const;
    // Removes a row from the table (the view asks the user first); false when the row cannot be
    // removed or the engine refused (reported as for setData).
    bool deleteRecord(int row);

    // The question the view asks before a row is deleted.
    static QString deleteQuestion();

  signals:
    // The engine refused a cell, an inserted or a deleted row: its text, for the user.
    void writeRefused(const QString& text);

  private:
    void rebuild();  // a new result: columns, captions and colours from scratch
    void clear();    // no result
    void reorder();  // the same rows in another order

    TADOQuery* channel_;
    int rows_ = 0;
    int columns_ = 0;
    QStringList captions_;
    QList<QColor> colors_;
};

}  // namespace vt
