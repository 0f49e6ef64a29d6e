/*
 * Shows the save and open dialogs for table files, or returns the string from an answer function
 * that a test installed through setFileDialogAnswer, without showing anything. Both dialogs open
 * in the folder of the last path chosen. That folder is kept in a function-local static and
 * updated after each non-empty choice; when it is unset or no longer a directory, they open in the
 * writable documents folder, then the home folder. A save path that formatForPath does not accept
 * as typed gets .csv or .xlsx added, depending on the chosen filter.
 */
#include "exchange/FileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include "exchange/TableWriter.h"

namespace vt::exchange {

namespace {

// Function-local statics, created on first use and shared by every dialog call for the rest of the
// process.
FileDialogAnswer& answer() {
    static FileDialogAnswer a;
    return a;
}

QString& lastFolder() {
    static QString folder;
    return folder;
}

// A remembered folder that is no longer a directory is passed over rather than handed to the
// dialog.
QString startFolder() {
    if (!lastFolder().isEmpty() && QFileInfo(lastFolder()).isDir()) return lastFolder();
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(docs).isDir() ? docs : QDir::homePath();
}

}  // namespace

// An empty std::function makes answer() test false again, so askTableSavePath and askOpenPath go
// back to real dialogs.
void setFileDialogAnswer(FileDialogAnswer a) { answer() = std::move(a); }

QStringList tableSaveFilters() {
    return {QStringLiteral("Excel 工作簿 (*.xlsx)"), QStringLiteral("CSV 文本，UTF-8 (*.csv)")};
}

QStringList tableOpenFilters() {
    return {QStringLiteral("表格文件 (*.xlsx *.xls *.csv *.tsv *.txt)"),
            QStringLiteral("Excel 工作簿 (*.xlsx *.xls)"),
            QStringLiteral("CSV/TSV 文本 (*.csv *.tsv *.txt)"), QStringLiteral("所有文件 (*)")};
}

// Only the filter text picks the suffix: a filter mentioning *.csv gives .csv and any other gives
// .xlsx. For example, "report" with the CSV filter becomes "report.csv", while a path that
// formatForPath already accepts passes unchanged.
QString withFilterSuffix(const QString& path, const QString& chosenFilter) {
    if (path.isEmpty() || formatForPath(path)) return path;
    return path + (chosenFilter.contains(QLatin1String("*.csv")) ? QStringLiteral(".csv")
                                                                 : QStringLiteral(".xlsx"));
}

QString askTableSavePath(QWidget* parent, const QString& suggestedName) {
    // A test answer gets save=true and the suggested name. Its result is returned as it is, with
    // no suffix added and no folder remembered.
    if (answer()) return answer()(true, suggestedName);
    const QStringList filters = tableSaveFilters();
    QFileDialog dialog(parent, QStringLiteral("导出"), startFolder(),
                       filters.join(QStringLiteral(";;")));
    dialog.setObjectName(QStringLiteral("ExportFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    // The dialog's own default suffix follows the filter the user switches to. withFilterSuffix
    // afterwards covers paths the dialog still returns without one.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& f) {
        dialog.setDefaultSuffix(f.contains(QLatin1String("*.csv")) ? QStringLiteral("csv")
                                                                   : QStringLiteral("xlsx"));
    });
    dialog.selectFile(suggestedName);
    // Cancelling, or accepting with no selection, returns an empty string and leaves the
    // remembered folder unchanged.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    const QString path =
        withFilterSuffix(dialog.selectedFiles().constFirst(), dialog.selectedNameFilter());
    lastFolder() = QFileInfo(path).absolutePath();
    return path;
}

QString askOpenPath(QWidget* parent, const QString& title, const QStringList& filters) {
    // A test answer gets save=false and an empty suggestion.
    if (answer()) return answer()(false, QString());
    const QString path = QFileDialog::getOpenFileName(parent, title, startFolder(),
                                                      filters.join(QStringLiteral(";;")));
    if (!path.isEmpty()) lastFolder() = QFileInfo(path).absolutePath();
    return path;
}

}  // namespace vt::exchange
