
/*
 * Checks TableWriter from the path down to the bytes. A writer is opened for a path and a format,
 * given a header and rows, and only finish() makes the file permanent. The tests read the finished
 * file back: CSV is compared whole, and .xlsx is unpacked through ZipArchive. They also check that
 * the Cell route and the QVariant route write the same row. Output appears under its name only
 * after finish(): a dropped writer leaves an older file as it was and nothing else behind, and a
 * path that cannot be written throws at open.
 */
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <vector>

#include "exchange/TableWriter.h"
#include "exchange/ZipArchive.h"
#include "platform/Errors.h"

using namespace vt::exchange;

namespace {

// Returns empty on failure, so a missing file shows up as a failed comparison instead of an
// exception.
QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// Covers, in this call order, an integer, a null cell, text that needs quoting (comma, quotes,
// newline, emoji), a 13-digit integer and text with a leading space; nothing appears at the path
// until finish() returns.
void writeSample(const QString& path, TableFormat format) {
    auto w = TableWriter::open(path, format);
    w->writeHeader({QStringLiteral("校名"), QStringLiteral("分数线"), QStringLiteral("备注")});
    w->writeRow({QStringLiteral("浙江大学"), 650, QVariant()});
    w->writeRow({QStringLiteral("a,b \"q\"\nline 😀"), 612.5, QStringLiteral("x")});
    w->writeRow({QVariant(), qint64(1234567890123), QStringLiteral(" lead")});
    w->finish();
}

}  // namespace

class TstTableWriter : public QObject {
    Q_OBJECT
  private slots:
    // The path's suffix alone picks the format, compared without regard to case. Only the last
    // suffix counts, so a.xlsx.txt has no format, .xls has no writer, and a last path part named
    // csv with no dot has none. The int column stands for the optional, with -1 as empty.
    void formatFromSuffix_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("format");  // -1: none
        QTest::newRow("csv") << "/tmp/a.csv" << int(TableFormat::Csv);
        QTest::newRow("CSV upper") << "/tmp/a.CSV" << int(TableFormat::Csv);
        QTest::newRow("xlsx") << "表.XlSx" << int(TableFormat::Xlsx);
        QTest::newRow("xls") << "a.xls" << -1;
        QTest::newRow("none") << "/tmp/csv" << -1;
        QTest::newRow("double") << "a.xlsx.txt" << -1;
    }
    void formatFromSuffix() {
        QFETCH(QString, path);
        QFETCH(int, format);
        const auto f = formatForPath(path);
        QCOMPARE(f ? int(*f) : -1, format);
    }

    void csvBytes() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.csv"));
        writeSample(path, TableFormat::Csv);
        // Traced from the sample: the UTF-8 BOM comes first and CRLF follows every record, while
        // the newline inside the quoted cell stays a bare LF. The null cell writes nothing before
        // the line end, and embedded quotes are doubled. " lead" is quoted for its leading space
        // alone, since it holds no separator.
        const QByteArray expected =
            "\xEF\xBB\xBF"
            "校名,分数线,备注\r\n"
            "浙江大学,650,\r\n"
            "\"a,b \"\"q\"\"\nline 😀\",612.5,x\r\n"
            ",1234567890123,\" lead\"\r\n";
        QCOMPARE(readAll(path), expected);
        // Only the target is in the folder, so no working file remains after finish().
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("t.csv")});
    }

    void cellsWriteWhatVariantsWrite() {
        // The cell path (a result's own UTF-8 and numbers) and the QVariant path give the same
        // bytes, for every kind of cell and every case of quoting and number text.
        using Cell = TableWriter::Cell;
        // The empty text and the trailing space make both routes agree on the edge cases of when a
        // cell gets quoted.
        const QByteArray texts[] = {
            "浙江大学", "a,b \"q\"\nline 😀", " lead", "semi;colon", "tab\there", "", "trail "};
        std::vector<Cell> cells;
        QVariantList variants;
        for (const QByteArray& t : texts) {
            // A Cell is built as {kind, integer, real, text}, with only the field for its kind
            // filled. The default Cell pushed after the loops is the null cell, matched by
            // QVariant().
            cells.push_back({Cell::Kind::Text, 0, 0, t});
            variants << QString::fromUtf8(t);
        }
        for (const qint64 i : {qint64(0), qint64(-7), qint64(1234567890123)}) {
            cells.push_back({Cell::Kind::Integer, i, 0, {}});
            variants << QVariant(i);
        }
        for (const double d : {612.5, 1e6, 0.1, -3.25, 1e20, 1e15, 123456789012345.0}) {
            cells.push_back({Cell::Kind::Real, 0, d, {}});
            variants << QVariant(d);
        }
        cells.push_back({});
        variants << QVariant();

        QTemporaryDir dir;
        const QString byCells = dir.filePath(QStringLiteral("cells.csv"));
        const QString byVariants = dir.filePath(QStringLiteral("variants.csv"));
        auto a = TableWriter::open(byCells, TableFormat::Csv);
        a->writeCells(cells.data(), qsizetype(cells.size()));
        a->finish();
        auto b = TableWriter::open(byVariants, TableFormat::Csv);
        b->writeRow(variants);
        b->finish();
        QCOMPARE(readAll(byCells), readAll(byVariants));
        // All cells form one row, so its tail is the integers, the reals and then the null cell.
        // 1e6 prints as 1000000, while 1e15 and 1e20 switch to exponent form. 123456789012345.0,
        // with 15 digits, stays plain, and the final empty field is the null cell.
        QVERIFY(readAll(byCells).endsWith(
            ",0,-7,1234567890123,612.5,1000000,0.1,-3.25,1e+20,1e+15,123456789012345,\r\n"));
    }

    void numberText_data() {
        QTest::addColumn<QVariant>("cell");
        QTest::addColumn<QString>("text");
        QTest::newRow("int") << QVariant(-7) << "-7";
        QTest::newRow("whole double") << QVariant(1e6) << "1000000";
        QTest::newRow("fraction") << QVariant(0.1) << "0.1";
        // 612.3f is not exactly 612.3, so the expected text shows that a float is printed from its
        // own shortest form, not from the longer digits of its double value.
        QTest::newRow("float single") << QVariant(float(612.3f)) << "612.3";
        QTest::newRow("large") << QVariant(1e20) << "1e+20";
        // A null cell gives empty text rather than a number.
        QTest::newRow("null") << QVariant() << "";
    }
    void numberText() {
        QFETCH(QVariant, cell);
        QFETCH(QString, text);
        QCOMPARE(cellText(cell), text);
    }

    void xlsxContents() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.xlsx"));
        writeSample(path, TableFormat::Xlsx);
        // Only the target is left in the folder, so the working file it was written through is
        // gone.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("t.xlsx")});
        // Not the private mode of the temporary file it was written as.
        QVERIFY(QFile::permissions(path) & QFileDevice::ReadGroup);
        // The sheet XML is read straight from the archive, so these checks see the writer's own
        // output and not a reader's view of it.
        const auto zip = ZipArchive::fromBytes(readAll(path));
        QVERIFY(zip);
        const QByteArray sheet = zip->read(QStringLiteral("xl/worksheets/sheet1.xml")).value_or("");
        QVERIFY(!sheet.isEmpty());
        // Frozen header row, widths set per column (CJK counted double), numbers as numbers.
        QVERIFY(sheet.contains("ySplit=\"1\""));
        QVERIFY(sheet.contains("state=\"frozen\""));
        // 浙江大学 is 8 wide, the number 13: each plus a margin of 2.
        QVERIFY(sheet.contains("<col min=\"1\" max=\"1\" width=\"10.7109375\""));
        QVERIFY(sheet.contains("<col min=\"2\" max=\"2\" width=\"15.7109375\""));
        // B2 to B4 hold a bare value with no type attribute, which is how sheet XML marks a
        // number; the 13-digit integer keeps every digit.
        QVERIFY(sheet.contains("<c r=\"B2\"><v>650</v></c>"));
        QVERIFY(sheet.contains("<c r=\"B3\"><v>612.5</v></c>"));
        QVERIFY(sheet.contains("<c r=\"B4\"><v>1234567890123</v></c>"));
        QVERIFY(!sheet.contains("r=\"C2\""));  // a null cell is left empty
        // Both the escaped and the literal quote are valid in XML text, so either is accepted.
        QVERIFY(sheet.contains("a,b &quot;q&quot;\nline 😀") || sheet.contains("a,b \"q\"\nline 😀"));
        const QByteArray styles = zip->read(QStringLiteral("xl/styles.xml")).value_or("");
        QVERIFY(styles.contains("<b/>"));
        // The header cell A1 refers to style 1, and a bold font exists in the styles part.
        QVERIFY(sheet.contains("<c r=\"A1\" s=\"1\""));
    }

    void unfinishedKeepsTheOldFile_data() {
        QTest::addColumn<int>("format");
        QTest::newRow("csv") << int(TableFormat::Csv);
        QTest::newRow("xlsx") << int(TableFormat::Xlsx);
    }
    void unfinishedKeepsTheOldFile() {
        QFETCH(int, format);
        QTemporaryDir dir;
        const QString path = dir.filePath(format == int(TableFormat::Csv) ? "old.csv" : "old.xlsx");
        {
            // The inner scope closes the QFile before the writer opens the same path.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("precious");
        }
        {
            auto w = TableWriter::open(path, TableFormat(format));
            w->writeHeader({QStringLiteral("a")});
            // 20000 rows make sure a real amount of data has gone out before the writer is
            // destroyed at the closing brace without finish().
            for (int i = 0; i < 20000; ++i) w->writeRow({i, QStringLiteral("text %1").arg(i)});
        }  // dropped without finish()
        QCOMPARE(readAll(path), QByteArray("precious"));
        // QDir::Hidden also counts dot-files, so a hidden working file left behind would make the
        // count 2.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    // Reuses the csv and xlsx rows.
    void unwritablePlaceThrows_data() { unfinishedKeepsTheOldFile_data(); }
    void unwritablePlaceThrows() {
        QFETCH(int, format);
        QTemporaryDir dir;
        // Two folder levels are missing, and open itself must throw FileError before any row is
        // written; the .x suffix plays no part because the format is given.
        const QString path = dir.filePath(QStringLiteral("missing/folder/t.x"));
        QVERIFY_THROWS_EXCEPTION(vt::FileError, TableWriter::open(path, TableFormat(format)));
    }
};

QTEST_GUILESS_MAIN(TstTableWriter)
#include "tst_tablewriter.moc"
