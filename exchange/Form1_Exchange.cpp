// Import into the data tables and export of the two grids: the window's right-click entries
// and shortcuts. The work itself lives in exchange/.

#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QProgressDialog>
#include <QShortcut>

#include "app/GridMenu.h"
#include "app/TForm1.h"
#include "database/Connection.h"
#include "database/GuardedLoad.h"
#include "database/ResultStore.h"
#include "exchange/FileDialogs.h"
#include "exchange/ImportDialog.h"
#include "exchange/TableExport.h"
#include "ui/Dialogs.h"
#include "ui/HandlerGuard.h"

namespace {

// Both grids' menus use the same caption; their object names tell the entries apart.
const QString kExportEntry = QStringLiteral("导出…");

// Rows beyond which a progress dialog with a cancel button accompanies the work.
constexpr qint64 kProgressFrom = 20000;

// Asks for a path, checks that its format is known, then writes with exportTable. The progress
// callback returns false to stop the write when the user cancels. The success message appears only
// when exportTable reports that it finished.
void exportSource(QWidget* parent, const vt::exchange::TableSource& source,
                  const QString& suggestedName) {
    const QString path = vt::exchange::askTableSavePath(parent, suggestedName);
    if (path.isEmpty()) return;
    const auto format = vt::exchange::formatForPath(path);
    // A test answer is returned without a suffix, and such a path may have no known format. The
    // export then stops with a message and nothing is written.
    if (!format) {
        vt::showAppMessage(QStringLiteral("请选择 .xlsx 或 .csv 文件。"));
        return;
    }
    std::unique_ptr<QProgressDialog> progress;
    // Below the threshold no dialog is created and the callback lets the write continue; for
    // example, 20000 rows get none and 20001 get one.
    if (source.rowCount > kProgressFrom) {
        progress = std::make_unique<QProgressDialog>(
            QStringLiteral("正在导出…"), QStringLiteral("取消"), 0, int(source.rowCount), parent);
        progress->setObjectName(QStringLiteral("ExportProgress"));
        // Window-modal with a zero minimum duration, so it shows at once and blocks the window
        // while exportTable runs.
        progress->setWindowModality(Qt::WindowModal);
        progress->setMinimumDuration(0);
    }
    const bool done = vt::exchange::exportTable(source, path, *format, [&](qint64 written) {
        if (!progress) return true;
        progress->setValue(int(written));
        return !progress->wasCanceled();
    });
    // The dialog is destroyed before the message box, so it is gone when the message appears.
    progress.reset();
    if (done)
        vt::showAppMessage(QStringLiteral("已导出 %1 行到 %2")
                               .arg(source.rowCount)
                               .arg(QDir::toNativeSeparators(path)));
}

// Opens the import dialog on a file the user picks; true when rows were written.
bool importInto(TForm1& form, const QString& table, bool fixedTable) {
    const QString path = vt::exchange::askOpenPath(&form, QStringLiteral("选择要导入的文件"),
                                                   vt::exchange::tableOpenFilters());
    if (path.isEmpty()) return false;
    // An empty connection string means the default database path; otherwise the path is parsed out
    // of the connection text.
    const QString database = form.ADOQuery1->ConnectionString.isEmpty()
                                 ? vt::databasePath()
                                 : vt::parseConnectionText(form.ADOQuery1->ConnectionString).path;
    vt::exchange::ImportDialog dialog(database, table, fixedTable, &form);
    dialog.openFile(path);
    // True only when runImport returned true inside the dialog; closing the dialog or a cancelled
    // write gives false.
    return dialog.exec() == QDialog::Accepted;
}

// The table the data grid shows, when it is one an import can write into.
QString shownImportTable(const TForm1& form) {
    // Only an active query whose result is a ResultStore for one of importTables qualifies;
    // anything else gives an empty name.
    const auto* result = dynamic_cast<const vt::ResultStore*>(
        form.ADOQuery1->Active() ? form.ADOQuery1->Result() : nullptr);
    if (!result || !vt::exchange::importTables().contains(result->table())) return {};
    return result->table();
}

// After an import into the table the data grid shows, the grid loads its statement again.
void reloadIfShown(TForm1& form, const QString& table) {
    // Checked again after the dialog closes, since the grid may now show another table; only a
    // match reloads the form's QuerySql through guardedLoad.
    if (shownImportTable(form) == table) vt::guardedLoad(*form.ADOQuery1, form.QuerySql);
}

}  // namespace

void TForm1::setUpExchange() {
    // Reads the grid's result at each call, not when the menu is set up.
    auto exportDataGrid = [this] {
        const auto* result = dynamic_cast<const vt::ResultStore*>(
            ADOQuery1->Active() ? ADOQuery1->Result() : nullptr);
        // A result with no columns counts as nothing to export.
        if (!result || result->columnCount() == 0) {
            vt::showAppMessage(QStringLiteral("表格中没有可导出的数据。"));
            return;
        }
        // A result without a table name gets a generic name; for example, table 高校录 suggests
        // 高校录.xlsx.
        const QString name =
            result->table().isEmpty() ? QStringLiteral("数据查询") : result->table();
        exportSource(this, vt::exchange::resultSource(*result), name + QStringLiteral(".xlsx"));
    };
    auto exportResultGrid = [this] {
        const vt::exchange::TableSource source = vt::exchange::stringGridSource(*StringGrid1);
        // No captions is taken to mean the result grid is empty.
        if (source.captions.isEmpty()) {
            vt::showAppMessage(QStringLiteral("表格中没有可导出的数据。"));
            return;
        }
        exportSource(this, source, QStringLiteral("志愿拟合结果.xlsx"));
    };

    // The import target is read when the filler runs. The entry keeps that name even if the grid
    // changes before the entry is triggered.
    vt::GridMenu::of(DBGrid1)->addFiller([this, exportDataGrid](QMenu& menu) {
        QAction* a = menu.addAction(kExportEntry);
        a->setObjectName(QStringLiteral("DBGrid1Export"));
        connect(a, &QAction::triggered, this,
                vt::guarded([exportDataGrid](bool) { exportDataGrid(); }));
        const QString table = shownImportTable(*this);
        if (table.isEmpty()) return;
        QAction* in = menu.addAction(QStringLiteral("导入数据到本表…"));
        in->setObjectName(QStringLiteral("DBGrid1Import"));
        connect(in, &QAction::triggered, this, vt::guarded([this, table](bool) {
                    // fixedTable=true disables the dialog's table box, so the import goes to this
                    // table.
                    if (importInto(*this, table, true)) reloadIfShown(*this, table);
                }));
    });
    vt::GridMenu::of(StringGrid1)->addFiller([this, exportResultGrid](QMenu& menu) {
        QAction* a = menu.addAction(kExportEntry);
        a->setObjectName(QStringLiteral("StringGrid1Export"));
        connect(a, &QAction::triggered, this,
                vt::guarded([exportResultGrid](bool) { exportResultGrid(); }));
        // These entries import into fixed tables, whatever the result grid shows. Afterwards only
        // the data grid is reloaded, and only when it shows that table.
        const QList<std::pair<QString, QString>> imports = {
            {QStringLiteral("导入平行投档分数线…"), QStringLiteral("平行投档分数线（普通类）")},
            {QStringLiteral("导入拟合批次线…"), QStringLiteral("拟合批次线")}};
        for (const auto& [text, table] : imports) {
            QAction* in = menu.addAction(text);
            in->setObjectName(table == QStringLiteral("拟合批次线")
                                  ? QStringLiteral("StringGrid1ImportBatchLines")
                                  : QStringLiteral("StringGrid1ImportParallelLines"));
            // table = table copies the structured binding into the lambda, because a structured
            // binding cannot be captured directly before C++20.
            connect(in, &QAction::triggered, this, vt::guarded([this, table = table](bool) {
                        if (importInto(*this, table, true)) reloadIfShown(*this, table);
                    }));
        }
    });

    // Ctrl+E exports the grid that has the focus.
    auto* dataKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_E), DBGrid1);
    dataKey->setObjectName(QStringLiteral("DBGrid1ExportShortcut"));
    // Both grids have Ctrl+E. This context makes each shortcut active only while focus is inside
    // its own grid, so the two do not clash.
    dataKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(dataKey, &QShortcut::activated, this, vt::guarded(exportDataGrid));
    auto* resultKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_E), StringGrid1);
    resultKey->setObjectName(QStringLiteral("StringGrid1ExportShortcut"));
    resultKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(resultKey, &QShortcut::activated, this, vt::guarded(exportResultGrid));
}
