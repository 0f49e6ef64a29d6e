/*
 * Drives TADOQuery, the channel that runs catalogue statements against an encrypted SQLite file,
 * through its life. The paths covered are SetSQL then Open for row-returning statements, named
 * parameters then ExecSQL for writes, Edit, SetFieldBlob and Post for single-row updates, and
 * SetSort plus grid edits on the ResultSet the open channel exposes. Each test slot gets a fresh
 * channel from init pointed at the shared fixture; useOwnDb retargets it before the first Open.
 * Failure cases check the thrown DatabaseError or ConvertError, and they compare SHA-256 hashes of
 * the file to prove that nothing reached disk.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "CatalogueFixture.h"
#include "database/Channel.h"
#include "database/Connection.h"
#include "database/Statements.h"
#include "platform/Errors.h"

// SQLITE_HAS_CODEC must be defined before sqlite3.h so the header declares sqlite3_key, which
// lockedFile needs to key its second raw handle.
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

using namespace vt;
using vt::test::FixtureDb;

namespace {

// The rows of the open result, each as its columns' texts joined by '|'; all columns when
// `columns` is empty. Walks the cursor as the pages do.
QStringList readRows(TADOQuery& q, QStringList columns = {}) {
    // FieldName supplies the names in select order, so FieldText can look each cell up by name
    // exactly as the pages do.
    if (columns.isEmpty())
        for (int c = 0; c < q.FieldCount(); ++c) columns << q.FieldName(c);
    QStringList rows;
    // Starting with First rewinds a cursor left at the end by an earlier read; a zero-row result
    // is at Eof at once and yields an empty list.
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList cells;
        for (const QString& c : columns) cells << q.FieldText(c);
        // An empty or NULL cell leaves two bars side by side, as in the school-line rows of the
        // catalogue data.
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// Hashes the whole file, or returns the text "missing" when it cannot be opened, so before/after
// comparisons still work when the file is absent.
QByteArray fileHash(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "missing";
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Shorthand used to build quoted literals in statements; the "John's" row shows that a single
// quote inside is matched literally after quoting.
QString q(const QString& value) { return sql::quoted(value); }

}  // namespace

// Each slot runs with a fresh channel from init; db_ selects which fixture file the channel and
// the checks use.
class TestChannel : public QObject {
    Q_OBJECT
  private slots:
    void initTestCase();
    void init();

    void catalogue_data();
    void catalogue();
    void cursorAndCount();
    void closedChannelAndUnknownField();
    void insertWithNamedParameters();
    void missingParameterWritesNothing();
    void editPostChangesExactlyOneRow();
    void failedPostChangesNothing();
    void unusableFile_data();
    void unusableFile();
    void lockedFile();
    void fileReplacedBetweenUses();
    void channelsOnOneFileShareAConnection();
    void sort_data();
    void sort();
    void sortIsStableAndNextOpenUnsorted();
    void gridEditsPersist();
    void gridEditRejectedChangesNothing();
    void resultWithoutRowKeysIsReadOnly();

  private:
    // Tests that write use a database of their own; the others share one.
    void useOwnDb();

    // Lives for the whole run and holds the shared catalogue database built once in initTestCase.
    QTemporaryDir sharedDir_;
    std::unique_ptr<FixtureDb> shared_;
    // Recreated in init before every slot and data row, so each test's own database and stray
    // files start in an empty directory.
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<FixtureDb> own_;
    // Non-owning; points at shared_ or own_, whichever the current test targets.
    FixtureDb* db_ = nullptr;
    // Replaced in init, so no open result, parameters or sort carry over from one test to the
    // next.
    std::unique_ptr<TADOQuery> channel_;
};

void TestChannel::initTestCase() {
    QVERIFY(sharedDir_.isValid());
    shared_ = std::make_unique<FixtureDb>(test::makeCatalogueDb(sharedDir_.path()));
}

// Runs before every slot and every data row, pointing the channel at the shared database; useOwnDb
// may retarget it afterwards.
void TestChannel::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    db_ = shared_.get();
    channel_ = std::make_unique<TADOQuery>();
    channel_->setObjectName(QStringLiteral("ADO"));
    channel_->ConnectionString = db_->connectionString();
}

// Only sets ConnectionString, so it must run before the test's first Open; the fresh file lives in
// dir_ and vanishes with it.
void TestChannel::useOwnDb() {
    own_ = std::make_unique<FixtureDb>(test::makeCatalogueDb(dir_->path()));
    db_ = own_.get();
    channel_->ConnectionString = db_->connectionString();
}

// Row names start with the number of the catalogue statement they check; statements are built by
// joining the sql fragments the way callers do, with q() quoting the user values.
void TestChannel::catalogue_data() {
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QStringList>("columns");  // empty: all, in select order
    QTest::addColumn<QStringList>("expected");
    using namespace vt::sql;
    QTest::newRow("1 universities")
        << kLoadUniversities << QStringList{}
        << QStringList{"浙江大学|浙江杭州|985,211|教育部|本科|www.zju.edu.cn",
                       "北京大学|北京|985,211|教育部|本科|www.pku.edu.cn",
                       "St John's 学院|上海|私立|民办|本科|"};
    QTest::newRow("2 school lines: 680.0 reads 680, NULL reads empty")
        << kLoadSchoolLines << QStringList{}
        << QStringList{"浙江大学|理科|2017|680|700|690.5|1200|本科一批",
                       "北京大学|文科|2016||701|||本科一批"};
    QTest::newRow("3 major lines")
        << kLoadMajorLines << QStringList{}
        << QStringList{"计算机科学与技术|浙江大学|672.25|690|浙江|理科|2017|一批"};
    QTest::newRow("4 batch lines")
        << kLoadBatchLines << QStringList{}
        << QStringList{"2017|浙江|理科|本科一批|577", "2017|浙江|理科|本科二批|490.5"};
    QTest::newRow("5 disciplines, full-width parentheses")
        << kLoadDisciplines << QStringList{}
        << QStringList{"工学|0812|计算机科学与技术|10335|浙江大学|A+|前2%"};
    QTest::newRow("6 first filter, not like")
        << kLoadUniversities + kWhere + "所在地" + kNotLike + q("上海") + kLikeEnd
        << QStringList{"校名"} << QStringList{"浙江大学", "北京大学"};
    QTest::newRow("6 second filter joins with and")
        << kLoadUniversities + kWhere + "所在地" + kNotLike + q("上海") + kLikeEnd + kAnd + "校名" +
               kLike + q("浙") + kLikeEnd
        << QStringList{"校名"} << QStringList{"浙江大学"};
    QTest::newRow("6 quote in keyword matched literally")
        << kLoadUniversities + kWhere + "校名" + kLike + q("John's") + kLikeEnd
        << QStringList{"校名"} << QStringList{"St John's 学院"};
    // The keyword is quoted but its LIKE wildcards are not escaped, so "9%1" matches both
    // "985,211" entries: 9, any text, then 1.
    QTest::newRow("6 percent in keyword is a wildcard")
        << kLoadUniversities + kWhere + "院校特色" + kLike + q("9%1") + kLikeEnd
        << QStringList{"校名"} << QStringList{"浙江大学", "北京大学"};
    // Ten titles in storage order with the ACCESS category left out; the dialect test shows the
    // statement's TOP 10 becoming limit 10.
    QTest::newRow("8 overview: top 10 without ACCESS")
        << kPolicyOverview << QStringList{"文件标题"}
        << QStringList{"国家文件1", "国家文件2", "国家文件3", "国家文件4",     "浙江文件1",
                       "浙江文件2", "浙江文件3", "自招文件1", "三位一体文件1", "专家文件1"};
    QTest::newRow("9 category") << kPolicyCategoryHead + q("浙江政策") + kQuoteEnd
                                << QStringList{"分类", "文件标题"}
                                << QStringList{"浙江政策|浙江文件1", "浙江政策|浙江文件2",
                                               "浙江政策|浙江文件3"};
    QTest::newRow("10 by title") << kPolicyByTitleHead + q("浙江文件2") + kQuoteEnd
                                 << QStringList{"内容"} << QStringList{"<p>浙江文件2</p>\r\n"};
    QTest::newRow("11 about") << kPolicyAboutHead + q("软件说明") + kQuoteEnd << QStringList{"内容"}
                              << QStringList{"<p>软件说明</p>\r\n"};
    // The about statement matches the title only within its own category, so a title that exists
    // under another category returns no rows.
    QTest::newRow("11 about, other category with that title")
        << kPolicyAboutHead + q("国家文件1") + kQuoteEnd << QStringList{"内容"} << QStringList{};
    QTest::newRow("13 read") << kPolicyReadHead + q("自招文件1") + kPolicyReadMiddle +
                                    q("自招政策") + kQuoteEnd
                             << QStringList{}
                             << QStringList{"自招政策|自招文件1|<p>自招文件1</p>\r\n"};
    QTest::newRow("15 batch line 1")
        << kFitLineHead + "2017" + kFitLineMiddle + "本科一批" + kQuoteEnd << QStringList{"分数"}
        << QStringList{"577"};
    QTest::newRow("15 batch line 2, stored as text")
        << kFitLineHead + "2017" + kFitLineMiddle + "本科二批" + kQuoteEnd << QStringList{"分数"}
        << QStringList{"490.5"};
    QTest::newRow("15 batch line 3")
        << kFitLineHead + "2017" + kFitLineMiddle + "本科三批" + kQuoteEnd << QStringList{"分数"}
        << QStringList{"344"};
    // Expands to score at or below 660 or rank at or above 5000, ordered by score descending,
    // limit 2: B大学 650 and E大学 620.5 qualify, and D大学 600 would be third but is cut.
    QTest::newRow("16 fitting: top with ordering")
        << kFitHead + "2" + kFitColumns + "660" + kFitRank + "5000" + kFitOrder << QStringList{}
        << QStringList{"B大学|专业2|650|3500", "E大学|专业5|620.5|6000"};
    // A limit of 1000 exceeds the matches, so all three come back; 650 <= 650 keeps B大学 in.
    QTest::newRow("16 fitting: fewer rows than asked")
        << kFitHead + "1000" + kFitColumns + "650" + kFitRank + "8000" + kFitOrder << QStringList{}
        << QStringList{"B大学|专业2|650|3500", "E大学|专业5|620.5|6000", "D大学|专业4|600|9000"};
}

// Compares the row count three ways, through RecordCount, by walking the cursor and through the
// ResultSet, and expects opened to fire once per Open.
void TestChannel::catalogue() {
    QFETCH(QString, statement);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, expected);
    QSignalSpy opened(channel_.get(), &TADOQuery::opened);
    channel_->SetSQL(statement);
    channel_->Open();
    QVERIFY(channel_->Active());
    QCOMPARE(opened.count(), 1);
    QCOMPARE(channel_->RecordCount(), expected.size());
    QCOMPARE(readRows(*channel_, columns), expected);
    QCOMPARE(channel_->Result()->rowCount(), expected.size());
}

// Walks the three-row university result, checking counts, the last column name and how the cursor
// behaves at both ends.
void TestChannel::cursorAndCount() {
    channel_->SetSQL(sql::kLoadUniversities);
    channel_->Open();
    QCOMPARE(channel_->RecordCount(), 3);
    QCOMPARE(channel_->FieldCount(), 6);
    QCOMPARE(channel_->FieldName(5), QStringLiteral("学校网址"));
    QVERIFY(!channel_->Eof());
    QCOMPARE(channel_->FieldText("校名"), QStringLiteral("浙江大学"));
    channel_->Next();
    channel_->Next();
    QVERIFY(!channel_->Eof());
    channel_->Next();  // past the last row: the fields keep the last row
    QVERIFY(channel_->Eof());
    QCOMPARE(channel_->FieldText("校名"), QStringLiteral("St John's 学院"));
    channel_->First();
    QVERIFY(!channel_->Eof());
    QCOMPARE(channel_->FieldText("校名"), QStringLiteral("浙江大学"));

    // Zero rows: open, at the end at once, fields empty.
    channel_->SetSQL(sql::kPolicyCategoryHead + "无此分类" + sql::kQuoteEnd);
    // Setting a new statement closes the open result, so Active stays false until the next Open.
    QVERIFY(!channel_->Active());
    channel_->Open();
    QVERIFY(channel_->Active());
    QCOMPARE(channel_->RecordCount(), 0);
    QVERIFY(channel_->Eof());
    QCOMPARE(channel_->FieldText("文件标题"), QString());
    QCOMPARE(channel_->FieldBlob("内容"), QByteArray());
}

// With no open result, calls that need one throw DatabaseError and Result returns null; Close on a
// closed channel emits nothing.
void TestChannel::closedChannelAndUnknownField() {
    QSignalSpy closed(channel_.get(), &TADOQuery::closed);
    channel_->Close();  // harmless when closed
    QCOMPARE(closed.count(), 0);
    QVERIFY_THROWS_EXCEPTION(DatabaseError, channel_->RecordCount());
    QVERIFY_THROWS_EXCEPTION(DatabaseError, channel_->FieldText("校名"));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, channel_->SetSort("校名 ASC"));
    QVERIFY(channel_->Result() == nullptr);

    channel_->SetSQL(sql::kLoadUniversities);
    channel_->Open();
    // A column that is not in the result throws instead of returning empty text.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, channel_->FieldText("分数"));
    channel_->Close();
    QCOMPARE(closed.count(), 1);
    QVERIFY(!channel_->Active());
    QVERIFY(channel_->Result() == nullptr);

    // A statement that returns no rows is refused by open, and nothing is run.
    channel_->SetSQL(QStringLiteral("delete from 高校录"));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, channel_->Open());
    // Counts rows through the fixture's own access, proving the refused delete never ran.
    QCOMPARE(db_->rows("select count(*) from 高校录").at(0).at(0).toInt(), 3);
    // A second statement behind the first is refused too.
    channel_->SetSQL(sql::kLoadUniversities + "; delete from 高校录");
    QVERIFY_THROWS_EXCEPTION(DatabaseError, channel_->Open());
    QCOMPARE(db_->rows("select count(*) from 高校录").at(0).at(0).toInt(), 3);
}

// The second SetParamText passes a name without the leading colon, so both spellings are accepted.
void TestChannel::insertWithNamedParameters() {
    useOwnDb();
    // Bytes that are not valid text must survive unchanged: a NUL, a lone lead byte, CR LF.
    const QByteArray bytes = test::documentBytes("新文件") + QByteArray("\0\x81\r\nend", 7);
    channel_->SetSQL(sql::kPolicyInsert);
    channel_->SetParamText(":分类", QStringLiteral("浙江政策"));
    channel_->SetParamText("文件标题", QStringLiteral("新's文件"));
    channel_->SetParamBlob(":内容", bytes);
    channel_->ExecSQL();
    // A write through ExecSQL leaves no open result behind.
    QVERIFY(!channel_->Active());

    const auto rows = db_->rows(
        "select 分类, 文件标题, 内容 from 政策文件 where rowid = (select max(rowid) from "
        "政策文件)");
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0][0].toString(), QStringLiteral("浙江政策"));
    QCOMPARE(rows[0][1].toString(), QStringLiteral("新's文件"));
    // Compared as raw bytes, so the NUL, the lone 0x81 and CR LF show that no text conversion
    // happened on the way in.
    QCOMPARE(rows[0][2].toByteArray(), bytes);

    // Read back through catalogue row 13.
    channel_->SetSQL(sql::kPolicyReadHead + q("新's文件") + sql::kPolicyReadMiddle + q("浙江政策") +
                     sql::kQuoteEnd);
    channel_->Open();
    QCOMPARE(channel_->RecordCount(), 1);
    // Reading the blob back through the channel returns the same bytes as the direct query.
    QCOMPARE(channel_->FieldBlob("内容"), bytes);

    // An empty stream is an empty blob, not NULL.
    channel_->SetSQL(sql::kPolicyInsert);
    channel_->SetParamText(":分类", QString());
    channel_->SetParamText(":文件标题", QStringLiteral("空"));
    channel_->SetParamBlob(":内容", QByteArray());
    channel_->ExecSQL();
    const auto empty =
        db_->rows("select typeof(内容), length(内容) from 政策文件 where 文件标题 = '空'");
    // typeof reports blob and length reports 0, so empty bytes are bound as a zero-length blob.
    QCOMPARE(empty.value(0).value(0).toString(), QStringLiteral("blob"));
    QCOMPARE(empty.value(0).value(1).toInt(), 0);
}

// Runs against the shared file; the hash before and after shows that neither failed ExecSQL wrote
// anything.
void TestChannel::missingParameterWritesNothing() {
    const QByteArray before = fileHash(db_->path());
    channel_->SetSQL(sql::kPolicyInsert);
    channel_->SetParamText(":分类", QStringLiteral("浙江政策"));
    channel_->SetParamBlob(":内容", QByteArray("x"));
    // The title parameter was never set, so ExecSQL throws before any write.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, channel_->ExecSQL());
    // Replacing the statement drops the values set before.
    channel_->SetParamText(":文件标题", QStringLiteral("t"));
    channel_->SetSQL(sql::kPolicyInsert);
    // After SetSQL none of the three parameters is set, so this run throws as well.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, channel_->ExecSQL());
    QCOMPARE(fileHash(db_->path()), before);
}

// Inserting a duplicate category and title makes the read return two rows; comparing every row by
// rowid afterwards shows that Post changed only the current one.
void TestChannel::editPostChangesExactlyOneRow() {
    useOwnDb();
    // Two documents with the same category and title: only the first is modified.
    db_->exec({"insert into 政策文件 values ('国家政策','国家文件2',?)"},
              {QByteArray("second copy")});
    const auto before =
        db_->rows("select rowid, 分类, 文件标题, 内容 from 政策文件 order by rowid");
    const QString read = sql::kPolicyReadHead + q("国家文件2") + sql::kPolicyReadMiddle +
                         q("国家政策") + sql::kQuoteEnd;
    channel_->SetSQL(read);
    channel_->Open();
    QCOMPARE(channel_->RecordCount(), 2);
    const QByteArray replacement = QByteArray("<p>改过的</p>\r\n\0tail", 21);
    channel_->Edit();
    channel_->SetFieldBlob("内容", replacement);
    channel_->Post();
    // Post updates the open result too, so the cursor shows the new bytes without reopening.
    QCOMPARE(channel_->FieldBlob("内容"), replacement);  // the open result shows the new bytes

    const auto after = db_->rows("select rowid, 分类, 文件标题, 内容 from 政策文件 order by rowid");
    QCOMPARE(after.size(), before.size());
    int changed = 0;
    for (int i = 0; i < before.size(); ++i) {
        // Rows equal before and after are skipped; a differing row must be the edited copy, and
        // its old content must be the first copy's bytes.
        if (before[i] == after[i]) continue;
        ++changed;
        QCOMPARE(after[i][2].toString(), QStringLiteral("国家文件2"));
        QCOMPARE(after[i][3].toByteArray(), replacement);
        QCOMPARE(before[i][3].toByteArray(), test::documentBytes("国家文件2"));  // the first copy
    }
    QCOMPARE(changed, 1);

    // Post without edit does nothing; writing outside edit mode is refused.
    channel_->Post();
    QVERIFY_THROWS_EXCEPTION(DatabaseError, channel_->SetFieldBlob("内容", QByteArray("x")));
    QCOMPARE(db_->rows("select rowid, 分类, 文件标题, 内容 from 政策文件 order by rowid"), after);
}

// A trigger aborts every update with its own message; Post must surface that text as
// DatabaseError, keep the old bytes in the open result and leave the file unchanged.
void TestChannel::failedPostChangesNothing() {
    useOwnDb();
    db_->exec(
        {"create trigger 只读 before update on 政策文件 begin select raise(abort, '文件只读'); "
         "end"});
    const QByteArray before = fileHash(db_->path());
    channel_->SetSQL(sql::kPolicyByTitleHead + q("国家文件1") + sql::kQuoteEnd);
    channel_->Open();
    channel_->Edit();
    channel_->SetFieldBlob("内容", QByteArray("new"));
    try {
        channel_->Post();
        QFAIL("post succeeded");
    } catch (const DatabaseError& e) {
        QCOMPARE(e.message(), QStringLiteral("文件只读"));
    }
    QCOMPARE(channel_->FieldBlob("内容"), test::documentBytes("国家文件1"));
    QCOMPARE(fileHash(db_->path()), before);
    // The engine's transaction is over: a later write on the same channel works.
    db_->exec({"drop trigger 只读"});
    // The pending value survives the failed Post, so calling Post again without Edit writes "new"
    // once the trigger is gone.
    channel_->Post();
    QCOMPARE(db_->rows("select 内容 from 政策文件 where 文件标题 = '国家文件1'")
                 .at(0)
                 .at(0)
                 .toByteArray(),
             QByteArray("new"));
}

// Each kind of file the channel must refuse without modifying it.
void TestChannel::unusableFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << "missing";
    QTest::newRow("wrong password") << "password";
    QTest::newRow("random bytes") << "random";
    QTest::newRow("truncated") << "truncated";
    QTest::newRow("first page damaged") << "damaged";
    QTest::newRow("empty file") << "empty";
    QTest::newRow("unencrypted database") << "plain";
}

// Writes a bad file at other.mdb, then checks that three loads and one insert each throw, the hash
// is unchanged and no rollback journal is left next to the file.
void TestChannel::unusableFile() {
    QFETCH(QString, kind);
    const QString path = dir_->filePath("other.mdb");
    if (kind == "password") {
        // The temporary FixtureDb writes the file and is destroyed at once; only the file left on
        // disk matters here.
        FixtureDb(dir_->path(), test::FixtureDb::schema(), {}, "other.mdb", "Wrong");
    } else if (kind == "plain") {
        FixtureDb(dir_->path(), test::FixtureDb::schema(), {}, "other.mdb", QString());
    } else if (kind != "missing") {
        // The remaining corrupt kinds start from the bytes of the good shared file.
        QFile good(db_->path());
        QVERIFY(good.open(QIODevice::ReadOnly));
        QByteArray bytes = good.readAll();
        if (kind == "random") {
            for (char& b : bytes) b = static_cast<char>(std::rand());
        } else if (kind == "truncated") {
            // Keeps half the file plus 100 bytes, so the later pages are cut off.
            bytes.truncate(bytes.size() / 2 + 100);
        } else if (kind == "damaged") {
            for (int i = 200; i < 300; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
        } else if (kind == "empty") {
            bytes.clear();
        }
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    const QByteArray before = fileHash(path);
    TADOQuery channel;
    channel.ConnectionString = connectionText(path);
    const QStringList statements = {sql::kLoadUniversities, sql::kLoadMajorLines,
                                    sql::kLoadDisciplines};
    for (const QString& statement : statements) {
        channel.SetSQL(statement);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, channel.Open());
        QVERIFY(!channel.Active());
    }
    channel.SetSQL(sql::kPolicyInsert);
    channel.SetParamText(":分类", "a");
    channel.SetParamText(":文件标题", "b");
    channel.SetParamBlob(":内容", "c");
    QVERIFY_THROWS_EXCEPTION(DatabaseError, channel.ExecSQL());
    QCOMPARE(fileHash(path), before);
    // A rollback journal left next to the file would mean a write had begun; none may exist.
    QVERIFY(!QFile::exists(path + "-journal"));
}

// A second raw SQLite handle holds an exclusive transaction on the shared file; Open must fail
// with the engine's "database is locked" text within five seconds, then succeed once the lock is
// released.
void TestChannel::lockedFile() {
    sqlite3* other = nullptr;
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(db_->path()).constData(), &other,
                             SQLITE_OPEN_READWRITE, nullptr),
             SQLITE_OK);
    // Keys the raw handle with the same password that connectionText puts in by default, as the
    // dialect test shows, so it can read the encrypted file.
    sqlite3_key(other, "MavrotPelgin", 12);
    // begin exclusive takes the lock at once rather than at the first write, so the channel meets
    // it on Open.
    QCOMPARE(sqlite3_exec(other, "begin exclusive", nullptr, nullptr, nullptr), SQLITE_OK);
    QElapsedTimer timer;
    timer.start();
    channel_->SetSQL(sql::kLoadUniversities);
    try {
        channel_->Open();
        QFAIL("opened a locked file");
    } catch (const DatabaseError& e) {
        QCOMPARE(e.message(), QStringLiteral("database is locked"));
    }
    // Bounds how long Open may wait on a busy file before giving up.
    QVERIFY(timer.elapsed() < 5000);
    sqlite3_exec(other, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    channel_->Open();
    QCOMPARE(channel_->RecordCount(), 3);
}

// Open resolves the file by path each time: after the file is deleted and another written under
// the same name, the same channel reads the new contents.
void TestChannel::fileReplacedBetweenUses() {
    useOwnDb();
    channel_->SetSQL(sql::kLoadUniversities);
    channel_->Open();
    QCOMPARE(channel_->RecordCount(), 3);
    // Another file in the database's place: the channel reads the new one.
    QFile::remove(db_->path());
    FixtureDb replacement(dir_->path(), FixtureDb::schema()
                                            << "insert into 高校录 (校名) values ('新')");
    channel_->Open();
    QCOMPARE(readRows(*channel_, {"校名"}), QStringList{"新"});
    // And a missing file fails although the channel was connected before.
    QFile::remove(db_->path());
    QVERIFY_THROWS_EXCEPTION(DatabaseError, channel_->Open());
    // Checks that the failed Open did not create an empty database in the missing file's place.
    QVERIFY(!QFile::exists(db_->path()));
}

// How many descriptors of this process have `path` open.
static int openDescriptors(const QString& path) {
    const QString target = QFileInfo(path).canonicalFilePath();
    int count = 0;
    const QDir::Filters all = QDir::System | QDir::Files | QDir::NoDotAndDotDot;
    for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(all))
        if (fd.symLinkTarget() == target) ++count;
    return count;
}

// Three channels on one path must share a single open descriptor, meaning a single engine
// connection.
void TestChannel::channelsOnOneFileShareAConnection() {
    useOwnDb();
    TADOQuery second, third;
    second.ConnectionString = db_->connectionString();
    third.ConnectionString = db_->connectionString();
    for (TADOQuery* channel : {channel_.get(), &second, &third}) {
        channel->SetSQL(sql::kLoadUniversities);
        channel->Open();
        QCOMPARE(channel->RecordCount(), 3);
    }
    // One descriptor for three open channels shows the connection is shared.
    QCOMPARE(openDescriptors(db_->path()), 1);

    // A file put in its place: the first channel to use it opens it, the others follow, and
    // the connection to the old file closes once no channel holds it.
    QFile::remove(db_->path());
    FixtureDb replacement(dir_->path(), FixtureDb::schema()
                                            << "insert into 高校录 (校名) values ('新')");
    second.Open();
    QCOMPARE(readRows(second, {"校名"}), QStringList{"新"});
    channel_->Open();
    third.Open();
    QCOMPARE(readRows(third, {"校名"}), QStringList{"新"});
    QCOMPARE(openDescriptors(db_->path()), 1);

    // Another file is another connection.
    TADOQuery elsewhere;
    elsewhere.ConnectionString = shared_->connectionString();
    elsewhere.SetSQL(sql::kLoadUniversities);
    elsewhere.Open();
    // The shared file gets a descriptor of its own while db_'s count stays at one.
    QCOMPARE(openDescriptors(db_->path()), 1);
    QCOMPARE(openDescriptors(shared_->path()), 1);
}

// Expected lists are ids in display order after SetSort on the small table built in sort().
void TestChannel::sort_data() {
    QTest::addColumn<QString>("sortText");
    QTest::addColumn<QStringList>("expected");  // values of id in display order
    // n ASC: NULL (4) first, then -1 (5), 9 (3), 9.5 (2), 10 (1), 100 (6), so the values compare
    // as numbers, not as text.
    QTest::newRow("numbers ascending, NULL first")
        << "n ASC" << QStringList{"4", "5", "3", "2", "1", "6"};
    QTest::newRow("numbers descending") << "n DESC" << QStringList{"6", "1", "2", "3", "5", "4"};
    // By pinyin: NULL (6) first, then 北京 (5), 上海 (1), 上海市 (3), 浙江 (2), 浙江省 (4); a text sorts
    // before a longer text it begins.
    QTest::newRow("pinyin ascending") << "城市 ASC" << QStringList{"6", "5", "1", "3", "2", "4"};
    QTest::newRow("pinyin descending, lower case direction")
        << "城市 desc" << QStringList{"4", "2", "3", "1", "5", "6"};
    QTest::newRow("no direction is ascending")
        << "城市" << QStringList{"6", "5", "1", "3", "2", "4"};
    // An empty sort text returns the rows to the order the statement produced.
    QTest::newRow("empty text restores the result order")
        << "" << QStringList{"1", "2", "3", "4", "5", "6"};
}

// Each row builds its own table, applies one sort, and checks that sorted fires once, that Sort
// echoes the text, and the order both through the cursor and through ResultSet::text.
void TestChannel::sort() {
    QFETCH(QString, sortText);
    QFETCH(QStringList, expected);
    // id, n (integers and reals mixed, 9 before 10), 城市 (北京 < 上海 < 浙江 by pinyin, not by
    // code)
    FixtureDb db(dir_->path(),
                 {"create table t (id integer, n real, 城市 text)",
                  "insert into t values (1, 10, '上海'), (2, 9.5, '浙江'), (3, 9, '上海市'), "
                  "(4, null, '浙江省'), (5, -1, '北京'), (6, 100, null)"},
                 {}, "sort.db");
    channel_->ConnectionString = db.connectionString();
    channel_->SetSQL("select id, n, 城市 from t");
    channel_->Open();
    QSignalSpy sorted(channel_.get(), &TADOQuery::sorted);
    channel_->SetSort(sortText);
    QCOMPARE(sorted.count(), 1);
    QCOMPARE(channel_->Sort(), sortText);
    QCOMPARE(readRows(*channel_, {"id"}), expected);
    for (int r = 0; r < expected.size(); ++r) QCOMPARE(channel_->Result()->text(r, 0), expected[r]);
}

// Sorts twice in a row and checks that the second sort keeps the first sort's order among equal
// keys, then that an unknown column throws and that reopening drops the sort.
void TestChannel::sortIsStableAndNextOpenUnsorted() {
    // Forty rows, enough that an unstable sort would mix equal keys; k is 甲 (jia) for even
    // ids and 乙 (yi) for odd ones, n is id mod 3.
    QStringList values;
    QStringList ids;
    for (int id = 1; id <= 40; ++id) {
        values << QStringLiteral("(%1,'%2',%3)").arg(id).arg(id % 2 ? "乙" : "甲").arg(id % 3);
        ids << QString::number(id);
    }
    FixtureDb db(dir_->path(),
                 {"create table t (id integer, k text, n integer)",
                  "insert into t values " + values.join(',')},
                 {}, "stable.db");
    channel_->ConnectionString = db.connectionString();
    channel_->SetSQL("select id, k, n from t");
    channel_->Open();

    channel_->SetSort("k ASC");
    QStringList byK;
    // The even ids 2..40 in id order come first (甲), then the odd ids 1..39 (乙).
    for (int odd = 0; odd < 2; ++odd)
        for (const QString& id : ids)
            if (id.toInt() % 2 == odd) byK << id;
    QCOMPARE(readRows(*channel_, {"id"}), byK);

    channel_->SetSort("n DESC");  // equal n keep the order of the sort before
    QStringList byN;
    // n from 2 down to 0, keeping byK order within each n: 2, 8, 14, …, 38, then 5, 11, …, 35, and
    // so on.
    for (int n = 2; n >= 0; --n)
        for (const QString& id : byK)
            if (id.toInt() % 3 == n) byN << id;
    QCOMPARE(readRows(*channel_, {"id"}), byN);

    QVERIFY_THROWS_EXCEPTION(DatabaseError, channel_->SetSort("缺少 ASC"));
    // Reopening clears the sort: Sort is empty and the rows come back in id order.
    channel_->Open();
    QCOMPARE(channel_->Sort(), QString());
    QCOMPARE(readRows(*channel_, {"id"}), ids);
}

// Grid calls address rows in display order, so after the sort row 0 is 北京大学; reopening from the
// file at the end shows that the edits, the insert and the delete all persisted.
void TestChannel::gridEditsPersist() {
    useOwnDb();
    channel_->SetSQL(sql::kLoadSchoolLines);
    channel_->Open();
    channel_->SetSort("校名 ASC");  // 北京大学 now shows first
    ResultSet* result = channel_->Result();
    QVERIFY(result->hasRowKeys());
    QVERIFY(result->editable(0));
    QSignalSpy changed(channel_.get(), &TADOQuery::rowsChanged);
    // Each cell text is converted to its column's type before it is written, and each write emits
    // rowsChanged once.
    channel_->SetCellText(0, 3, "583.5");       // 最低 (real)
    channel_->SetCellText(0, 6, "1300");        // 录取人数 (integer)
    channel_->SetCellText(0, 7, "本科提前批");  // 录取批次 (text)
    channel_->SetCellText(0, 4, "");            // 最高 becomes NULL
    QCOMPARE(changed.count(), 4);
    QCOMPARE(result->text(0, 3), QStringLiteral("583.5"));
    QCOMPARE(result->text(0, 4), QString());

    // InsertRow returns the new row's display index, 2 here with two rows already present.
    const int inserted = channel_->InsertRow();
    QCOMPARE(channel_->RecordCount(), 3);
    QCOMPARE(inserted, 2);
    channel_->SetCellText(inserted, 0, "宁波大学");
    channel_->SetCellText(inserted, 2, "2018");

    // Re-sorting places the new row between the others (北京, 宁波, 浙江), so index 2 is 浙江大学, which is
    // then deleted.
    channel_->SetSort("校名 ASC");  // 北京, 宁波, 浙江
    QCOMPARE(channel_->Result()->text(2, 0), QStringLiteral("浙江大学"));
    channel_->DeleteRow(2);
    QCOMPARE(channel_->RecordCount(), 2);

    // The inserted row has only its name and year set, so every other cell reads empty.
    channel_->SetSQL(sql::kLoadSchoolLines);
    channel_->Open();
    QCOMPARE(readRows(*channel_),
             (QStringList{"北京大学|文科|2016|583.5|||1300|本科提前批", "宁波大学||2018|||||"}));
}

// Bad values are refused by type: text in a real column and a fraction in an integer column throw
// ConvertError, and an out-of-range row throws DatabaseError; triggers then make updates and
// deletes abort.
void TestChannel::gridEditRejectedChangesNothing() {
    useOwnDb();
    channel_->SetSQL(sql::kLoadSchoolLines);
    channel_->Open();
    const QByteArray before = fileHash(db_->path());
    QVERIFY_THROWS_EXCEPTION(ConvertError, channel_->SetCellText(0, 3, "abc"));
    QVERIFY_THROWS_EXCEPTION(ConvertError, channel_->SetCellText(0, 6, "12.5"));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, channel_->SetCellText(5, 0, "x"));
    db_->exec(
        {"create trigger 只读 before delete on 各高校历年分数线 begin select raise(abort, "
         "'不可删除'); end",
         "create trigger 只改 before update on 各高校历年分数线 begin select raise(abort, "
         "'不可修改'); end"});
    // Hashed after the triggers are created, since creating them changes the file.
    const QByteArray locked = fileHash(db_->path());
    QVERIFY_THROWS_EXCEPTION(DatabaseError, channel_->SetCellText(0, 0, "x"));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, channel_->DeleteRow(0));
    QCOMPARE(channel_->RecordCount(), 2);
    QCOMPARE(channel_->Result()->text(0, 0), QStringLiteral("浙江大学"));
    QCOMPARE(fileHash(db_->path()), locked);
    // Shows that the hash does see a change, so the equal hashes above carry weight.
    QVERIFY(before != locked);
}

// A grouped result has no row keys, so each of the four editing calls throws; a single-table
// select gets row keys, but its computed column is read-only.
void TestChannel::resultWithoutRowKeysIsReadOnly() {
    channel_->SetSQL(
        "select 分类, count(*) as 数量 from 政策文件 group by 分类 order by 数量 desc, 分类");
    channel_->Open();
    // Ordered by count descending, the first row holds the largest category, which has 4
    // documents.
    QCOMPARE(channel_->FieldText("数量"), QStringLiteral("4"));
    QVERIFY(!channel_->Result()->hasRowKeys());
    QVERIFY(!channel_->Result()->editable(0));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, channel_->Edit());
    QVERIFY_THROWS_EXCEPTION(DatabaseError, channel_->SetCellText(0, 0, "x"));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, channel_->InsertRow());
    QVERIFY_THROWS_EXCEPTION(DatabaseError, channel_->DeleteRow(0));
    // A computed column of a single-table select is shown but not written.
    channel_->SetSQL("select 校名, 最低 + 1 from 各高校历年分数线");
    channel_->Open();
    QVERIFY(channel_->Result()->editable(0));
    QVERIFY(!channel_->Result()->editable(1));
    // The first school row's 最低 is 680, so the computed column reads 681; the field is named by
    // its expression text.
    QCOMPARE(channel_->FieldText("最低 + 1"), QStringLiteral("681"));
}

QTEST_GUILESS_MAIN(TestChannel)
#include "tst_channel.moc"
