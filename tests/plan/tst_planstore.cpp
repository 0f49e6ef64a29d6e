/*
 * Exercises PlanStore against real files in a temporary folder: plans are saved and read back,
 * renamed and removed, and broken or unwritable files are checked for their effect on disk. Each
 * test builds its own QTemporaryDir and PlanStore, so no state passes between tests. sample()
 * gives a plan with non-ASCII text, quotes, a newline and fractional scores, and read() returns a
 * file's raw bytes for byte-exact comparison. The damaged-file test is data-driven, with one row
 * per kind of bad content, and the write-failure test shrinks the process file-size limit so that
 * saving fails.
 */
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

#include "plan/PlanStore.h"
#include "platform/Errors.h"

using namespace vt::plan;

namespace {

StoredPlan sample(const QString& name) {
    StoredPlan p;
    p.name = name;
    // Fractions such as .5 and .25 are exact in float, so the round-trip comparison can use
    // equality.
    p.state.fitting = {{600.5f, 500.0f, 400.0f}, {580.0f, 490.0f, 350.25f}, "660", "3000"};
    Choice a;
    a.school = QStringLiteral("浙江大学");
    a.major = QStringLiteral("计算机科学与技术");
    a.line = QStringLiteral("668");
    a.year = QStringLiteral("2017");
    a.rank = QStringLiteral("1210");
    a.verdict = QStringLiteral("尝试，录取概率约 -19%");
    a.inputs = p.state.fitting;
    // Quotes and a newline in the note check that escaping survives a save and a load.
    a.note = QStringLiteral("第一志愿 \"想去\"\n备注");
    // The second choice leaves rank, verdict, inputs and note at their defaults, so empty fields
    // must round-trip too.
    Choice b;
    b.school = QStringLiteral("宁波大学");
    b.major = QStringLiteral("法学");
    b.line = QStringLiteral("590");
    b.year = QStringLiteral("2016");
    p.state.choices = {a, b};
    p.check.reach = 1;
    p.check.tolerance = 2.5;
    return p;
}

QByteArray read(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads as empty, so callers pair this with an existence check
    // where empty content is itself a test case.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class TestPlanStore : public QObject {
    Q_OBJECT

  private slots:
    void roundTrip() {
        QTemporaryDir dir;
        PlanStore store(dir.path() + "/plans");
        store.save(sample("高考 A"));
        store.save(sample("备选"));
        // names() is compared as an ordered list, so the order it returns is part of what is
        // checked.
        QCOMPARE(store.names(), QStringList({"备选", "高考 A"}));
        const StoredPlan back = store.load("高考 A");
        QCOMPARE(back.name, QStringLiteral("高考 A"));
        QCOMPARE(back.state, sample("x").state);
        QCOMPARE(back.check.reach, 1);
        QCOMPARE(back.check.tolerance, 2.5);
        store.setLastUsed("备选");
        // A fresh store over the same folder must see the last-used name, so it is kept on disk
        // and not only in memory.
        QCOMPARE(PlanStore(dir.path() + "/plans").lastUsed(), QStringLiteral("备选"));
    }

    void renameAndRemove() {
        QTemporaryDir dir;
        PlanStore store(dir.path());
        store.save(sample("一"));
        // An empty result means the name is acceptable; a taken name, a slash, a blank name and a
        // leading .. are each refused.
        QVERIFY(store.nameProblem("二").isEmpty());
        QVERIFY(!store.nameProblem("一").isEmpty());
        QVERIFY(!store.nameProblem("a/b").isEmpty());
        QVERIFY(!store.nameProblem(" ").isEmpty());
        QVERIFY(!store.nameProblem("..x").isEmpty());
        store.rename("一", "二");
        QCOMPARE(store.names(), QStringList({"二"}));
        QCOMPARE(store.load("二").state.choices.size(), 2);
        store.remove("二");
        QVERIFY(store.names().isEmpty());
        // Removing a name that is no longer there throws rather than passing silently.
        QVERIFY_THROWS_EXCEPTION(vt::FileError, store.remove("二"));
    }

    void damagedFileIsKeptAsideAndReported_data() {
        QTest::addColumn<QByteArray>("content");
        // The first 120 bytes of a valid plan, so the JSON stops partway through.
        QTest::newRow("cut short") << toJson(sample("x")).left(120);
        QTest::newRow("not a plan") << QByteArray("{\"a\": 1}");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("wrong shape") << QByteArray(
            "{\"format\":\"veltrano-plan\",\"version\":1,\"choices\":[{\"school\":5}]}");
        // 1e39 is larger than the largest float, about 3.4e38, so a score that parses as a double
        // must still be refused.
        QTest::newRow("line beyond single") << QByteArray(
            "{\"format\":\"veltrano-plan\",\"version\":1,\"fitting\":{\"current\":[1e39,2,3]},"
            "\"choices\":[]}");
        // Only two of the three expected values in the current array.
        QTest::newRow("bad lines") << QByteArray(
            "{\"format\":\"veltrano-plan\",\"version\":1,\"fitting\":{\"current\":[1,2]},"
            "\"choices\":[]}");
    }
    void damagedFileIsKeptAsideAndReported() {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        PlanStore store(dir.path());
        QFile f(store.pathOf("坏"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        QString message;
        try {
            store.load("坏");
        } catch (const vt::FileError& e) {
            message = e.message();
        }
        // The error names the plan; the file is moved aside, so it no longer counts as a plan, and
        // its new name appears in the message.
        QVERIFY(message.contains(QStringLiteral("“坏”无法读取")));
        QVERIFY(!store.contains("坏"));
        const QStringList aside =
            QDir(dir.path()).entryList({"坏.plan.json.damaged-*"}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QVERIFY(message.contains(aside[0]));
        QCOMPARE(read(dir.path() + "/" + aside[0]), content);  // kept byte for byte
        QVERIFY(store.names().isEmpty());
    }

    void failedWriteLeavesTheOldFile() {
        QTemporaryDir dir;
        PlanStore store(dir.path());
        StoredPlan plan = sample("计划");
        store.save(plan);
        const QByteArray before = read(store.pathOf("计划"));
        // The old file is already over 600 bytes, well above the 256-byte limit set below, so any
        // full rewrite must hit the limit.
        QVERIFY(before.size() > 600);
        // Files may grow to 256 bytes only: the new, longer plan cannot be written.
        plan.state.choices << plan.state.choices;
        plan.state.choices[3].school = QStringLiteral("杭州电子科技大学");
        // Exceeding RLIMIT_FSIZE raises SIGXFSZ, which would end the test process; with the signal
        // ignored, the write call fails with an error instead.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        small.rlim_cur = 256;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        bool failed = false;
        try {
            store.save(plan);
        } catch (const vt::FileError& e) {
            failed = e.message().startsWith(QStringLiteral("无法保存"));
        }
        // The limit is restored before any check, because a failing QVERIFY returns at once and
        // would leave later tests unable to write.
        setrlimit(RLIMIT_FSIZE, &old);
        QVERIFY(failed);
        QCOMPARE(read(store.pathOf("计划")), before);
        // Only the plan file remains, so the failed save leaves no temporary or partial file
        // behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({"计划.plan.json"}));
    }
};

QTEST_GUILESS_MAIN(TestPlanStore)
#include "tst_planstore.moc"
