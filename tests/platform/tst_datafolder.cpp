/*
 * Tests the data-folder logic in two layers. The pure decisions useDataFolder(), sampleStep() and
 * the marker text format are checked table by table, and settle() and fill() are run against fake
 * install trees built on disk. init() gives each test function its own root under a temporary
 * folder whose name holds a space and non-ASCII characters. bin_, share_ and data_ stand for the
 * executable's folder, the shared install folder and the user's data folder. snapshot() records
 * every file and folder with its bytes, so a test can prove the install tree was left as it was.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/DataFolder.h"

using namespace vt::datafolder;

// Lets SampleStep serve as a column type in data-driven rows.
Q_DECLARE_METATYPE(SampleStep)

namespace {

bool writeFile(const QString& path, const QByteArray& bytes) {
    // Parent folders are made first, and a short write counts as a failure.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return f.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    // A missing file reads as <missing>, so it never compares equal to an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every file under a folder with its bytes, to prove that nothing changed there.
QMap<QString, QByteArray> snapshot(const QString& root) {
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Folders map to a fixed marker, so adding or removing a folder also changes the snapshot.
        files.insert(path, QFileInfo(path).isDir() ? QByteArray("<dir>") : readFile(path));
    }
    return files;
}

}  // namespace

class TestDataFolder : public QObject {
    Q_OBJECT
    QTemporaryDir tmp_;
    QString root_, bin_, share_, data_;

    // An unpacked package: usr/bin without files of its own, usr/share/veltrano with the three.
    void makeInstalledLayout(const QByteArray& sample) {
        // bin_ exists but holds nothing, so there is no database beside the executable.
        QVERIFY(QDir().mkpath(bin_));
        QVERIFY(writeFile(share_ + databaseFileName(), sample));
        QVERIFY(writeFile(share_ + QStringLiteral("封面.html"), "<html>cover</html>"));
        QVERIFY(writeFile(share_ + QStringLiteral("xxgkbg.png"), "png bytes"));
    }

  private slots:
    void init() {
        QVERIFY(tmp_.isValid());
        root_ = tmp_.filePath(QStringLiteral("根 目录/%1").arg(QTest::currentTestFunction()));
        // Cleared first so that a rerun of the same function starts from nothing.
        QDir(root_).removeRecursively();
        bin_ = root_ + QStringLiteral("/usr/bin/");
        share_ = root_ + QStringLiteral("/usr/share/veltrano/");
        data_ = root_ + QStringLiteral("/home/.local/share/veltrano/");
    }

    void folderChoice_data() {
        QTest::addColumn<bool>("writable");
        QTest::addColumn<bool>("exeHasDatabase");
        QTest::addColumn<bool>("sharedHasDatabase");
        QTest::addColumn<bool>("dataFolder");
        // By these rows, a data folder is used whenever the program folder is not writable; when
        // it is writable, only if the database is missing beside the executable but present in the
        // shared folder.
        QTest::newRow("build folder") << true << true << false << false;
        QTest::newRow("copy with a shared folder beside") << true << true << true << false;
        QTest::newRow("writable, database missing, nothing shared")
            << true << false << false << false;
        QTest::newRow("installed, run by root") << true << false << true << true;
        QTest::newRow("installed") << false << false << true << true;
        QTest::newRow("read-only copy with its database") << false << true << false << true;
        QTest::newRow("read-only, nothing anywhere") << false << false << false << true;
    }
    void folderChoice() {
        QFETCH(bool, writable);
        QFETCH(bool, exeHasDatabase);
        QFETCH(bool, sharedHasDatabase);
        QFETCH(bool, dataFolder);
        QCOMPARE(useDataFolder({writable, exeHasDatabase, sharedHasDatabase}), dataFolder);
    }

    void sampleSteps_data() {
        QTest::addColumn<QString>("shared");
        QTest::addColumn<bool>("userHasDatabase");
        QTest::addColumn<QString>("copied");
        QTest::addColumn<QString>("announced");
        QTest::addColumn<SampleStep>("expected");
        // Without a user database, a shared sample is copied and both marker fields take its name,
        // with no announcement.
        QTest::newRow("first start") << "v1" << false << ""
                                     << "" << SampleStep{true, false, {"v1", "v1"}};
        QTest::newRow("database deleted by the user")
            << "v2" << false << "v1"
            << "v1" << SampleStep{true, false, {"v2", "v2"}};
        QTest::newRow("same sample") << "v1" << true << "v1"
                                     << "v1" << SampleStep{false, false, {"v1", "v1"}};
        // A sample that differs from both copied and announced is announced once and recorded as
        // announced, while copied stays.
        QTest::newRow("newer sample") << "v2" << true << "v1"
                                      << "v1" << SampleStep{false, true, {"v1", "v2"}};
        QTest::newRow("newer sample told before") << "v2" << true << "v1"
                                                  << "v2" << SampleStep{false, false, {"v1", "v2"}};
        QTest::newRow("a third sample") << "v3" << true << "v1"
                                        << "v2" << SampleStep{false, true, {"v1", "v3"}};
        // A shared sample equal to the copied one is not news, and the marker is left as it was.
        QTest::newRow("back to the copied sample")
            << "v1" << true << "v1"
            << "v2" << SampleStep{false, false, {"v1", "v2"}};
        // A user database with no marker records the shared sample in both fields without
        // announcing it.
        QTest::newRow("no marker, own database") << "v2" << true << ""
                                                 << "" << SampleStep{false, false, {"v2", "v2"}};
        // With nothing shared, nothing is copied, even though the user database is missing.
        QTest::newRow("no sample shared") << "" << false << "v1"
                                          << "v1" << SampleStep{false, false, {"v1", "v1"}};
    }
    void sampleSteps() {
        QFETCH(QString, shared);
        QFETCH(bool, userHasDatabase);
        QFETCH(QString, copied);
        QFETCH(QString, announced);
        QFETCH(SampleStep, expected);
        const SampleStep step = sampleStep({shared, userHasDatabase, {copied, announced}});
        QCOMPARE(step.copyDatabase, expected.copyDatabase);
        QCOMPARE(step.announce, expected.announce);
        QCOMPARE(step.marker.copied, expected.marker.copied);
        QCOMPARE(step.marker.announced, expected.marker.announced);
    }

    void markerReadsBack() {
        const SampleMarker marker{QStringLiteral("abc123"), QStringLiteral("def456")};
        QVERIFY(parseMarker(markerText(marker)) == marker);
        // Unknown lines are skipped and the spaces around key and value are trimmed, so only
        // announced = x is taken.
        QVERIFY(parseMarker("garbage\n\x01\x02=\nannounced = x \n") ==
                (SampleMarker{{}, QStringLiteral("x")}));
        // Empty text gives an empty marker.
        QVERIFY(parseMarker({}) == SampleMarker{});
    }

    // A build folder keeps everything beside the executable; no data folder appears.
    void buildFolderStaysPut() {
        QVERIFY(writeFile(bin_ + databaseFileName(), "own database"));
        const Settled s = settle(bin_, data_);
        // With its own database beside it, the executable's folder is used and data_ is never
        // created.
        QCOMPARE(s.folder, bin_);
        QVERIFY(s.error.isEmpty());
        QVERIFY(s.announcement.isEmpty());
        QVERIFY(!QFileInfo::exists(data_));
    }

    // Installed: first start copies, later starts keep the user's database, a newer sample is
    // told once, and nothing is written beside the executable or in the shared folder.
    void installedLifecycle() {
        makeInstalledLayout("sample one");
        const auto beforeRoot = snapshot(root_ + QStringLiteral("/usr"));

        Settled s = settle(bin_, data_);
        QCOMPARE(s.folder, data_);
        QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
        QVERIFY(s.announcement.isEmpty());
        // Every shipped file lands in the data folder byte for byte.
        for (const QString& name : shippedFileNames())
            QCOMPARE(readFile(data_ + name), readFile(share_ + name));

        // The user edits the database; a restart leaves it alone.
        QVERIFY(writeFile(data_ + databaseFileName(), "user edits"));
        s = settle(bin_, data_);
        QVERIFY(s.announcement.isEmpty());
        QCOMPARE(readFile(data_ + databaseFileName()), QByteArray("user edits"));

        // An upgrade brings a new sample and a new cover page.
        QVERIFY(writeFile(share_ + databaseFileName(), "sample two"));
        QVERIFY(writeFile(share_ + QStringLiteral("封面.html"), "<html>new cover</html>"));
        const auto upgradedRoot = snapshot(root_ + QStringLiteral("/usr"));
        s = settle(bin_, data_);
        // The announcement names both the new sample and the user's database; the database stays
        // untouched while the cover page is replaced.
        QVERIFY(s.announcement.contains(share_ + databaseFileName()));
        QVERIFY(s.announcement.contains(data_ + databaseFileName()));
        QCOMPARE(readFile(data_ + databaseFileName()), QByteArray("user edits"));
        QCOMPARE(readFile(data_ + QStringLiteral("封面.html")),
                 QByteArray("<html>new cover</html>"));

        // Told once only.
        s = settle(bin_, data_);
        QVERIFY(s.announcement.isEmpty());
        QCOMPARE(readFile(data_ + databaseFileName()), QByteArray("user edits"));

        // The user removes the database: the sample comes back, with no news about it.
        QVERIFY(QFile::remove(data_ + databaseFileName()));
        s = settle(bin_, data_);
        QVERIFY(s.announcement.isEmpty());
        // A missing database is refilled from the current sample.
        QCOMPARE(readFile(data_ + databaseFileName()), QByteArray("sample two"));
        // This shows the snapshot does see changes, so the equality below proves that settle()
        // wrote nothing under usr.
        QVERIFY(upgradedRoot != beforeRoot);
        QCOMPARE(snapshot(root_ + QStringLiteral("/usr")), upgradedRoot);
    }

    // A read-only copy that carries its files fills the data folder from its own folder.
    void fillFromTheProgramsFolder() {
        QVERIFY(writeFile(bin_ + databaseFileName(), "database on a CD"));
        QVERIFY(writeFile(bin_ + QStringLiteral("封面.html"), "cover on a CD"));
        const Settled s = fill(bin_, data_);
        QCOMPARE(s.folder, data_);
        QVERIFY(s.error.isEmpty());
        QCOMPARE(readFile(data_ + databaseFileName()), QByteArray("database on a CD"));
        QCOMPARE(readFile(data_ + QStringLiteral("封面.html")), QByteArray("cover on a CD"));
        // A file the program folder lacks is simply not copied, and no error is reported.
        QVERIFY(!QFileInfo::exists(data_ + QStringLiteral("xxgkbg.png")));
    }

    // A data folder that cannot be made is reported, and the installed folder stays untouched.
    void dataFolderCannotBeMade() {
        makeInstalledLayout("sample");
        // A file sits where a parent folder must go, so the data folder cannot be created.
        QVERIFY(writeFile(root_ + QStringLiteral("/home/.local/share"), "a file, not a folder"));
        const auto before = snapshot(root_ + QStringLiteral("/usr"));
        const Settled s = settle(bin_, data_);
        QCOMPARE(s.folder, data_);
        // The error shows the data folder with native separators, and the folder is still reported
        // as data_.
        QVERIFY(s.error.contains(QDir::toNativeSeparators(data_)));
        QCOMPARE(snapshot(root_ + QStringLiteral("/usr")), before);
    }
};

QTEST_GUILESS_MAIN(TestDataFolder)
#include "tst_datafolder.moc"
