/*
 * Tests the fitting page of the main window: reading the reference batch lines from 拟合批次线 when the
 * page is shown, confirming the current lines with Button7 into QMRD.ini, the live checks that
 * turn number boxes red, and the fitting that Button1 runs to fill StringGrid1 from 平行投档分数线（普通类）.
 * Each test gets a fresh temporary directory as the executable directory, and most build a fixture
 * database from the shared schema, the reference lines and any extra statements. A Recorder takes
 * the place of the message sink and notes the boxes' colours at each message, so the order of
 * colouring and telling is checked. Zero-delay timers act in the middle of a fill, which shows
 * that the fill lets the event loop run between rows and reacts to a second press, a page switch,
 * a close and deletion of the window.
 */
#include <QFile>
#include <QPointer>
#include <QSignalBlocker>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "app/TForm1.h"
#include "platform/ExeDir.h"
#include "support/AppTestMain.h"
#include "support/FixtureDb.h"
#include "ui/Dialogs.h"

// The fitting page: reference batch lines, "确定", the box checks, the fitting and its grid.
namespace {

// The three message texts that the page tests expect: completion, a failed read, and inconsistent
// rows in 拟合批次线.
const QString kDone = QStringLiteral("志愿方案拟合完成！");
const QString kReadError = QStringLiteral("读取数据出错！");
const QString kLinesError = QStringLiteral("拟合批次线数据库数据错误！");

// The colour a box's text is drawn in, compared against red or against normalColor() to tell
// whether a check flagged the box.
QColor textColor(const QLineEdit* box) { return box->palette().color(QPalette::Text); }
// The colour a box has when no check has flagged it: the application palette's ButtonText, not the
// box's own Text role.
QColor normalColor() { return QApplication::palette().color(QPalette::ButtonText); }

// Gives an empty string for a cell without an item, so untouched cells and cleared cells compare
// the same.
QString cell(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

QStringList gridRow(const QTableWidget* grid, int row) {
    QStringList out;
    for (int column = 0; column < grid->columnCount(); ++column) out << cell(grid, row, column);
    return out;
}

// The blocker keeps the box's change handler from running, so the text goes in without a check, a
// red colour or a message.
void setQuietly(QLineEdit* box, const QString& text) {
    const QSignalBlocker blocker(box);
    box->setText(text);
}

// Records every message with the colours of the number boxes at the moment it is shown, so
// the order of "turn red" and "tell the user" is visible.
struct Shown {
    // The message as shown, with the text colours of Edit2, Edit3 and the chosen box at that
    // moment; colours stay invalid when no form is set.
    vt::Message message;
    QColor edit2, edit3, box;
};

// Sends every message into `shown` from construction until destruction, when an empty sink is
// installed; messages raised before a Recorder exists are not seen, which some tests use to leave
// setup messages out.
class Recorder {
  public:
    Recorder() {
        // Colours are read only when `form` is set, and the box's only when `box` is too; QPointer
        // members become null if the widgets are destroyed, so the lambda skips them.
        vt::setMessageSink([this](const vt::Message& m) {
            Shown s{m, {}, {}, {}};
            if (form) {
                s.edit2 = textColor(form->Edit2);
                s.edit3 = textColor(form->Edit3);
                if (box) s.box = textColor(box);
            }
            shown.append(s);
        });
    }
    ~Recorder() { vt::setMessageSink({}); }
    QStringList texts() const {
        QStringList out;
        for (const Shown& s : shown) out << s.message.text;
        return out;
    }
    QList<Shown> shown;
    QPointer<TForm1> form;
    QPointer<QLineEdit> box;
};

// Besides the three 2017 lines there is a 2016 本科一批 row of 999 and a 2017 本科四批 row; the "three
// lines" case reads 580/490/350, so neither of them is picked up.
QStringList referenceLines() {
    return {
        QStringLiteral("insert into 拟合批次线 values ('2017','本科一批',580),"
                       "('2017','本科二批',490),('2017','本科三批',350),"
                       "('2016','本科一批',999),('2017','本科四批',111)")};
}

// Four schools; the filled grid in fillsTheGrid lists only 甲, 乙 and 丙 in falling 分数线 order, so 丁大学
// (700, rank 800) is never one of its rows.
QStringList scoreLines() {
    return {
        QStringLiteral("insert into 平行投档分数线（普通类） values "
                       "('甲大学','计算机',680,2500),('乙大学','数学',650,3500),"
                       "('丙大学','物理',600,5000),('丁大学','化学',700,800)")};
}

// Sixty rows that every fitting of score 660 and rank 3000 selects.
QStringList manyScoreLines() {
    QStringList out;
    for (int j = 0; j < 60; ++j)
        out << QStringLiteral("insert into 平行投档分数线（普通类） values ('校%1','专业%1',%2,%3)")
                   .arg(j)
                   .arg(680 - j)
                   .arg(3000 + 10 * j);
    return out;
}

// The exact statement expected for score 660, rank 3000 and count 100 with the lines from
// prepare(); the count appears as the Top value.
const QString kExampleStatement = QStringLiteral(
    "select Top 100 校名,专业名称,分数线,位次 from 平行投档分数线（普通类） where 分数线 <= "
    "689.586192016602 or 位次 >= 2970 Order by 分数线 desc");

}  // namespace

class TestFitting : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir_;

    // The extra statements run after the reference rows are inserted, so a test can update, delete
    // or drop them.
    void makeDatabase(const QStringList& extra) {
        vt::test::FixtureDb(dir_->path(), vt::test::FixtureDb::schema() + referenceLines() + extra);
    }
    std::unique_ptr<TForm1> makeForm() {
        auto form = std::make_unique<TForm1>();
        form->FormCreate();
        return form;
    }
    // Lines 600/500/400 confirmed, the page shown (2017 lines 580/490/350 read), score 660,
    // rank 3000, the given count.
    void prepare(TForm1& form, const QString& count) {
        form.BatchLineNow1 = 600;
        form.BatchLineNow2 = 500;
        form.BatchLineNow3 = 400;
        form.showPage(form.bsSkinTabSheet4);
        // Showing the page must have read the 2017 本科三批 line; a QCOMPARE failing here returns only
        // from prepare(), which is why callers check QTest::currentTestFailed() afterwards.
        QCOMPARE(form.BatchLineFit3, 350.0f);
        setQuietly(form.Edit2, QStringLiteral("660"));
        setQuietly(form.Edit3, QStringLiteral("3000"));
        // findText returns -1 for a count not in the list, which clears the selection and makes
        // the next comparison fail.
        form.ComboBox3->setCurrentIndex(form.ComboBox3->findText(count));
        QCOMPARE(form.ComboBox3->currentText(), count);
    }
    // Empty when the file does not exist, so a missing file and an empty file read alike.
    QByteArray settingsBytes() {
        QFile f(dir_->filePath(QStringLiteral("QMRD.ini")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

  private slots:
    void initTestCase() { vt::TCppWebBrowser::setWebAddressesEnabled(false); }
    // No database is made here, so a test that does not call makeDatabase, such as noDatabaseFile,
    // runs without one.
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        vt::setExeDirOverride(dir_->path());
    }
    void cleanup() { dir_.reset(); }

    // ---- batch lines ----

    void showingThePageReadsTheReferenceLines_data() {
        // Each case runs `change` after the reference rows are in, then lists the messages shown
        // and the three lines read, with 0 for each batch whose read failed.
        QTest::addColumn<QStringList>("change");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<float>("fit1");
        QTest::addColumn<float>("fit2");
        QTest::addColumn<float>("fit3");
        QTest::newRow("three lines")
            << QStringList() << QStringList() << 580.0f << 490.0f << 350.0f;
        // A second 本科二批 row zeroes only that batch and reports the line data as wrong, while 本科一批
        // and 本科三批 are still read: each batch is read separately.
        QTest::newRow("two rows for one batch")
            << QStringList{"insert into 拟合批次线 values ('2017','本科二批',491)"}
            << QStringList{kLinesError} << 580.0f << 0.0f << 350.0f;
        QTest::newRow("no row for a batch")
            << QStringList{"delete from 拟合批次线 where 批次 = '本科一批'"}
            << QStringList{kLinesError} << 0.0f << 490.0f << 350.0f;
        QTest::newRow("line stored as text")
            << QStringList{"update 拟合批次线 set 分数 = '583.5' where 批次 = '本科一批'"}
            << QStringList() << 583.5f << 490.0f << 350.0f;
        QTest::newRow("line not a number")
            << QStringList{"update 拟合批次线 set 分数 = 'abc' where 批次 = '本科三批'"}
            << QStringList{kReadError} << 580.0f << 490.0f << 0.0f;
        QTest::newRow("line empty")
            << QStringList{"update 拟合批次线 set 分数 = null where 批次 = '本科二批'"}
            << QStringList{kReadError} << 580.0f << 0.0f << 350.0f;
        // 1e39 is a valid number for the database but beyond a float's largest value (about
        // 3.4e38), so it is a read error like 'abc' and null, while text holding a number is
        // accepted.
        QTest::newRow("line beyond single")
            << QStringList{"update 拟合批次线 set 分数 = 1e39 where 批次 = '本科二批'"}
            << QStringList{kReadError} << 580.0f << 0.0f << 350.0f;
        QTest::newRow("no table") << QStringList{"drop table 拟合批次线"}
                                  << QStringList{kReadError, kReadError, kReadError} << 0.0f << 0.0f
                                  << 0.0f;
    }
    void showingThePageReadsTheReferenceLines() {
        QFETCH(QStringList, change);
        QFETCH(QStringList, messages);
        QFETCH(float, fit1);
        QFETCH(float, fit2);
        QFETCH(float, fit3);
        makeDatabase(change);
        Recorder rec;
        auto form = makeForm();
        // Earlier values do not survive a failed read.
        form->BatchLineFit1 = form->BatchLineFit2 = form->BatchLineFit3 = 1;
        form->showPage(form->bsSkinTabSheet4);
        QCOMPARE(rec.texts(), messages);
        for (const Shown& s : rec.shown) QCOMPARE(s.message.kind, vt::MessageKind::System);
        QCOMPARE(form->BatchLineFit1, fit1);
        QCOMPARE(form->BatchLineFit2, fit2);
        QCOMPARE(form->BatchLineFit3, fit3);
        // The ADO query is closed again after a successful read and after a failure.
        QVERIFY(!form->ADO->Active());  // closed after reads and after failures
    }

    void showingThePageFillsTheGroup() {
        makeDatabase({});
        Recorder rec;
        auto form = makeForm();
        // Edit4 shows the default 0; a negative line such as -12 is shown as it is and keeps the
        // normal colour.
        form->BatchLineNow2 = 577.5f;
        form->BatchLineNow3 = -12;
        form->showPage(form->bsSkinTabSheet4);
        // The group's title is this year's number followed by 年批次线.
        QCOMPARE(form->GroupBox1->title(), form->CurrentYear + QStringLiteral("年批次线"));
        QCOMPARE(form->CurrentYear, QString::number(QDate::currentDate().year()));
        QCOMPARE(form->Edit4->text(), QStringLiteral("0"));
        QCOMPARE(form->Edit5->text(), QStringLiteral("577.5"));
        QCOMPARE(form->Edit6->text(), QStringLiteral("-12"));
        QCOMPARE(textColor(form->Edit6), normalColor());
        // With the fitting page shown, every other tab of the page control is hidden.
        for (int i = 0; i < form->bsSkinPageControl1->count(); ++i)
            if (form->bsSkinPageControl1->widget(i) != form->bsSkinTabSheet4)
                QVERIFY(!form->bsSkinPageControl1->isTabVisible(i));
        QVERIFY(rec.shown.isEmpty());
    }

    // No database file at all: each of the three batch reads reports a read error and the lines
    // stay 0.
    void noDatabaseFile() {
        Recorder rec;
        auto form = makeForm();
        form->showPage(form->bsSkinTabSheet4);
        QCOMPARE(rec.texts(), QStringList({kReadError, kReadError, kReadError}));
        QCOMPARE(form->BatchLineFit1, 0.0f);
        form->showPage(form->bsSkinTabSheet2);
        form->showPage(form->bsSkinTabSheet4);
        // Each showing of the page reads again, so leaving and coming back gives three more
        // messages.
        QCOMPARE(rec.shown.size(), 6);  // again at every showing
    }

    // 590.1 as a float widens to 590.0999755859375, written to QMRD.ini with 15 significant digits
    // as 590.099975585938 and shown with that same text at the next showing; whole values are
    // written without decimals, with CRLF line ends.
    void confirmedLineComesBackRounded() {
        makeDatabase({});
        Recorder rec;
        auto form = makeForm();
        form->showPage(form->bsSkinTabSheet4);
        form->Edit4->setText(QStringLiteral("590.1"));
        form->Edit5->setText(QStringLiteral("500"));
        form->Edit6->setText(QStringLiteral("400"));
        form->Button7->click();
        QCOMPARE(form->BatchLineNow1, 590.1f);
        QCOMPARE(form->BatchLineNow2, 500.0f);
        QCOMPARE(form->BatchLineNow3, 400.0f);
        const QByteArray ini = settingsBytes();
        QVERIFY2(ini.contains("NYB1=590.099975585938\r\nNYB2=500\r\nNYB3=400\r\n"),
                 ini.constData());
        // Typed but not confirmed: lost at the next showing.
        form->showPage(form->bsSkinTabSheet2);
        // Text typed without pressing Button7 is overwritten by the confirmed value when the page
        // is shown again.
        form->Edit5->setText(QStringLiteral("1"));
        form->showPage(form->bsSkinTabSheet4);
        QCOMPARE(form->Edit4->text(), QStringLiteral("590.099975585938"));
        QCOMPARE(form->Edit5->text(), QStringLiteral("500"));
        QCOMPARE(form->BatchLineNow2, 500.0f);
        QVERIFY(rec.shown.isEmpty());
    }

    // `now1`..`now3` tell how far confirming got: the fields start at 1, 2 and 3, so a field still
    // holding its start value was never assigned.
    void confirmErrorsGoToTheErrorBox_data() {
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("error");
        QTest::addColumn<float>("now1");
        QTest::addColumn<float>("now2");
        QTest::addColumn<float>("now3");
        // The second box fails, yet Now1 is already 600: the boxes are converted and stored in
        // order, and storing stops at the first one that fails.
        QTest::newRow("second box not a number")
            << QStringList{"600", "abc", "400"} << "'abc' is not a valid floating point value."
            << 600.0f << 2.0f << 3.0f;
        QTest::newRow("first box empty")
            << QStringList{"", "500", "400"} << "'' is not a valid floating point value." << 1.0f
            << 2.0f << 3.0f;
        // With the third box out of range, Now1 and Now2 are stored but Now3 keeps 3; in every
        // case no QMRD.ini is written.
        QTest::newRow("third box beyond single")
            << QStringList{"600", "500", "-1e39"} << "'-1e39' 超出单精度数值范围." << 600.0f
            << 500.0f << 3.0f;
    }
    void confirmErrorsGoToTheErrorBox() {
        QFETCH(QStringList, boxes);
        QFETCH(QString, error);
        QFETCH(float, now1);
        QFETCH(float, now2);
        QFETCH(float, now3);
        makeDatabase({});
        auto form = makeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->showPage(form->bsSkinTabSheet4);
        form->BatchLineNow1 = 1;
        form->BatchLineNow2 = 2;
        form->BatchLineNow3 = 3;
        setQuietly(form->Edit4, boxes[0]);
        setQuietly(form->Edit5, boxes[1]);
        setQuietly(form->Edit6, boxes[2]);
        Recorder rec;
        // The click goes through the application object, so the exception from the handler reaches
        // the handler guard and shows in the error box, as a user's click would.
        QTest::mouseClick(form->Button7, Qt::LeftButton);  // through the application object
        QCOMPARE(rec.texts(), QStringList{error});
        QCOMPARE(rec.shown[0].message.kind, vt::MessageKind::Error);
        QCOMPARE(form->BatchLineNow1, now1);
        QCOMPARE(form->BatchLineNow2, now2);
        QCOMPARE(form->BatchLineNow3, now3);
        QVERIFY(!QFile::exists(dir_->filePath(QStringLiteral("QMRD.ini"))));
    }

    // `before` is typed first and its messages are dropped, then `text` is typed; `message` is the
    // one expected (empty for none) and `red` the colour the box ends with.
    void boxCheck_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("red");
        const QString boxError = QStringLiteral("输入错误，请检查重新输入！");
        QTest::newRow("minus alone") << "Edit4"
                                     << ""
                                     << "-" << boxError << true;
        QTest::newRow("then a digit") << "Edit4"
                                      << "-"
                                      << "-5"
                                      << "" << false;
        QTest::newRow("emptied keeps red") << "Edit5"
                                           << "x"
                                           << ""
                                           << "" << true;
        QTest::newRow("emptied keeps normal") << "Edit5"
                                              << "1"
                                              << ""
                                              << "" << false;
        // A leading tab is rejected, while "1e", "1e39" and a lone "." are accepted as they stand:
        // no message, normal colour.
        QTest::newRow("tab") << "Edit6"
                             << "1"
                             << "\t1" << boxError << true;
        QTest::newRow("exponent without digits") << "Edit6"
                                                 << "x"
                                                 << "1e"
                                                 << "" << false;
        QTest::newRow("beyond single is still a number") << "Edit6"
                                                         << "x"
                                                         << "1e39"
                                                         << "" << false;
        QTest::newRow("score") << "Edit2"
                               << "66"
                               << "66a"
                               << "总分输入错误，请检查重新输入！" << true;
        // The score and rank boxes have their own messages; a thousands separator makes the rank
        // invalid.
        QTest::newRow("rank thousands separator") << "Edit3"
                                                  << "3000"
                                                  << "3,000"
                                                  << "位次输入错误，请检查重新输入！" << true;
        QTest::newRow("rank separator alone") << "Edit3"
                                              << "x"
                                              << "."
                                              << "" << false;
    }
    void boxCheck() {
        QFETCH(QString, box);
        QFETCH(QString, before);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(bool, red);
        auto form = makeForm();
        auto* edit = form->findChild<QLineEdit*>(box);
        QVERIFY(edit);
        Recorder rec;
        rec.form = form.get();
        rec.box = edit;
        edit->setText(before);
        // Clearing here keeps only the messages from typing `text`.
        rec.shown.clear();
        edit->setText(text);
        if (message.isEmpty()) {
            QVERIFY(rec.shown.isEmpty());
        } else {
            QCOMPARE(rec.texts(), QStringList{message});
            QCOMPARE(rec.shown[0].message.kind, vt::MessageKind::System);
            // The box is already red when the message is shown: colouring comes first.
            QCOMPARE(rec.shown[0].box, QColor(Qt::red));  // red before the message
        }
        QCOMPARE(textColor(edit), red ? QColor(Qt::red) : normalColor());
    }

    // 本科 (RadioButton3) is checked by default and RadioButton4 is disabled; Label8 and ComboBox2
    // are visible only while RadioButton4 is checked.
    void categoryButtons() {
        makeDatabase({});
        Recorder rec;
        auto form = makeForm();
        form->showPage(form->bsSkinTabSheet4);
        QVERIFY(form->RadioButton3->isChecked());
        QVERIFY(!form->RadioButton4->isEnabled());
        QVERIFY(form->Label8->isHidden() && form->ComboBox2->isHidden());
        // The disabled button can still be checked from code; its handler shows the list.
        form->RadioButton4->setEnabled(true);
        form->RadioButton4->click();
        QVERIFY(!form->Label8->isHidden() && !form->ComboBox2->isHidden());
        form->RadioButton3->click();
        QVERIFY(form->Label8->isHidden() && form->ComboBox2->isHidden());
        QVERIFY(rec.shown.isEmpty());
    }

    // ---- the fitting ----

    void checksInOrder_data() {
        QTest::addColumn<QList<float>>("lines");  // current 1..3, reference 1..3
        QTest::addColumn<QString>("score");
        QTest::addColumn<QString>("rank");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("redBox");
        QTest::addColumn<bool>("redBeforeMessage");
        const QList<float> ok = {600, 500, 400, 580, 490, 350};
        QTest::newRow("current line 0") << QList<float>{600, 0, 400, 580, 490, 350} << "abc"
                                        << "abc"
                                        << ""
                                        << "当年批次线为 0 ，请检查重新输入！"
                                        << "" << false;
        QTest::newRow("reference line 0") << QList<float>{600, 500, 400, 580, 490, 0} << "abc"
                                          << "abc"
                                          << ""
                                          << "历史批次线数据错误！"
                                          << "" << false;
        QTest::newRow("score not a number") << ok << "abc"
                                            << "abc"
                                            << ""
                                            << "总分输入错误，请检查重新输入！"
                                            << "Edit2" << false;
        QTest::newRow("score empty") << ok << ""
                                     << "3000"
                                     << "100"
                                     << "总分输入错误，请检查重新输入！"
                                     << "Edit2" << false;
        QTest::newRow("rank not a number") << ok << "660"
                                           << ""
                                           << ""
                                           << "位次输入错误，请检查重新输入！"
                                           << "Edit3" << true;
        QTest::newRow("no count") << ok << "660"
                                  << "3000"
                                  << ""
                                  << "请检查方案数量！"
                                  << "" << false;
        QTest::newRow("score beyond single") << ok << "4e38"
                                             << "3000"
                                             << "100"
                                             << "总分超出范围，请检查重新输入！"
                                             << "Edit2" << false;
        QTest::newRow("converted score beyond single") << ok << "3.3e38"
                                                       << "3000"
                                                       << "100"
                                                       << "总分超出范围，请检查重新输入！"
                                                       << "Edit2" << false;
        QTest::newRow("ratio beyond single")
            << QList<float>{3e38f, 500, 400, 0.5f, 490, 350} << "660"
            << "3000"
            << "100"
            << "批次线超出范围，请检查重新输入！"
            << "" << false;
    }
    void checksInOrder() {
        QFETCH(QList<float>, lines);
        QFETCH(QString, score);
        QFETCH(QString, rank);
        QFETCH(QString, count);
        QFETCH(QString, message);
        QFETCH(QString, redBox);
        QFETCH(bool, redBeforeMessage);
        makeDatabase(scoreLines());
        auto form = makeForm();
        form->showPage(form->bsSkinTabSheet4);
        form->BatchLineNow1 = lines[0];
        form->BatchLineNow2 = lines[1];
        form->BatchLineNow3 = lines[2];
        form->BatchLineFit1 = lines[3];
        form->BatchLineFit2 = lines[4];
        form->BatchLineFit3 = lines[5];
        setQuietly(form->Edit2, score);
        setQuietly(form->Edit3, rank);
        form->ComboBox3->setCurrentIndex(form->ComboBox3->findText(count));
        Recorder rec;
        rec.form = form.get();
        form->Button1->click();
        QCOMPARE(rec.texts(), QStringList{message});
        QCOMPARE(rec.shown[0].message.kind, vt::MessageKind::System);
        for (QLineEdit* box : {form->Edit2, form->Edit3}) {
            const bool red = box->objectName() == redBox;
            QCOMPARE(textColor(box) == QColor(Qt::red), red);
            const QColor atMessage = box == form->Edit2 ? rec.shown[0].edit2 : rec.shown[0].edit3;
            if (red) QCOMPARE(atMessage == QColor(Qt::red), redBeforeMessage);
        }
        // Nothing was run and the grid is as it was.
        QVERIFY(form->ADOQuery2->SQL().isEmpty());
        QCOMPARE(form->StringGrid1->rowCount(), 5);
        QCOMPARE(form->StringGrid1->columnCount(), 5);
        QVERIFY(form->StringGrid1->item(0, 0) == nullptr);
    }

    void fillsTheGrid() {
        makeDatabase(scoreLines());
        auto form = makeForm();
        prepare(*form, QStringLiteral("100"));
        // A failed QCOMPARE inside prepare() returns only from prepare(), so the test has to stop
        // itself here.
        QVERIFY(!QTest::currentTestFailed());
        QTableWidget* grid = form->StringGrid1;
        // A stale item in the last row must be cleared by the fill.
        grid->setItem(4, 4, new QTableWidgetItem(QStringLiteral("old")));
        Recorder rec;
        form->Button1->click();
        QCOMPARE(rec.texts(), QStringList{kDone});
        QCOMPARE(rec.shown[0].message.kind, vt::MessageKind::System);
        QCOMPARE(form->ADOQuery2->SQL(), kExampleStatement);
        // The query stays open after a complete fill; after a failed row it is closed (see
        // failingRowStopsTheFill).
        QVERIFY(form->ADOQuery2->Active());  // stays open after a complete fill
        QCOMPARE(grid->rowCount(), 5);
        QCOMPARE(grid->columnCount(), 6);
        QCOMPARE(gridRow(grid, 0),
                 QStringList({"序号", "校名", "专业名称", "分数线", "位次", "录取概率"}));
        QCOMPARE(gridRow(grid, 1), QStringList({"1", "甲大学", "计算机", "680 (17年)", "2500",
                                                "可报,录取概率约 90%"}));
        QCOMPARE(gridRow(grid, 2), QStringList({"2", "乙大学", "数学", "650 (17年)", "3500",
                                                "稳妥,录取概率约 109%"}));
        QCOMPARE(gridRow(grid, 3), QStringList({"3", "丙大学", "物理", "600 (17年)", "5000",
                                                "稳妥,录取概率约 126%"}));
        // Header, three result rows, then one empty row: the stale "old" cell is gone and the
        // sixth column has been added.
        QCOMPARE(gridRow(grid, 4), QStringList(6, QString()));  // the empty row below
        const int widths[] = {30, 180, 300, 70, 70, 180};
        for (int c = 0; c < 6; ++c) QCOMPARE(grid->columnWidth(c), widths[c]);
        for (int r = 0; r < 4; ++r) QCOMPARE(grid->rowHeight(r), 18);
        QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    }

    // Score 300 and rank 99999999 select no rows, yet the fill still completes and leaves the
    // header and one empty row.
    void statementWithoutRows() {
        makeDatabase(scoreLines());
        auto form = makeForm();
        prepare(*form, QStringLiteral("10"));
        QVERIFY(!QTest::currentTestFailed());
        setQuietly(form->Edit2, QStringLiteral("300"));
        setQuietly(form->Edit3, QStringLiteral("99999999"));
        Recorder rec;
        form->Button1->click();
        QCOMPARE(rec.texts(), QStringList{kDone});
        QTableWidget* grid = form->StringGrid1;
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(grid->columnCount(), 6);
        QCOMPARE(cell(grid, 0, 5), QStringLiteral("录取概率"));
        QCOMPARE(gridRow(grid, 1), QStringList(6, QString()));
    }

    // An extra school with a bad line or rank lands where the statement's falling order puts it:
    // after 600, in row 4, for null, 0 or 100, and in row 1 for text.
    void failingRowStopsTheFill_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("rank");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("column3");
        QTest::addColumn<QString>("column4");
        QTest::newRow("empty line") << "null"
                                    << "4000" << 4 << " (17年)"
                                    << "4000";
        QTest::newRow("line 0") << "0"
                                << "4000" << 4 << "0 (17年)"
                                << "4000";
        QTest::newRow("rank 0") << "100"
                                << "0" << 4 << "100 (17年)"
                                << "0";
        QTest::newRow("empty rank") << "100"
                                    << "null" << 4 << "100 (17年)"
                                    << "";
        // Text sorts above every number: the very first row fails.
        QTest::newRow("line not a number") << "'abc'"
                                           << "4000" << 1 << "abc (17年)"
                                           << "4000";
    }
    void failingRowStopsTheFill() {
        QFETCH(QString, line);
        QFETCH(QString, rank);
        QFETCH(int, row);
        QFETCH(QString, column3);
        QFETCH(QString, column4);
        makeDatabase(scoreLines() +
                     QStringList{QStringLiteral("insert into 平行投档分数线（普通类） values "
                                                "('戊大学','生物',%1,%2)")
                                     .arg(line, rank)});
        auto form = makeForm();
        prepare(*form, QStringLiteral("100"));
        QVERIFY(!QTest::currentTestFailed());
        Recorder rec;
        form->Button1->click();
        // A bad row gives the read error and closes the query.
        QCOMPARE(rec.texts(), QStringList{kReadError});
        QVERIFY(!form->ADOQuery2->Active());
        QTableWidget* grid = form->StringGrid1;
        // The failing row keeps its number, names, line and rank, but its verdict stays empty.
        QCOMPARE(gridRow(grid, row),
                 QStringList({QString::number(row), "戊大学", "生物", column3, column4, ""}));
        // The grid ends at the failing row: unlike a completed or closed fill, no empty row
        // follows it.
        QCOMPARE(grid->rowCount(), row + 1);
        for (int r = 1; r < row; ++r) QVERIFY(!cell(grid, r, 5).isEmpty());
    }

    // The zero-delay timer runs after the first row, so each row reads the rank box again rather
    // than once per fill: row 1 still uses 3000, row 2 uses 3500 (102% here against 109% in
    // fillsTheGrid).
    void rankIsReadForEveryRow() {
        makeDatabase(scoreLines());
        auto form = makeForm();
        prepare(*form, QStringLiteral("100"));
        QVERIFY(!QTest::currentTestFailed());
        Recorder rec;
        // After the first row the rank box changes: the next rows use 3500, then none at all.
        QTimer::singleShot(0, form.get(), [&] { setQuietly(form->Edit3, QStringLiteral("3500")); });
        form->Button1->click();
        QCOMPARE(rec.texts(), QStringList{kDone});
        QCOMPARE(cell(form->StringGrid1, 1, 5), QStringLiteral("可报,录取概率约 90%"));
        // 650/3500 with rank 3500: B is exactly 1, P = (1.0504 + 1) / 2.
        QCOMPARE(cell(form->StringGrid1, 2, 5), QStringLiteral("稳妥,录取概率约 102%"));

        // With the rank box emptied after the first row, the second row fails with a read error
        // and its verdict stays empty.
        QTimer::singleShot(0, form.get(), [&] { setQuietly(form->Edit3, QString()); });
        rec.shown.clear();
        form->Button1->click();
        QCOMPARE(rec.texts(), QStringList{kReadError});
        QCOMPARE(gridRow(form->StringGrid1, 2),
                 QStringList({"2", "乙大学", "数学", "650 (17年)", "3500", ""}));
    }

    // ---- a fill interrupted ----

    void secondPressRestartsTheFill() {
        // During a 3000-row fill the timer picks 10 and presses again; only that inner fill
        // completes and shows a message, and the grid holds its 10 rows, 校0 to 校9, plus the empty
        // row.
        makeDatabase(manyScoreLines());
        auto form = makeForm();
        prepare(*form, QStringLiteral("3000"));
        QVERIFY(!QTest::currentTestFailed());
        Recorder rec;
        int presses = 0;
        QTimer::singleShot(0, form.get(), [&] {
            form->ComboBox3->setCurrentIndex(form->ComboBox3->findText(QStringLiteral("10")));
            ++presses;
            form->Button1->click();
        });
        form->Button1->click();
        QCOMPARE(presses, 1);
        QCOMPARE(rec.texts(), QStringList{kDone});  // only the second completes
        QTableWidget* grid = form->StringGrid1;
        QCOMPARE(grid->rowCount(), 12);
        for (int r = 1; r <= 10; ++r) {
            QCOMPARE(cell(grid, r, 0), QString::number(r));
            QCOMPARE(cell(grid, r, 1), QStringLiteral("校%1").arg(r - 1));
            QVERIFY(!cell(grid, r, 5).isEmpty());
        }
        QCOMPARE(gridRow(grid, 11), QStringList(6, QString()));
        QVERIFY(form->ADOQuery2->Active());
        QVERIFY(form->ADOQuery2->SQL().startsWith(QStringLiteral("select Top 10 ")));
    }

    // Switching pages during the fill neither stops nor restarts it: all sixty rows arrive (header
    // + 60 + empty = 62) and the fitting page is current at the end.
    void pageSwitchLeavesTheFillRunning() {
        makeDatabase(manyScoreLines());
        auto form = makeForm();
        prepare(*form, QStringLiteral("3000"));
        QVERIFY(!QTest::currentTestFailed());
        Recorder rec;
        QTimer::singleShot(0, form.get(), [&] {
            form->showPage(form->bsSkinTabSheet2);
            form->showPage(form->bsSkinTabSheet4);  // reads the reference lines again
        });
        form->Button1->click();
        QCOMPARE(rec.texts(), QStringList{kDone});
        QTableWidget* grid = form->StringGrid1;
        QCOMPARE(grid->rowCount(), 62);
        QCOMPARE(cell(grid, 60, 0), QStringLiteral("60"));
        QVERIFY(!cell(grid, 60, 5).isEmpty());
        QCOMPARE(form->bsSkinPageControl1->currentWidget(), form->bsSkinTabSheet4);
    }

    // Closing the window during the fill stops it early without a message; the rows written so far
    // each have a verdict and one empty row still closes the grid.
    void closingTheWindowStopsTheFill() {
        makeDatabase(manyScoreLines());
        auto form = makeForm();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        prepare(*form, QStringLiteral("3000"));
        QVERIFY(!QTest::currentTestFailed());
        Recorder rec;
        QTimer::singleShot(0, form.get(), [&] { form->close(); });
        form->Button1->click();
        QVERIFY(!form->isVisible());
        QVERIFY(rec.shown.isEmpty());  // no completion message
        QTableWidget* grid = form->StringGrid1;
        QVERIFY(grid->rowCount() < 62);
        // Every numbered row is whole; the row below the last is empty.
        for (int r = 1; r < grid->rowCount() - 1; ++r) QVERIFY(!cell(grid, r, 5).isEmpty());
        QCOMPARE(gridRow(grid, grid->rowCount() - 1), QStringList(6, QString()));
    }

    // The window deletes itself when closed; Button1Click is called directly on the raw pointer,
    // and the deletion must happen (QTRY_VERIFY waits for the deferred delete) without a
    // completion message.
    void windowDeletedDuringTheFill() {
        makeDatabase(manyScoreLines());
        auto* form = new TForm1;
        form->FormCreate();
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        prepare(*form, QStringLiteral("3000"));
        QVERIFY(!QTest::currentTestFailed());
        QPointer<TForm1> alive(form);
        Recorder rec;
        QTimer::singleShot(0, form, [form] { form->close(); });
        form->Button1Click();
        QTRY_VERIFY(alive.isNull());
        QVERIFY(rec.shown.isEmpty());
    }
};

VT_APP_TEST_MAIN(TestFitting)
#include "tst_fitting.moc"
