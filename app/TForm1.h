#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QWidget>

#include "app/SideBar.h"
#include "app/StringGrid.h"
#include "database/Channel.h"
#include "platform/BrowserPane.h"

class TForm3;

namespace vt {
class GridModel;
}

// The page control: a tab widget whose headers the pages hide one by one. Its keyboard page
// switching (Ctrl+Tab, Ctrl+Shift+Tab) is off, so the side bar is the only way between pages.
class TbsSkinPageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit TbsSkinPageControl(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
};

// The main window. Components are members named as in the form, with the same objectName.
// Handlers of each subsystem live beside it: query/Form1_Query.cpp, policy/Form1_Policy.cpp,
// fitting/Form1_Fitting.cpp; app/ holds start-up, the side bar, page switching and settings.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // ---- fields, in declared order ----
    QString QuerySql;
    QString HtmlHead;
    QString HtmlMiddle;
    QString HtmlTail;
    QString CategoryPane;
    QString AboutTitle;
    QString CurrentYear;
    bool FilterApplied = false;
    qint32 WinLeft = 0, WinTop = 0, WinHeight = 0, WinWidth = 0;
    float BatchLineNow1 = 0, BatchLineNow2 = 0, BatchLineNow3 = 0;
    float BatchLineFit1 = 0, BatchLineFit2 = 0, BatchLineFit3 = 0;
    int DBGrid1Tag = 0;  // the grid's Tag: direction of the next sort, 0 ascending, 1 descending

    // ---- components ----
    QFrame* Panel1;
    QLabel* bsSkinLinkImage1;
    QFrame* Panel2;
    QFrame* Panel3;
    TbsSkinButtonsBar* bsSkinButtonsBar1;
    QFrame* Panel4;
    TbsSkinPageControl* bsSkinPageControl1;

    // page 1: data query
    QWidget* bsSkinTabSheet1;
    QFrame* bsSkinPanel1;
    QLabel* Label3;
    QComboBox* bsSkinComboBox1;
    QLabel* Label2;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QLineEdit* bsSkinEdit1;
    QLabel* Label1;
    QPushButton* bsSkinButton1;
    QTableView* DBGrid1;

    // page 2: information
    QWidget* bsSkinTabSheet2;
    vt::TCppWebBrowser* CppWebBrowser1;

    // page 3: policy authoring
    QWidget* bsSkinTabSheet3;
    QFrame* Panel5;
    QLabel* Label4;
    QComboBox* ComboBox1;
    QLabel* Label5;
    QLineEdit* Edit1;
    QPushButton* Button2;
    QPushButton* Button3;
    QPushButton* Button5;
    QPushButton* Button4;
    QPushButton* Button6;
    QFrame* Panel6;
    QPlainTextEdit* Memo1;

    // page 4: fitting
    QWidget* bsSkinTabSheet4;
    QGroupBox* bsSkinGroupBox2;
    QRadioButton* RadioButton3;
    QRadioButton* RadioButton4;
    QLabel* Label8;
    QComboBox* ComboBox2;
    QLabel* Label6;
    QLineEdit* Edit2;
    QLabel* Label7;
    QLineEdit* Edit3;
    QLabel* Label11;
    QLabel* Label9;
    QComboBox* ComboBox3;
    QLabel* Label10;
    QPushButton* Button1;
    QGroupBox* GroupBox1;
    QLabel* Label12;
    QLineEdit* Edit4;
    QLabel* Label13;
    QLineEdit* Edit5;
    QLabel* Label14;
    QLineEdit* Edit6;
    QPushButton* Button7;
    QLabel* Label15;
    QLabel* Label16;
    QGroupBox* bsSkinGroupBox1;
    QTableView* DBGrid2;
    // Row 0 is the grid's fixed header row, held as an ordinary row so that row and column
    // numbers are the grid's own; Qt's own headers are hidden.
    TStringGrid* StringGrid1;

    // components without a window
    vt::TADOQuery* ADOQuery1;
    vt::TADOQuery* ADO;
    vt::TADOQuery* ADOQuery2;
    QObject* DataSource1;
    QObject* DataSource2;
    QObject* ADOConnection1;
    vt::GridModel* DBGrid1Model = nullptr;  // DataSource1's view of ADOQuery1 (query/ sets it)

    TForm3* Form3;

    // ---- start-up, shut-down, settings, pages (app/) ----
    void FormCreate();
    void FormClose();
    void LoadSettings();
    void SaveSettings();
    QString settingsPath() const;

    // Makes the page the shown page unless it already is; its show handler runs at once.
    void showPage(QWidget* page);
    // The tab rule: hides the headers of the three other pages, in page order.
    void hideOtherTabs(QWidget* page);

    void bsSkinTabSheet2Show();
    void bsSkinButtonsBar1Sections0Click();
    void bsSkinButtonsBar1Sections2Click();
    void bsSkinButtonsBar1Sections3Click();

    // ---- data query page, web look-up, splash (query/Form1_Query.cpp) ----
    void bsSkinTabSheet1Show();
    void bsSkinButtonsBar1Sections0Items0Click();
    void bsSkinButtonsBar1Sections0Items1Click();
    void bsSkinButtonsBar1Sections0Items2Click();
    void bsSkinButtonsBar1Sections0Items3Click();
    void bsSkinButtonsBar1Sections0Items4Click();
    void bsSkinButton1Click();
    void DBGrid1TitleClick(int column);
    void DBGrid1DblClick();
    void CppWebBrowser1DocumentComplete();
    void setUpQueryPage();  // called once by the constructor: grid model, signal wiring
    // end of data query section

    // ---- policy pages, links, authoring (policy/Form1_Policy.cpp) ----
    void bsSkinButtonsBar1Sections1Click();
    void bsSkinButtonsBar1Sections1Items0Click();
    void bsSkinButtonsBar1Sections1Items1Click();
    void bsSkinButtonsBar1Sections1Items2Click();
    void bsSkinButtonsBar1Sections1Items3Click();
    void bsSkinButtonsBar1Sections1Items4Click();
    void bsSkinButtonsBar1Sections3Items0Click();
    void ShowPolicyCategory(const QString& category);
    void ShowPolicyByTitle(const QString& title);
    void ShowAboutDocument(const QString& title);
    void CppWebBrowser1BeforeNavigate2(const QString& target, bool& cancel);
    void bsSkinTabSheet3Show();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void setUpPolicyPages();  // called once by the constructor: HtmlHead/Middle/Tail, wiring
    // end of policy section

    // ---- fitting page (fitting/Form1_Fitting.cpp) ----
    void bsSkinTabSheet4Show();
    float ReadFittingBatchLine(const QString& year, const QString& batch);
    void Button7Click();
    void Button1Click();
    void Edit2Change();
    void Edit3Change();
    void Edit4Change();
    void Edit5Change();
    void Edit6Change();
    void RadioButton3Click();
    void RadioButton4Click();
    void setUpFittingPage();  // called once by the constructor: signal wiring
    // Counts the fills of the result grid; a running fill stops when a newer one starts.
    quint64 FittingRun = 0;
    // The equivalent score E of the result the grid shows; 0 before the first fill.
    float FittingEquivalent = 0;
    // end of fitting section

    // ---- capabilities beyond the form, each in its own folder; the window only hooks them in
    // (right-click entries on the grids through vt::GridMenu, shortcuts) ----
    void setUpExchange();  // exchange/Form1_Exchange.cpp: import into tables, export of grids
    void setUpPlan();      // plan/Form1_Plan.cpp: the application plan window
    void setUpCharts();    // charts/Form1_Charts.cpp: trend charts and the fitting map

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildLayout();
    void buildSideBar();
    void onPageChanged(int index);
    bool firstShown_ = false;
};

// The main window's global reference, set before its constructor runs.
extern TForm1* Form1;

// TForm1 skeleton ready
