#pragma once

// The import dialog: a table file's sheet into one data table, with the header row, the
// mapping from file columns to table columns, a preview of the first rows as they will be
// stored, append or replace, and the number of rows. Knows only the database file's path.

#include <QDialog>
#include <memory>
#include <optional>
#include <vector>

#include "exchange/ImportPlan.h"
#include "exchange/TableFile.h"

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;

namespace vt::exchange {

class ImportDialog : public QDialog {
    Q_OBJECT
  public:
    // `table` is the target; `fixedTable` keeps it (opened from a grid showing that table).
    ImportDialog(QString databasePath, const QString& table, bool fixedTable,
                 QWidget* parent = nullptr);
    ~ImportDialog() override;

    // Reads the file (throws ReadError) and fills sheet, header row, mapping and preview.
    void openFile(const QString& path);

    // What the import button does: checks every row, asks before a replace, keeps the dated
    // copy, writes in one transaction (with a cancellable progress dialog for large files) and
    // shows the summary. Returns whether rows were written. Errors are thrown to the caller.
    bool runImport();

    QString table() const;
    bool replaceChosen() const;
    // The mapping in use: for each table column, the file column or -1.
    std::vector<int> mapping() const;
    void setMapping(int tableColumn, int fileColumn);
    void setHeaderRow(int rowIndex);  // index into the sheet's rows
    int headerRow() const { return header_; }
    void setReplace(bool replace);
    QTableWidget* preview() const { return preview_; }
    QString statusText() const;
    QString lastSummary() const { return summary_; }

    // Rows beyond which the write shows a progress dialog with a cancel button.
    static constexpr qint64 kProgressFrom = 20000;

  private:
    void chooseFile();
    void loadSheet(int index);
    void loadTable();
    void rebuildMapping();
    void refresh();  // preview and count from the current choices

    QString databasePath_;
    std::unique_ptr<TableFile> file_;
    std::vector<SourceRow> rows_;
    std::vector<TableColumn> columns_;
    int sheet_ = 0;
    int header_ = -1;
    bool updating_ = false;
    QString problem_;
    QString summary_;

    QLineEdit* fileEdit_;
    QPushButton* browse_;
    QComboBox* sheetBox_;
    QComboBox* tableBox_;
    QSpinBox* headerBox_;
    QTableWidget* mappingGrid_;
    QTableWidget* preview_;
    QRadioButton* append_;
    QRadioButton* replace_;
    QLabel* status_;
    QPushButton* importButton_;
};

}  // namespace vt::exchange
