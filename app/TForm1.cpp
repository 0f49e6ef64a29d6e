/*
 * Builds and runs the main window. The constructor lays out four pages of fixed-position controls
 * inside stretching panels, reads the saved settings to place the window, then lets each
 * subsystem's setUp function wire its own page, and finally points the browser pane at the cover
 * page. Pages change only through the side bar: a section click calls showPage, the page control's
 * currentChanged signal reaches onPageChanged, and that calls the page's show handler. The first
 * display and the window's closing run their work through vt::runGuarded, and closing stores the
 * window's bounds back into the settings.
 */
#include "app/TForm1.h"

#include <QCloseEvent>
#include <QDate>
#include <QFontDatabase>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPalette>
#include <QTabBar>
#include <QVBoxLayout>
#include <limits>

#include "app/RawPicture.h"
#include "app/TForm3.h"
#include "database/GuardedLoad.h"
#include "platform/Errors.h"
#include "platform/ExeDir.h"
#include "ui/Dialogs.h"
#include "ui/HandlerGuard.h"

// Set at the start of TForm1's constructor body; the destructor clears it only while it still
// points at that same window.
TForm1* Form1 = nullptr;

namespace {

// 宋体 does not exist here; the next Chinese fonts stand in for it, 12 pixels high.
QFont songti(int pixelSize = 12) {
    // The first of these the system has. Families it lacks are left out rather than left for
    // the font matching to skip: asking fontconfig for substitutes of a missing family, for
    // every family, every style and every script, took a sixth of building the window.
    QStringList families;
    // The list order is the order of preference, and setFamilies keeps that order, so the first
    // installed family wins and the rest serve as fallbacks.
    for (const char* family : {"SimSun", "宋体", "WenQuanYi Zen Hei", "Noto Sans CJK SC"})
        if (QFontDatabase::hasFamily(QString::fromUtf8(family)))
            families << QString::fromUtf8(family);
    QFont f;
    // With none of them installed, the default family is kept and only the pixel size changes.
    if (!families.isEmpty()) f.setFamilies(families);
    f.setPixelSize(pixelSize);
    return f;
}

// Passes the arguments first and the parent last, so make<QLabel>(p, "Label3", caption) calls
// QLabel(caption, p). A page made with a null parent gets its owner when addTab reparents it into
// the page control.
template <typename T, typename... Args>
T* make(QWidget* parent, const char* name, Args&&... args) {
    T* w = new T(std::forward<Args>(args)..., parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// The geometry is absolute within the parent, and the label sits in no layout, so it keeps its
// place when the parent is resized.
QLabel* label(QWidget* parent, const char* name, const QString& caption, int x, int y, int w,
              int h) {
    QLabel* l = make<QLabel>(parent, name, caption);
    l->setGeometry(x, y, w, h);
    return l;
}

// Tab headers 20 pixels high.
class TabHeaders : public QTabBar {
  public:
    using QTabBar::QTabBar;

  protected:
    // Only the height is forced; each tab keeps the width the style works out from its text.
    QSize tabSizeHint(int index) const override {
        QSize size = QTabBar::tabSizeHint(index);
        size.setHeight(20);
        return size;
    }
};

}  // namespace

TbsSkinPageControl::TbsSkinPageControl(QWidget* parent) : QTabWidget(parent) {
    // Set before any tab is added, since the tab bar is replaced only while the control is still
    // empty.
    setTabBar(new TabHeaders(this));
}

// Key presses carrying Control and Tab or Backtab are eaten here, before QTabWidget's own handler
// gets them. Ctrl+Shift+Tab arrives as Key_Backtab.
void TbsSkinPageControl::keyPressEvent(QKeyEvent* event) {
    if (event->modifiers() & Qt::ControlModifier &&
        (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)) {
        event->accept();
        return;
    }
    QTabWidget::keyPressEvent(event);
}

// Both overrides are needed. Accepting the shortcut override here keeps the key from firing as a
// shortcut and has it delivered as a key press instead, and keyPressEvent then drops that press.
bool TbsSkinPageControl::event(QEvent* event) {
    // Ctrl+Tab reaches a tab widget as a shortcut override; take it so nothing switches.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->modifiers() & Qt::ControlModifier &&
            (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab)) {
            event->accept();
            // Returning true marks the override as handled, so the base class never sees it.
            return true;
        }
    }
    return QTabWidget::event(event);
}

// The order matters. The components must exist before the settings move and size the window, and
// before any setUp function wires them.
TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    // Set first, so everything the constructor calls can already reach the window through the
    // global.
    Form1 = this;
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Veltrano"));

    // The components with their design-time settings; the information page is active.
    buildLayout();

    // The text fields start empty; the current year in four digits.
    CurrentYear = QDate::currentDate().toString(QStringLiteral("yyyy.MM.dd")).left(4);

    // The saved settings, then the window's bounds in the order left, top, height, width.
    LoadSettings();
    // The saved values are applied unchecked. move() places the frame and resize() sets the client
    // size, which mirrors what FormClose reads back with x(), y(), width() and height().
    move(WinLeft, WinTop);
    resize(WinWidth, WinHeight);

    // The policy page fragments from the executable's folder; no filter applied yet.
    setUpPolicyPages();
    CategoryPane.clear();
    FilterApplied = false;

    // Each of these wires only its own subsystem's components, all of which buildLayout has
    // already made.
    setUpQueryPage();
    setUpFittingPage();
    setUpExchange();
    setUpPlan();
    setUpCharts();

    // The browser pane, silent, sent to the cover page.
    CppWebBrowser1->setSilent(true);
    // The same cover page is loaded again by the side bar's last section
    // (bsSkinButtonsBar1Sections3Click).
    CppWebBrowser1->Navigate(vt::exeDir() + QStringLiteral("封面.html"));

    // The wait splash, owned by the main window, hidden.
    Form3 = new TForm3(this);
    // The handler for DocumentComplete lives in the query section, declared beside the other query
    // handlers.
    connect(CppWebBrowser1, &vt::TCppWebBrowser::DocumentComplete, this,
            vt::guarded([this] { CppWebBrowser1DocumentComplete(); }));
}

// Clears the global only when it still refers to this window, so destroying another TForm1 leaves
// the current reference alone.
TForm1::~TForm1() {
    if (Form1 == this) Form1 = nullptr;
}

// The constructor does not call this. It needs ADOQuery1, ADO and ADOQuery2, which buildLayout
// creates, so it can run only once the window has been built.
void TForm1::FormCreate() {
    // The channels get the connection text only when the database file is there.
    vt::setUpChannels(*ADOQuery1, *ADO, *ADOQuery2);
}

// Two levels: box layouts stretch the outer panels with the window, while the controls inside each
// panel sit at fixed pixel positions that never move.
void TForm1::buildLayout() {
    // Set on the window before any child exists, so every control made afterwards inherits this
    // font.
    setFont(songti());
    auto* outer = new QVBoxLayout(this);
    // The bounds come from the settings unchecked, however small.
    outer->setSizeConstraint(QLayout::SetNoConstraint);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // 57 pixels minus the 1-pixel top and bottom margins leaves 55 pixels of height for the banner
    // picture, which is stretched to fill it.
    Panel1 = make<QFrame>(this, "Panel1");
    Panel1->setFixedHeight(57);
    auto* p1 = new QVBoxLayout(Panel1);
    p1->setContentsMargins(0, 1, 0, 1);
    bsSkinLinkImage1 = make<QLabel>(Panel1, "bsSkinLinkImage1");
    bsSkinLinkImage1->setPixmap(vt::toPixmap(kBannerPicture));
    bsSkinLinkImage1->setScaledContents(true);
    bsSkinLinkImage1->setCursor(Qt::PointingHandCursor);
    p1->addWidget(bsSkinLinkImage1);
    outer->addWidget(Panel1);

    Panel2 = make<QFrame>(this, "Panel2");
    auto* p2 = new QHBoxLayout(Panel2);
    p2->setContentsMargins(0, 0, 0, 0);
    p2->setSpacing(0);
    // Stretch 1 gives Panel2 all the height left below the banner.
    outer->addWidget(Panel2, 1);

    Panel3 = make<QFrame>(Panel2, "Panel3");
    // The side bar keeps a fixed 96-pixel width; Panel4, added with stretch 1, takes all the
    // remaining width.
    Panel3->setFixedWidth(96);
    auto* p3 = new QVBoxLayout(Panel3);
    p3->setContentsMargins(0, 0, 0, 0);
    bsSkinButtonsBar1 = make<TbsSkinButtonsBar>(Panel3, "bsSkinButtonsBar1");
    p3->addWidget(bsSkinButtonsBar1);
    p2->addWidget(Panel3);

    Panel4 = make<QFrame>(Panel2, "Panel4");
    auto* p4 = new QVBoxLayout(Panel4);
    p4->setContentsMargins(0, 0, 0, 0);
    bsSkinPageControl1 = make<TbsSkinPageControl>(Panel4, "bsSkinPageControl1");
    p4->addWidget(bsSkinPageControl1);
    p2->addWidget(Panel4, 1);

    // Page 1: data query.
    // Each page joins the page control before its controls are made, so they are made with
    // the window's font; a page filled first would pass the font down to each of them again.
    bsSkinTabSheet1 = make<QWidget>(nullptr, "bsSkinTabSheet1");
    // The page has no parent until addTab reparents it into the page control.
    bsSkinPageControl1->addTab(bsSkinTabSheet1, QStringLiteral("数据查询"));
    auto* q = new QVBoxLayout(bsSkinTabSheet1);
    q->setContentsMargins(0, 0, 0, 0);
    q->setSpacing(0);
    bsSkinPanel1 = make<QFrame>(bsSkinTabSheet1, "bsSkinPanel1");
    bsSkinPanel1->setFixedHeight(33);
    Label3 = label(bsSkinPanel1, "Label3", QStringLiteral("下面表格数据"), 18, 11, 97, 17);
    bsSkinComboBox1 = make<QComboBox>(bsSkinPanel1, "bsSkinComboBox1");
    bsSkinComboBox1->setGeometry(115, 7, 153, 20);
    bsSkinComboBox1->setMaxVisibleItems(8);
    Label2 = label(bsSkinPanel1, "Label2", QStringLiteral("栏"), 280, 12, 25, 17);
    RadioButton1 = make<QRadioButton>(bsSkinPanel1, "RadioButton1", QStringLiteral("包含关键词 "));
    RadioButton1->setGeometry(318, 2, 91, 17);
    // RadioButton1 and RadioButton2 share the parent bsSkinPanel1, so they are auto-exclusive and
    // checking one unchecks the other.
    RadioButton1->setChecked(true);
    RadioButton2 = make<QRadioButton>(bsSkinPanel1, "RadioButton2", QStringLiteral("不含关键词"));
    RadioButton2->setGeometry(318, 16, 91, 17);
    bsSkinEdit1 = make<QLineEdit>(bsSkinPanel1, "bsSkinEdit1", QStringLiteral("浙江"));
    bsSkinEdit1->setGeometry(417, 8, 145, 16);
    Label1 = label(bsSkinPanel1, "Label1", QStringLiteral("<--输入过滤关键词。"), 569, 10, 113, 17);
    // Plain text, so the leading "<" of the caption is never taken for markup.
    Label1->setTextFormat(Qt::PlainText);
    QPalette red = Label1->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    Label1->setPalette(red);
    bsSkinButton1 = make<QPushButton>(bsSkinPanel1, "bsSkinButton1", QStringLiteral("过滤"));
    bsSkinButton1->setGeometry(705, 4, 75, 25);
    q->addWidget(bsSkinPanel1);
    DBGrid1 = make<QTableView>(bsSkinTabSheet1, "DBGrid1");
    q->addWidget(DBGrid1, 1);

    // Page 2: information.
    bsSkinTabSheet2 = make<QWidget>(nullptr, "bsSkinTabSheet2");
    bsSkinPageControl1->addTab(bsSkinTabSheet2, QStringLiteral("信息浏览"));
    auto* info = new QVBoxLayout(bsSkinTabSheet2);
    info->setContentsMargins(0, 0, 0, 0);

    // Page 3: policy authoring.
    bsSkinTabSheet3 = make<QWidget>(nullptr, "bsSkinTabSheet3");
    bsSkinPageControl1->addTab(bsSkinTabSheet3, QStringLiteral("政策入库"));
    auto* a = new QVBoxLayout(bsSkinTabSheet3);
    a->setContentsMargins(0, 0, 0, 0);
    a->setSpacing(0);
    Panel5 = make<QFrame>(bsSkinTabSheet3, "Panel5");
    Panel5->setFixedHeight(41);
    Label4 = label(Panel5, "Label4", QStringLiteral("分类"), 8, 13, 30, 17);
    ComboBox1 = make<QComboBox>(Panel5, "ComboBox1");
    ComboBox1->setEditable(true);
    ComboBox1->addItems({QStringLiteral("国家政策"), QStringLiteral("浙江政策"),
                         QStringLiteral("自招政策"), QStringLiteral("三位一体"),
                         QStringLiteral("专家解读"), QStringLiteral("ACCESS"),
                         QStringLiteral("关于")});
    // addItems on an empty combo box selects item 0; these two lines clear that selection and the
    // edit text, so the box starts blank.
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(QString());
    ComboBox1->setGeometry(40, 9, 110, 22);
    Label5 = label(Panel5, "Label5", QStringLiteral("标题"), 162, 13, 30, 17);
    Edit1 = make<QLineEdit>(Panel5, "Edit1");
    Edit1->setGeometry(194, 9, 260, 22);
    // Each button is 60 wide with an 8-pixel gap, so the buttons land at x = 466, 534, 602, 670
    // and 738 in the tuple order, which is also their order on screen.
    int x = 466;
    for (const auto& [btn, name, caption] :
         {std::tuple{&Button2, "Button2", QStringLiteral("入库")},
          std::tuple{&Button3, "Button3", QStringLiteral("清空")},
          std::tuple{&Button5, "Button5", QStringLiteral(" 读")},
          std::tuple{&Button4, "Button4", QStringLiteral("效果")},
          std::tuple{&Button6, "Button6", QStringLiteral("改")}}) {
        *btn = make<QPushButton>(Panel5, name, caption);
        (*btn)->setGeometry(x, 8, 60, 25);
        x += 68;
    }
    a->addWidget(Panel5);
    Panel6 = make<QFrame>(bsSkinTabSheet3, "Panel6");
    auto* p6 = new QVBoxLayout(Panel6);
    p6->setContentsMargins(0, 0, 0, 0);
    Memo1 = make<QPlainTextEdit>(Panel6, "Memo1");
    // No wrapping, so long lines scroll sideways; both bars stay visible even when nothing
    // overflows.
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    p6->addWidget(Memo1);
    a->addWidget(Panel6, 1);

    // Page 4: fitting.
    bsSkinTabSheet4 = make<QWidget>(nullptr, "bsSkinTabSheet4");
    bsSkinPageControl1->addTab(bsSkinTabSheet4, QStringLiteral("志愿填报"));
    auto* f = new QHBoxLayout(bsSkinTabSheet4);
    f->setContentsMargins(0, 0, 0, 0);
    f->setSpacing(0);
    bsSkinGroupBox2 =
        make<QGroupBox>(bsSkinTabSheet4, "bsSkinGroupBox2", QStringLiteral("拟合参数区"));
    bsSkinGroupBox2->setFixedWidth(169);
    auto* left = new QVBoxLayout(bsSkinGroupBox2);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    // The controls in this widget have fixed positions and are in no layout, so its minimum height
    // of 232 reserves their room: Button1 ends at 198 + 28 = 226.
    auto* inputs = new QWidget(bsSkinGroupBox2);
    RadioButton3 = make<QRadioButton>(inputs, "RadioButton3", QStringLiteral("普通类"));
    RadioButton3->setGeometry(12, 22, 70, 17);
    RadioButton3->setChecked(true);
    RadioButton4 = make<QRadioButton>(inputs, "RadioButton4", QStringLiteral("体艺类"));
    RadioButton4->setGeometry(88, 22, 70, 17);
    RadioButton4->setEnabled(false);
    Label8 = label(inputs, "Label8", QStringLiteral("类别:"), 12, 48, 40, 17);
    ComboBox2 = make<QComboBox>(inputs, "ComboBox2");
    ComboBox2->addItems({QStringLiteral("体育"), QStringLiteral("美术"), QStringLiteral("编导"),
                         QStringLiteral("播音"), QStringLiteral("舞蹈"), QStringLiteral("时装"),
                         QStringLiteral("音乐"), QStringLiteral("摄制"), QStringLiteral("影视")});
    ComboBox2->setGeometry(56, 45, 100, 22);
    // The category label and combo box exist but start hidden, while RadioButton3 is the checked
    // choice.
    Label8->hide();
    ComboBox2->hide();
    Label6 = label(inputs, "Label6", QStringLiteral("总分:"), 12, 80, 40, 17);
    Edit2 = make<QLineEdit>(inputs, "Edit2", QStringLiteral("660"));
    Edit2->setGeometry(56, 77, 100, 22);
    Label7 = label(inputs, "Label7", QStringLiteral("位次:"), 12, 112, 40, 17);
    Edit3 = make<QLineEdit>(inputs, "Edit3", QStringLiteral("3000"));
    Edit3->setGeometry(56, 109, 100, 22);
    Label11 = label(inputs, "Label11", QStringLiteral("准确填写考生总分与位次"), 12, 138, 150, 17);
    Label9 = label(inputs, "Label9", QStringLiteral("方案数量约"), 12, 166, 64, 17);
    ComboBox3 = make<QComboBox>(inputs, "ComboBox3");
    for (const char* n : {"10", "20", "30", "40", "50", "60", "70", "80", "90", "100", "150", "200",
                          "300", "500", "1000", "2000", "3000"})
        ComboBox3->addItem(QLatin1String(n));
    // No size is chosen at start; the box shows blank until the user picks one.
    ComboBox3->setCurrentIndex(-1);
    ComboBox3->setGeometry(78, 163, 60, 22);
    Label10 = label(inputs, "Label10", QStringLiteral("条"), 142, 166, 20, 17);
    Button1 = make<QPushButton>(inputs, "Button1", QStringLiteral("智能拟合"));
    Button1->setGeometry(30, 198, 110, 28);
    inputs->setMinimumHeight(232);
    left->addWidget(inputs);
    // The stretch pushes GroupBox1 to the bottom of the parameter column.
    left->addStretch(1);
    GroupBox1 = make<QGroupBox>(bsSkinGroupBox2, "GroupBox1", QStringLiteral("当年批次线"));
    // 193 pixels holds the last label, which ends at 166 + 17 = 183, plus the box's lower edge.
    GroupBox1->setFixedHeight(193);
    Label12 = label(GroupBox1, "Label12", QStringLiteral("第一批"), 12, 26, 44, 17);
    Edit4 = make<QLineEdit>(GroupBox1, "Edit4");
    Edit4->setGeometry(60, 23, 90, 22);
    Label13 = label(GroupBox1, "Label13", QStringLiteral("第二批"), 12, 56, 44, 17);
    Edit5 = make<QLineEdit>(GroupBox1, "Edit5");
    Edit5->setGeometry(60, 53, 90, 22);
    Label14 = label(GroupBox1, "Label14", QStringLiteral("第三批"), 12, 86, 44, 17);
    Edit6 = make<QLineEdit>(GroupBox1, "Edit6");
    Edit6->setGeometry(60, 83, 90, 22);
    Button7 = make<QPushButton>(GroupBox1, "Button7", QStringLiteral("确定"));
    Button7->setGeometry(60, 113, 90, 25);
    Label15 = label(GroupBox1, "Label15", QStringLiteral("1,填入当年浙江批次线"), 12, 146, 150, 17);
    Label16 = label(GroupBox1, "Label16", QStringLiteral("2,按确定保存更改"), 12, 166, 150, 17);
    left->addWidget(GroupBox1);
    f->addWidget(bsSkinGroupBox2);
    bsSkinGroupBox1 =
        make<QGroupBox>(bsSkinTabSheet4, "bsSkinGroupBox1", QStringLiteral("智能拟合方案"));
    auto* result = new QVBoxLayout(bsSkinGroupBox1);
    DBGrid2 = make<QTableView>(bsSkinGroupBox1, "DBGrid2");
    // Starts hidden, so the string grid fills the result area.
    DBGrid2->hide();
    // Calls TStringGrid(5, 5, parent). The grid moves itself into its frame, so the layout below
    // is handed frame() and not the grid.
    StringGrid1 = make<TStringGrid>(bsSkinGroupBox1, "StringGrid1", 5, 5);
    StringGrid1->horizontalHeader()->hide();
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionMode(QAbstractItemView::ContiguousSelection);
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    result->addWidget(DBGrid2);
    // Adding the grid itself would take it out of its frame; the frame is the widget the layout
    // must hold.
    result->addWidget(StringGrid1->frame());
    f->addWidget(bsSkinGroupBox1, 1);

    // The browser pane comes last: making it starts the web engine's threads, which would
    // otherwise compete with the making of every other control for the processor.
    CppWebBrowser1 = make<vt::TCppWebBrowser>(bsSkinTabSheet2, "CppWebBrowser1");
    // The pane fills the whole information page.
    info->addWidget(CppWebBrowser1);

    // The edit boxes take text of any length, like the platform's boxes without a length limit;
    // Qt's would cut a longer text (a pasted document title) at 32767 characters unasked.
    for (QLineEdit* box : findChildren<QLineEdit*>())
        box->setMaxLength(std::numeric_limits<int>::max());

    // Selected before the signal below is connected, so onPageChanged does not run for it;
    // showEvent runs the information page's handler on the first display instead.
    bsSkinPageControl1->setCurrentWidget(bsSkinTabSheet2);
    // currentChanged is emitted synchronously here, so onPageChanged runs inside setCurrentWidget.
    connect(bsSkinPageControl1, &QTabWidget::currentChanged, this,
            vt::guarded([this](int index) { onPageChanged(index); }));

    // Components without a window.
    ADOQuery1 = new vt::TADOQuery(this);
    // The three query channels are owned by the window; FormCreate later hands them to
    // vt::setUpChannels.
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    ADO = new vt::TADOQuery(this);
    ADO->setObjectName(QStringLiteral("ADO"));
    ADOQuery2 = new vt::TADOQuery(this);
    ADOQuery2->setObjectName(QStringLiteral("ADOQuery2"));
    // These three are plain named objects held only for their names and their place under the
    // window.
    DataSource1 = new QObject(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource2 = new QObject(this);
    DataSource2->setObjectName(QStringLiteral("DataSource2"));
    ADOConnection1 = new QObject(this);
    ADOConnection1->setObjectName(QStringLiteral("ADOConnection1"));
    // What a guarded read finds wrong is shown as a system message the moment it is found
    // (for a failed read before the channel closes).
    for (vt::TADOQuery* channel : {ADOQuery1, ADO, ADOQuery2})
        connect(channel, &vt::TADOQuery::readProblem, this,
                vt::guarded([](vt::ReadProblem problem) {
                    // The message is shown as soon as the signal arrives, without waiting for the
                    // operation that raised it to finish.
                    vt::showSystemMessage(vt::readProblemText(problem));
                }));

    // The side bar is filled last; its handlers refer to pages and controls made above.
    buildSideBar();
}

// addSection returns the index that addItem needs. The fitting section has no items, so its index
// is not kept. The first section is opened at the end.
void TForm1::buildSideBar() {
    TbsSkinButtonsBar* bar = bsSkinButtonsBar1;
    int s0 =
        bar->addSection(QStringLiteral("数据查询"), [this] { bsSkinButtonsBar1Sections0Click(); });
    bar->addItem(s0, QStringLiteral("高校简介"),
                 [this] { bsSkinButtonsBar1Sections0Items0Click(); });
    bar->addItem(s0, QStringLiteral("历年分数线"),
                 [this] { bsSkinButtonsBar1Sections0Items1Click(); });
    bar->addItem(s0, QStringLiteral("专业分数线"),
                 [this] { bsSkinButtonsBar1Sections0Items2Click(); });
    bar->addItem(s0, QStringLiteral("浙江批次线"),
                 [this] { bsSkinButtonsBar1Sections0Items3Click(); });
    bar->addItem(s0, QStringLiteral("学科评诂"),
                 [this] { bsSkinButtonsBar1Sections0Items4Click(); });
    int s1 =
        bar->addSection(QStringLiteral("招生政策"), [this] { bsSkinButtonsBar1Sections1Click(); });
    bar->addItem(s1, QStringLiteral("国家政策"),
                 [this] { bsSkinButtonsBar1Sections1Items0Click(); });
    bar->addItem(s1, QStringLiteral("浙江政策"),
                 [this] { bsSkinButtonsBar1Sections1Items1Click(); });
    bar->addItem(s1, QStringLiteral("自招政策"),
                 [this] { bsSkinButtonsBar1Sections1Items2Click(); });
    bar->addItem(s1, QStringLiteral("三位一体"),
                 [this] { bsSkinButtonsBar1Sections1Items3Click(); });
    bar->addItem(s1, QStringLiteral("专家解读"),
                 [this] { bsSkinButtonsBar1Sections1Items4Click(); });
    bar->addSection(QStringLiteral("志愿拟合"), [this] { bsSkinButtonsBar1Sections2Click(); });
    int s3 = bar->addSection(QStringLiteral("关于"), [this] { bsSkinButtonsBar1Sections3Click(); });
    bar->addItem(s3, QStringLiteral("软件说明"),
                 [this] { bsSkinButtonsBar1Sections3Items0Click(); });
    bar->setOpenSection(0);
}

// Returning early on the current page means nothing happens, and the page's show handler does not
// run again.
void TForm1::showPage(QWidget* page) {
    if (bsSkinPageControl1->currentWidget() == page) return;
    bsSkinPageControl1->setCurrentWidget(page);  // runs the page's show handler at once
}

// Hides the header of every page except the given one, and leaves that page's own header as it is;
// it never makes a hidden header visible again.
void TForm1::hideOtherTabs(QWidget* page) {
    for (int i = 0; i < bsSkinPageControl1->count(); ++i)
        if (bsSkinPageControl1->widget(i) != page) bsSkinPageControl1->setTabVisible(i, false);
}

// An index of -1 gives a null page, which matches no page, so no handler runs.
void TForm1::onPageChanged(int index) {
    QWidget* page = bsSkinPageControl1->widget(index);
    if (page == bsSkinTabSheet1)
        bsSkinTabSheet1Show();
    else if (page == bsSkinTabSheet2)
        bsSkinTabSheet2Show();
    else if (page == bsSkinTabSheet3)
        bsSkinTabSheet3Show();
    else if (page == bsSkinTabSheet4)
        bsSkinTabSheet4Show();
}

// The base class handler runs first. firstShown_ limits the page setup to the first display, so
// later shows, such as restoring from minimized, skip it.
void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (firstShown_) return;
    firstShown_ = true;
    // The first display makes the information page the shown page.
    vt::runGuarded([this] { bsSkinTabSheet2Show(); });
}

// The information page's show handler is the tab rule alone.
void TForm1::bsSkinTabSheet2Show() { hideOtherTabs(bsSkinTabSheet2); }

void TForm1::bsSkinButtonsBar1Sections0Click() { showPage(bsSkinTabSheet1); }

void TForm1::bsSkinButtonsBar1Sections2Click() { showPage(bsSkinTabSheet4); }

// Reloads the cover page even when the information page is already showing.
void TForm1::bsSkinButtonsBar1Sections3Click() {
    showPage(bsSkinTabSheet2);
    CppWebBrowser1->Navigate(vt::exeDir() + QStringLiteral("封面.html"));
}

void TForm1::closeEvent(QCloseEvent* event) {
    // The window closes all the same: a settings file that cannot be written must not keep the
    // user from leaving.
    vt::runGuarded([this] { FormClose(); });
    // Accepted after the guarded save in every case, so a failure inside FormClose cannot keep the
    // window open.
    event->accept();
}

// Stores the frame position and the client size, the same pair that the constructor's move() and
// resize() apply on the next start, and then writes the settings.
void TForm1::FormClose() {
    WinLeft = x();
    WinTop = y();
    WinHeight = height();
    WinWidth = width();
    SaveSettings();
}
