// Faults survived and bad input answered, through the main window's own handlers: a settings
// file that cannot be written or holds junk, database files that cannot be used, writes that
// fail, a scratch page that cannot be written, a missing cover page, and hostile text in every
// box whose text reaches a statement, a page or the settings file. Every test runs the program
// in a folder whose path has blanks and Chinese characters.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <memory>

#include "app/TForm1.h"
#include "database/GuardedLoad.h"
#include "database/Statements.h"
#include "platform/AnsiCodec.h"
#include "platform/ExeDir.h"
#include "query/GridModel.h"
#include "support/AppTestMain.h"
#include "support/FixtureDb.h"
#include "support/MessageRecorder.h"
#include "ui/Dialogs.h"

using vt::test::FixtureDb;
using vt::test::MessageRecorder;

namespace {

// The exact texts the program shows. The tests compare the recorded messages against them word for
// word, so a change of wording in the program has to be copied here.
const QString kReadError = QStringLiteral("读取数据出错！");
const QString kInserted = QStringLiteral("当前信息入库成功！");
const QString kModified = QStringLiteral("当前信息修改成功！");
const QString kDone = QStringLiteral("志愿方案拟合完成！");
// The closing markup that ends every scratch page after the document body. authoringTexts and
// documentWithInvalidBytes rebuild the whole page from it and compare it byte for byte.
const QString kTail = QStringLiteral("</div><div style=\"clear:both\"></div></div></body></html>");

// Encodes text with vt::toAnsi, so that expected file contents and stored column bytes are built
// the same way the tests read them back.
QByteArray gb(const QString& s) { return vt::toAnsi(s); }

// A document whose bytes are not all GB18030: a lone lead byte, 0xFF, 0x80, a lead byte before
// a byte that cannot follow it, and a four-byte form cut short at the end.
const QByteArray kBadBytes = QByteArray("<p>\x81\xFF\x80", 6) + gb(QStringLiteral("坏")) +
                             QByteArray("\xFE\x7F</p>\x81\x30", 8);

// Both members are UTF-8 literals, and each use converts them with QString::fromUtf8.
struct School {
    const char* name;
    const char* address;
};
// The schools of the fixture: names for the keyword cases, addresses for the look-up cases.
const School kSchools[] = {
    {"浙江大学", "www.zju.edu.cn"},
    {"宁波大学", ""},
    {"O'Neil学院", "oneil.edu"},
    {"\"引号\"学院", "quote.cn"},
    {"100%大学", "percent.cn"},
    {"a_b学院", "ab.cn"},
    {"axb学院", "axb.cn"},
    {"back\\slash大学", "slash.cn"},
    {"\xF0\x9F\x98\x80大学", "emoji.cn"},
    {"脚本学院", "javascript:alert(1)"},
    {"脚本二学院", " javascript:alert(document.cookie) "},
    {"路径学院", "/etc/passwd"},
    {"文件学院", "file:///etc/passwd"},
    {"数据学院", "data:text/html,<script>alert(1)</script>"},
};

// Sorted because columnValues sorts too. It is the expected result of a keyword such as "%" that
// matches every row.
QStringList allSchoolNames() {
    QStringList out;
    for (const School& s : kSchools) out << QString::fromUtf8(s.name);
    out.sort();
    return out;
}

// Each name and address goes through vt::sql::quoted before it is put into the statement, so
// entries such as O'Neil学院 do not end the literal early. The rows inserted here are what the tests
// count with std::size(kSchools).
QStringList fixtureStatements() {
    QStringList s = FixtureDb::schema();
    QStringList values;
    for (const School& school : kSchools)
        values << QStringLiteral("('%1','浙江','','','本科','%2')")
                      .arg(vt::sql::quoted(QString::fromUtf8(school.name)),
                           vt::sql::quoted(QString::fromUtf8(school.address)));
    // All schools go in one multi-row insert, so the table holds exactly as many rows as kSchools
    // has entries, and rowCount checks compare against that.
    s << QStringLiteral("insert into 高校录 values ") + values.join(QLatin1Char(','));
    // There are four placeholders, one for each entry of fixtureBlobs, in the same order. The
    // second document, '100abc完成', is the one a title of "100%_完成" would hit if % and _ acted as
    // wildcards in the read.
    s << QStringLiteral(
        "insert into 政策文件 values ('国家政策','甲',?),('国家政策','100abc完成',?),"
        "('关于','软件说明',?),('专家解读','坏字节',?)");
    // Reference lines for 2017. prepareFitting expects 580 in BatchLineFit1, and
    // unusableDatabaseFile expects 350 in BatchLineFit3.
    s << QStringLiteral(
        "insert into 拟合批次线 values ('2017','本科一批',580),('2017','本科二批',490),"
        "('2017','本科三批',350)");
    // The only rows a fitting can return. topCountOnlyFromTheList checks that nothing beyond these
    // three shows up.
    s << QStringLiteral(
        "insert into 平行投档分数线（普通类） values ('甲大学','计算机',680,2500),"
        "('乙大学','数学',650,3500),('丙大学','物理',600,5000)");
    return s;
}

// The contents bound to the four placeholders of the 政策文件 insert. "decoy" belongs to '100abc完成'
// and must never show up as the text of a newly typed title. kBadBytes is the document titled
// '坏字节'.
QList<QByteArray> fixtureBlobs() {
    return {gb(QStringLiteral("<p>甲的正文</p>")), QByteArray("decoy"),
            gb(QStringLiteral("<h1>说明</h1>")), kBadBytes};
}

// A file that cannot be read yields "<missing>", so it never compares equal to a real file, not
// even to an empty one.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Gives true only when the file opened and every byte was written; a short write counts as a
// failure.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Every entry under a folder with its bytes; a folder is its name followed by "/".
QMap<QString, QByteArray> snapshot(const QString& folder) {
    // The map is keyed by the path relative to the folder, so two snapshots of the same folder can
    // be compared key by key.
    QMap<QString, QByteArray> out;
    // Hidden and System are included so that dot-files and other special entries left behind by a
    // failed write, such as a journal or a temporary file, also show up as a difference.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QDir(folder).relativeFilePath(path);
        // A folder is recorded with empty bytes under a trailing "/", so a folder and a file of
        // the same name never look alike.
        if (QFileInfo(path).isDir())
            out.insert(name + QLatin1Char('/'), QByteArray());
        else
            out.insert(name, fileBytes(path));
    }
    return out;
}

// The keys are compared first, so any entry that was added or removed fails. A failure returns
// only from this helper; the calling test is already marked failed but goes on running.
void compareSnapshots(const QMap<QString, QByteArray>& after,
                      const QMap<QString, QByteArray>& before) {
    QCOMPARE(after.keys(), before.keys());
    for (auto it = before.begin(); it != before.end(); ++it)
        QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key() + " changed"));
}

// Makes a file or a folder read-only for the program until destroyed. Permissions do not stop
// root, so as root the file system's immutable flag is used; `ok()` is false where neither
// works.
class ReadOnly {
  public:
    // If stat fails, ok_ stays false. Without root, all three write bits are cleared and the old
    // mode is kept for restoring. Root ignores those bits, so as root the immutable flag is set
    // instead.
    explicit ReadOnly(const QString& path) : path_(QFile::encodeName(path)) {
        struct stat st;
        if (::stat(path_.constData(), &st) != 0) return;
        mode_ = st.st_mode;
        if (geteuid() != 0) {
            ok_ = ::chmod(path_.constData(), mode_ & ~(S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
            return;
        }
        immutable_ = ok_ = setImmutable(true);
    }
    // Undoes only what the constructor managed to do: the exact earlier mode comes back, or the
    // immutable flag is cleared.
    ~ReadOnly() {
        if (!ok_) return;
        if (immutable_)
            setImmutable(false);
        else
            ::chmod(path_.constData(), mode_);
    }
    bool ok() const { return ok_; }

  private:
    // A read-only open works for folders as well as files. The flags are read first and only
    // FS_IMMUTABLE_FL is toggled, so the file's other attribute flags stay as they were. Gives
    // false if either ioctl is refused.
    bool setImmutable(bool on) const {
        const int fd = ::open(path_.constData(), O_RDONLY | O_NONBLOCK);
        if (fd < 0) return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }

    // The path in the file system's encoding, as the C calls need it.
    QByteArray path_;
    // The mode before the change, restored by the destructor when the flag was not used.
    mode_t mode_ = 0;
    // True once the file or folder is really read-only; the destructor undoes nothing while it is
    // false.
    bool ok_ = false;
    // Which of the two methods took effect, so the destructor undoes the right one.
    bool immutable_ = false;
};

// A full disk: no file of this process may grow beyond `bytes` until destroyed. The signal a
// write beyond the limit raises is ignored, so the write fails instead.
class DiskFull {
  public:
    // SIGXFSZ is ignored before the limit is lowered, because by default the signal ends the
    // process; with it ignored, the write that goes over the limit fails instead. Only the soft
    // limit changes, so the old one can be put back.
    explicit DiskFull(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Puts the saved limit back before the default signal action, so no write can raise the signal
    // while the limit is still low.
    ~DiskFull() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, SIG_DFL);
    }

  private:
    // The limits as they were before, filled by getrlimit.
    rlimit old_;
};

// Another process holding the database file: the sqlcipher shell inside a transaction, either
// exclusive (nobody else reads or writes) or immediate (others read but cannot write).
class OtherProcessLock {
  public:
    // Starts the shell on the file and sends the key, the transaction of the given kind and a
    // marker query. The shell's output is read for up to five seconds until the marker shows up,
    // which means the begin statement has already run. ok_ is true only then; otherwise the caller
    // skips the test.
    OtherProcessLock(const QString& path, const char* kind) {
        shell_.start(QStringLiteral("sqlcipher"), {path});
        if (!shell_.waitForStarted(5000)) return;
        shell_.write(QByteArray("PRAGMA key='") + vt::kDatabasePassword.toUtf8() + "';\nbegin " +
                     kind + ";\nselect 'holding';\n");
        QByteArray out;
        QElapsedTimer t;
        t.start();
        while (!out.contains("holding") && t.elapsed() < 5000) {
            shell_.waitForReadyRead(100);
            out += shell_.readAllStandardOutput();
        }
        ok_ = out.contains("holding");
    }
    // Rolls the transaction back so that the shell leaves nothing in the file, then closes its
    // input. If it has not ended within five seconds it is killed.
    ~OtherProcessLock() {
        if (shell_.state() == QProcess::NotRunning) return;
        shell_.write("rollback;\n.quit\n");
        shell_.closeWriteChannel();
        if (!shell_.waitForFinished(5000)) shell_.kill();
    }
    bool ok() const { return ok_; }

  private:
    QProcess shell_;
    bool ok_ = false;
};

// Gathers every cell of each column named field and sorts them, so row order does not matter. The
// list is empty if no column has that name.
QStringList columnValues(TForm1& w, const QString& field) {
    QStringList out;
    for (int c = 0; c < w.DBGrid1Model->columnCount(); ++c) {
        if (w.DBGrid1Model->fieldName(c) != field) continue;
        for (int r = 0; r < w.DBGrid1Model->rowCount(); ++r)
            out << w.DBGrid1Model->index(r, c).data().toString();
    }
    out.sort();
    return out;
}

// Gives the first column whose field is named so, or -1 if there is none.
int columnNamed(TForm1& w, const QString& field) {
    for (int c = 0; c < w.DBGrid1Model->columnCount(); ++c)
        if (w.DBGrid1Model->fieldName(c) == field) return c;
    return -1;
}

// Gives the first row whose cell in the named column equals value. It gives -1 if the column is
// missing or no cell matches, and callers check this before making an index.
int rowWhere(TForm1& w, const QString& field, const QString& value) {
    const int column = columnNamed(w, field);
    for (int r = 0; column >= 0 && r < w.DBGrid1Model->rowCount(); ++r)
        if (w.DBGrid1Model->index(r, column).data().toString() == value) return r;
    return -1;
}

// The blocker stops textChanged, so the box's own check does not run and no message or red text is
// produced. numberBoxesAsTyped shows what setText does without it.
void setQuietly(QLineEdit* box, const QString& text) {
    const QSignalBlocker blocker(box);
    box->setText(text);
}

}  // namespace

// Each test gets a fresh temporary folder, which the program treats as its own folder. A recorder
// catches every message box, and one main window is built on demand by form().
class TestReliability : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> dir_;
    // The fixture database in the temporary folder. It stays null for tests that never call
    // makeDb, and those run with no database file at all.
    std::unique_ptr<FixtureDb> db_;
    // Catches the messages the program would show, so their texts and kinds can be checked;
    // cleared whenever earlier messages must not count.
    std::unique_ptr<MessageRecorder> rec_;
    // The window made by form(); replaced on each call and destroyed first in cleanup.
    std::unique_ptr<TForm1> w_;

    // Builds the path of a name inside the temporary folder.
    QString path(const QString& name) const { return dir_->filePath(name); }
    // The database file the program opens, inside the temporary folder.
    QString dbPath() const { return path(vt::kDatabaseFileName); }
    // The page the program writes next to itself before showing it; "<missing>" if it was never
    // written.
    QByteArray scratch() const { return fileBytes(path(QStringLiteral("test.html"))); }

    // The fixture goes into the folder that setExeDirOverride made the program's own, so the
    // program finds the file by its usual name.
    void makeDb() {
        db_ = std::make_unique<FixtureDb>(dir_->path(), fixtureStatements(), fixtureBlobs());
    }

    // Any earlier window is destroyed first. FormCreate runs before show, and a window that is
    // never exposed only gives a warning, not a failure.
    TForm1& form() {
        w_ = std::make_unique<TForm1>();
        w_->FormCreate();
        w_->show();
        if (!QTest::qWaitForWindowExposed(w_.get())) qWarning("main window not exposed");
        return *w_;
    }

    // Ordered by rowid, so a newly inserted document is always the last row and the rows before it
    // can be compared with an earlier list.
    QList<QVariantList> documents() const {
        return db_->rows(
            QStringLiteral("select rowid, 分类, 文件标题, 内容 from 政策文件 order by rowid"));
    }

    // Lines 600, 500, 400 confirmed, the fitting page shown, score 660, rank 3000, 100 rows.
    void prepareFitting(TForm1& w) {
        // The current lines are set on the fields directly, because prepareFitting needs confirmed
        // lines without going through the confirm button.
        w.BatchLineNow1 = 600;
        w.BatchLineNow2 = 500;
        w.BatchLineNow3 = 400;
        // Showing the fitting page loads the reference lines from the database; the check that
        // follows confirms the fixture's 580 arrived.
        w.showPage(w.bsSkinTabSheet4);
        QCOMPARE(w.BatchLineFit1, 580.0f);
        setQuietly(w.Edit2, QStringLiteral("660"));
        setQuietly(w.Edit3, QStringLiteral("3000"));
        // The count must be an entry of the list, because the combo box cannot be edited.
        w.ComboBox3->setCurrentIndex(w.ComboBox3->findText(QStringLiteral("100")));
        // Whatever the page showed while it was being set up must not count against the test.
        rec_->clear();
    }

  private slots:
    // Runs once for the whole run: web addresses are switched off, and every confirmation, such as
    // the delete question, is answered yes without a dialog.
    void initTestCase() {
        vt::TCppWebBrowser::setWebAddressesEnabled(false);
        vt::setConfirmationAnswer(true);
    }
    // The template puts blanks and Chinese characters into the path; QTemporaryDir replaces the
    // XXXXXX. The cover page and the background image come from VT_SOURCE_DIR, so if that variable
    // is unset the copies fail and every test fails here.
    void init() {
        dir_ = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                               QStringLiteral("/可靠 程序 目录-XXXXXX"));
        QVERIFY(dir_->isValid());
        vt::setExeDirOverride(dir_->path());
        const QString resources = QString::fromLocal8Bit(qgetenv("VT_SOURCE_DIR")) + "/resources/";
        QVERIFY(QFile::copy(resources + "封面.html", path(QStringLiteral("封面.html"))));
        QVERIFY(QFile::copy(resources + "xxgkbg.png", path(QStringLiteral("xxgkbg.png"))));
        rec_ = std::make_unique<MessageRecorder>();
    }
    // The window goes first, while the recorder, the database and the folder still exist. The
    // folder goes last, because everything else uses files inside it.
    void cleanup() {
        w_.reset();
        rec_.reset();
        db_.reset();
        dir_.reset();
    }

    // ---- faults survived ----

    void settingsThatCannotBeWrittenStayAsTheyWere_data();
    void settingsThatCannotBeWrittenStayAsTheyWere();
    void settingsFileOfRandomBytes();
    void unusableDatabaseFile_data();
    void unusableDatabaseFile();
    void failedWriteLeavesTheDatabaseAsItWas_data();
    void failedWriteLeavesTheDatabaseAsItWas();
    void scratchPageThatCannotBeWritten_data();
    void scratchPageThatCannotBeWritten();
    void missingCoverPage();
    void everythingWorksInAFolderWithBlanksAndChinese();

    // ---- bad input answered ----

    void keyword_data();
    void keyword();
    void authoringTexts_data();
    void authoringTexts();
    void numberBoxesAsTyped_data();
    void numberBoxesAsTyped();
    void confirmOddLines_data();
    void confirmOddLines();
    void fitOddNumbers_data();
    void fitOddNumbers();
    void topCountOnlyFromTheList();
    void documentWithInvalidBytes();
    void addressLookUpNeverLeavesTheWeb_data();
    void addressLookUpNeverLeavesTheWeb();
};

// ---- faults survived ----

void TestReliability::settingsThatCannotBeWrittenStayAsTheyWere_data() {
    // The three ways a settings write fails: the folder refuses new files, the settings path is a
    // folder, or the file cannot grow.
    QTest::addColumn<QString>("fault");
    QTest::newRow("read-only folder") << "folder";
    QTest::newRow("settings path is a folder") << "directory";
    QTest::newRow("disk full while writing") << "full";
}

// Each case must end with one error message per attempt, the lines still in force, and the folder
// byte for byte as it was.
void TestReliability::settingsThatCannotBeWrittenStayAsTheyWere() {
    QFETCH(QString, fault);
    makeDb();
    const QString settings = path(QStringLiteral("QMRD.ini"));
    // A folder in place of the settings file, with a file inside it, so the snapshot also proves
    // the folder's content is untouched.
    if (fault == "directory") {
        QVERIFY(QDir().mkdir(settings));
        QVERIFY(writeFile(settings + QStringLiteral("/内容.txt"), "kept"));
    } else {
        // A complete earlier settings file, including a key the program never writes (主题). The
        // snapshot comparison then shows the file is neither rewritten nor truncated.
        QVERIFY(writeFile(
            settings,
            gb(QStringLiteral("[QMRD]\r\nYLeft=10\r\nYTop=20\r\nYHeight=600\r\n"
                              "YWidth=900\r\nNYB1=1\r\nNYB2=2\r\nNYB3=3\r\n主题=深色\r\n"))));
    }
    TForm1& w = form();
    w.showPage(w.bsSkinTabSheet4);
    w.Edit4->setText(QStringLiteral("600"));
    w.Edit5->setText(QStringLiteral("500"));
    w.Edit6->setText(QStringLiteral("400"));
    rec_->clear();
    // Taken after the window is up and before the fault is set, so the click is the only thing
    // that could change the folder.
    const auto before = snapshot(dir_->path());
    // The one message a failed settings write must produce, with the full path of the settings
    // file in it.
    const QString error = QStringLiteral("Unable to write to ") + settings + QStringLiteral(".");

    std::unique_ptr<ReadOnly> readOnly;
    std::unique_ptr<DiskFull> full;
    if (fault == "folder") {
        readOnly = std::make_unique<ReadOnly>(dir_->path());
        if (!readOnly->ok()) QSKIP("a folder cannot be made read-only here");
    } else if (fault == "full") {
        // Sixteen bytes is less than any section the program writes, so the settings write cannot
        // be finished.
        full = std::make_unique<DiskFull>(16);
    }
    QTest::mouseClick(w.Button7, Qt::LeftButton);  // through the application object
    // Lifted right after the click, because the limit applies to every file the process writes,
    // such as a log file.
    full.reset();
    QCOMPARE(rec_->texts(), QStringList{error});
    QCOMPARE(rec_->messages().at(0).kind, vt::MessageKind::Error);
    // The lines stay in force for the run; the file and the folder are exactly as before,
    // without a half-written file or a temporary one left behind.
    QCOMPARE(w.BatchLineNow1, 600.0f);
    QCOMPARE(w.BatchLineNow3, 400.0f);
    compareSnapshots(snapshot(dir_->path()), before);

    // Closing the window tries again, says so and closes all the same.
    if (fault == "full") full = std::make_unique<DiskFull>(16);
    QVERIFY(w.close());
    full.reset();
    QVERIFY(!w.isVisible());
    // The second error comes from the close, and the window closes anyway.
    QCOMPARE(rec_->texts(), (QStringList{error, error}));
    compareSnapshots(snapshot(dir_->path()), before);
}

// Settings that cannot be read must give the defaults, and saving must add a readable section
// without touching the junk.
void TestReliability::settingsFileOfRandomBytes() {
    makeDb();
    // Lines of random bytes, not one of them GB18030 text throughout.
    QByteArray junk;
    // A fixed seed and a fixed step, so every run writes the same 4096 bytes.
    quint32 x = 20240607;
    for (int i = 1; i <= 4096; ++i) {
        x = x * 1103515245u + 12345u;
        const char c = char(x >> 24);
        // CR and LF are replaced so that lines break only every 97 bytes. 4096 bytes then make 42
        // lines, plus the final break.
        junk.append(c == '\r' || c == '\n' ? 'x' : c);
        if (i % 97 == 0) junk.append("\r\n");
    }
    junk.append("\r\n");
    const QString settings = path(QStringLiteral("QMRD.ini"));
    QVERIFY(writeFile(settings, junk));
    {
        TForm1& w = form();
        QCOMPARE(w.pos(), QPoint(96, 54));
        QCOMPARE(w.size(), QSize(1104, 644));
        QCOMPARE(w.BatchLineNow1, 0.0f);
        w.showPage(w.bsSkinTabSheet4);
        w.Edit4->setText(QStringLiteral("600"));
        w.Edit5->setText(QStringLiteral("500.5"));
        w.Edit6->setText(QStringLiteral("400"));
        QTest::mouseClick(w.Button7, Qt::LeftButton);
        // Saving after the junk gives no message at all.
        QCOMPARE(rec_->count(), 0);
    }
    // The junk is kept byte for byte, and the section the program writes follows it.
    QCOMPARE(fileBytes(settings),
             junk +
                 "[QMRD]\r\nYLeft=96\r\nYTop=54\r\nYHeight=644\r\nYWidth=1104\r\n"
                 "NYB1=600\r\nNYB2=500.5\r\nNYB3=400\r\n");
    // A window that is only built, without FormCreate, already holds the saved line, which shows
    // the appended section is read back past the junk.
    TForm1 again;
    QCOMPARE(again.BatchLineNow2, 500.5f);
}

// readable says whether the program can still load data; of all the cases, only a read-only file
// allows that.
void TestReliability::unusableDatabaseFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("readable");
    QTest::newRow("missing") << "missing" << false;
    QTest::newRow("empty") << "empty" << false;
    QTest::newRow("cut short after its first page") << "truncated" << false;
    QTest::newRow("random bytes") << "random" << false;
    QTest::newRow("wrong password") << "password" << false;
    QTest::newRow("locked by another process") << "locked" << false;
    QTest::newRow("read-only file") << "readonly" << true;
}

// Each kind must either load everything or give only read errors, and in both cases leave the file
// unchanged with no journal.
void TestReliability::unusableDatabaseFile() {
    QFETCH(QString, kind);
    QFETCH(bool, readable);
    // A full fixture made with a different key, so only the key is wrong.
    if (kind == "password") {
        FixtureDb(dir_->path(), fixtureStatements(), fixtureBlobs(), vt::kDatabaseFileName,
                  QStringLiteral("别的密码"));
    } else if (kind != "missing") {
        makeDb();
        QByteArray bytes = fileBytes(dbPath());
        if (kind == "empty") bytes.clear();
        // Keeps 100 bytes past the first 1024 and drops the rest.
        if (kind == "truncated") bytes.truncate(1024 + 100);
        // Every byte is replaced and the length is kept, so the file has the right size but no
        // usable content.
        if (kind == "random") {
            quint32 x = 7;
            for (char& b : bytes) {
                x = x * 1103515245u + 12345u;
                b = char(x >> 24);
            }
        }
        QVERIFY(writeFile(dbPath(), bytes));
    }
    std::unique_ptr<OtherProcessLock> lock;
    std::unique_ptr<ReadOnly> readOnly;
    if (kind == "locked") {
        // An exclusive transaction keeps even readers out, so loading has to fail.
        lock = std::make_unique<OtherProcessLock>(dbPath(), "exclusive");
        if (!lock->ok()) QSKIP("no sqlcipher shell to hold the lock");
    } else if (kind == "readonly") {
        readOnly = std::make_unique<ReadOnly>(dbPath());
        if (!readOnly->ok()) QSKIP("a file cannot be made read-only here");
    }
    // Read after any lock or read-only change is in place, so it holds the bytes the program
    // meets.
    const QByteArray before = fileBytes(dbPath());

    TForm1& w = form();
    w.bsSkinButtonsBar1->sectionButton(0)->click();  // 数据查询: loads 高校简介
    w.bsSkinButtonsBar1->sectionButton(1)->click();  // 招生政策: the overview page
    w.bsSkinButtonsBar1->sectionButton(2)->click();  // 志愿拟合: the three reference lines
    if (readable) {
        QCOMPARE(rec_->texts(), QStringList());
        QCOMPARE(w.DBGrid1Model->rowCount(), int(std::size(kSchools)));
        QVERIFY(w.CategoryPane.contains(QStringLiteral("_TITLE:甲")));
        QCOMPARE(w.BatchLineFit3, 350.0f);
    } else {
        // Five read errors in all from the three sections, every one of kind System.
        QCOMPARE(rec_->texts(), QStringList(5, kReadError));
        for (const vt::Message& m : rec_->messages()) QCOMPARE(m.kind, vt::MessageKind::System);
        // Nothing half-loaded is left: no grid columns, no category pane, no reference line and no
        // scratch page.
        QCOMPARE(w.DBGrid1Model->columnCount(), 0);
        QVERIFY(w.CategoryPane.isEmpty());
        QCOMPARE(w.BatchLineFit1, 0.0f);
        QVERIFY(!QFile::exists(path(QStringLiteral("test.html"))));
    }
    // The query stays open only when data was read, and the connection is not left open in either
    // case.
    QCOMPARE(w.ADOQuery1->Active(), readable);
    QVERIFY(!w.ADO->Active());
    // Neither case may write to the file, and no journal may stay behind.
    QCOMPARE(fileBytes(dbPath()), before);
    QVERIFY(!QFile::exists(dbPath() + "-journal"));
}

// Each write path is paired with each fault, together with the text the engine is expected to give
// for that fault.
void TestReliability::failedWriteLeavesTheDatabaseAsItWas_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("engineText");
    const QString locked = QStringLiteral("database is locked");
    const QString readOnly = QStringLiteral("attempt to write a readonly database");
    const QString refused = QStringLiteral("表已封存");
    for (const char* op : {"insert", "modify", "grid edit", "grid delete"}) {
        QTest::addRow("%s, written by another process", op) << op << "locked" << locked;
        QTest::addRow("%s, read-only file", op) << op << "readonly" << readOnly;
        QTest::addRow("%s, refused by the engine", op) << op << "refused" << refused;
        // A delete never needs more room.
        if (QByteArray(op) != "grid delete")
            QTest::addRow("%s, disk full", op) << op << "full" << QStringLiteral("disk I/O error");
    }
}

// A failed write must show the fixed text followed by the engine's text and leave the database
// exactly as it was. Apart from the refused case, the same write must then succeed once the fault
// is gone.
void TestReliability::failedWriteLeavesTheDatabaseAsItWas() {
    QFETCH(QString, operation);
    QFETCH(QString, fault);
    QFETCH(QString, engineText);
    makeDb();
    if (fault == "refused") {
        // Six triggers, one for each event on each of the two tables, each aborting with '表已封存',
        // which is the text the engine passes on.
        QStringList triggers;
        for (const char* table : {"政策文件", "高校录"})
            for (const char* event : {"insert", "update", "delete"})
                triggers << QStringLiteral(
                                "create trigger 封存_%1_%2 before %2 on %1 begin "
                                "select raise(abort, '表已封存'); end")
                                .arg(QString::fromUtf8(table), QLatin1String(event));
        db_->exec(triggers);
    }
    // A file that is read-only from the start: the program opens it for reading only.
    std::unique_ptr<ReadOnly> readOnly;
    if (fault == "readonly") {
        readOnly = std::make_unique<ReadOnly>(dbPath());
        if (!readOnly->ok()) QSKIP("a file cannot be made read-only here");
    }
    // The file is read-only before the window opens, so the program already meets it when it
    // connects.
    TForm1& w = form();
    // 204800 characters, encoded to far more bytes than the database file may grow under the limit
    // set below.
    const QString big(200 * 1024, QChar(u'长'));  // needs room the full disk does not have
    const QString text = fault == "full" ? big : QStringLiteral("<p>新的内容</p>");
    int row = -1;
    int column = -1;
    if (operation.startsWith("grid")) {
        w.bsSkinButtonsBar1->sectionButton(0)->click();
        // 宁波大学 is chosen because its 院校特色 is empty in the fixture, so a failed edit can be seen as
        // the cell staying empty.
        row = rowWhere(w, QStringLiteral("校名"), QStringLiteral("宁波大学"));
        column = columnNamed(w, QStringLiteral("院校特色"));
        QVERIFY(row >= 0 && column >= 0);
        w.DBGrid1->setCurrentIndex(w.DBGrid1Model->index(row, column));
    } else {
        w.showPage(w.bsSkinTabSheet3);
        w.ComboBox1->setEditText(QStringLiteral("国家政策"));
        w.Edit1->setText(QStringLiteral("甲"));
        w.Memo1->setPlainText(text);
    }
    // Taken before the fault is set, so the fault itself is not part of the comparison.
    const auto before = snapshot(dir_->path());
    // The database contents, compared after the failed write to prove every row is as it was.
    const auto stored = db_->dump();

    std::unique_ptr<OtherProcessLock> lock;
    std::unique_ptr<DiskFull> full;
    if (fault == "locked") {
        // An immediate transaction lets the program read but not write.
        lock = std::make_unique<OtherProcessLock>(dbPath(), "immediate");
        if (!lock->ok()) QSKIP("no sqlcipher shell to hold the lock");
    } else if (fault == "full") {
        // The limit is the current size of the file, so any write that makes it grow fails.
        full = std::make_unique<DiskFull>(QFileInfo(dbPath()).size());
    }
    rec_->clear();
    QString fixedText;
    if (operation == "insert") {
        w.Button2->click();
        fixedText = vt::kInsertErrorText;
    } else if (operation == "modify") {
        w.Button6->click();
        fixedText = vt::kModifyErrorText;
    } else if (operation == "grid edit") {
        const QModelIndex cell = w.DBGrid1Model->index(row, column);
        w.DBGrid1->edit(cell);
        auto* editor = w.DBGrid1->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->setText(fault == "full" ? big : QStringLiteral("双一流"));
        QTest::keyClick(editor, Qt::Key_Return);  // the grid commits the edit a moment later
    } else {
        QTest::keyClick(w.DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
    }
    const int messages = operation == "grid delete" ? 2 : 1;  // after the delete question
    // QTRY waits, because the grid commits its edit only after the event loop runs.
    QTRY_COMPARE(rec_->count(), messages);
    // Both faults are lifted before the checks, and before the retry at the end.
    full.reset();
    lock.reset();

    if (operation == "grid delete")
        QCOMPARE(rec_->messages().at(0).text, vt::GridModel::deleteQuestion());
    const vt::Message& m = rec_->messages().last();
    QCOMPARE(m.kind, vt::MessageKind::Plain);
    // The fixed text and the engine's text are joined with nothing in between.
    QCOMPARE(m.text, fixedText + engineText);  // the engine's text right after the fixed one

    // The file becomes writable again here, before the retry below.
    readOnly.reset();
    // Nothing of the write is left: no journal, every row as it was. Each page the engine
    // writes back after a failed commit is encrypted anew, so after a full disk the file holds
    // the same rows in other bytes; otherwise it is byte for byte the same.
    auto after = snapshot(dir_->path());
    // A full disk leaves the same rows in new bytes, so only this file's bytes are taken from
    // before; the database dump below still checks its rows.
    if (fault == "full") after[vt::kDatabaseFileName] = before.value(vt::kDatabaseFileName);
    compareSnapshots(after, before);
    QCOMPARE(db_->dump(), stored);
    if (operation.startsWith("grid")) {
        // The refused text comes back in a new editor (nothing typed is lost); give it up.
        QCoreApplication::processEvents();
        for (QLineEdit* editor : w.DBGrid1->findChildren<QLineEdit*>())
            if (editor->isVisible()) QTest::keyClick(editor, Qt::Key_Escape);
        QCOMPARE(w.DBGrid1Model->rowCount(), int(std::size(kSchools)));
        // The cell shows its old, empty value again.
        QCOMPARE(w.DBGrid1Model->index(row, column).data().toString(), QString());
    }
    // Once the fault is gone the same write goes through: nothing was left half done.
    if (fault == "refused") return;
    rec_->clear();
    if (operation == "insert") {
        w.Button2->click();
        QCOMPARE(rec_->texts(), QStringList{kInserted});
    } else if (operation == "modify") {
        w.Button6->click();
        QCOMPARE(rec_->texts(), QStringList{kModified});
    } else if (operation == "grid edit") {
        const QModelIndex cell = w.DBGrid1Model->index(row, column);
        w.DBGrid1->edit(cell);
        QLineEdit* editor = nullptr;
        for (QLineEdit* e : w.DBGrid1->findChildren<QLineEdit*>())
            if (e->isVisible()) editor = e;
        QVERIFY(editor);
        editor->setText(QStringLiteral("双一流"));
        QTest::keyClick(editor, Qt::Key_Return);
        // Here too the grid commits later, so the test waits for the cell to change.
        QTRY_COMPARE(cell.data().toString(), QStringLiteral("双一流"));
        QCOMPARE(rec_->count(), 0);
    } else {
        QTest::keyClick(w.DBGrid1, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(rec_->texts(), QStringList{vt::GridModel::deleteQuestion()});
        // The delete question is the only message, and exactly one row is gone.
        QCOMPARE(w.DBGrid1Model->rowCount(), int(std::size(kSchools)) - 1);
    }
}

// Three ways the scratch page cannot be written: a folder of the same name, a read-only file, or a
// folder that refuses new files.
void TestReliability::scratchPageThatCannotBeWritten_data() {
    QTest::addColumn<QString>("fault");
    QTest::newRow("a folder named test.html") << "folder";
    QTest::newRow("read-only test.html") << "file";
    QTest::newRow("read-only program folder") << "program folder";
}

// Every path that writes the scratch page must fail without navigating and without changing the
// folder.
void TestReliability::scratchPageThatCannotBeWritten() {
    QFETCH(QString, fault);
    makeDb();
    const QString page = path(QStringLiteral("test.html"));
    std::unique_ptr<ReadOnly> readOnly;
    if (fault == "folder") {
        QVERIFY(QDir().mkdir(page));
    } else if (fault == "file") {
        QVERIFY(writeFile(page, "<p>old</p>"));
        readOnly = std::make_unique<ReadOnly>(page);
    } else {
        readOnly = std::make_unique<ReadOnly>(dir_->path());
    }
    // Checked once for both the file case and the folder case; the folder case needs nothing
    // read-only.
    if (readOnly && !readOnly->ok()) QSKIP("nothing can be made read-only here");
    TForm1& w = form();
    const auto before = snapshot(dir_->path());
    // Counted here so the test can check below that none of the three actions navigated.
    const int navigations = w.CppWebBrowser1->navigations().size();

    w.bsSkinButtonsBar1->itemButton(1, 0)->click();  // 国家政策: the category page
    bool cancel = false;
    // cancel set to true shows the handler took the link over instead of letting the browser
    // follow it.
    w.CppWebBrowser1BeforeNavigate2(QStringLiteral("_TITLE:甲"), cancel);  // a title link
    QVERIFY(cancel);
    w.bsSkinButtonsBar1->itemButton(3, 0)->click();  // 软件说明: the about page
    w.Memo1->setPlainText(QStringLiteral("<p>预览</p>"));
    QTest::mouseClick(w.Button4, Qt::LeftButton);  // 效果: not caught, reaches the error box

    // The category page, the title link and the about page each give a read error; the preview
    // gives the fourth message, of kind Error, which names the page.
    QCOMPARE(rec_->count(), 4);
    QCOMPARE(rec_->texts().mid(0, 3), QStringList(3, kReadError));
    const vt::Message& preview = rec_->messages().at(3);
    QCOMPARE(preview.kind, vt::MessageKind::Error);
    QVERIFY2(preview.text.startsWith(QStringLiteral("Cannot create file \"") + page + "\". "),
             qPrintable(preview.text));
    QVERIFY(!w.ADO->Active());
    QCOMPARE(w.CppWebBrowser1->navigations().size(), navigations);
    compareSnapshots(snapshot(dir_->path()), before);
}

// Without the cover page the program must not stop, must show no message, and must still open
// other pages.
void TestReliability::missingCoverPage() {
    makeDb();
    QVERIFY(QFile::remove(path(QStringLiteral("封面.html"))));
    auto w = std::make_unique<TForm1>();
    // The spies are attached before FormCreate, so the first load, the cover page, is caught.
    QSignalSpy loaded(w->CppWebBrowser1, &QWebEngineView::loadFinished);
    QSignalSpy complete(w->CppWebBrowser1, &vt::TCppWebBrowser::DocumentComplete);
    w->FormCreate();
    w->show();
    // The web view shows its own error page and reports the document done, so a splash closes.
    QTRY_VERIFY_WITH_TIMEOUT(loaded.count() >= 1, 20000);
    // The first load reports failure, because the cover page is missing.
    QCOMPARE(loaded.at(0).at(0).toBool(), false);
    QVERIFY(complete.count() >= 1);
    // The address stays the cover page in the program's folder and is not replaced by anything
    // else.
    QCOMPARE(w->CppWebBrowser1->url(),
             QUrl::fromLocalFile(vt::exeDir() + QStringLiteral("封面.html")));
    // 关于 asks for it again; the program goes on.
    w->bsSkinButtonsBar1->sectionButton(3)->click();
    QTRY_VERIFY_WITH_TIMEOUT(loaded.count() >= 2, 20000);
    // The category page still writes and opens test.html.
    w->bsSkinButtonsBar1->itemButton(1, 0)->click();
    QTRY_COMPARE_WITH_TIMEOUT(w->CppWebBrowser1->url(),
                              QUrl::fromLocalFile(vt::exeDir() + QStringLiteral("test.html")),
                              20000);
    QCOMPARE(rec_->count(), 0);
}

// One pass over querying, a category page, fitting and saving settings, all inside the folder with
// blanks and Chinese in its path.
void TestReliability::everythingWorksInAFolderWithBlanksAndChinese() {
    makeDb();
    QVERIFY(vt::exeDir().contains(QStringLiteral("可靠 程序 目录")));
    {
        TForm1& w = form();
        w.bsSkinButtonsBar1->sectionButton(0)->click();
        QCOMPARE(w.DBGrid1Model->rowCount(), int(std::size(kSchools)));
        w.bsSkinComboBox1->setCurrentIndex(w.bsSkinComboBox1->findText(QStringLiteral("校名")));
        w.bsSkinEdit1->setText(QStringLiteral("大学"));
        w.bsSkinButton1->click();
        // 浙江大学, 宁波大学, 100%大学, back\slash大学 and the emoji 大学 contain 大学, which makes five.
        QCOMPARE(w.DBGrid1Model->rowCount(), 5);

        w.bsSkinButtonsBar1->sectionButton(1)->click();
        QCOMPARE(w.CppWebBrowser1->navigations().last(), vt::exeDir() + "test.html");
        QVERIFY(scratch().contains(gb(QStringLiteral("甲的正文"))));
        // The folder path in the page head is percent-encoded with "/" left as it is, so blanks
        // and Chinese characters do not break the image address.
        QVERIFY(w.HtmlHead.contains(
            QString::fromLatin1(QUrl::toPercentEncoding(vt::exeDir(), "/")) + "xxgkbg.png"));

        prepareFitting(w);
        w.Button1->click();
        QCOMPARE(rec_->texts(), QStringList{kDone});
        // 甲大学 is the first school of the fitting result.
        QCOMPARE(w.StringGrid1->item(1, 1)->text(), QStringLiteral("甲大学"));

        w.Edit4->setText(QStringLiteral("601.5"));
        w.Button7->click();
        // The line is written as typed, 601.5, with a CRLF ending.
        QVERIFY(fileBytes(path(QStringLiteral("QMRD.ini"))).contains("NYB1=601.5\r\n"));
        w.close();
    }
    TForm1 again;
    QCOMPARE(again.BatchLineNow1, 601.5f);
    // kDone is still the only message, so neither saving nor closing added one.
    QCOMPARE(rec_->count(), 1);
}

// ---- bad input answered ----

void TestReliability::keyword_data() {
    // readError marks keywords that must end in a read error with an empty grid instead of a
    // result.
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<bool>("readError");
    QTest::addColumn<QStringList>("names");  // the schools found
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // The quotes stay part of the keyword, so no name matches.
    QTest::newRow("quotes cannot end the text") << "x' or '1'='1" << false << QStringList();
    QTest::newRow("double quote") << "\"引号\"" << false << QStringList{"\"引号\"学院"};
    QTest::newRow("percent matches anything") << "%" << false << allSchoolNames();
    // The underscore matches any one character: a_b学院 and axb学院 both match.
    QTest::newRow("underscore matches any character")
        << "a_b" << false << QStringList{"a_b学院", "axb学院"};
    QTest::newRow("backslash is a plain character")
        << "k\\s" << false << QStringList{"back\\slash大学"};
    QTest::newRow("emoji") << emoji << false << QStringList{emoji + "大学"};
    // Text after the NUL is not part of the statement, and the read fails.
    QTest::newRow("NUL ends the statement")
        << QStringLiteral("浙江") + QChar(0) + "大学" << true << QStringList();
    // The engine refuses a pattern this long.
    QTest::newRow("1 MB") << QString(1024 * 1024, QChar(u'浙')) << true << QStringList();
}

// Runs a 校名 search with the keyword, then checks the names found or the read error, and that the
// database file is untouched.
void TestReliability::keyword() {
    QFETCH(QString, keyword);
    QFETCH(bool, readError);
    QFETCH(QStringList, names);
    makeDb();
    TForm1& w = form();
    w.bsSkinButtonsBar1->sectionButton(0)->click();
    w.bsSkinComboBox1->setCurrentIndex(w.bsSkinComboBox1->findText(QStringLiteral("校名")));
    const QByteArray before = fileBytes(dbPath());
    w.bsSkinEdit1->setText(keyword);
    // The box takes the keyword whole, so what reaches the query is the full text.
    QCOMPARE(w.bsSkinEdit1->text().size(), keyword.size());  // the box takes it whole
    w.bsSkinButton1->click();
    // The filter counts as applied even when the read fails.
    QVERIFY(w.FilterApplied);
    if (readError) {
        QCOMPARE(rec_->texts(), QStringList{kReadError});
        QCOMPARE(w.DBGrid1Model->columnCount(), 0);
    } else {
        QCOMPARE(rec_->count(), 0);
        QCOMPARE(columnValues(w, QStringLiteral("校名")), names);
    }
    QCOMPARE(fileBytes(dbPath()), before);
}

// Each row types the category, the title and the body that are stored and then read back.
void TestReliability::authoringTexts_data() {
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("memo");
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    QTest::newRow("quotes") << "国家政策"
                            << "他说\"可以\"'吧'"
                            << "<p title=\"a'b\">'引号' \"双引号\"</p>";
    QTest::newRow("percent and underscore") << "国家政策"
                                            << "100%_完成"
                                            << "<p>100% _ %%</p>";
    QTest::newRow("backslashes") << "国家\\政策"
                                 << "新建\\文件\\"
                                 << "<p>C:\\temp\\</p>\n\\";
    QTest::newRow("emoji") << emoji + "分类" << emoji + "标题"
                           << "<p>" + emoji + "</p>\n<p>" + emoji + emoji + "</p>";
    QTest::newRow("1 MB title") << "国家政策" << QString(1024 * 1024, QChar(u'题'))
                                << "<p>长标题</p>";
    QTest::newRow("1 MB category") << QString(1024 * 1024, QChar(u'类')) << "长分类"
                                   << "<p>长分类</p>";
    QString lines;
    while (lines.size() < 1024 * 1024) lines += QString(63, QChar(u'文')) + "\n";
    QTest::newRow("1 MB memo") << "国家政策"
                               << "长文件" << lines;
    QTest::newRow("NUL") << "国家政策" << QStringLiteral("甲") + QChar(0) + "乙"
                         << QStringLiteral("<p>前</p>") + QChar(0) + "<p>后</p>";
}

// The text must be stored exactly as typed, then found again by category and title, changed, and
// shown on the title page.
void TestReliability::authoringTexts() {
    QFETCH(QString, category);
    QFETCH(QString, title);
    QFETCH(QString, memo);
    // Only the NUL row has a NUL in its title, so the title alone decides the case.
    const bool nul = title.contains(QChar(0));
    makeDb();
    TForm1& w = form();
    w.showPage(w.bsSkinTabSheet3);
    const auto before = documents();
    // Newlines are stored as CRLF, so the expected bytes are built the same way.
    const QByteArray stored = gb(QString(memo).replace("\n", "\r\n"));

    // Insert: stored exactly as typed, whatever it holds.
    w.ComboBox1->setEditText(category);
    w.Edit1->setText(title);
    w.Memo1->setPlainText(memo);
    QCOMPARE(w.Edit1->text().size(), title.size());
    QCOMPARE(w.ComboBox1->currentText().size(), category.size());
    w.Button2->click();
    QCOMPARE(rec_->texts(), QStringList{kInserted});
    auto after = documents();
    QCOMPARE(after.size(), before.size() + 1);
    // The earlier documents stay as they were, including the decoy.
    QCOMPARE(after.mid(0, before.size()), before);
    QCOMPARE(after.last().at(1).toString(), category);
    QCOMPARE(after.last().at(2).toString(), title);
    QCOMPARE(after.last().at(3).toByteArray(), stored);

    // Read and modify find exactly that document.
    w.Button3->click();
    w.ComboBox1->setEditText(category);
    w.Edit1->setText(title);
    rec_->clear();
    w.Button5->click();
    const QString changed = QStringLiteral("<p>改过</p>");
    // A title with NUL makes the read fail, and the modify error adds the engine's text. Nothing
    // changes, and the title link fails the same way.
    if (nul) {
        // The statement ends at the NUL: the read fails, the modify says why; nothing changes.
        QCOMPARE(rec_->texts(), QStringList{kReadError});
        QVERIFY(w.Memo1->toPlainText().isEmpty());
        w.Memo1->setPlainText(changed);
        w.Button6->click();
        QCOMPARE(rec_->count(), 2);
        QVERIFY(rec_->texts().at(1).startsWith(vt::kModifyErrorText));
        // Longer than the fixed text alone, so the engine's text was added.
        QVERIFY(rec_->texts().at(1).size() > vt::kModifyErrorText.size());
        QCOMPARE(documents(), after);
        rec_->clear();
        w.ShowPolicyCategory(QStringLiteral("国家政策"));
        w.ShowPolicyByTitle(title);
        QCOMPARE(rec_->texts(), QStringList{kReadError});
        return;
    }
    QCOMPARE(rec_->count(), 0);
    QCOMPARE(w.Memo1->toPlainText(), memo);
    w.Memo1->setPlainText(changed);
    w.Button6->click();
    QCOMPARE(rec_->texts(), QStringList{kModified});
    // The changed body has no newlines, so its stored bytes are simply its encoding.
    after.last()[3] = gb(changed);
    QCOMPARE(documents(), after);

    // The title page shows it; the title reaches the page unchanged.
    rec_->clear();
    w.ShowPolicyCategory(QStringLiteral("国家政策"));
    bool cancel = false;
    w.CppWebBrowser1BeforeNavigate2(QStringLiteral("_TITLE:") + title, cancel);
    QVERIFY(cancel);
    QCOMPARE(rec_->count(), 0);
    // The page is the category pane, CRLF, the body, a blank line and the tail, each line ending
    // in CRLF.
    QCOMPARE(scratch(),
             gb(w.CategoryPane) + "\r\n" + gb(changed) + "\r\n\r\n" + gb(kTail) + "\r\n");
    // The link is looked for only when the document is on the 国家政策 pane shown above.
    if (category == QStringLiteral("国家政策"))
        QVERIFY(w.CategoryPane.contains(QStringLiteral("<a href=\"_TITLE:") + title + "\""));
}

// number says whether the text passes the box's check. For example, 1e400 passes here, while
// 1e5000 and full-width digits do not.
void TestReliability::numberBoxesAsTyped_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("number");
    QTest::newRow("beyond single") << "1e39" << true;
    QTest::newRow("beyond double") << "1e400" << true;
    QTest::newRow("beyond extended") << "1e5000" << false;
    QTest::newRow("minus zero") << "-0" << true;
    QTest::newRow("separator alone") << "." << true;
    QTest::newRow("NUL") << QStringLiteral("1") + QChar(0) << false;
    QTest::newRow("emoji") << QString::fromUtf8("6\xF0\x9F\x98\x80") << false;
    QTest::newRow("full-width digits") << "６６０" << false;
}

// Sets the text in each of the five boxes with signals on, so the box's own check runs. It then
// checks the message, or the lack of one, and the text color.
void TestReliability::numberBoxesAsTyped() {
    QFETCH(QString, text);
    QFETCH(bool, number);
    TForm1& w = form();
    const QStringList messages = {"总分输入错误，请检查重新输入！",
                                  "位次输入错误，请检查重新输入！", "输入错误，请检查重新输入！",
                                  "输入错误，请检查重新输入！", "输入错误，请检查重新输入！"};
    const QList<QLineEdit*> boxes = {w.Edit2, w.Edit3, w.Edit4, w.Edit5, w.Edit6};
    for (int i = 0; i < boxes.size(); ++i) {
        rec_->clear();
        // Reset quietly to a valid 0, so each box starts from a text that passes.
        setQuietly(boxes[i], QStringLiteral("0"));
        boxes[i]->setText(text);
        // Valid text gets the application palette's ButtonText color; invalid text is red.
        const QColor color = boxes[i]->palette().color(QPalette::Text);
        if (number) {
            QCOMPARE(rec_->count(), 0);
            QCOMPARE(color, QApplication::palette().color(QPalette::ButtonText));
        } else {
            QCOMPARE(rec_->texts(), QStringList{messages[i]});
            QCOMPARE(color, QColor(Qt::red));
        }
    }
    // Typing never changes a confirmed line; only the confirm button does.
    QCOMPARE(w.BatchLineNow1, 0.0f);  // typing never changes a line
}

void TestReliability::confirmOddLines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");  // empty: taken as the line 0
    QTest::newRow("beyond double") << "1e400"
                                   << "'1e400' 超出单精度数值范围.";
    QTest::newRow("beyond extended") << "1e5000"
                                     << "'1e5000' is not a valid floating point value.";
    QTest::newRow("minus zero") << "-0"
                                << "";
    QTest::newRow("separator alone") << "."
                                     << "";
}

// Confirms one odd text in each of the three line boxes in turn, the other two holding 500.
void TestReliability::confirmOddLines() {
    QFETCH(QString, text);
    QFETCH(QString, error);
    makeDb();
    TForm1& w = form();
    w.showPage(w.bsSkinTabSheet4);
    const QList<QLineEdit*> boxes = {w.Edit4, w.Edit5, w.Edit6};
    const QString settings = path(QStringLiteral("QMRD.ini"));
    for (int i = 0; i < boxes.size(); ++i) {
        QVERIFY(writeFile(settings, "[QMRD]\r\nNYB1=1\r\nNYB2=2\r\nNYB3=3\r\n"));
        w.BatchLineNow1 = 1;
        w.BatchLineNow2 = 2;
        w.BatchLineNow3 = 3;
        for (QLineEdit* box : boxes) setQuietly(box, QStringLiteral("500"));
        setQuietly(boxes[i], text);
        rec_->clear();
        QTest::mouseClick(w.Button7, Qt::LeftButton);
        const float lines[] = {w.BatchLineNow1, w.BatchLineNow2, w.BatchLineNow3};
        if (error.isEmpty()) {
            QCOMPARE(rec_->count(), 0);
            QCOMPARE(lines[i], 0.0f);
            // The line is saved as 0 under its own key, NYB1 to NYB3.
            QVERIFY(fileBytes(settings).contains(QByteArray("NYB") + char('1' + i) + "=0\r\n"));
        } else {
            QCOMPARE(rec_->texts(), QStringList{error});
            QCOMPARE(rec_->messages().at(0).kind, vt::MessageKind::Error);
            // The failing box keeps its earlier line, so box i still holds i+1.
            QCOMPARE(lines[i], float(i + 1));  // the failing box's line is kept
            // On error the settings file is not written at all.
            QCOMPARE(fileBytes(settings), QByteArray("[QMRD]\r\nNYB1=1\r\nNYB2=2\r\nNYB3=3\r\n"));
        }
    }
}

// bounds is empty when the fitting stops before building a statement. Otherwise it is the part of
// the statement between the columns and the order.
void TestReliability::fitOddNumbers_data() {
    QTest::addColumn<QString>("score");
    QTest::addColumn<QString>("rank");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("bounds");  // the statement's two bounds, when it runs
    QTest::newRow("score beyond double") << "1e400"
                                         << "3000"
                                         << "总分超出范围，请检查重新输入！"
                                         << "";
    QTest::newRow("score beyond extended") << "1e5000"
                                           << "3000"
                                           << "总分输入错误，请检查重新输入！"
                                           << "";
    QTest::newRow("score minus zero") << "-0"
                                      << "3000" << kDone << "0 or 位次 >= 2970";
    QTest::newRow("score separator alone") << "."
                                           << "3000" << kDone << "0 or 位次 >= 2970";
    QTest::newRow("rank minus zero") << "660"
                                     << "-0" << kDone << "689.586192016602 or 位次 >= 0";
    QTest::newRow("rank separator alone") << "660"
                                          << "." << kDone << "689.586192016602 or 位次 >= 0";
    // The bound is written in exponent form; the arithmetic of the first row overflows.
    QTest::newRow("rank beyond double")
        << "660"
        << "1e400" << kReadError << "689.586192016602 or 位次 >= 9.9E399";
    QTest::newRow("rank beyond extended") << "660"
                                          << "1e5000"
                                          << "位次输入错误，请检查重新输入！"
                                          << "";
}

// A fitting with odd numbers must give exactly one message and, when it runs, exactly the expected
// statement, without writing to the database.
void TestReliability::fitOddNumbers() {
    QFETCH(QString, score);
    QFETCH(QString, rank);
    QFETCH(QString, message);
    QFETCH(QString, bounds);
    makeDb();
    TForm1& w = form();
    prepareFitting(w);
    setQuietly(w.Edit2, score);
    setQuietly(w.Edit3, rank);
    const QByteArray before = fileBytes(dbPath());
    w.Button1->click();
    QCOMPARE(rec_->texts(), QStringList{message});
    if (bounds.isEmpty()) {
        // The statement stays empty when the input is refused before it is built.
        QVERIFY(w.ADOQuery2->SQL().isEmpty());
    } else {
        // "100" is the count prepareFitting picked from the list.
        QCOMPARE(w.ADOQuery2->SQL(),
                 vt::sql::kFitHead + "100" + vt::sql::kFitColumns + bounds + vt::sql::kFitOrder);
    }
    QCOMPARE(fileBytes(dbPath()), before);
}

void TestReliability::topCountOnlyFromTheList() {
    makeDb();
    TForm1& w = form();
    prepareFitting(w);
    // The list cannot be edited, so setEditText and typed keys cannot put other text into the
    // count.
    QVERIFY(!w.ComboBox3->isEditable());
    QVERIFY(w.ComboBox3->lineEdit() == nullptr);
    QStringList items;
    for (int i = 0; i < w.ComboBox3->count(); ++i) items << w.ComboBox3->itemText(i);
    w.ComboBox3->setCurrentIndex(-1);
    w.ComboBox3->setEditText(QStringLiteral("5 校名 from 高校录 --"));
    w.ComboBox3->setFocus();
    // Typed keys only move the choice through the list's entries.
    QTest::keyClicks(w.ComboBox3, QStringLiteral("25;droptable--"));
    const QString count = w.ComboBox3->currentText();
    QVERIFY2(items.contains(count), qPrintable(count));  // typing only picks from the list
    w.Button1->click();
    QCOMPARE(rec_->texts(), QStringList{kDone});
    QVERIFY(w.ADOQuery2->SQL().startsWith(vt::sql::kFitHead + count + vt::sql::kFitColumns));
    // The three rows of the fitting table and nothing more.
    QCOMPARE(w.StringGrid1->rowCount(), 5);  // the three rows of the table and nothing else
}

// A document with invalid bytes must show with its bytes as stored, and read into the editor with
// only the bad bytes marked.
void TestReliability::documentWithInvalidBytes() {
    makeDb();
    TForm1& w = form();
    const QByteArray before = fileBytes(dbPath());
    w.bsSkinButtonsBar1->itemButton(1, 4)->click();  // 专家解读: the damaged document alone
    QCOMPARE(rec_->count(), 0);
    // Composed all the same, with the stored bytes passed through unchanged.
    QCOMPARE(scratch(), gb(w.CategoryPane) + kBadBytes + "\r\n\r\n" + gb(kTail) + "\r\n");
    QCOMPARE(w.CppWebBrowser1->navigations().last(), vt::exeDir() + "test.html");

    // The authoring page reads it with the damaged bytes marked and everything else kept.
    w.ComboBox1->setEditText(QStringLiteral("专家解读"));
    w.Edit1->setText(QStringLiteral("坏字节"));
    w.Button5->click();
    QCOMPARE(rec_->count(), 0);
    const QString memo = w.Memo1->toPlainText();
    QVERIFY(memo.startsWith(QStringLiteral("<p>")));
    QVERIFY(memo.contains(QStringLiteral("坏")));
    // The bad bytes are marked with the replacement character, while the valid text around them is
    // kept.
    QVERIFY(memo.contains(QChar::ReplacementCharacter));
    QCOMPARE(fileBytes(dbPath()), before);
}

// Only addresses that are not an ordinary .cn or .edu name and not empty: the five script, path,
// file and data entries. They are trimmed, while the row names keep the raw text.
void TestReliability::addressLookUpNeverLeavesTheWeb_data() {
    QTest::addColumn<QString>("school");
    QTest::addColumn<QString>("address");
    for (const School& s : kSchools) {
        const QString address = QString::fromUtf8(s.address).trimmed();
        if (address.isEmpty() || address.endsWith(".cn") || address.endsWith(".edu")) continue;
        QTest::newRow(s.address) << QString::fromUtf8(s.name) << address;
    }
}

void TestReliability::addressLookUpNeverLeavesTheWeb() {
    QFETCH(QString, school);
    QFETCH(QString, address);
    makeDb();
    TForm1& w = form();
    w.bsSkinButtonsBar1->sectionButton(0)->click();
    const int row = rowWhere(w, QStringLiteral("校名"), school);
    const int column = columnNamed(w, QStringLiteral("学校网址"));
    QVERIFY(row >= 0 && column >= 0);
    const QModelIndex cell = w.DBGrid1Model->index(row, column);
    // Scrolled into view first, so the cell has a visible rectangle to click.
    w.DBGrid1->scrollTo(cell);
    const QPoint at = w.DBGrid1->visualRect(cell).center();
    QTest::mouseClick(w.DBGrid1->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(w.DBGrid1->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(w.DBGrid1->viewport(), Qt::LeftButton, {}, at);

    const QString target = w.CppWebBrowser1->navigations().last();
    QCOMPARE(target, QStringLiteral("http://") + address);
    const QUrl url = vt::TCppWebBrowser::urlFor(target);
    QCOMPARE(url.scheme(), QStringLiteral("http"));
    QVERIFY(!url.isLocalFile());
    QCOMPARE(rec_->count(), 0);
}

// Builds the application and runs this test class.
VT_APP_TEST_MAIN(TestReliability)
#include "tst_reliability.moc"
