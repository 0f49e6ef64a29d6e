// The data grid's model and view set-up over a real channel on a fixture database. The model
// reports what the table refused; the view shows it and asks before a row is deleted.

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "app/GridView.h"
#include "database/Channel.h"
#include "database/Statements.h"
#include "query/GridModel.h"
#include "support/FixtureDb.h"
#include "support/MessageRecorder.h"

using vt::GridModel;
using vt::TADOQuery;
using vt::test::FixtureDb;
using vt::test::MessageRecorder;

namespace {

// Counts what the view asks for, to prove it never walks all rows.
class CountingModel : public GridModel {
  public:
    using GridModel::GridModel;
    // Records the row of each display or edit request before deferring to the base model; other
    // roles such as the foreground colour are not counted, so colour lookups during painting do
    // not inflate the tally.
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::DisplayRole || role == Qt::EditRole) rowsAsked.insert(index.row());
        return GridModel::data(index, role);
    }
    // Mutable because data() is const; a set, so asking for the same row again and again still
    // counts once.
    mutable QSet<int> rowsAsked;
};

// Fixture schema and three rows: 校名 is unique, so a second identical name is refused, and 宁波大学 has
// a null 院校特色 and an empty 学校网址 for the empty-cell checks.
QStringList universities() {
    return {
        QStringLiteral("create table 高校录 (校名 text unique, 所在地 text, 院校特色 text, "
                       "高校隶属 text, 办学层次 text, 学校网址 text)"),
        QStringLiteral("insert into 高校录 values ('浙江大学','杭州','985','教育部','本科',"
                       "'www.zju.edu.cn')"),
        QStringLiteral("insert into 高校录 values ('宁波大学','宁波',null,'浙江省','本科','')"),
        QStringLiteral("insert into 高校录 values ('北京大学','北京','985','教育部','本科',"
                       "'www.pku.edu.cn')"),
    };
}

}  // namespace

// Each test gets a fresh temporary directory, fixture database, channel and model from init(), and
// cleanup() discards them, so no test sees another's edits.
class TestGridModel : public QObject {
    Q_OBJECT
  private slots:
    void init();
    void cleanup();
    void showsResultColumnsAndCells();
    void viewStateResetOnOpenAndClose();
    void sortRepaintsAndKeepsViewState();
    void editWrittenBackAndReadAfterReload();
    void refusedEditShowsEngineTextAndKeepsValue();
    void insertAndDeleteRows();
    void keysInsertAndDeleteRows();
    void refusedEditReopensEditorWithTypedText();
    void viewAsksOnlyForVisibleRows();

  private:
    // Opens the given statement on the shared channel; the tests expect the default statement to
    // give all six columns and three rows of the fixture table.
    void open(const QString& statement = vt::sql::kLoadUniversities);
    // Finds a row by the text in column 0, returning -1 when no row matches; tests look rows up by
    // name rather than by position.
    int rowOf(const QString& name) const;

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<FixtureDb> db_;
    std::unique_ptr<TADOQuery> channel_;
    // The model is built over the raw channel pointer, so it must not outlive channel_.
    std::unique_ptr<GridModel> model_;
};

// The model is attached before any statement is opened, so it starts with no columns. The
// confirmation answer is reset to yes for every test, because keysInsertAndDeleteRows switches it
// to no part of the way through.
void TestGridModel::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    db_ = std::make_unique<FixtureDb>(dir_->path(), universities());
    channel_ = std::make_unique<TADOQuery>();
    channel_->ConnectionString = db_->connectionString();
    model_ = std::make_unique<GridModel>(channel_.get());
    vt::setConfirmationAnswer(true);
}

// Tears down in reverse dependency order: the model before the channel it points to, and the
// channel before the database and directory it connects to.
void TestGridModel::cleanup() {
    model_.reset();
    channel_.reset();
    db_.reset();
    dir_.reset();
}

// Closes first so that opening the same statement again is still a full reopen;
// viewStateResetOnOpenAndClose relies on that to see the reset.
void TestGridModel::open(const QString& statement) {
    channel_->Close();
    channel_->SetSQL(statement);
    channel_->Open();
}

int TestGridModel::rowOf(const QString& name) const {
    for (int r = 0; r < model_->rowCount(); ++r)
        if (model_->index(r, 0).data().toString() == name) return r;
    return -1;
}

// Before any open the model has zero columns; after opening, every header and field name matches
// the table's column order.
void TestGridModel::showsResultColumnsAndCells() {
    QCOMPARE(model_->columnCount(), 0);
    open();
    const QStringList names = {"校名", "所在地", "院校特色", "高校隶属", "办学层次", "学校网址"};
    QCOMPARE(model_->columnCount(), names.size());
    QCOMPARE(model_->rowCount(), 3);
    for (int c = 0; c < names.size(); ++c) {
        QCOMPARE(model_->headerData(c, Qt::Horizontal).toString(), names[c]);
        QCOMPARE(model_->fieldName(c), names[c]);
    }
    const int ningbo = rowOf("宁波大学");
    QVERIFY(ningbo >= 0);
    QCOMPARE(model_->index(ningbo, 1).data().toString(), QString("宁波"));
    QCOMPARE(model_->index(ningbo, 2).data().toString(), QString());  // NULL shows empty
    // An editable cell with no colour set reports no foreground role at all, not a default colour.
    QVERIFY(model_->flags(model_->index(ningbo, 1)) & Qt::ItemIsEditable);
    QVERIFY(!model_->index(ningbo, 1).data(Qt::ForegroundRole).isValid());

    // A narrower select gives only its columns.
    open("select 所在地,校名 from 高校录 where 校名 like '%浙江%'");
    // Only 浙江大学 matches, since 宁波大学 has 浙江 only in 高校隶属. Column 1 is 校名 because the select lists
    // 所在地 first.
    QCOMPARE(model_->columnCount(), 2);
    QCOMPARE(model_->titleCaption(0), QString("所在地"));
    QCOMPARE(model_->rowCount(), 1);
    QCOMPARE(model_->index(0, 1).data().toString(), QString("浙江大学"));
}

void TestGridModel::viewStateResetOnOpenAndClose() {
    open();
    // A caption with a marker is set to check that it changes only the header.
    model_->setTitleCaption(0, "校名 △");
    model_->setColumnColor(0, QColor(255, 0, 0));
    QCOMPARE(model_->titleCaption(0), QString("校名 △"));
    QCOMPARE(model_->fieldName(0), QString("校名"));  // the caption never renames the field
    // Row 1 is arbitrary: the colour applies to every cell of column 0 and to no other column.
    QCOMPARE(model_->index(1, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    QVERIFY(!model_->index(1, 1).data(Qt::ForegroundRole).isValid());

    QSignalSpy reset(model_.get(), &QAbstractItemModel::modelReset);
    open();
    // At least one reset, because a close followed by an open may reset more than once.
    QVERIFY(reset.count() >= 1);
    QCOMPARE(model_->titleCaption(0), QString("校名"));
    QVERIFY(!model_->columnColor(0).isValid());
    QVERIFY(!model_->index(1, 0).data(Qt::ForegroundRole).isValid());

    // Closing empties the model, so out-of-range indexes are invalid and the field name comes back
    // empty.
    channel_->Close();
    QCOMPARE(model_->columnCount(), 0);
    QCOMPARE(model_->rowCount(), 0);
    QVERIFY(!model_->index(0, 0).isValid());
    QVERIFY(model_->fieldName(0).isEmpty());
}

// Sorting reorders the rows in place with dataChanged and no modelReset, so the caption and colour
// set before the sort survive it.
void TestGridModel::sortRepaintsAndKeepsViewState() {
    open();
    model_->setTitleCaption(0, "校名 ▽");
    model_->setColumnColor(0, QColor(0, 128, 0));
    QSignalSpy changed(model_.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(model_.get(), &QAbstractItemModel::modelReset);
    channel_->SetSort("所在地 ASC");
    QCOMPARE(reset.count(), 0);
    QVERIFY(changed.count() >= 1);
    QStringList places;
    for (int r = 0; r < model_->rowCount(); ++r) places << model_->index(r, 1).data().toString();
    QCOMPARE(places, (QStringList{"北京", "杭州", "宁波"}));  // pinyin order
    QCOMPARE(model_->titleCaption(0), QString("校名 ▽"));
    QCOMPARE(model_->columnColor(0), QColor(0, 128, 0));
}

void TestGridModel::editWrittenBackAndReadAfterReload() {
    MessageRecorder recorder;
    open();
    const int row = rowOf("宁波大学");
    QSignalSpy changed(model_.get(), &QAbstractItemModel::dataChanged);
    QVERIFY(model_->setData(model_->index(row, 2), "双一流"));
    // Exactly one change signal for a single accepted edit, and no message is shown on success.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(model_->index(row, 2).data().toString(), QString("双一流"));
    QCOMPARE(recorder.count(), 0);

    // Reopening re-reads from the database, so the new value is proved stored both through the
    // model and by a direct query.
    open();
    QCOMPARE(model_->index(rowOf("宁波大学"), 2).data().toString(), QString("双一流"));
    QCOMPARE(db_->rows("select 院校特色 from 高校录 where 校名 = '宁波大学'").value(0).value(0),
             QVariant(QString("双一流")));
    // The other rows are untouched.
    QCOMPARE(model_->index(rowOf("浙江大学"), 2).data().toString(), QString("985"));
}

void TestGridModel::refusedEditShowsEngineTextAndKeepsValue() {
    MessageRecorder recorder;
    QTableView grid;
    // The grid is set up before opening, so it is already attached when the refusal arrives.
    vt::setUpGrid(&grid, model_.get());
    open();
    const int row = rowOf("宁波大学");
    // 校名 is unique: the engine refuses a second 浙江大学; the model reports the engine's text
    // and the grid shows it.
    QSignalSpy refused(model_.get(), &GridModel::writeRefused);
    QVERIFY(!model_->setData(model_->index(row, 0), "浙江大学"));
    QCOMPARE(refused.count(), 1);
    // Exactly one plain message, and its text equals the first argument of writeRefused.
    QCOMPARE(recorder.count(), 1);
    QCOMPARE(recorder.messages().at(0).kind, vt::MessageKind::Plain);
    QVERIFY(!recorder.messages().at(0).text.isEmpty());
    QCOMPARE(recorder.messages().at(0).text, refused.at(0).at(0).toString());
    // The cell keeps its old text, and the count query shows the table row was not renamed.
    QCOMPARE(model_->index(row, 0).data().toString(), QString("宁波大学"));
    QCOMPARE(db_->rows("select count(*) from 高校录 where 校名 = '宁波大学'").value(0).value(0),
             QVariant(qint64(1)));
}

void TestGridModel::insertAndDeleteRows() {
    MessageRecorder recorder;
    open();
    QSignalSpy inserted(model_.get(), &QAbstractItemModel::rowsInserted);
    // Any position from 0 to 3 is accepted; the test then uses whatever row was returned.
    const int row = model_->insertRecord();
    QVERIFY(row >= 0 && row <= 3);
    QCOMPARE(inserted.count(), 1);
    // The second argument of rowsInserted is the first inserted row, which must match the returned
    // position.
    QCOMPARE(inserted.at(0).at(1).toInt(), row);
    QCOMPARE(model_->rowCount(), 4);
    QCOMPARE(model_->index(row, 0).data().toString(), QString());
    QVERIFY(model_->setData(model_->index(row, 0), "温州大学"));
    QCOMPARE(db_->rows("select count(*) from 高校录").value(0).value(0), QVariant(qint64(4)));

    open();
    QCOMPARE(model_->rowCount(), 4);
    const int wenzhou = rowOf("温州大学");
    QVERIFY(wenzhou >= 0);

    // The model itself shows nothing and asks nothing: the view asks.
    recorder.clear();
    QVERIFY(model_->canDeleteRecord(wenzhou));
    // Row 4 is one past the last row (0 to 3), so it can neither be confirmed nor deleted.
    QVERIFY(!model_->canDeleteRecord(4));
    QVERIFY(!model_->deleteRecord(4));
    QSignalSpy removed(model_.get(), &QAbstractItemModel::rowsRemoved);
    QVERIFY(model_->deleteRecord(wenzhou));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(model_->rowCount(), 3);
    QCOMPARE(rowOf("温州大学"), -1);
    // Deleting through the model records no message; only the view asks for confirmation.
    QCOMPARE(recorder.count(), 0);
    open();
    QCOMPARE(model_->rowCount(), 3);
    QCOMPARE(rowOf("温州大学"), -1);
}

void TestGridModel::keysInsertAndDeleteRows() {
    MessageRecorder recorder;
    QTableView grid;
    vt::setUpGrid(&grid, model_.get());
    grid.resize(600, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    open();
    // The current cell is in column 2, so the Insert key must leave the new, empty row current in
    // that same column.
    grid.setCurrentIndex(model_->index(0, 2));
    QTest::keyClick(&grid, Qt::Key_Insert);
    QCOMPARE(model_->rowCount(), 4);
    QCOMPARE(grid.currentIndex().column(), 2);
    QVERIFY(grid.currentIndex().data().toString().isEmpty());
    // The database already holds four rows straight after the Insert key, before any cell is
    // typed.
    QCOMPARE(db_->rows("select count(*) from 高校录").value(0).value(0), QVariant(qint64(4)));

    // The name is captured before the delete so the table can be checked for it afterwards.
    const QString name = model_->index(1, 0).data().toString();
    grid.setCurrentIndex(model_->index(1, 0));
    QTest::keyClick(&grid, Qt::Key_Delete);  // without Ctrl nothing is deleted
    QCOMPARE(model_->rowCount(), 4);
    // Refused at the confirmation: nothing changes.
    vt::setConfirmationAnswer(false);
    // With the answer set to no, the question is still recorded but the row count stays at 4.
    QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(recorder.texts(), QStringList{GridModel::deleteQuestion()});
    QCOMPARE(model_->rowCount(), 4);
    recorder.clear();
    vt::setConfirmationAnswer(true);
    // The same question is asked again; this time the yes answer removes both the model row and
    // the table row.
    QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(recorder.texts(), QStringList{GridModel::deleteQuestion()});
    QCOMPARE(model_->rowCount(), 3);
    QCOMPARE(db_->rows("select count(*) from 高校录 where 校名 = '" + name + "'").value(0).value(0),
             QVariant(qint64(0)));
}

void TestGridModel::refusedEditReopensEditorWithTypedText() {
    MessageRecorder recorder;
    QTableView grid;
    vt::setUpGrid(&grid, model_.get());
    grid.resize(600, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    open();
    const QModelIndex cell = model_->index(rowOf("宁波大学"), 0);
    grid.setCurrentIndex(cell);
    grid.edit(cell);
    // The grid is expected to hold a single line editor while the cell is being edited.
    auto* editor = grid.findChild<QLineEdit*>();
    QVERIFY(editor);
    // 北京大学 already exists and 校名 is unique, so this commit is refused.
    editor->setText("北京大学");
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(recorder.count(), 1);  // the editor commits once its key press is done
    QCOMPARE(cell.data().toString(), QString("宁波大学"));
    // Polled because the editor comes back after the refusal has been handled, holding the refused
    // text so the user can correct it.
    QTRY_VERIFY(grid.findChild<QLineEdit*>() && grid.findChild<QLineEdit*>()->isVisible());
    QCOMPARE(grid.findChild<QLineEdit*>()->text(), QString("北京大学"));

    // Fixed text goes through.
    grid.findChild<QLineEdit*>()->setText("宁波诺丁汉大学");
    QTest::keyClick(grid.findChild<QLineEdit*>(), Qt::Key_Return);
    QTRY_COMPARE(cell.data().toString(), QString("宁波诺丁汉大学"));
    // Still one message: the accepted second commit adds none.
    QCOMPARE(recorder.count(), 1);
}

void TestGridModel::viewAsksOnlyForVisibleRows() {
    // Large enough that walking every row would push the tally far past the bound checked below.
    const int rows = 20000;
    QStringList fill = {QStringLiteral("create table t (a integer, b text)"),
                        QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 "
                                       "from n where i < %1) insert into t select i, 'row ' || i "
                                       "from n")
                            .arg(rows)};
    // The recursive query inserts rows with a from 1 to 20000 and b as 'row ' followed by the
    // number.
    db_->exec(fill);
    // A separate counting model over the same channel; only this one is shown in the grid.
    CountingModel model(channel_.get());
    QTableView grid;
    vt::setUpGrid(&grid, &model);
    grid.resize(600, 300);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    open("select a, b from t");
    QCOMPARE(model.rowCount(), rows);
    // Each repaint forces painting at once, so the rows requested after the first show, after the
    // sort and after scrolling to the bottom all land in the tally.
    QApplication::processEvents();
    grid.repaint();
    channel_->SetSort("a DESC");
    grid.repaint();
    grid.scrollToBottom();
    grid.repaint();
    // The bound of 200 leaves room for the rows visible at the top and bottom of a 300-pixel view,
    // yet stays far below 20000; the message prints the actual count.
    QVERIFY2(model.rowsAsked.size() < 200, qPrintable(QString::number(model.rowsAsked.size())));
    // After the descending sort the first row holds the largest value, 20000.
    QCOMPARE(model.index(0, 0).data().toString(), QString::number(rows));
}

// Generates a main that creates the application object the widget tests need and runs each private
// slot, with init and cleanup around every one.
QTEST_MAIN(TestGridModel)
#include "tst_gridmodel.moc"
