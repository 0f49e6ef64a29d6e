/*
 * Checks the guarded read and write helpers against a fixture catalogue database. Each test gets a
 * fresh TADOQuery from init() pointed at the shared fixture. It attaches a Problems spy before the
 * call under test and runs guardedLoad, guardedInsert or guardedModify with a lambda that reads or
 * writes through the channel. It then checks the returned flag or message, whether the channel was
 * left open, and which read problems were emitted. Tests that need changed data build their own
 * temporary fixture and repoint the channel.
 */
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <stdexcept>

#include "CatalogueFixture.h"
#include "database/Channel.h"
#include "database/GuardedLoad.h"
#include "database/Statements.h"
#include "platform/Errors.h"
#include "platform/ExeDir.h"

using namespace vt;
using vt::test::FixtureDb;

namespace {

// The read problems a channel reported, in order.
class Problems {
  public:
    // QSignalSpy records only emissions made after it is constructed, so a Problems must exist
    // before the load or write it is meant to observe.
    explicit Problems(TADOQuery& channel) : spy_(&channel, &TADOQuery::readProblem) {}
    QList<ReadProblem> list() const {
        QList<ReadProblem> out;
        // Each spy entry is the argument list of one readProblem emission; its first argument is
        // unpacked back into a ReadProblem.
        for (const QList<QVariant>& args : spy_) out << args.at(0).value<ReadProblem>();
        return out;
    }
    QStringList texts() const {
        QStringList out;
        // Mapping through readProblemText lets a test check the message the user would see as well
        // as the enum.
        for (ReadProblem p : list()) out << readProblemText(p);
        return out;
    }
    int count() const { return int(spy_.count()); }
    // Forgets what was recorded, so a later step in the same test is counted from zero.
    void clear() { spy_.clear(); }

  private:
    QSignalSpy spy_;
};

}  // namespace

// Qt Test runs each private slot as a test function and calls init before each one; dir_ and db_
// last for the whole run while channel_ is rebuilt per test.
class TestGuardedLoad : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void init();

    void loadRunsUseAndStaysOpen();
    void readErrorClosesChannel_data();
    void readErrorClosesChannel();
    void otherExceptionsPassThrough();
    void quoteInKeyword();
    void zeroRows();
    void exactlyOneRow();
    void writeGuardsAppendEngineText();
    void channelSetUp();

  private:
    // Declared before db_, and members are destroyed in reverse order, so the database goes before
    // its directory is removed.
    QTemporaryDir dir_;
    std::unique_ptr<FixtureDb> db_;
    // Rebuilt by init so that the SQL, open state and connection text set by one test never carry
    // into the next.
    std::unique_ptr<TADOQuery> channel_;
};

void TestGuardedLoad::initTestCase() {
    QVERIFY(dir_.isValid());
    // Built once for all tests; tests that add rows or triggers make their own fixture instead of
    // changing this one.
    db_ = std::make_unique<FixtureDb>(test::makeCatalogueDb(dir_.path()));
}

void TestGuardedLoad::init() {
    channel_ = std::make_unique<TADOQuery>();
    channel_->ConnectionString = db_->connectionString();
}

void TestGuardedLoad::loadRunsUseAndStaysOpen() {
    Problems messages(*channel_);
    // The channel is opened on a different statement first, so the checks below show guardedLoad
    // replacing it.
    channel_->SetSQL(sql::kLoadBatchLines);
    channel_->Open();
    QStringList titles;
    const bool ok =
        guardedLoad(*channel_, sql::kPolicyCategoryHead + "浙江政策" + sql::kQuoteEnd, [&] {
            for (channel_->First(); !channel_->Eof(); channel_->Next())
                titles << channel_->FieldText("文件标题");
        });
    QVERIFY(ok);
    QCOMPARE(titles, (QStringList{"浙江文件1", "浙江文件2", "浙江文件3"}));
    // On success the channel is left open and holds exactly the statement passed in, so callers
    // can keep reading rows after the lambda returns.
    QVERIFY(channel_->Active());
    QCOMPARE(channel_->SQL(), sql::kPolicyCategoryHead + "浙江政策" + sql::kQuoteEnd);
    QCOMPARE(messages.count(), 0);
}

void TestGuardedLoad::readErrorClosesChannel_data() {
    QTest::addColumn<QString>("connection");  // "" none, "db" the fixture, "missing" no file
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("throwInUse");
    QTest::newRow("no connection text") << "" << sql::kLoadUniversities << false;
    QTest::newRow("missing file") << "missing" << sql::kLoadUniversities << false;
    // The unknown column makes the engine reject the statement while the connection itself is
    // good.
    QTest::newRow("statement rejected")
        << "db" << sql::kLoadUniversities + " where 无此列 like '%a%'" << false;
    // Only this row gets as far as the lambda, which then throws the conversion error while
    // reading.
    QTest::newRow("conversion error while reading") << "db" << sql::kLoadUniversities << true;
}

void TestGuardedLoad::readErrorClosesChannel() {
    QFETCH(QString, connection);
    QFETCH(QString, statement);
    QFETCH(bool, throwInUse);
    // An empty tag clears the connection text, "missing" points at a file that does not exist in
    // the temporary directory, and "db" keeps the fixture connection set by init.
    if (connection.isEmpty())
        channel_->ConnectionString.clear();
    else if (connection == "missing")
        channel_->ConnectionString = connectionText(dir_.filePath("none.mdb"));
    Problems messages(*channel_);
    int used = 0;
    const bool ok = guardedLoad(*channel_, statement, [&] {
        ++used;
        if (throwInUse) throw ConvertError("'x' is not a valid floating point value");
    });
    QVERIFY(!ok);
    // In the first three rows the open fails, so the lambda never runs; with the throwing lambda
    // it runs once. Either way the channel ends closed and exactly one ReadFailed is emitted.
    QCOMPARE(used, throwInUse ? 1 : 0);
    QVERIFY(!channel_->Active());
    QCOMPARE(messages.list(), QList<ReadProblem>{ReadProblem::ReadFailed});
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("读取数据出错！")});
}

// The test expects an exception that is not a read error to pass out of guardedLoad unchanged,
// with no readProblem emitted on the way.
void TestGuardedLoad::otherExceptionsPassThrough() {
    Problems messages(*channel_);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, guardedLoad(*channel_, sql::kLoadUniversities, [] {
                                 throw std::runtime_error("not ours");
                             }));
    QCOMPARE(messages.count(), 0);
}

void TestGuardedLoad::quoteInKeyword() {
    Problems messages(*channel_);
    const QString head = sql::kLoadUniversities + sql::kWhere + "校名" + sql::kLike;
    int rows = -1;
    // sql::quoted doubles the apostrophe, so the LIKE pattern matches the one row whose name
    // contains it.
    QVERIFY(guardedLoad(*channel_, head + sql::quoted("John's") + sql::kLikeEnd,
                        [&] { rows = channel_->RecordCount(); }));
    QCOMPARE(rows, 1);
    QCOMPARE(channel_->FieldText("校名"), QStringLiteral("St John's 学院"));
    // Pasted without doubling, the quote breaks the statement: the read error, nothing else.
    QVERIFY(!guardedLoad(*channel_, head + "John's" + sql::kLikeEnd));
    // There is only one text across both loads, so the quoted load reported nothing.
    QCOMPARE(messages.texts(), QStringList{"读取数据出错！"});
}

void TestGuardedLoad::zeroRows() {
    Problems messages(*channel_);
    bool had = true;
    // The category with the trailing X matches no row, so requireRows returns false and emits
    // NoRows, yet guardedLoad still returns true because nothing failed to read.
    QVERIFY(guardedLoad(*channel_, sql::kPolicyCategoryHead + "专家解读X" + sql::kQuoteEnd,
                        [&] { had = requireRows(*channel_); }));
    QVERIFY(!had);
    QVERIFY(channel_->Active());  // the channel stays open
    QCOMPARE(messages.texts(), QStringList{"读取数据为0条！"});
    QCOMPARE(messages.list(), QList<ReadProblem>{ReadProblem::NoRows});
    messages.clear();
    QVERIFY(guardedLoad(*channel_, sql::kPolicyCategoryHead + "专家解读" + sql::kQuoteEnd,
                        [&] { had = requireRows(*channel_); }));
    QVERIFY(had);
    QCOMPARE(messages.count(), 0);
}

void TestGuardedLoad::exactlyOneRow() {
    QTemporaryDir dir;
    FixtureDb db = test::makeCatalogueDb(dir.path());
    // The extra row adds another 2017 本科一批 line, in this private fixture only.
    db.exec({"insert into 拟合批次线 values ('2017','本科一批',580)"});
    channel_->ConnectionString = db.connectionString();
    Problems messages(*channel_);
    const QString one =
        sql::kFitLineHead + "2017" + sql::kFitLineMiddle + "本科二批" + sql::kQuoteEnd;
    const QString two =
        sql::kFitLineHead + "2017" + sql::kFitLineMiddle + "本科一批" + sql::kQuoteEnd;
    const QString none =
        sql::kFitLineHead + "2018" + sql::kFitLineMiddle + "本科一批" + sql::kQuoteEnd;
    QStringList read;
    // Expected trace: "one" yields its row's score 490.5. "two" (after the insert) and "none" (no
    // 2018 line) both make requireOneRow return false and emit the data-error text. That gives two
    // texts in all, while guardedLoad still returns true and the channel stays open each time.
    for (const QString& statement : {one, two, none}) {
        QVERIFY(guardedLoad(*channel_, statement, [&] {
            read << (requireOneRow(*channel_) ? channel_->FieldText("分数") : QStringLiteral("-"));
        }));
        QVERIFY(channel_->Active());
    }
    QCOMPARE(read, (QStringList{"490.5", "-", "-"}));
    QCOMPARE(messages.texts(),
             (QStringList{"拟合批次线数据库数据错误！", "拟合批次线数据库数据错误！"}));
}

// guardedInsert and guardedModify return no value on success and otherwise a fixed prefix followed
// directly by the engine's message; unlike guardedLoad they emit no readProblem.
void TestGuardedLoad::writeGuardsAppendEngineText() {
    QTemporaryDir dir;
    // No policy table: the insert fails with the engine's own text.
    FixtureDb db(dir.path(), {"create table 高校录 (校名 text)"});
    channel_->ConnectionString = db.connectionString();
    Problems messages(*channel_);
    const std::optional<QString> inserted = guardedInsert([&] {
        channel_->Close();
        channel_->SetSQL(sql::kPolicyInsert);
        channel_->SetParamText(":分类", "国家政策");
        channel_->SetParamText(":文件标题", "t");
        channel_->SetParamBlob(":内容", "x");
        channel_->ExecSQL();
    });
    QVERIFY(inserted);
    QCOMPARE(*inserted, QStringLiteral("信息入库操作错误！no such table: 政策文件"));
    QCOMPARE(messages.count(), 0);

    // A modify refused by the engine: the fixed text, then the engine's text, nothing between.
    QTemporaryDir dir2;
    FixtureDb policy = test::makeCatalogueDb(dir2.path());
    // The trigger aborts every update of the policy table with its own message, so Post fails
    // inside the modify.
    policy.exec(
        {"create trigger 只读 before update on 政策文件 begin select raise(abort, '文件只读'); "
         "end"});
    channel_->ConnectionString = policy.connectionString();
    const QString read =
        sql::kPolicyReadHead + "国家文件1" + sql::kPolicyReadMiddle + "国家政策" + sql::kQuoteEnd;
    const std::optional<QString> modified = guardedModify([&] {
        channel_->SetSQL(read);
        channel_->Open();
        channel_->Edit();
        channel_->SetFieldBlob("内容", "new");
        channel_->Post();
    });
    QVERIFY(modified);
    QVERIFY(channel_->Active());  // the write guard leaves the channel as it is
    QCOMPARE(*modified, QStringLiteral("信息修改操作错误！文件只读"));

    // Success reports nothing.
    policy.exec({"drop trigger 只读"});
    QVERIFY(!guardedModify([&] {
        channel_->SetSQL(read);
        channel_->Open();
        channel_->Edit();
        channel_->SetFieldBlob("内容", "new");
        channel_->Post();
    }));
    QCOMPARE(messages.count(), 0);
    QCOMPARE(policy.rows("select 内容 from 政策文件 where 文件标题 = '国家文件1'")
                 .at(0)
                 .at(0)
                 .toByteArray(),
             QByteArray("new"));
}

void TestGuardedLoad::channelSetUp() {
    QTemporaryDir dir;
    // The override makes setUpChannels look for the database in this still-empty temporary
    // directory.
    setExeDirOverride(dir.path());
    TADOQuery a, b, c;
    // No file: no channel gets a connection text, nothing is shown, every load reports.
    {
        Problems messages(a);
        // With no database file, setUpChannels returns false, leaves all three connection texts
        // empty and emits nothing; a later load on such a channel still reports the ordinary read
        // error.
        QVERIFY(!setUpChannels(a, b, c));
        QVERIFY(a.ConnectionString.isEmpty() && b.ConnectionString.isEmpty() &&
                c.ConnectionString.isEmpty());
        QCOMPARE(messages.count(), 0);
        QVERIFY(!guardedLoad(a, sql::kLoadUniversities));
        QCOMPARE(messages.texts(), QStringList{"读取数据出错！"});
    }
    FixtureDb db = test::makeCatalogueDb(dir.path());
    QVERIFY(setUpChannels(a, b, c));
    // Once the fixture exists in the same directory, all three channels get the same connection
    // text and none is opened; c is then opened to show the text works.
    QCOMPARE(a.ConnectionString, connectionText(dir.path() + "/" + kDatabaseFileName));
    QCOMPARE(b.ConnectionString, a.ConnectionString);
    QCOMPARE(c.ConnectionString, a.ConnectionString);
    QVERIFY(!a.Active() && !b.Active() && !c.Active());
    c.SetSQL(sql::kLoadUniversities);
    c.Open();
    QCOMPARE(c.RecordCount(), 3);
    setExeDirOverride(QString());
}

QTEST_GUILESS_MAIN(TestGuardedLoad)
#include "tst_guardedload.moc"
