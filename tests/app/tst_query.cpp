// The data query page on the main window: table loads, the filter, the sort, in-place edits
// and the web look-up with its wait splash, on a fixture database.

#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include "app/TForm1.h"
#include "app/TForm3.h"
#include "database/Statements.h"
#include "platform/ExeDir.h"
#include "query/GridModel.h"
#include "support/AppTestMain.h"
#include "support/FixtureDb.h"
#include "support/MessageRecorder.h"

using vt::test::FixtureDb;
using vt::test::MessageRecorder;

namespace {

// The exact text the filter button shows when no column is picked; tests compare the recorded
// message texts against it, so any change to the window's wording must be made here too.
const QString kColumnMessage = QStringLiteral("未选择数据表栏目，请选择要查询关键词所在的栏目！");
// The exact text shown when a column is picked but the trimmed keyword is empty.
const QString kKeywordMessage = QStringLiteral("未输入关键词，请输入要查询栏目的关键词！");
// Prefix for the search address; the expected address is this prefix followed by the school name.
const QString kSearch = QStringLiteral("https://www.baidu.com/s?wd=");
// Prefix for the item-page address; the expected address is this prefix followed by the trimmed
// school name.
const QString kItem = QStringLiteral("https://baike.baidu.com/item/");

// Builds the shared schema plus rows chosen for edge cases that the look-up, filter and sort tests
// rely on by exact value and count.
QStringList fixture() {
    QStringList s = FixtureDb::schema();
    // Seven 高校录 rows, four of them with 浙江 in 所在地. 浙江大学 has a site with surrounding spaces. 宁波大学
    // has a null 院校特色 and an empty site. The doubled quote stores O'Neil学院. One name is three
    // spaces, and there are two 专科 rows.
    s << QStringLiteral(
        "insert into 高校录 values "
        "('浙江大学','浙江杭州','985','教育部','本科',' www.zju.edu.cn  '),"
        "('宁波大学','浙江宁波',null,'浙江省','本科',''),"
        "('O''Neil学院','美国','','私立','本科','oneil.edu'),"
        "('北京大学','北京','985','教育部','本科','www.pku.edu.cn'),"
        "('浙江工业大学','浙江杭州','','浙江省','本科','www.zjut.edu.cn'),"
        "('   ','未知','','','专科','blank.cn'),"
        "('杭州职业技术学院','浙江杭州','','浙江省','专科','www.hzvtc.edu.cn')");
    s << QStringLiteral(
        "insert into 各高校历年分数线 values ('浙江大学','理科',2017,650,700,671.5,1000,'一批'),"
        "('宁波大学','文科',2016,580,610,590,800,'一批')");
    // The school name carries surrounding spaces so the look-up's trimming can be checked.
    s << QStringLiteral(
        "insert into 专业分数线 values ('计算机','  中国美术学院 ',650,680,'浙江','理科',2017,"
        "'一批')");
    s << QStringLiteral("insert into 批次线 values (2017,'浙江','理科','一批',577.5)");
    // A single row whose 校名 is 浙江大学, for the look-up on the discipline table.
    s << QStringLiteral(
        "insert into 全国第四轮学科评估结果（2017年） values ('工学','0812','计算机科学与技术',"
        "'10335','浙江大学','A+','前2%')");
    return s;
}

// Reads the display text of each row of one column, top to bottom, so the list reflects the grid's
// current order.
QStringList columnOf(TForm1& w, int column) {
    QStringList out;
    for (int r = 0; r < w.DBGrid1Model->rowCount(); ++r)
        out << w.DBGrid1Model->index(r, column).data().toString();
    return out;
}

QStringList pickerItems(TForm1& w) {
    QStringList out;
    for (int i = 0; i < w.bsSkinComboBox1->count(); ++i) out << w.bsSkinComboBox1->itemText(i);
    return out;
}

// Captions as the grid shows them, including any sort marker appended after the field name.
QStringList captions(TForm1& w) {
    QStringList out;
    for (int c = 0; c < w.DBGrid1Model->columnCount(); ++c) out << w.DBGrid1Model->titleCaption(c);
    return out;
}

// Finds the column by field name (the last match wins, since the loop does not stop) and returns
// the first row whose text equals the value exactly. It returns -1 if the field is absent or no
// row matches, so a blank name like three spaces matches only that row.
int rowWhere(TForm1& w, const QString& field, const QString& value) {
    int column = -1;
    for (int c = 0; c < w.DBGrid1Model->columnCount(); ++c)
        if (w.DBGrid1Model->fieldName(c) == field) column = c;
    for (int r = 0; column >= 0 && r < w.DBGrid1Model->rowCount(); ++r)
        if (w.DBGrid1Model->index(r, column).data().toString() == value) return r;
    return -1;
}

// Index of the first column with this field name, or -1; unlike captions, field names carry no
// sort marker.
int columnNamed(TForm1& w, const QString& field) {
    for (int c = 0; c < w.DBGrid1Model->columnCount(); ++c)
        if (w.DBGrid1Model->fieldName(c) == field) return c;
    return -1;
}

// Selects the picker entry by its text; if the text is absent, findText gives -1 and the
// comparison fails the test.
void pick(TForm1& w, const QString& column) {
    w.bsSkinComboBox1->setCurrentIndex(w.bsSkinComboBox1->findText(column));
    QCOMPARE(w.bsSkinComboBox1->currentText(), column);
}

// A real click on a column title.
void clickTitle(TForm1& w, int column) {
    // The click point is the middle of the section in viewport coordinates, so the header's own
    // hit-testing decides which title was clicked.
    QHeaderView* titles = w.DBGrid1->horizontalHeader();
    const int x = titles->sectionViewportPosition(column) + titles->sectionSize(column) / 2;
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, QPoint(x, titles->height() / 2));
}

// A real double-click on a cell.
void doubleClickCell(TForm1& w, int row, int column) {
    const QModelIndex cell = w.DBGrid1Model->index(row, column);
    // Scrolling first keeps the cell's visual rectangle inside the viewport, where the mouse
    // events land.
    w.DBGrid1->scrollTo(cell);
    const QPoint at = w.DBGrid1->visualRect(cell).center();
    // What the window system delivers: press, release, double-click, release.
    QTest::mouseClick(w.DBGrid1->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(w.DBGrid1->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(w.DBGrid1->viewport(), Qt::LeftButton, {}, at);
}

}  // namespace

// One temporary directory serves the whole run, while each test gets a fresh fixture database and
// window through init, form and cleanup.
class TestQueryPage : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    // Recreated in init so edits and dropped tables in one test do not reach the next.
    std::unique_ptr<FixtureDb> db_;
    std::unique_ptr<TForm1> w_;
    QStringList loads_;  // every statement ADOQuery1 opened, in order

    // Creates the window and runs FormCreate before connecting to opened, so loads made during
    // creation are not recorded. It shows the window and waits for exposure so that real mouse
    // clicks and isVisible checks work. A missing exposure only warns. Calling it again replaces
    // the previous window.
    TForm1& form() {
        w_ = std::make_unique<TForm1>();
        w_->FormCreate();
        connect(w_->ADOQuery1, &vt::TADOQuery::opened, this,
                [this] { loads_ << w_->ADOQuery1->SQL(); });
        w_->show();
        if (!QTest::qWaitForWindowExposed(w_.get())) qWarning("main window not exposed");
        return *w_;
    }

  private slots:
    void initTestCase() {
        // Points the executable directory at the temporary directory, so the ini file and the
        // database are created there.
        vt::setExeDirOverride(dir_.path());
        // Set once for the whole run, before any window exists.
        vt::TCppWebBrowser::setWebAddressesEnabled(false);
    }
    void init() {
        // Removes the saved settings so each test starts from the window's defaults.
        QFile::remove(dir_.filePath(QStringLiteral("QMRD.ini")));
        db_ = std::make_unique<FixtureDb>(dir_.path(), fixture());
        loads_.clear();
        // Answers any confirmation with yes for the test that follows.
        vt::setConfirmationAnswer(true);
    }
    void cleanup() {
        // The window is released before the database it reads.
        w_.reset();
        db_.reset();
    }

    void itemLoadsAfterShowHandlerLoad_data();
    void itemLoadsAfterShowHandlerLoad();
    void sectionHeaderLoadsOnlyWhenHidden();
    void filterMessagesAndTrimming();
    void filtersAccumulateUntilNextLoad();
    void keywordWithQuoteMatchesLiterally();
    void failedLoadLeavesGridAndPickerEmpty();
    void sortAlternatesAcrossColumns();
    void filterAfterSortStartsPlain();
    void editWrittenBackAndReadAfterReload();
    void lookUp_data();
    void lookUp();
    void lookUpIgnoresSortMarker();
    void doubleClickWithoutResultDoesNothing();
    void splashOverMainWindow();
    void splashTimerNotRestartedAndDocumentCompleteCloses();
};

// Each row gives the item's index in section 0, the statement it should load and the field order
// the grid and picker should show.
void TestQueryPage::itemLoadsAfterShowHandlerLoad_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QStringList>("columns");
    QTest::newRow("高校简介") << 0 << vt::sql::kLoadUniversities
                              << QStringList{"校名",     "所在地",   "院校特色",
                                             "高校隶属", "办学层次", "学校网址"};
    QTest::newRow("历年分数线") << 1 << vt::sql::kLoadSchoolLines
                                << QStringList{"校名", "分科", "年份",     "最低",
                                               "最高", "平均", "录取人数", "录取批次"};
    QTest::newRow("专业分数线") << 2 << vt::sql::kLoadMajorLines
                                << QStringList{"专业名称", "校名", "平均分", "最高分",
                                               "考生地区", "科别", "年份",   "批次"};
    QTest::newRow("浙江批次线") << 3 << vt::sql::kLoadBatchLines
                                << QStringList{"年份", "考生所在地", "文理分科", "批次名称",
                                               "最低控制分数线"};
    QTest::newRow("学科评诂") << 4 << vt::sql::kLoadDisciplines
                              << QStringList{"学科类别", "学科代码", "学科名称",  "学校代码",
                                             "校名",     "评估结果", "位次百分位"};
}

void TestQueryPage::itemLoadsAfterShowHandlerLoad() {
    QFETCH(int, item);
    QFETCH(QString, statement);
    QFETCH(QStringList, columns);
    MessageRecorder recorder;
    TForm1& w = form();
    // The window opens on the other tab sheet, so the first item click finds the query page
    // hidden.
    QCOMPARE(w.bsSkinPageControl1->currentWidget(), w.bsSkinTabSheet2);

    w.bsSkinButtonsBar1->itemButton(0, item)->click();
    QCOMPARE(w.bsSkinPageControl1->currentWidget(), w.bsSkinTabSheet1);
    QVERIFY(w.DBGrid1->isVisible());  // the page itself shows, not only its index
    // The page was hidden: its show handler loads 高校录 first, then the item its table.
    QCOMPARE(loads_, (QStringList{vt::sql::kLoadUniversities, statement}));
    QCOMPARE(w.QuerySql, statement);
    QVERIFY(!w.FilterApplied);
    QCOMPARE(captions(w), columns);
    QCOMPARE(pickerItems(w), columns);
    // After a load the picker lists the fields but has nothing selected.
    QCOMPARE(w.bsSkinComboBox1->currentText(), QString());
    QVERIFY(w.DBGrid1Model->rowCount() > 0);

    // Shown already: the item loads once.
    loads_.clear();
    w.bsSkinButtonsBar1->itemButton(0, item)->click();
    QCOMPARE(loads_, QStringList{statement});
    QCOMPARE(recorder.count(), 0);
}

void TestQueryPage::sectionHeaderLoadsOnlyWhenHidden() {
    TForm1& w = form();
    // The query page is hidden at first, so the header click loads 高校录 through the show handler;
    // the second click finds it shown and loads nothing.
    w.bsSkinButtonsBar1->sectionButton(0)->click();
    QCOMPARE(loads_, QStringList{vt::sql::kLoadUniversities});
    // All seven fixture rows.
    QCOMPARE(w.DBGrid1Model->rowCount(), 7);
    w.bsSkinButtonsBar1->sectionButton(0)->click();
    QCOMPARE(loads_.size(), 1);
}

void TestQueryPage::filterMessagesAndTrimming() {
    MessageRecorder recorder;
    TForm1& w = form();
    // Calls the item handler directly; clearing loads afterwards leaves only the filter's own
    // loads to be counted.
    w.bsSkinButtonsBar1Sections0Items0Click();
    loads_.clear();

    // Nothing picked: only the column message, whatever the keyword; the box is trimmed first.
    w.bsSkinEdit1->setText(" \t ");
    w.bsSkinButton1->click();
    QCOMPARE(recorder.texts(), QStringList{kColumnMessage});
    QCOMPARE(recorder.messages().at(0).kind, vt::MessageKind::App);
    QCOMPARE(w.bsSkinEdit1->text(), QString());

    recorder.clear();
    pick(w, "所在地");
    w.bsSkinEdit1->setText("   ");
    w.bsSkinButton1->click();
    QCOMPARE(recorder.texts(), QStringList{kKeywordMessage});
    QCOMPARE(recorder.messages().at(0).kind, vt::MessageKind::App);
    QCOMPARE(w.bsSkinEdit1->text(), QString());
    // Neither message case loads anything or changes the stored statement.
    QVERIFY(loads_.isEmpty());
    QCOMPARE(w.QuerySql, vt::sql::kLoadUniversities);
    QVERIFY(!w.FilterApplied);

    recorder.clear();
    // The trimmed keyword goes inside like '%…%', and the filtered statement is loaded once.
    w.bsSkinEdit1->setText("  浙江\t ");
    w.bsSkinButton1->click();
    QCOMPARE(recorder.count(), 0);
    QCOMPARE(w.bsSkinEdit1->text(), QString("浙江"));
    QCOMPARE(w.QuerySql, vt::sql::kLoadUniversities + " where 所在地 like '%浙江%'");
    QCOMPARE(loads_, QStringList{w.QuerySql});
    // The four rows whose 所在地 contains 浙江.
    QCOMPARE(columnOf(w, 0).size(), 4);
}

void TestQueryPage::filtersAccumulateUntilNextLoad() {
    MessageRecorder recorder;
    TForm1& w = form();
    w.bsSkinButtonsBar1Sections0Items0Click();
    pick(w, "所在地");
    w.bsSkinEdit1->setText("浙江");
    w.bsSkinButton1->click();
    QVERIFY(w.FilterApplied);

    pick(w, "办学层次");
    // The second radio button turns the condition into not like.
    w.RadioButton2->setChecked(true);
    w.bsSkinEdit1->setText("专科");
    w.bsSkinButton1->click();
    // The second filter is appended to the stored statement with and, instead of replacing it.
    const QString twice =
        vt::sql::kLoadUniversities + " where 所在地 like '%浙江%' and 办学层次 not like '%专科%'";
    QCOMPARE(w.QuerySql, twice);
    QVERIFY(w.FilterApplied);
    QCOMPARE(loads_.last(), twice);
    QStringList names = columnOf(w, 0);
    names.sort();
    // Four 浙江 rows minus the 专科 row leaves three. The names are sorted because the engine's order
    // is not asserted.
    QCOMPARE(names, (QStringList{"宁波大学", "浙江大学", "浙江工业大学"}));
    // The filter leaves the picker as it is.
    QCOMPARE(w.bsSkinComboBox1->currentText(), QString("办学层次"));
    QCOMPARE(w.bsSkinComboBox1->count(), 6);

    // A load starts again with a where clause; the radio buttons and the keyword stay.
    w.bsSkinButtonsBar1Sections0Items0Click();
    QCOMPARE(w.QuerySql, vt::sql::kLoadUniversities);
    QVERIFY(!w.FilterApplied);
    // The reload drops both conditions and shows all seven rows again.
    QCOMPARE(w.DBGrid1Model->rowCount(), 7);
    QVERIFY(w.RadioButton2->isChecked());
    QCOMPARE(w.bsSkinEdit1->text(), QString("专科"));
    pick(w, "高校隶属");
    w.bsSkinEdit1->setText("教育部");
    w.bsSkinButton1->click();
    // The radio button is still on not like. Seven rows minus the two 教育部 rows gives five, and the
    // row with an empty 高校隶属 is kept.
    QCOMPARE(w.QuerySql, vt::sql::kLoadUniversities + " where 高校隶属 not like '%教育部%'");
    QCOMPARE(w.DBGrid1Model->rowCount(), 5);
    QCOMPARE(recorder.count(), 0);
}

// A keyword containing a single quote must still match the one row that has it, with no error
// message.
void TestQueryPage::keywordWithQuoteMatchesLiterally() {
    MessageRecorder recorder;
    TForm1& w = form();
    w.bsSkinButtonsBar1Sections0Items0Click();
    pick(w, "校名");
    w.bsSkinEdit1->setText("O'Neil");
    w.bsSkinButton1->click();
    QCOMPARE(recorder.count(), 0);
    QCOMPARE(columnOf(w, 0), QStringList{"O'Neil学院"});
    QCOMPARE(w.bsSkinEdit1->text(), QString("O'Neil"));  // the box keeps what was typed
}

void TestQueryPage::failedLoadLeavesGridAndPickerEmpty() {
    MessageRecorder recorder;
    // Dropping the table makes the 批次线 item's load fail.
    db_->exec({QStringLiteral("drop table 批次线")});
    TForm1& w = form();
    w.bsSkinButtonsBar1Sections0Items0Click();
    // A good load fills the picker, so the failed load below is what empties it.
    QCOMPARE(w.bsSkinComboBox1->count(), 6);
    w.bsSkinButtonsBar1Sections0Items3Click();
    QCOMPARE(recorder.texts(), QStringList{"读取数据出错！"});
    // A failed load reports with the System kind, while input messages use App.
    QCOMPARE(recorder.messages().at(0).kind, vt::MessageKind::System);
    QVERIFY(!w.ADOQuery1->Active());
    QCOMPARE(w.DBGrid1Model->columnCount(), 0);
    QCOMPARE(w.bsSkinComboBox1->count(), 0);
    // The failed statement stays stored, and no filter is marked.
    QCOMPARE(w.QuerySql, vt::sql::kLoadBatchLines);
    QVERIFY(!w.FilterApplied);

    recorder.clear();
    // With the picker emptied, the filter reports the missing column.
    w.bsSkinButton1->click();
    QCOMPARE(recorder.texts(), QStringList{kColumnMessage});
    // A title click without a result does nothing.
    w.DBGrid1TitleClick(0);
    QCOMPARE(w.DBGrid1Tag, 0);
}

// DBGrid1Tag is one direction toggle shared by all columns. At 0 a title click sorts ascending (△,
// red) and sets it to 1. At 1 the click sorts descending (▽, green) and sets it to 0.
void TestQueryPage::sortAlternatesAcrossColumns() {
    MessageRecorder recorder;
    TForm1& w = form();
    w.bsSkinButtonsBar1Sections0Items1Click();  // 各高校历年分数线: 最低 is numeric
    const int low = columnNamed(w, "最低");
    const int name = columnNamed(w, "校名");
    QCOMPARE(w.DBGrid1Tag, 0);

    clickTitle(w, low);
    QCOMPARE(w.ADOQuery1->Sort(), QString("最低 ASC"));
    QCOMPARE(columnOf(w, low), (QStringList{"580", "650"}));
    QCOMPARE(w.DBGrid1Model->titleCaption(low), QString("最低 △"));
    QCOMPARE(w.DBGrid1Model->index(0, low).data(Qt::ForegroundRole).value<QColor>(),
             QColor(255, 0, 0));
    // Only the sorted column gets a foreground colour.
    QVERIFY(!w.DBGrid1Model->index(0, name).data(Qt::ForegroundRole).isValid());
    QCOMPARE(w.DBGrid1Tag, 1);

    clickTitle(w, low);
    QCOMPARE(columnOf(w, low), (QStringList{"650", "580"}));
    QCOMPARE(w.DBGrid1Model->titleCaption(low), QString("最低 ▽"));
    QCOMPARE(w.DBGrid1Model->columnColor(low), QColor(0, 128, 0));
    QCOMPARE(w.DBGrid1Tag, 0);

    // Title A ascending, then title B descending at its first click; A keeps its marker.
    clickTitle(w, low);
    // The earlier click on 最低 left the tag at 1, so 校名's first click sorts descending.
    clickTitle(w, name);
    QCOMPARE(w.ADOQuery1->Sort(), QString("校名 DESC"));
    QCOMPARE(columnOf(w, name), (QStringList{"浙江大学", "宁波大学"}));  // pinyin, descending
    QCOMPARE(w.DBGrid1Model->titleCaption(name), QString("校名 ▽"));
    QCOMPARE(w.DBGrid1Model->columnColor(name), QColor(0, 128, 0));
    // The previously sorted column keeps its marker and colour; only the newly clicked one
    // changes.
    QCOMPARE(w.DBGrid1Model->titleCaption(low), QString("最低 △"));
    QCOMPARE(w.DBGrid1Model->columnColor(low), QColor(255, 0, 0));
    QCOMPARE(w.DBGrid1Tag, 0);
    QCOMPARE(pickerItems(w).first(), QString("校名"));  // the picker keeps the field names
    QCOMPARE(recorder.count(), 0);
}

void TestQueryPage::filterAfterSortStartsPlain() {
    TForm1& w = form();
    w.bsSkinButtonsBar1Sections0Items0Click();
    // The order the engine returns without any sort.
    const QStringList engineOrder = columnOf(w, 0);
    clickTitle(w, 0);
    QVERIFY(columnOf(w, 0) != engineOrder);
    QCOMPARE(w.DBGrid1Tag, 1);

    pick(w, "办学层次");
    w.bsSkinEdit1->setText("本科");
    w.bsSkinButton1->click();
    // The filter reloads in engine order with no sort, so the expected list is the unsorted one
    // minus the two 专科 rows.
    QStringList expected = engineOrder;
    expected.removeAll("   ");
    expected.removeAll("杭州职业技术学院");
    QCOMPARE(columnOf(w, 0), expected);
    QCOMPARE(w.DBGrid1Model->titleCaption(0), QString("校名"));
    // The marker and colour of the old sort are cleared along with the query's Sort.
    QVERIFY(!w.DBGrid1Model->columnColor(0).isValid());
    QCOMPARE(w.ADOQuery1->Sort(), QString());

    // The alternation goes on from the stored direction.
    clickTitle(w, 0);
    // The tag was still 1 from the sort before the filter, so this first click sorts descending.
    QCOMPARE(w.DBGrid1Model->titleCaption(0), QString("校名 ▽"));
    QCOMPARE(w.DBGrid1Tag, 0);
}

void TestQueryPage::editWrittenBackAndReadAfterReload() {
    MessageRecorder recorder;
    TForm1& w = form();
    w.bsSkinButtonsBar1Sections0Items0Click();
    // 宁波大学 starts with a null 院校特色, so the new text is clearly visible.
    const int row = rowWhere(w, "校名", "宁波大学");
    const QModelIndex cell = w.DBGrid1Model->index(row, columnNamed(w, "院校特色"));
    w.DBGrid1->setCurrentIndex(cell);
    w.DBGrid1->edit(cell);
    auto* editor = w.DBGrid1->findChild<QLineEdit*>();
    QVERIFY(editor);
    editor->setText("双一流");
    // Return commits the editor. QTRY_COMPARE then polls until the model shows the new value.
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(cell.data().toString(), QString("双一流"));

    w.bsSkinButtonsBar1Sections0Items0Click();
    const int again = rowWhere(w, "校名", "宁波大学");
    QCOMPARE(w.DBGrid1Model->index(again, columnNamed(w, "院校特色")).data().toString(),
             QString("双一流"));
    // Reads the database directly to show that the edit was written to the table, not only held by
    // the model.
    QCOMPARE(db_->rows("select 院校特色 from 高校录 where 校名 = '宁波大学'").value(0).value(0),
             QVariant(QString("双一流")));

    // A number column refuses text: the message shows and the stored value stays.
    w.bsSkinButtonsBar1Sections0Items3Click();
    const QModelIndex line = w.DBGrid1Model->index(0, columnNamed(w, "最低控制分数线"));
    // setData reports the refusal by returning false, and shows exactly one message of the Plain
    // kind.
    QVERIFY(!w.DBGrid1Model->setData(line, "很高"));
    QCOMPARE(recorder.count(), 1);
    QCOMPARE(recorder.messages().at(0).kind, vt::MessageKind::Plain);
    // The fixture's value for this row.
    QCOMPARE(line.data().toString(), QString("577.5"));
}

// Each row names the item to load, a field and value that locate the row, the field whose cell is
// double-clicked, and the address expected.
void TestQueryPage::lookUp_data() {
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("keyField");
    QTest::addColumn<QString>("keyValue");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("address");  // empty: no navigation
    QTest::newRow("site") << 0 << "校名"
                          << "浙江大学"
                          << "学校网址"
                          << "http://www.zju.edu.cn";
    // A null or empty site falls back to searching for the school name.
    QTest::newRow("empty site searches the name") << 0 << "校名"
                                                  << "宁波大学"
                                                  << "学校网址" << kSearch + "宁波大学";
    // The site column still navigates even when the row's name is blank.
    QTest::newRow("site of a blank name") << 0 << "校名"
                                          << "   "
                                          << "学校网址"
                                          << "http://blank.cn";
    QTest::newRow("name in 高校录") << 0 << "校名"
                                    << "浙江大学"
                                    << "校名" << kItem + "浙江大学";
    // The row is located by its site because its name is three spaces; double-clicking that blank
    // name navigates nowhere.
    QTest::newRow("blank name") << 0 << "学校网址"
                                << "blank.cn"
                                << "校名"
                                << "";
    // Columns other than the name and site navigate nowhere.
    QTest::newRow("other column") << 0 << "校名"
                                  << "浙江大学"
                                  << "所在地"
                                  << "";
    QTest::newRow("name in 各高校历年分数线") << 1 << "分科"
                                              << "文科"
                                              << "校名" << kItem + "宁波大学";
    // The stored name has surrounding spaces; the address uses the trimmed name.
    QTest::newRow("name in 专业分数线 trimmed") << 2 << "专业名称"
                                                << "计算机"
                                                << "校名" << kItem + "中国美术学院";
    QTest::newRow("other column in 专业分数线") << 2 << "专业名称"
                                                << "计算机"
                                                << "专业名称"
                                                << "";
    QTest::newRow("name in 学科评估") << 4 << "学科代码"
                                      << "0812"
                                      << "校名" << kItem + "浙江大学";
    // 批次线 has no 校名 column, so no cell there navigates.
    QTest::newRow("batch lines have no name") << 3 << "年份"
                                              << "2017"
                                              << "考生所在地"
                                              << "";
}

void TestQueryPage::lookUp() {
    QFETCH(int, item);
    QFETCH(QString, keyField);
    QFETCH(QString, keyValue);
    QFETCH(QString, field);
    QFETCH(QString, address);
    MessageRecorder recorder;
    TForm1& w = form();
    w.bsSkinButtonsBar1->itemButton(0, item)->click();
    const int row = rowWhere(w, keyField, keyValue);
    const int column = columnNamed(w, field);
    QVERIFY(row >= 0 && column >= 0);
    // Counts earlier navigations so that exactly one new navigation, or none, can be checked.
    const int before = w.CppWebBrowser1->navigations().size();

    doubleClickCell(w, row, column);
    // The double-click also makes that cell current.
    QCOMPARE(w.DBGrid1->currentIndex(), w.DBGrid1Model->index(row, column));
    QVERIFY(w.Form3->isVisible());  // shown first, on every double-click
    if (address.isEmpty()) {
        QCOMPARE(w.CppWebBrowser1->navigations().size(), before);
        QCOMPARE(w.bsSkinPageControl1->currentWidget(), w.bsSkinTabSheet1);
    } else {
        // A navigation switches to the browser's tab sheet and shows the browser.
        QCOMPARE(w.CppWebBrowser1->navigations().size(), before + 1);
        QCOMPARE(w.CppWebBrowser1->navigations().last(), address);
        QCOMPARE(w.bsSkinPageControl1->currentWidget(), w.bsSkinTabSheet2);
        QVERIFY(w.CppWebBrowser1->isVisible());
    }
    // The double-click is the look-up's, not an edit.
    for (QLineEdit* editor : w.DBGrid1->findChildren<QLineEdit*>()) QVERIFY(!editor->isVisible());
    QCOMPARE(recorder.count(), 0);
}

void TestQueryPage::lookUpIgnoresSortMarker() {
    TForm1& w = form();
    // 专业分数线 holds one row, so row 0 is the 中国美术学院 row.
    w.bsSkinButtonsBar1Sections0Items2Click();
    const int name = columnNamed(w, "校名");
    clickTitle(w, name);
    // The caption now carries the marker, yet the look-up below still treats the column as 校名.
    QCOMPARE(w.DBGrid1Model->titleCaption(name), QString("校名 △"));
    doubleClickCell(w, 0, name);
    QCOMPARE(w.CppWebBrowser1->navigations().last(), kItem + "中国美术学院");
}

void TestQueryPage::doubleClickWithoutResultDoesNothing() {
    MessageRecorder recorder;
    TForm1& w = form();
    w.bsSkinButtonsBar1Sections0Items0Click();
    // With the query closed there is no result, so neither a real double-click nor a direct call
    // of the handler may show the splash, start its timer or navigate.
    w.ADOQuery1->Close();
    const int before = w.CppWebBrowser1->navigations().size();
    QTest::mouseDClick(w.DBGrid1->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    w.DBGrid1DblClick();
    QVERIFY(!w.Form3->isVisible());
    QVERIFY(!w.Form3->Timer1->isActive());
    QCOMPARE(w.CppWebBrowser1->navigations().size(), before);
    QCOMPARE(w.bsSkinPageControl1->currentWidget(), w.bsSkinTabSheet1);
    QCOMPARE(recorder.count(), 0);
}

void TestQueryPage::splashOverMainWindow() {
    TForm1& w = form();
    // The window's starting geometry, from which the splash position is derived.
    QCOMPARE(w.pos(), QPoint(96, 54));
    QCOMPARE(w.size(), QSize(1104, 644));
    w.bsSkinButtonsBar1Sections0Items0Click();
    doubleClickCell(w, 0, columnNamed(w, "所在地"));
    QVERIFY(w.Form3->isVisible());
    // The splash is centred on the main window: x = 96 + (1104 - 334) / 2 = 481, y = 54 + (644 -
    // 268) / 2 = 242.
    QCOMPARE(w.Form3->frameGeometry(), QRect(481, 242, 334, 268));
    QVERIFY(w.Form3->isWindow());
    // It is a separate top-level window, yet the main window is its parent.
    QCOMPARE(w.Form3->parentWidget(), &w);

    // A main window narrower than the splash: (299 - 334) / 2 truncates to -17.
    w.Form3->close();
    w.resize(299, 644);
    QCOMPARE(w.width(), 299);
    // Column 1 is 所在地, so calling the handler only shows the splash, and no navigation happens.
    w.DBGrid1->setCurrentIndex(w.DBGrid1Model->index(0, 1));
    w.DBGrid1DblClick();
    // x = 96 - 17 = 79. The height is unchanged, so y stays at 242.
    QCOMPARE(w.Form3->frameGeometry(), QRect(96 - 17, 242, 334, 268));
}

void TestQueryPage::splashTimerNotRestartedAndDocumentCompleteCloses() {
    TForm1& w = form();
    w.bsSkinButtonsBar1Sections0Items0Click();
    const int place = columnNamed(w, "所在地");
    doubleClickCell(w, 0, place);
    // Showing the splash starts its timer.
    QVERIFY(w.Form3->Timer1->isActive());
    // Lets the running count drop, so the bound below shows that the second double-click did not
    // reset it.
    QTest::qWait(600);
    doubleClickCell(w, 1, place);  // visible: neither moved nor restarted
    QVERIFY(w.Form3->Timer1->remainingTime() <= 4700);

    // The document signal hides the splash but does not stop its timer.
    emit w.CppWebBrowser1->DocumentComplete();
    QVERIFY(!w.Form3->isVisible());
    QVERIFY(w.Form3->Timer1->isActive());  // the document leaves the timer alone

    // Shown again while the count runs: the count is not restarted.
    doubleClickCell(w, 2, place);
    QVERIFY(w.Form3->isVisible());
    QVERIFY(w.Form3->Timer1->remainingTime() <= 4700);

    // Document-complete while the splash is hidden changes nothing.
    w.Form3->close();
    // The timer keeps running after this signal, just as it did after the splash closed.
    emit w.CppWebBrowser1->DocumentComplete();
    QVERIFY(!w.Form3->isVisible());
    QVERIFY(w.Form3->Timer1->isActive());
}

VT_APP_TEST_MAIN(TestQueryPage)
#include "tst_query.moc"
