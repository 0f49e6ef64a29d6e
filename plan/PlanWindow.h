#pragma once

// The window "我的志愿表": the current plan's choices in a table, the live check beside it,
// the named plans, printing and export. It takes choices as data; it knows no other window.

#include <QMainWindow>
#include <memory>

#include "plan/Plan.h"
#include "plan/PlanStore.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QPrintPreviewDialog;
class QPrinter;
class QSpinBox;
class QTableView;

namespace vt::plan {

class PlanTableModel;

class PlanWindow : public QMainWindow {
    Q_OBJECT
  public:
    // Plans are kept in `directory` (made when missing).
    explicit PlanWindow(const QString& directory, QWidget* parent = nullptr);
    ~PlanWindow() override;

    // Adds at the end of the current plan, telling the user what was skipped or refused.
    void addChoices(const QList<Choice>& choices, const FittingInputs& fitting = {});
    // Shows the window and brings it to the front; never hides it.
    void showAndRaise();

    PlanDocument* document() { return doc_; }
    QTableView* table() { return table_; }
    QListWidget* findingsList() { return findings_; }
    QString currentName() const { return name_; }
    StoredPlan currentPlan() const;
    PlanStore& store() { return *store_; }

    QList<int> selectedRows() const;
    void selectRows(const QList<int>& rows);
    void moveSelection(int delta);
    void removeSelection();
    void sortByLine();
    void setCheckSettings(const CheckSettings& settings);
    CheckSettings checkSettings() const { return check_; }

    // Plan management; each reports a problem to the user and returns false.
    bool newPlan(const QString& name);
    bool renamePlan(const QString& name);
    bool duplicatePlan(const QString& name);
    bool deletePlan();  // asks first
    bool switchTo(const QString& name);

    // The print preview of the current plan, made but not shown.
    std::unique_ptr<QPrintPreviewDialog> makePrintPreview(QPrinter* printer);
    void exportPdfTo(const QString& path);
    void exportTableTo(const QString& path);  // .xlsx or .csv by the suffix

    // Opens the explanation of the current row's estimate.
    void explainCurrent();

  private:
    void build();
    void load(const QString& name);
    void openSomePlan();
    void save();
    void refresh();
    void refreshChooser();
    void showFindingRows();
    QString askName(const QString& title, const QString& proposal);
    QString freeName(const QString& base) const;

    std::unique_ptr<PlanStore> store_;
    PlanDocument* doc_ = nullptr;
    PlanTableModel* model_ = nullptr;
    QString name_;
    CheckSettings check_;
    bool loading_ = false;

    QComboBox* chooser_ = nullptr;
    QTableView* table_ = nullptr;
    QListWidget* findings_ = nullptr;
    QLabel* counts_ = nullptr;
    QLabel* facts_ = nullptr;
    QSpinBox* reach_ = nullptr;
    QSpinBox* match_ = nullptr;
    QSpinBox* safe_ = nullptr;
    QDoubleSpinBox* tolerance_ = nullptr;
};

// Shows an explanation in a window of its own that does not block (objectName
// "ExplainDialog"); returns it.
QWidget* showExplanation(QWidget* parent, const QString& text);

}  // namespace vt::plan
