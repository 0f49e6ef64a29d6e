// The import dialog on a fixture database: official-style files in each format go in as the
// preview shows them; every kind of bad file is refused with its message and leaves the
// database file byte for byte; a replace asks first and keeps the dated copy.

#include <xlsxwriter.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "exchange/ImportDialog.h"
#include "exchange/TableWriter.h"
#include "platform/AnsiCodec.h"
#include "support/FixtureDb.h"
#include "support/MessageRecorder.h"
#include "ui/Dialogs.h"

using namespace vt::exchange;
using vt::test::FixtureDb;
using vt::test::MessageRecorder;

namespace {

const QString kParallel = QStringLiteral("平行投档分数线（普通类）");
// Ordered by rowid so the fixture's own row comes first and imported rows follow in file order.
const QString kAll = QStringLiteral("select * from 平行投档分数线（普通类） order by rowid");

QByteArray fileHash(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "missing";
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// WriteOnly truncates, so an empty array leaves a zero-length file, which the empty-file case
// needs.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

// The official layout as a GB18030 CSV: a title, the header in the third line, a total.
QByteArray officialCsv() {
    // toAnsi encodes the text in the ANSI code page rather than UTF-8, so the expected preview
    // only matches if the dialog decodes these bytes correctly; the quoted names check that field
    // quotes are removed.
    return vt::toAnsi(
        QStringLiteral("2024年浙江省普通类平行投档分数线,,,\r\n"
                       "（第一段）,,,\r\n"
                       "院校名称,专业（类）名称,投档线,位次\r\n"
                       "浙江大学,计算机类,673,1520\r\n"
                       "\"宁波大学\",\"法学\",601.5,38000\r\n"
                       "合计,,,2\r\n"));
}

// The same as an .xlsx: a merged title above the header, the header in row 2.
void writeOfficialXlsx(const QString& path) {
    lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "投档线");
    // The title is merged across the four columns of row 0, leaving the header in row 1.
    worksheet_merge_range(ws, 0, 0, 0, 3, "2024年投档线", nullptr);
    // None of these is a table column name, so every column has to be matched through a synonym.
    const char* titles[] = {"学校名称", "专业名称", "投档分数线", "最低位次"};
    for (int c = 0; c < 4; ++c) worksheet_write_string(ws, 1, lxw_col_t(c), titles[c], nullptr);
    worksheet_write_string(ws, 2, 0, "浙江工业大学", nullptr);
    worksheet_write_string(ws, 2, 1, "机械类", nullptr);
    // Stored as a formula with the cached result 612; the expected preview row shows 612.
    worksheet_write_formula_num(ws, 2, 2, "=600+12", nullptr, 612);
    worksheet_write_number(ws, 2, 3, 25000, nullptr);
    // A total row after the data, counted among the skipped lines.
    worksheet_write_string(ws, 3, 0, "总计", nullptr);
    // Writes the workbook to disk and frees it.
    workbook_close(wb);
}

}  // namespace

// dir_ lasts for the whole run, so files from one test stay until init removes them; db_ is
// rebuilt before each test.
class TstImportDialog : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    std::unique_ptr<FixtureDb> db_;

  private slots:
    // Each test starts from a fresh database holding one row, with confirmations answered yes and
    // backups from earlier tests removed, so backup checks see only this test's copies.
    void init() {
        QStringList fill = FixtureDb::schema();
        fill << QStringLiteral(
            "insert into 平行投档分数线（普通类） values ('旧校','旧专业',500,90000)");
        db_ = std::make_unique<FixtureDb>(dir_.path(), fill);
        vt::setConfirmationAnswer(true);
        for (const QString& f : QDir(dir_.path()).entryList({"*备份*"}, QDir::Files))
            QFile::remove(dir_.filePath(f));
    }
    void cleanup() { db_.reset(); }

    void officialFilesAppend_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("firstPreviewRow");
        QTest::addColumn<QString>("status");
        // The skip counts come from planning: the CSV has two lines above its header and the xlsx
        // one; each has one total line.
        QTest::newRow("gb18030 csv")
            << "official.csv" << QStringList{"浙江大学", "计算机类", "673", "1520"}
            << "将导入“平行投档分数线（普通类）”：2 行。跳过：表头以上的标题 2 行，合计行 1 行。";
        QTest::newRow("xlsx")
            << "official.xlsx" << QStringList{"浙江工业大学", "机械类", "612", "25000"}
            << "将导入“平行投档分数线（普通类）”：1 行。跳过：表头以上的标题 1 行，合计行 1 行。";
        QTest::newRow("xls")
            << "official.xls" << QStringList{"浙江大学", "计算机类", "673", "1520"}
            << "将导入“平行投档分数线（普通类）”：2 行。跳过：表头以上的标题 2 行，合计行 1 行。";
    }
    void officialFilesAppend() {
        QFETCH(QString, name);
        QFETCH(QStringList, firstPreviewRow);
        QFETCH(QString, status);
        const QString path = dir_.filePath(name);
        // The CSV is written from bytes, the xlsx built with xlsxwriter, and the xls copied from
        // the test data directory.
        if (name.endsWith(".csv"))
            writeFile(path, officialCsv());
        else if (name.endsWith(".xlsx"))
            writeOfficialXlsx(path);
        else
            QFile::copy(QStringLiteral(VT_TEST_DATA "/official.xls"), path);

        MessageRecorder messages;
        ImportDialog dialog(db_->path(), kParallel, true);
        dialog.openFile(path);
        QCOMPARE(dialog.statusText(), status);
        QStringList shown;
        // The preview's first row shows the first data line as text, in table column order.
        for (int c = 0; c < dialog.preview()->columnCount(); ++c)
            shown << dialog.preview()->item(0, c)->text();
        QCOMPARE(shown, firstPreviewRow);
        QVERIFY(dialog.runImport());
        const auto rows = db_->rows(kAll);
        // The fixture row stays first, since the default is to append.
        QCOMPARE(rows.front(), (QVariantList{"旧校", "旧专业", 500.0, qint64(90000)}));
        QCOMPARE(rows.at(1).at(0).toString(), firstPreviewRow.at(0));
        // The score is compared as a number, since the database holds a double while the preview
        // holds text.
        QCOMPARE(rows.at(1).at(2).toDouble(), firstPreviewRow.at(2).toDouble());
        // The preview status begins with the three characters 将导入; after the import the same
        // sentence begins with 已导入.
        QCOMPARE(messages.texts().back(), QString(status).replace(0, 3, QStringLiteral("已导入")));
    }

    // A changed mapping and header row are what the preview and the import use.
    void mappingCanBeChanged() {
        const QString path = dir_.filePath("m.csv");
        // No header cell matches a column or synonym, so no header row is found.
        writeFile(path, "名称,其他,分\n甲,乙,600\n");
        MessageRecorder messages;
        ImportDialog dialog(db_->path(), kParallel, true);
        dialog.openFile(path);
        // No line names a column: the user points at the header and maps the columns.
        QCOMPARE(dialog.headerRow(), -1);
        QCOMPARE(dialog.statusText(),
                 QStringLiteral("找不到表头：文件里没有一行的标题与本表的栏目相符"));
        dialog.setHeaderRow(0);
        QCOMPARE(dialog.mapping(), (std::vector<int>{-1, -1, -1, -1}));
        // setMapping ties a table column to a file cell; 位次 is left unmapped.
        dialog.setMapping(0, 0);
        dialog.setMapping(1, 1);
        dialog.setMapping(2, 2);
        QCOMPARE(dialog.preview()->item(0, 1)->text(), QStringLiteral("乙"));
        QVERIFY(dialog.runImport());
        // The unmapped rank is stored as null and the score 600 as a real.
        QCOMPARE(db_->rows(kAll).back(), (QVariantList{"甲", "乙", 600.0, QVariant()}));
    }

    void badFilesChangeNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << "e.csv" << QByteArray() << "“e.csv”是空文件";
        QTest::newRow("header only")
            << "h.csv" << QByteArray("校名,分数线\r\n") << "“h.csv”的表头以下没有可导入的数据行。";
        // Arbitrary bytes: no line is found that names a column.
        QTest::newRow("random bytes") << "r.csv" << QByteArray("\x93\x11\xfe\x80zq\x81\x7f", 8)
                                      << "找不到表头：文件里没有一行的标题与本表的栏目相符";
        // The extension says xlsx but the content is plain text, and the message reports the
        // mismatch.
        QTest::newRow("text named xlsx")
            << "t.xlsx" << QByteArray("校名,分数线\n")
            << "“t.xlsx”不是 Excel 工作簿（文件内容与扩展名不符），文件可能已损坏";
        // The bytes begin with a zip signature but stop after eight, so the workbook cannot be
        // opened.
        QTest::newRow("truncated xlsx")
            << "c.xlsx" << QByteArray("PK\x03\x04\x14\0\0\0", 8)
            << "“c.xlsx”不是有效的 .xlsx 工作簿：无法按 zip 格式打开，文件可能已损坏或不完整";
        // The bad cell is on the file's third line, and the message gives that line.
        QTest::newRow("bad number")
            << "n.csv" << QByteArray("校名,分数线,位次\n甲,600,1\n乙,六百,2\n")
            << "第 3 行，“分数线”列（存入“分数线”）：“六百”不是数字";
        QTest::newRow("cut quote") << "q.csv" << QByteArray("校名,分数线\n甲,\"600\n")
                                   << "“q.csv”第 2 行的引号没有闭合，文件可能不完整";
    }
    // Each case is expected to throw a vt::Error from opening or importing. Replace is on, so the
    // checks below also show that no backup was made and that the database file is unchanged.
    void badFilesChangeNothing() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        const QString path = dir_.filePath(name);
        writeFile(path, bytes);
        const QByteArray before = fileHash(db_->path());
        MessageRecorder messages;
        try {
            ImportDialog dialog(db_->path(), kParallel, true);
            dialog.setReplace(true);
            dialog.openFile(path);
            dialog.runImport();
            QFAIL("no error");
        } catch (const vt::Error& e) {
            QCOMPARE(e.message(), message);
        }
        QCOMPARE(fileHash(db_->path()), before);
        QVERIFY(QDir(dir_.path()).entryList({"*备份*"}, QDir::Files).isEmpty());
    }

    // Replace asks; "no" writes nothing; "yes" keeps the dated copy of the file as it was.
    void replaceAsksAndKeepsCopy() {
        const QString path = dir_.filePath("official.csv");
        writeFile(path, officialCsv());
        const QByteArray before = fileHash(db_->path());
        MessageRecorder messages;
        ImportDialog dialog(db_->path(), kParallel, true);
        dialog.openFile(path);
        dialog.setReplace(true);
        vt::setConfirmationAnswer(false);
        // Answering no to the confirmation writes nothing, and runImport returns false.
        QVERIFY(!dialog.runImport());
        QCOMPARE(fileHash(db_->path()), before);
        vt::setConfirmationAnswer(true);
        // Replace removes the fixture row, leaving only the two imported lines.
        QVERIFY(dialog.runImport());
        QCOMPARE(db_->rows(kAll).size(), 2);
        // Exactly one backup is made, and it is identical to the database before the replace.
        const QStringList copies = QDir(dir_.path()).entryList({"*替换前备份-*.mdb"}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        QCOMPARE(fileHash(dir_.filePath(copies.front())), before);
        QCOMPARE(messages.texts().back(),
                 QStringLiteral("已替换“平行投档分数线（普通类）”：2 行。跳过：表头以上的标题 2 "
                                "行，合计行 1 行。"));
    }

    // A large file shows the progress dialog; cancelling it rolls everything back.
    void cancelledLargeImportChangesNothing() {
        const QString path = dir_.filePath("big.csv");
        // 30000 lines are enough for the dialog to show its progress dialog, which the test
        // requires.
        QByteArray csv("校名,分数线,位次\n");
        for (int i = 0; i < 30000; ++i)
            csv += "学校" + QByteArray::number(i) + ",600," + QByteArray::number(i) + "\n";
        writeFile(path, csv);
        const QByteArray before = fileHash(db_->path());
        MessageRecorder messages;
        ImportDialog dialog(db_->path(), kParallel, true);
        dialog.openFile(path);
        bool sawProgress = false;
        QTimer poll;
        // A zero-interval timer fires whenever the event loop runs during runImport; once the
        // progress dialog named ImportProgress exists, it is cancelled.
        connect(&poll, &QTimer::timeout, this, [&] {
            if (auto* p = dialog.findChild<QProgressDialog*>(QStringLiteral("ImportProgress"))) {
                sawProgress = true;
                p->cancel();
            }
        });
        poll.start(0);
        // A cancelled import returns false, reports that nothing changed, and leaves the hash as
        // before.
        QVERIFY(!dialog.runImport());
        poll.stop();
        QVERIFY(sawProgress);
        QCOMPARE(messages.texts().back(), QStringLiteral("导入已取消，数据库没有改动。"));
        QCOMPARE(fileHash(db_->path()), before);
    }
};

// QTEST_MAIN creates a full application because the dialog uses widgets.
QTEST_MAIN(TstImportDialog)
#include "tst_importdialog.moc"
