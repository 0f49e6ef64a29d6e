// The chart entries of the main window's grids: "历年走势图" on a row of the school or major
// score lines in the data query grid, "结果分布图" on the fitting's result grid. The charts
// open in windows of their own, which close with the main window.

#include <QCursor>
#include <QMenu>

#include "app/GridMenu.h"
#include "app/TForm1.h"
#include "charts/ChartWindow.h"
#include "database/Connection.h"
#include "database/GuardedLoad.h"
#include "database/Statements.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/HandlerGuard.h"
#include "query/GridModel.h"

namespace {

const QString kTrendEntry = QStringLiteral("历年走势图");
const QString kMapEntry = QStringLiteral("结果分布图");

// The row a context menu is about: the row under the mouse, or the current row when the menu
// was opened from the keyboard; -1 for none.
int menuRow(QAbstractItemView* grid) {
    const QPoint at = grid->viewport()->mapFromGlobal(QCursor::pos());
    if (grid->viewport()->rect().contains(at)) {
        const QModelIndex index = grid->indexAt(at);
        if (index.isValid()) return index.row();
    }
    const QModelIndex current = grid->currentIndex();
    return current.isValid() ? current.row() : -1;
}

// The text of a named column in a row of the data query grid; a null text when the grid has
// no such column.
QString rowText(const TForm1& form, int row, const QString& field) {
    const vt::GridModel* model = form.DBGrid1Model;
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->fieldName(c) == field) return model->index(row, c).data(Qt::EditRole).toString();
    return QString();
}

QList<QStringList> gridRows(const QTableWidget* grid) {
    QList<QStringList> rows;
    for (int r = 0; r < grid->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid->columnCount(); ++c) {
            const QTableWidgetItem* item = grid->item(r, c);
            cells << (item ? item->text() : QString());
        }
        rows << cells;
    }
    return rows;
}

// Reads the chart's rows through a channel of its own on the program's database file; a
// failure is reported as every other read is.
template <class Read>
bool readRows(const TForm1& form, vt::charts::Table& table, Read read) {
    try {
        const vt::ConnectionTarget target =
            vt::parseConnectionText(form.ADOQuery1->ConnectionString);
        table = read(target.path, target.password);
        return true;
    } catch (const vt::Error&) {
        vt::showSystemMessage(vt::kReadErrorText);
        return false;
    }
}

}  // namespace

void TForm1::setUpCharts() {
    vt::GridMenu::of(DBGrid1)->addFiller([this](QMenu& menu) {
        if (!ADOQuery1->Active()) return;
        const bool schools = QuerySql.startsWith(vt::sql::kLoadSchoolLines);
        const bool majors = QuerySql.startsWith(vt::sql::kLoadMajorLines);
        if (!schools && !majors) return;
        const int row = menuRow(DBGrid1);
        if (row < 0) return;
        const QString school = rowText(*this, row, QStringLiteral("校名"));
        const QString major = majors ? rowText(*this, row, QStringLiteral("专业名称")) : QString();
        QAction* entry = menu.addAction(kTrendEntry);
        entry->setObjectName(QStringLiteral("TrendChartAction"));
        connect(entry, &QAction::triggered, this, vt::guarded([this, schools, school, major](bool) {
                    vt::charts::Table table;
                    const bool read =
                        readRows(*this, table, [&](const QString& path, const QString& password) {
                            return schools
                                       ? vt::charts::readSchoolLines(path, password, school)
                                       : vt::charts::readMajorLines(path, password, school, major);
                        });
                    if (!read) return;
                    const vt::charts::TrendData data =
                        schools ? vt::charts::schoolTrend(school, table)
                                : vt::charts::majorTrend(school, major, table);
                    vt::charts::makeTrendWindow(data, font(), this)->show();
                }));
    });

    vt::GridMenu::of(StringGrid1)->addFiller([this](QMenu& menu) {
        // Only once a fitting has filled the grid (its header ends in 录取概率).
        const QTableWidgetItem* header = StringGrid1->item(0, 5);
        if (!header || header->text() != QStringLiteral("录取概率")) return;
        QAction* entry = menu.addAction(kMapEntry);
        entry->setObjectName(QStringLiteral("FitMapAction"));
        connect(entry, &QAction::triggered, this, vt::guarded([this](bool) {
                    const vt::charts::FitMap map =
                        vt::charts::buildFitMap(gridRows(StringGrid1), FittingEquivalent);
                    auto select = [this](const vt::charts::FitPoint& point) {
                        // The grid may have been filled again since the map was drawn.
                        const QList<QStringList> rows = gridRows(StringGrid1);
                        if (point.row >= rows.size() || rows[point.row] != point.cells)
                            return false;
                        StringGrid1->setCurrentCell(point.row, 0);
                        StringGrid1->selectRow(point.row);
                        StringGrid1->scrollToItem(StringGrid1->item(point.row, 0));
                        return true;
                    };
                    vt::charts::makeFitMapWindow(map, font(), select, this)->show();
                }));
    });
}
