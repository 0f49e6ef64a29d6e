/*
 * Builds the import dialog and keeps its widgets in step with four pieces of state: the opened
 * TableFile, the chosen sheet's rows, the target table's columns and the header row index.
 * openFile fills the sheet list and loads the first sheet. loadSheet and loadTable guess the
 * header row again with findHeaderRow, and rebuildMapping then makes one combobox per table column
 * and calls refresh, which plans the import to fill the preview and status line. The updating_
 * flag silences change signals while code, not the user, alters the boxes. runImport plans all
 * rows again and writes them, asking and backing up first for a replace.
 */
#include "exchange/ImportDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "exchange/FileDialogs.h"
#include "exchange/TableImport.h"
#include "platform/NumberText.h"
#include "ui/Dialogs.h"
#include "ui/HandlerGuard.h"

namespace vt::exchange {

namespace {

// Only the preview is capped; the status count comes from a second plan with no limit.
constexpr int kPreviewRows = 50;

// Turns a zero-based index into spreadsheet column letters, bijective base 26: 0 gives A and 25
// gives Z. For 26, c=27 gives (26%26)=0 → A, then c=26/26=1 gives A, so AA. 701 gives ZZ.
QString columnLetters(int column) {
    QString out;
    for (int c = column + 1; c > 0; c = (c - 1) / 26) out.prepend(QChar(u'A' + (c - 1) % 26));
    return out;
}

// Doubles are formatted with numberToText rather than QVariant's default text; null shows as an
// empty cell.
QString shownValue(const QVariant& v) {
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::Double) return numberToText(v.toDouble());
    return v.toString();
}

}  // namespace

ImportDialog::ImportDialog(QString databasePath, const QString& table, bool fixedTable,
                           QWidget* parent)
    : QDialog(parent), databasePath_(std::move(databasePath)) {
    setObjectName(QStringLiteral("ImportDialog"));
    setWindowTitle(QStringLiteral("导入数据"));
    resize(860, 640);

    fileEdit_ = new QLineEdit(this);
    fileEdit_->setObjectName(QStringLiteral("ImportFile"));
    fileEdit_->setReadOnly(true);
    browse_ = new QPushButton(QStringLiteral("浏览…"), this);
    browse_->setObjectName(QStringLiteral("ImportBrowse"));
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(fileEdit_, 1);
    fileRow->addWidget(browse_);

    sheetBox_ = new QComboBox(this);
    sheetBox_->setObjectName(QStringLiteral("ImportSheet"));
    tableBox_ = new QComboBox(this);
    tableBox_->setObjectName(QStringLiteral("ImportTable"));
    // setCurrentText with a name not in importTables leaves the first entry selected.
    tableBox_->addItems(importTables());
    tableBox_->setCurrentText(table);
    // When fixed, the box is disabled so the target cannot be changed.
    tableBox_->setEnabled(!fixedTable);
    headerBox_ = new QSpinBox(this);
    headerBox_->setObjectName(QStringLiteral("ImportHeaderRow"));
    // Starts at 1..1 until rebuildMapping widens it to the last row's place.
    headerBox_->setRange(1, 1);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("文件："), fileRow);
    form->addRow(QStringLiteral("工作表："), sheetBox_);
    form->addRow(QStringLiteral("导入到数据表："), tableBox_);
    form->addRow(QStringLiteral("表头所在行："), headerBox_);

    mappingGrid_ = new QTableWidget(0, 2, this);
    mappingGrid_->setObjectName(QStringLiteral("ImportMapping"));
    mappingGrid_->setHorizontalHeaderLabels(
        {QStringLiteral("本表栏目"), QStringLiteral("文件中的列")});
    mappingGrid_->horizontalHeader()->setStretchLastSection(true);
    mappingGrid_->verticalHeader()->hide();
    mappingGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* mappingBox = new QGroupBox(QStringLiteral("对应关系"), this);
    auto* mappingLayout = new QVBoxLayout(mappingBox);
    mappingLayout->addWidget(mappingGrid_);

    preview_ = new QTableWidget(0, 0, this);
    preview_->setObjectName(QStringLiteral("ImportPreview"));
    preview_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* previewBox = new QGroupBox(QStringLiteral("预览（前 50 行，按存入后的样子）"), this);
    auto* previewLayout = new QVBoxLayout(previewBox);
    previewLayout->addWidget(preview_);

    append_ = new QRadioButton(QStringLiteral("追加到表中现有数据之后"), this);
    append_->setObjectName(QStringLiteral("ImportAppend"));
    append_->setChecked(true);
    replace_ = new QRadioButton(QStringLiteral("替换表中现有的全部数据（先备份数据库文件）"), this);
    replace_->setObjectName(QStringLiteral("ImportReplace"));
    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(append_);
    modeRow->addWidget(replace_);
    modeRow->addStretch(1);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("ImportStatus"));
    status_->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(this);
    importButton_ = buttons->addButton(QStringLiteral("导入"), QDialogButtonBox::AcceptRole);
    importButton_->setObjectName(QStringLiteral("ImportRun"));
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);

    auto* top = new QHBoxLayout;
    top->addLayout(form, 3);
    top->addWidget(mappingBox, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(previewBox, 1);
    layout->addLayout(modeRow);
    layout->addWidget(status_);
    layout->addWidget(buttons);

    connect(browse_, &QPushButton::clicked, this, guarded([this](bool) { chooseFile(); }));
    // Clearing the box emits index -1; that value, and changes made by openFile under updating_,
    // do not load a sheet.
    connect(sheetBox_, &QComboBox::currentIndexChanged, this, guarded([this](int i) {
                if (!updating_ && i >= 0) loadSheet(i);
            }));
    connect(tableBox_, &QComboBox::currentIndexChanged, this, guarded([this](int) {
                if (!updating_) loadTable();
            }));
    // The spin box holds a row's place in the file, not an index into rows_. The first row whose
    // place is at least the value becomes the header: with places 1, 2, 5, a value of 3 picks
    // index 2, and rebuildMapping then snaps the box to 5. A value past every place leaves header_
    // unchanged.
    connect(headerBox_, &QSpinBox::valueChanged, this, guarded([this](int place) {
                if (updating_) return;
                for (std::size_t i = 0; i < rows_.size(); ++i)
                    if (rows_[i].place >= place) {
                        header_ = int(i);
                        break;
                    }
                rebuildMapping();
            }));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(importButton_, &QPushButton::clicked, this, guarded([this](bool) {
                if (runImport()) accept();
            }));

    // Loads the preselected table's columns; with no file yet, refresh disables the import button
    // and asks for a file.
    loadTable();
}

ImportDialog::~ImportDialog() = default;

QString ImportDialog::table() const { return tableBox_->currentText(); }
bool ImportDialog::replaceChosen() const { return replace_->isChecked(); }
// Checking one radio button unchecks the other, because they share a parent and radio buttons are
// auto-exclusive.
void ImportDialog::setReplace(bool replace) { (replace ? replace_ : append_)->setChecked(true); }
QString ImportDialog::statusText() const { return status_->text(); }

void ImportDialog::chooseFile() {
    const QString path = askOpenPath(this, QStringLiteral("选择要导入的文件"), tableOpenFilters());
    if (!path.isEmpty()) openFile(path);
}

void ImportDialog::openFile(const QString& path) {
    // The file is read into a new object before file_ is replaced. If TableFile::open throws, the
    // previous file, rows and widgets stay as they were.
    auto file = std::make_unique<TableFile>(TableFile::open(path));
    file_ = std::move(file);
    fileEdit_->setText(QDir::toNativeSeparators(path));
    // updating_ keeps the refill from triggering loadSheet; loadSheet(0) then runs once,
    // explicitly.
    updating_ = true;
    sheetBox_->clear();
    sheetBox_->addItems(file_->sheetNames());
    // With a single sheet the box is shown but disabled.
    sheetBox_->setEnabled(file_->sheetNames().size() > 1);
    updating_ = false;
    loadSheet(0);
}

void ImportDialog::loadSheet(int index) {
    if (!file_) return;
    // sheet_ is passed with a row's place to placeText when row texts for messages are built.
    sheet_ = index;
    rows_ = file_->readSheet(index);
    // The header is guessed again for each sheet, scored against the current table's columns. It
    // is -1 when none of the first 30 rows names any column.
    header_ = findHeaderRow(rows_, columns_);
    rebuildMapping();
}

void ImportDialog::loadTable() {
    // The best header row depends on which names are sought, so a new target table re-guesses it.
    // Without a file, only the mapping grid is rebuilt.
    columns_ = readTableColumns(databasePath_, table());
    if (file_) header_ = findHeaderRow(rows_, columns_);
    rebuildMapping();
}

void ImportDialog::setHeaderRow(int rowIndex) {
    header_ = rowIndex;
    rebuildMapping();
}

void ImportDialog::rebuildMapping() {
    updating_ = true;
    // With no header row the list is empty, so every default is -1 and file columns are offered by
    // letter only.
    const QStringList header = header_ >= 0 && header_ < int(rows_.size())
                                   ? rows_[std::size_t(header_)].cells
                                   : QStringList();
    // The top of the range is the last row's place, clamped to 2^30 to fit an int; a sheet whose
    // last row has place 120 allows 1..120.
    headerBox_->setRange(1, rows_.empty() ? 1 : int(std::min<qint64>(rows_.back().place, 1 << 30)));
    headerBox_->setValue(header_ >= 0 ? int(rows_[std::size_t(header_)].place) : 1);
    const std::vector<int> defaults = defaultMapping(header, columns_);
    // Choices cover the widest row, not only the header, so columns without a title can still be
    // mapped. The count is capped at 16384.
    int fileColumns = int(header.size());
    for (const SourceRow& r : rows_) fileColumns = std::max(fileColumns, int(r.cells.size()));
    fileColumns = std::min(fileColumns, 16384);
    // The old boxes go at once: their deferred deletion would wait for the dialog's own loop to
    // end, and they would show through until then.
    for (int t = 0; t < mappingGrid_->rowCount(); ++t)
        if (QWidget* old = mappingGrid_->cellWidget(t, 1)) {
            mappingGrid_->removeCellWidget(t, 1);
            old->hide();
        }
    // Each row gets a new item and combobox below; rows beyond the column count are dropped.
    mappingGrid_->setRowCount(int(columns_.size()));
    for (int t = 0; t < int(columns_.size()); ++t) {
        mappingGrid_->setItem(t, 0, new QTableWidgetItem(columns_[std::size_t(t)].name));
        auto* box = new QComboBox(mappingGrid_);
        box->setObjectName(QStringLiteral("ImportMapping%1").arg(t));
        // Each item's data is a file column index, or -1 for not imported. mapping() reads it back
        // and setMapping searches by it.
        box->addItem(QStringLiteral("（不导入）"), -1);
        for (int f = 0; f < fileColumns; ++f) {
            const QString title = header.value(f).simplified();
            box->addItem(title.isEmpty() ? columnLetters(f)
                                         : QStringLiteral("%1：%2").arg(columnLetters(f), title),
                         f);
        }
        // defaults uses -1 for unmapped, so +1 lands on the not-imported entry or on the matching
        // column's item.
        box->setCurrentIndex(defaults[std::size_t(t)] + 1);
        // User edits re-plan the preview; changes made during a rebuild are screened out by
        // updating_.
        connect(box, &QComboBox::currentIndexChanged, this, guarded([this](int) {
                    if (!updating_) refresh();
                }));
        mappingGrid_->setCellWidget(t, 1, box);
    }
    mappingGrid_->resizeColumnToContents(0);
    updating_ = false;
    // One refresh after the whole grid is built, instead of one per combobox.
    refresh();
}

std::vector<int> ImportDialog::mapping() const {
    std::vector<int> out;
    for (int t = 0; t < mappingGrid_->rowCount(); ++t) {
        auto* box = qobject_cast<QComboBox*>(mappingGrid_->cellWidget(t, 1));
        // A row without a combobox counts as unmapped.
        out.push_back(box ? box->currentData().toInt() : -1);
    }
    return out;
}

void ImportDialog::setMapping(int tableColumn, int fileColumn) {
    // fileColumn -1 finds the not-imported entry, whose data is -1.
    if (auto* box = qobject_cast<QComboBox*>(mappingGrid_->cellWidget(tableColumn, 1)))
        box->setCurrentIndex(box->findData(fileColumn));
}

void ImportDialog::refresh() {
    // clear() drops the items and header labels, so the labels are set again from columns_ on each
    // refresh.
    preview_->clear();
    preview_->setRowCount(0);
    QStringList titles;
    for (const TableColumn& c : columns_) titles << c.name;
    preview_->setColumnCount(int(titles.size()));
    preview_->setHorizontalHeaderLabels(titles);
    // problem_ holds the last planning error and is cleared before each attempt.
    problem_.clear();
    if (!file_) {
        status_->setText(QStringLiteral("请选择要导入的文件。"));
        importButton_->setEnabled(false);
        return;
    }
    importButton_->setEnabled(true);
    // Turns a row's place into text for error messages, using the current sheet.
    auto place = [this](qint64 p) { return file_->placeText(sheet_, p); };
    try {
        // The preview plan stops after 50 kept rows, so a bad cell further down only shows up in
        // the full plan below. Either plan's ImportError ends up in the catch.
        const ImportPlan shown =
            planImport(rows_, header_, mapping(), columns_, place, kPreviewRows);
        preview_->setRowCount(int(shown.values.size()));
        QStringList places;
        for (int r = 0; r < int(shown.values.size()); ++r) {
            places << QString::number(shown.places[std::size_t(r)]);
            for (int c = 0; c < int(columns_.size()); ++c)
                preview_->setItem(
                    r, c, new QTableWidgetItem(shownValue(shown.values[std::size_t(r)][c])));
        }
        // The row headers show file places, not a running count, so skipped rows appear as gaps,
        // for example 3, 4, 7.
        preview_->setVerticalHeaderLabels(places);
        preview_->resizeColumnsToContents();
        // Plans every row to count them and to report any bad cell before the import is run.
        const ImportPlan all = planImport(rows_, header_, mapping(), columns_, place);
        QString text = summaryText(all, table(), false);
        // summaryText with replaced=false starts with a three-character past-tense prefix. It is
        // swapped for a future-tense one, since nothing has been written yet.
        text.replace(0, 3, QStringLiteral("将导入"));
        status_->setText(text);
        // Clears the red colour left by an earlier error.
        status_->setStyleSheet(QString());
    } catch (const ImportError& e) {
        problem_ = e.message();
        status_->setText(problem_);
        status_->setStyleSheet(QStringLiteral("color: #b00000"));
    }
}

bool ImportDialog::runImport() {
    // Errors are thrown, not returned; the dialog accepts only on a true result.
    if (!file_) throw ImportError(QStringLiteral("请先选择要导入的文件。"));
    auto place = [this](qint64 p) { return file_->placeText(sheet_, p); };
    // Planned again with no limit, so the rows written are exactly the rows checked now.
    const ImportPlan plan = planImport(rows_, header_, mapping(), columns_, place);
    // A file whose rows below the header are all skipped (blank, total or note rows) is refused
    // here.
    if (plan.values.empty())
        throw ImportError(
            QStringLiteral("“%1”的表头以下没有可导入的数据行。").arg(file_->fileName()));
    const bool replace = replaceChosen();
    const QString target = table();
    if (replace) {
        // Declining returns false before any backup or write.
        if (!askConfirmation(
                QStringLiteral("替换会删除“%1”中现有的全部数据，再存入文件中的 %2 行。\n"
                               "替换前会在数据库文件旁边保存一份带日期时间的备份。确定替换吗？")
                    .arg(target)
                    .arg(plan.values.size())))
            return false;
        // The backup is made before writeImport is called.
        backUpDatabase(databasePath_, QDateTime::currentDateTime());
    }
    std::unique_ptr<QProgressDialog> progress;
    // Only more than 20000 rows get a progress dialog, the same threshold as the export.
    if (qint64(plan.values.size()) > kProgressFrom) {
        progress = std::make_unique<QProgressDialog>(
            QStringLiteral("正在导入…"), QStringLiteral("取消"), 0, int(plan.values.size()), this);
        progress->setObjectName(QStringLiteral("ImportProgress"));
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(0);
    }
    try {
        // Returning false asks writeImport to stop, which surfaces as ImportCancelled below. Other
        // exceptions pass to the caller.
        writeImport(databasePath_, target, columns_, plan, replace, place, [&](qint64 written) {
            if (!progress) return true;
            progress->setValue(int(written));
            return !progress->wasCanceled();
        });
    } catch (const ImportCancelled&) {
        progress.reset();
        // Shows the message of a freshly constructed ImportCancelled, not of the caught one.
        showAppMessage(ImportCancelled().message());
        return false;
    }
    progress.reset();
    // summary_ backs lastSummary() and is set only after a completed write.
    summary_ = summaryText(plan, target, replace);
    showAppMessage(summary_);
    return true;
}

}  // namespace vt::exchange
