// The table file readers: CSV/TSV text in its encodings and separators, .xlsx (written here
// through libxlsxwriter, both with shared strings and in constant-memory mode) and .xls (a
// fixture the project made, see data/make-official-xls.py), and the files they refuse.

#include <xlsxwriter.h>

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include "exchange/TableFile.h"
#include "exchange/TableWriter.h"
#include "platform/AnsiCodec.h"

using namespace vt::exchange;

namespace {

using Rows = QList<QStringList>;

// Flattens reader output to its cell texts so whole tables compare in one QCOMPARE. placesOf below
// does the same for each row's place, the 1-based line or sheet row where that row starts.
Rows cellsOf(const std::vector<SourceRow>& rows) {
    Rows out;
    for (const SourceRow& r : rows) out << r.cells;
    return out;
}
QList<qint64> placesOf(const std::vector<SourceRow>& rows) {
    QList<qint64> out;
    for (const SourceRow& r : rows) out << r.place;
    return out;
}

// Returns an empty array when the file cannot be opened, so the failure shows in the comparisons.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class TstReaders : public QObject {
    Q_OBJECT
  private slots:
    // Each row gives raw bytes plus what readCsv must detect (encoding name, separator) and return
    // (cells, places). Every case passes the same name t.csv, so detection rests on the bytes
    // alone.
    void csv_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QList<qint64>>("places");
        // Most rows decode to these two rows; only the encoding and the separator around them
        // change.
        const Rows plain = {{"校名", "分数线"}, {"浙江大学", "650"}};
        QTest::newRow("utf8 bom comma crlf")
            << QByteArray("\xEF\xBB\xBF校名,分数线\r\n浙江大学,650\r\n") << "UTF-8 BOM"
            << "," << plain << QList<qint64>{1, 2};
        QTest::newRow("utf8 tab no final newline")
            << QByteArray("校名\t分数线\n浙江大学\t650") << "UTF-8"
            << "\t" << plain << QList<qint64>{1, 2};
        QTest::newRow("gb18030 semicolon with four-byte character")
            << (vt::toAnsi(QStringLiteral("校名;分数线\r\n浙江大学;650\r\n𠀀;1\r\n"))) << "GB18030"
            << ";" << Rows{plain[0], plain[1], {"𠀀", "1"}} << QList<qint64>{1, 2, 3};
        // The FF FE byte-order mark is prepended by hand; from it the reader must report UTF-16LE
        // and take tab as the separator.
        QStringEncoder utf16(QStringConverter::Utf16LE);
        QTest::newRow("utf16le tab (spreadsheet unicode text)")
            << (QByteArray("\xFF\xFE") +
                QByteArray(utf16.encode(u"校名\t分数线\r\n浙江大学\t650\r\n")))
            << "UTF-16LE"
            << "\t" << plain << QList<qint64>{1, 2};
        QTest::newRow("rfc4180 quoting, blank line, title row")
            << QByteArray(
                   "2024年投档线\n\n校名,备注\n\"a,b\",\"say \"\"hi\"\"\"\n\"two\nlines\","
                   "x\r\nlast,\"\"\n")
            << "UTF-8"
            << ","
            << Rows{{"2024年投档线"},    {},          {"校名", "备注"}, {"a,b", "say \"hi\""},
                    {"two\nlines", "x"}, {"last", ""}}
            << QList<qint64>{1, 2, 3, 4, 5, 7};
        // The commas inside numbers must neither be taken as the separator nor split a cell: "2,5"
        // stays one unconverted text.
        QTest::newRow("semicolon with decimal commas")
            << QByteArray("a;b;c\n1;2,5;3\n4;5;6,25\n") << "UTF-8"
            << ";" << Rows{{"a", "b", "c"}, {"1", "2,5", "3"}, {"4", "5", "6,25"}}
            << QList<qint64>{1, 2, 3};
    }
    void csv() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, encoding);
        QFETCH(QString, separator);
        QFETCH(Rows, rows);
        QFETCH(QList<qint64>, places);
        TextLayout layout;
        // readCsv writes what it detected into the layout through the pointer.
        const auto read = readCsv(bytes, QStringLiteral("t.csv"), &layout);
        QCOMPARE(layout.encoding, encoding);
        QCOMPARE(QString(layout.separator), separator);
        QCOMPARE(cellsOf(read), rows);
        QCOMPARE(placesOf(read), places);
    }

    // Each message is compared whole, so any change to a reader's wording must be repeated here.
    void refusedFiles_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QByteArray() << "a.csv"
                               << "“a.csv”是空文件";
        QTest::newRow("open quote") << QByteArray("a,b\n1,\"cut") << "a.csv"
                                    << "“a.csv”第 2 行的引号没有闭合，文件可能不完整";
        // The explicit length of 5 is needed because the bytes hold a NUL, where the const char*
        // constructor would stop.
        QTest::newRow("binary as csv") << QByteArray("ab\0\x01\x02", 5) << "a.csv"
                                       << "“a.csv”不是文本文件（CSV/TSV），无法读取";
        // The name sets the expected kind; content that does not match it is refused with its own
        // message.
        QTest::newRow("text as xlsx")
            << QByteArray("校名,分数线\n") << "a.xlsx"
            << "“a.xlsx”不是 Excel 工作簿（文件内容与扩展名不符），文件可能已损坏";
        // Ten bytes that start with the zip signature, with the length given for the embedded
        // NULs; the file is recognised as a zip but cannot be opened.
        QTest::newRow("truncated zip")
            << QByteArray("PK\x03\x04\x14\0\0\0\x08\0", 10) << "a.xlsx"
            << "“a.xlsx”不是有效的 .xlsx 工作簿：无法按 zip 格式打开，文件可能已损坏或不完整";
        // The reverse mismatch: a zip under a .csv name gets a message that suggests the .xlsx
        // extension instead of a text error.
        QTest::newRow("zip as csv") << QByteArray("PK\x03\x04rest") << "a.csv"
                                    << "“a.csv”是 Excel 工作簿而不是文本文件，请把扩展名改为 .xlsx";
    }
    void refusedFiles() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        QFETCH(QString, message);
        // Both calls sit inside the try because a refusal may come from either; if neither throws,
        // QFAIL ends the case.
        try {
            const TableFile f = TableFile::fromBytes(bytes, name);
            f.readSheet(0);
            QFAIL("no error");
        } catch (const ReadError& e) {
            QCOMPARE(e.message(), message);
        }
    }

    // Written by libxlsxwriter the ordinary way: shared strings, a rich string, a formula with
    // its cached result, a merged title, a second sheet.
    void xlsxSharedStringsAndFormulas() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.xlsx"));
        // libxlsxwriter completes the file in workbook_close, which is why its LXW_NO_ERROR result
        // is checked before the file is opened.
        lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
        lxw_worksheet* ws = workbook_add_worksheet(wb, "投档线");
        lxw_format* f = workbook_add_format(wb);
        // Only A1 of the merged range holds the title, so the row reads back as one cell.
        worksheet_merge_range(ws, 0, 0, 0, 3, "2024年投档线", f);
        worksheet_write_string(ws, 2, 0, "校名", nullptr);
        worksheet_write_string(ws, 2, 2, "分数线", nullptr);
        lxw_format* bold = workbook_add_format(wb);
        format_set_bold(bold);
        // Two runs, the second bold, which the reader must join into the single plain cell 浙江大学.
        // const_cast is needed because the tuple's string field is a non-const char*.
        lxw_rich_string_tuple a = {nullptr, const_cast<char*>("浙江")};
        lxw_rich_string_tuple b = {bold, const_cast<char*>("大学")};
        // libxlsxwriter takes the runs as an array ending in a null pointer.
        lxw_rich_string_tuple* rich[] = {&a, &b, nullptr};
        worksheet_write_rich_string(ws, 3, 0, rich, nullptr);
        // Each formula is stored with a cached result (650.5 here, 宁波大学 below), and the reader
        // must return that result, not the formula.
        worksheet_write_formula_num(ws, 3, 2, "=600+50.5", nullptr, 650.5);
        worksheet_write_formula_str(ws, 4, 0, "=\"宁波\"&\"大学\"", nullptr, "宁波大学");
        // This small number must come back as the text 1e-07.
        worksheet_write_number(ws, 4, 2, 1e-7, nullptr);
        // The second sheet is left empty so that readSheet(1) can be checked to return no rows.
        workbook_add_worksheet(wb, "说明");
        QCOMPARE(workbook_close(wb), LXW_NO_ERROR);

        const TableFile file = TableFile::open(path);
        QCOMPARE(file.kind(), FileKind::Xlsx);
        QCOMPARE(file.sheetNames(), (QStringList{"投档线", "说明"}));
        const auto rows = file.readSheet(0);
        // Zero-based row 1 was never written and does not appear; column B was never written and
        // reads as "" between A and C.
        QCOMPARE(cellsOf(rows), (Rows{{"2024年投档线"},
                                      {"校名", "", "分数线"},
                                      {"浙江大学", "", "650.5"},
                                      {"宁波大学", "", "1e-07"}}));
        // Places are 1-based sheet rows, hence the jump from 1 to 3 over the unwritten row.
        QCOMPARE(placesOf(rows), (QList<qint64>{1, 3, 4, 5}));
        QCOMPARE(file.placeText(0, 4), QStringLiteral("工作表“投档线”第 4 行"));
        QVERIFY(file.readSheet(1).empty());
    }

    // What the export writes comes back: inline strings, numbers, empty cells.
    void xlsxRoundTrip() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("r.xlsx"));
        auto w = TableWriter::open(path, TableFormat::Xlsx);
        w->writeHeader({"a", "b", "c"});
        // A null at the end of a row leaves no cell, so this row reads back with two cells; a null
        // at the start (next row) reads as "". Quote, comma, newline, emoji and the XML specials
        // <&> must all survive the trip.
        w->writeRow({QStringLiteral("x \"q\", y\nz 😀"), 612.5, QVariant()});
        w->writeRow({QVariant(), qint64(-3), QStringLiteral("<&>")});
        w->finish();
        const auto rows = TableFile::open(path).readSheet(0);
        QCOMPARE(cellsOf(rows),
                 (Rows{{"a", "b", "c"}, {"x \"q\", y\nz 😀", "612.5"}, {"", "-3", "<&>"}}));
    }

    void xlsxDamagedSheet() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("d.xlsx"));
        auto w = TableWriter::open(path, TableFormat::Xlsx);
        w->writeHeader({"a"});
        for (int i = 0; i < 2000; ++i) w->writeRow({QStringLiteral("row %1").arg(i)});
        w->finish();
        // The cut file must already be refused by fromBytes, before any sheet is read.
        QByteArray bytes = readAll(path);
        // Cut off the end: the central directory is gone.
        QVERIFY_THROWS_EXCEPTION(ReadError, TableFile::fromBytes(bytes.left(bytes.size() / 2),
                                                                 QStringLiteral("d.xlsx")));
    }

    void xls() {
        // VT_TEST_DATA is a path prefix given at compile time.
        const QString path = QStringLiteral(VT_TEST_DATA "/official.xls");
        const TableFile file = TableFile::open(path);
        QCOMPARE(file.kind(), FileKind::Xls);
        QCOMPARE(file.sheetNames(), (QStringList{"投档线", "说明"}));
        const auto rows = file.readSheet(0);
        // Empty cells inside a row, as in the 合计 row, read as "" so later cells keep their
        // columns; the numeric cells come back as the texts 673, 601.5 and 38000.
        QCOMPARE(cellsOf(rows), (Rows{{"2024年浙江省普通类平行投档分数线"},
                                      {"（第一段）"},
                                      {"院校名称", "专业名称", "投档线", "位次"},
                                      {"浙江大学", "计算机类", "673", "1520"},
                                      {"宁波大学", "法学", "601.5", "38000"},
                                      {"合计", "", "", "2"}}));
        QCOMPARE(file.placeText(0, 3), QStringLiteral("工作表“投档线”第 3 行"));
        QTemporaryDir dir;
        // A file named .xls that starts with eight fixed header bytes followed by junk must make
        // open throw ReadError.
        const QString junk = dir.filePath(QStringLiteral("x.xls"));
        QFile f(junk);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1junk");
        f.close();
        QVERIFY_THROWS_EXCEPTION(ReadError, TableFile::open(junk));
    }
};

QTEST_GUILESS_MAIN(TstReaders)
#include "tst_readers.moc"
