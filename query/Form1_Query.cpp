// The data query page: the five table loads, the filter, the sort on a title click, the web
// look-up on a double-click, and the end of the wait splash when a document has loaded.

#include <QCoreApplication>
#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <functional>

#include "app/GridView.h"
#include "app/TForm1.h"
#include "app/TForm3.h"
#include "database/GuardedLoad.h"
#include "database/Statements.h"
#include "query/GridModel.h"
#include "query/QueryRules.h"
#include "ui/Dialogs.h"
#include "ui/HandlerGuard.h"

namespace {

const QString kNoColumnText = QStringLiteral("未选择数据表栏目，请选择要查询关键词所在的栏目！");
const QString kNoKeywordText = QStringLiteral("未输入关键词，请输入要查询栏目的关键词！");

const QColor kAscendingColor(255, 0, 0);
const QColor kDescendingColor(0, 128, 0);

// A double-click anywhere in the grid's cell area. The grid handles it first (a double-click
// that lands on another cell than the press acts as a press there and makes that cell
// current), then the handler runs.
class GridDoubleClick : public QObject {
  public:
    GridDoubleClick(QObject* parent, std::function<void()> handler)
        : QObject(parent), handler_(std::move(handler)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (forwarding_ || event->type() != QEvent::MouseButtonDblClick ||
            static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        forwarding_ = true;
        QCoreApplication::sendEvent(watched, event);
        forwarding_ = false;
        vt::runGuarded(handler_);
        return true;
    }

  private:
    std::function<void()> handler_;
    bool forwarding_ = false;
};

// Table load: show the page (whose show handler loads 高校录 first when it was hidden), then
// load the table and refill the column picker, also after a failed load.
void loadTable(TForm1& form, const QString& statement) {
    form.showPage(form.bsSkinTabSheet1);
    form.QuerySql = statement;
    form.FilterApplied = false;
    vt::guardedLoad(*form.ADOQuery1, form.QuerySql);

    QComboBox* picker = form.bsSkinComboBox1;
    picker->setCurrentIndex(-1);
    picker->clear();
    for (int c = 0; c < form.DBGrid1Model->columnCount(); ++c)
        picker->addItem(form.DBGrid1Model->titleCaption(c));
    picker->setCurrentIndex(-1);  // a pick-only list selects its first item by itself
}

}  // namespace

void TForm1::setUpQueryPage() {
    DBGrid1Model = new vt::GridModel(ADOQuery1, DataSource1);
    vt::setUpGrid(DBGrid1, DBGrid1Model);
    DBGrid1->horizontalHeader()->setFont(QFont(QStringLiteral("宋体"), 9));
    DBGrid1->setFrameShape(QFrame::NoFrame);  // the grid's flat look

    connect(bsSkinButton1, &QPushButton::clicked, this,
            vt::guarded([this] { bsSkinButton1Click(); }));
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            vt::guarded([this](int column) { DBGrid1TitleClick(column); }));
    DBGrid1->viewport()->installEventFilter(
        new GridDoubleClick(DBGrid1, [this] { DBGrid1DblClick(); }));
}

void TForm1::bsSkinTabSheet1Show() {
    hideOtherTabs(bsSkinTabSheet1);
    bsSkinButtonsBar1Sections0Items0Click();
}

void TForm1::bsSkinButtonsBar1Sections0Items0Click() {
    loadTable(*this, vt::sql::kLoadUniversities);
}
void TForm1::bsSkinButtonsBar1Sections0Items1Click() {
    loadTable(*this, vt::sql::kLoadSchoolLines);
}
void TForm1::bsSkinButtonsBar1Sections0Items2Click() { loadTable(*this, vt::sql::kLoadMajorLines); }
void TForm1::bsSkinButtonsBar1Sections0Items3Click() { loadTable(*this, vt::sql::kLoadBatchLines); }
void TForm1::bsSkinButtonsBar1Sections0Items4Click() {
    loadTable(*this, vt::sql::kLoadDisciplines);
}

void TForm1::bsSkinButton1Click() {
    bsSkinEdit1->setText(vt::query::trimText(bsSkinEdit1->text()));
    const QString column = bsSkinComboBox1->currentText();
    if (column.isEmpty()) {
        vt::showAppMessage(kNoColumnText);
        return;
    }
    const QString keyword = bsSkinEdit1->text();
    if (keyword.isEmpty()) {
        vt::showAppMessage(kNoKeywordText);
        return;
    }
    // The keyword's quotes are doubled so it is matched literally; "%" and "_" stay wildcards.
    const QString statement = vt::query::filterStatement(QuerySql, FilterApplied, column,
                                                         RadioButton1->isChecked(), keyword);
    FilterApplied = true;
    QuerySql = statement;
    vt::guardedLoad(*ADOQuery1, QuerySql);
}

void TForm1::DBGrid1TitleClick(int column) {
    if (!ADOQuery1->Active() || column < 0 || column >= DBGrid1Model->columnCount()) return;
    const bool ascending = DBGrid1Tag == 0;
    ADOQuery1->SetSort(DBGrid1Model->fieldName(column) +
                       (ascending ? vt::sql::kAsc : vt::sql::kDesc));
    DBGrid1Model->setTitleCaption(
        column, vt::query::sortedCaption(DBGrid1Model->titleCaption(column), ascending));
    DBGrid1Model->setColumnColor(column, ascending ? kAscendingColor : kDescendingColor);
    DBGrid1Tag = ascending ? 1 : 0;
}

void TForm1::DBGrid1DblClick() {
    // Without an open result the grid has no columns and nothing to look up.
    if (!ADOQuery1->Active() || DBGrid1Model->columnCount() == 0) return;
    Form3->Show();
    const QModelIndex current = DBGrid1->currentIndex();
    if (!current.isValid()) return;  // no rows: nothing to look up; the splash times out

    const QString field = DBGrid1Model->fieldName(current.column());
    const QString value = current.data(Qt::EditRole).toString();
    QString schoolName;
    if (field == vt::query::kAddressColumn) {
        for (int c = 0; c < DBGrid1Model->columnCount(); ++c)
            if (DBGrid1Model->fieldName(c) == vt::query::kNameColumn)
                schoolName = DBGrid1Model->index(current.row(), c).data(Qt::EditRole).toString();
    }
    const QString address = vt::query::lookupAddress(field, value, schoolName);
    if (address.isEmpty()) return;
    showPage(bsSkinTabSheet2);
    CppWebBrowser1->Navigate(address);
}

void TForm1::CppWebBrowser1DocumentComplete() { Form3->CloseIfShowing(); }
