#pragma once

// A dataset channel: one statement at a time, at most one open result, and a client-side
// cursor over that result held whole in memory.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>

namespace vt {

namespace engine {
class Connection;
}
class ResultStore;

// The open result held in memory. Rows are addressed in the current display order (after
// any sort).
class ResultSet {
  public:
    virtual ~ResultSet() = default;
    virtual int rowCount() const = 0;
    virtual int columnCount() const = 0;
    virtual QString columnName(int column) const = 0;
    virtual QString text(int row, int column) const = 0;  // number-to-text rule; NULL is ""
    // Whether SetCellText can write this column back to its table.
    virtual bool editable(int column) const = 0;
    // Whether rows can be inserted and deleted (the result comes from one table's rows).
    virtual bool hasRowKeys() const = 0;
};

// What a guarded read found wrong with a channel's result (database/GuardedLoad.h); the window
// that owns the channel decides what the user sees.
enum class ReadProblem {
    ReadFailed,        // the statement or the reading of its rows failed
    NoRows,            // the result has no rows
    NotExactlyOneRow,  // the reference batch line is missing or given twice
};

// Every failure of the engine throws DatabaseError with the engine's text. A channel keeps
// its keyed connection between uses and opens a new one when its connection text changes or
// another file has been put in the database's place.
class TADOQuery : public QObject {
    Q_OBJECT
  public:
    explicit TADOQuery(QObject* parent = nullptr);
    ~TADOQuery() override;

    // "Provider=SQLCipher;Data Source=<path>; ... Password =<password>" (database/Connection.h)
    QString ConnectionString;

    bool Active() const;                    // is open
    void Close();                           // harmless when closed; cancels an edit
    void SetSQL(const QString& statement);  // replace statement (one line); closes, drops params
    QString SQL() const;
    void Open();     // runs the statement, whole result into memory, cursor on first row
    void ExecSQL();  // statement without rows (the insert), in a transaction of its own

    int RecordCount() const;  // exact
    void First();
    void Next();  // past the last row Eof() turns true and the fields keep the last row
    bool Eof() const;

    int FieldCount() const;
    QString FieldName(int column) const;
    QString FieldText(const QString& name) const;     // text of a named column, current row
    QByteArray FieldBlob(const QString& name) const;  // bytes of a named column (text as GB18030)

    void Edit();                                                  // current row into edit mode
    void SetFieldBlob(const QString& name, const QByteArray& v);  // while editing
    void Post();  // writes the edited columns back to the row; no-op when not editing

    void SetParamText(const QString& name, const QString& value);     // ":name" in the statement
    void SetParamBlob(const QString& name, const QByteArray& bytes);  // blob parameter

    void SetSort(const QString& sortText);  // "column ASC|DESC", in memory, stable; "" unsorts
    QString Sort() const;

    // In-place edits from the data grid, written to the row's table by its row key; the
    // in-memory result changes only after the engine accepted the write. An empty text
    // stores NULL; a numeric column takes only a number (ConvertError otherwise).
    void SetCellText(int row, int column, const QString& text);
    int InsertRow();          // a new empty row in the table; returns its display row
    void DeleteRow(int row);  // removes the row from the table and the result

    // For the grid model: the open result (null when closed).
    ResultSet* Result() const;

  signals:
    void opened();       // a new result is open (the grid rebuilds its columns)
    void closed();       // the result is gone (the grid shows no columns)
    void sorted();       // the open result was re-ordered
    void rowsChanged();  // a cell, an inserted or a deleted row was written
    // A guarded read on this channel failed (emitted by database/GuardedLoad.h, at the moment
    // of the failure: for ReadFailed before the channel closes).
    void readProblem(vt::ReadProblem problem);

  private:
    struct Param {
        bool blob = false;
        QString text;
        QByteArray bytes;
    };

    engine::Connection& connection();
    void checkActive() const;
    int fieldIndex(const QString& name) const;
    int currentRow() const;  // -1 when the result has no rows
    void checkRow(int row) const;
    void bindParams(void* stmt) const;
    void checkWritable() const;

    QString sql_;
    std::map<QString, Param> params_;
    std::shared_ptr<engine::Connection> connection_;  // shared with the channels on the same file
    std::unique_ptr<ResultStore> result_;
    int cursor_ = 0;
    bool eof_ = true;
    bool editing_ = false;
    std::map<int, QByteArray> pending_;
    QString sort_;
};

// Channel set-up at window creation: when the database file exists in the executable's
// folder, gives its connection text to the three channels in this order; otherwise leaves
// them without one and reports nothing. Returns whether the file was there.
bool setUpChannels(TADOQuery& adoQuery1, TADOQuery& ado, TADOQuery& adoQuery2);

}  // namespace vt
