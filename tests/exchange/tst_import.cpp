// Import planning and writing: the header and the mapping found in official-style files, the
// rows skipped and counted, every value as stored; export then import gives back the same
// rows; a refused row, a cancel and a failed replace leave the database file byte for byte.

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "database/Channel.h"
#include "database/ResultStore.h"
#include "exchange/ImportPlan.h"
#include "exchange/TableExport.h"
#include "exchange/TableImport.h"
#include "platform/AnsiCodec.h"
#include "support/FixtureDb.h"

using namespace vt::exchange;
using vt::test::FixtureDb;
using Kind = TableColumn::Kind;

namespace {

// Target table name, also quoted in the summary and error texts.
const QString kParallel = QStringLiteral("平行投档分数线（普通类）");

// The target table's columns in table order; mapping vectors and planned rows follow this order,
// and Kind decides how each cell is converted.
std::vector<TableColumn> parallelColumns() {
    return {{"校名", Kind::Text},
            {"专业名称", Kind::Text},
            {"分数线", Kind::Real},
            {"位次", Kind::Integer}};
}

// Places count from 1 like sheet lines, so in kOfficial the header at index 2 is place 3 and the
// first school at index 3 is place 4.
std::vector<SourceRow> rowsOf(const QList<QStringList>& cells) {
    std::vector<SourceRow> rows;
    qint64 place = 0;
    for (const QStringList& c : cells) rows.push_back(SourceRow{++place, c});
    return rows;
}

// Passed to planImport and writeImport to turn a place into the line reference used in their
// messages.
QString linePlace(qint64 place) { return QStringLiteral("第 %1 行").arg(place); }

// A file that cannot be opened hashes to the seven bytes of "missing", which never equals a
// 32-byte SHA-256 digest, so a vanished file fails every comparison.
QByteArray fileHash(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "missing";
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// An official-style sheet: a title merged across the columns, a note, the header in the third
// row under the names official files use, a blank line, a total and a note at the end.
const QList<QStringList> kOfficial = {
    {"2024年浙江省普通类平行投档分数线", "", "", ""},
    {"（第一段）"},
    {"序号", "院校名称", "专业（类）名称", "投档线", "位次"},
    {"1", "浙江大学", "计算机类", "673", "1520"},
    {},
    {"2", "宁波大学", "法学", " 601.5 ", "38000"},
    {"3", "O'Neil \"学院\"", "", "", ""},
    {"合计", "", "", "", "3"},
    {"注：位次为最低分位次"},
};

}  // namespace

class TstImport : public QObject {
    Q_OBJECT
  private slots:
    // findHeaderRow returns the index of the row naming the columns, here 2, below the title and
    // the section note.
    void headerAndMapping() {
        const auto rows = rowsOf(kOfficial);
        QCOMPARE(findHeaderRow(rows, parallelColumns()), 2);
        // Entry i is the header cell feeding table column i, or -1. Here 院校名称 at 1 feeds 校名,
        // 专业（类）名称 at 2 feeds 专业名称, 投档线 at 3 feeds 分数线 and 位次 at 4 feeds 位次, while 序号 feeds
        // nothing. In the next check 分数线 at 1 is taken over its synonym at 0, and no cell feeds
        // 专业名称.
        QCOMPARE(defaultMapping(rows[2].cells, parallelColumns()), (std::vector<int>{1, 2, 3, 4}));
        // The column's own name wins over a synonym; line breaks and brackets are ignored.
        QCOMPARE(defaultMapping({"投档线", "分数线", "学校\n名称", "（位次）"}, parallelColumns()),
                 (std::vector<int>{2, -1, 1, 3}));
        // With no line naming any column, the result is -1.
        QCOMPARE(findHeaderRow(rowsOf({{"a", "b"}, {"c"}}), parallelColumns()), -1);
    }

    void convert_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariant>("value");  // invalid: refused
        QTest::addColumn<QString>("problem");
        QTest::newRow("real") << " 601.5 " << int(Kind::Real) << QVariant(601.5) << "";
        QTest::newRow("real exponent") << "6.5e2" << int(Kind::Real) << QVariant(650.0) << "";
        // A whole-valued decimal is accepted for an integer column and stored as qint64; the next
        // row shows a fraction refused.
        QTest::newRow("integer whole")
            << "1520.0" << int(Kind::Integer) << QVariant(qint64(1520)) << "";
        QTest::newRow("integer fraction")
            << "1520.5" << int(Kind::Integer) << QVariant() << "“1520.5”不是整数";
        // Thousands separators are not accepted, so the cell is refused as not a number.
        QTest::newRow("thousands")
            << "1,520" << int(Kind::Integer) << QVariant() << "“1,520”不是数字";
        QTest::newRow("text in number")
            << "见备注" << int(Kind::Real) << QVariant() << "“见备注”不是数字";
        // Blank text becomes a null value rather than a refusal.
        QTest::newRow("empty is null")
            << "  " << int(Kind::Real) << QVariant(QMetaType(QMetaType::Void)) << "";
        QTest::newRow("text trimmed")
            << " 浙江 " << int(Kind::Text) << QVariant(QStringLiteral("浙江")) << "";
    }
    void convert() {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(QVariant, value);
        QFETCH(QString, problem);
        QVariant got;
        QString why;
        // why stays empty on success and holds the refusal text otherwise, so comparing it with
        // problem checks both outcomes.
        const bool ok = convertCell(text, Kind(kind), got, why);
        QCOMPARE(ok, problem.isEmpty());
        QCOMPARE(why, problem);
        if (ok) {
            QCOMPARE(got.isNull(), value.isNull());
            if (!value.isNull()) {
                // QVariant equality can treat numbers of different types as equal, so the type id
                // is compared separately to tell qint64 from double.
                QCOMPARE(got.typeId(), value.typeId());
                QCOMPARE(got, value);
            }
        }
    }

    void planOfficialRows() {
        const auto rows = rowsOf(kOfficial);
        const auto mapping = defaultMapping(rows[2].cells, parallelColumns());
        // Trace over kOfficial: indices 0 and 1 lie above the header, index 4 is blank, index 7 is
        // the 合计 total and index 8 the note. Indices 3, 5 and 6 are kept, as places 4, 6 and 7.
        const ImportPlan plan = planImport(rows, 2, mapping, parallelColumns(), linePlace);
        QCOMPARE(plan.values.size(), std::size_t(3));
        QCOMPARE(plan.values[0], (QVariantList{"浙江大学", "计算机类", 673.0, qint64(1520)}));
        QCOMPARE(plan.values[1], (QVariantList{"宁波大学", "法学", 601.5, qint64(38000)}));
        // Quotes in a text cell are kept as they are, and the empty score and rank cells of this
        // row become null.
        QCOMPARE(plan.values[2][0], QVariant("O'Neil \"学院\""));
        QVERIFY(plan.values[2][2].isNull());
        QCOMPARE(plan.places, (std::vector<qint64>{4, 6, 7}));
        QCOMPARE(plan.aboveHeader, 2);
        QCOMPARE(plan.blank, 1);
        QCOMPARE(plan.totals, 1);
        QCOMPARE(plan.notes, 1);
        // The skip counts appear in the order above-header, blank, total, note.
        QCOMPARE(
            summaryText(plan, kParallel, false),
            QStringLiteral("已导入“平行投档分数线（普通类）”：3 行。跳过：表头以上的标题 2 行，"
                           "空行 1 行，合计行 1 行，注释或分段行 1 行。"));
        // The preview stops at its limit.
        QCOMPARE(planImport(rows, 2, mapping, parallelColumns(), linePlace, 1).values.size(),
                 std::size_t(1));
    }

    void planStopsAtBadCell_data() {
        QTest::addColumn<QStringList>("row");
        QTest::addColumn<QString>("message");
        // Each message names the place, the file's header text and the table column the cell would
        // be stored in.
        QTest::newRow("text score") << QStringList{"4", "浙大", "医学", "见注", "10"}
                                    << "第 4 行，“投档线”列（存入“分数线”）：“见注”不是数字";
        QTest::newRow("fractional rank") << QStringList{"4", "浙大", "医学", "600", "10.5"}
                                         << "第 4 行，“位次”列（存入“位次”）：“10.5”不是整数";
    }
    void planStopsAtBadCell() {
        QFETCH(QStringList, row);
        QFETCH(QString, message);
        // The header is at index 1 and the row under test at index 3, so errors name place 4.
        const auto rows = rowsOf({{"x"},
                                  {"序号", "院校名称", "专业名称", "投档线", "位次"},
                                  {"1", "浙江大学", "计算机类", "673", "1520"},
                                  row});
        // planImport throws on the first bad cell instead of skipping the row; QFAIL runs only if
        // it returns.
        try {
            planImport(rows, 1, defaultMapping(rows[1].cells, parallelColumns()), parallelColumns(),
                       linePlace);
            QFAIL("no error");
        } catch (const ImportError& e) {
            QCOMPARE(e.message(), message);
        }
    }

    // Export, then import into an empty copy of the table: the same rows, for both formats.
    void roundTrip_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("csv") << "t.csv";
        QTest::newRow("xlsx") << "t.xlsx";
    }
    void roundTrip() {
        QFETCH(QString, file);
        QTemporaryDir from;
        QTemporaryDir to;
        QStringList fill = FixtureDb::schema();
        // The values cover separators, quotes, a tab, a line break, characters outside the basic
        // plane, a leading space and nulls. They also include 9007199254740993, which is 2^53 + 1
        // and has no exact double, so that row only matches if the integer never passes through a
        // double.
        fill << QStringLiteral(
            "insert into 平行投档分数线（普通类） values "
            "('a,b \"q\"; c\ttab','two\nlines 😀',650.5,1520),"
            "(null,'',0.1,null),('𠀀 GB18030',' lead',-3,9007199254740993),"
            "('浙江大学','计算机类',null,7)");
        const FixtureDb source(from.path(), fill);
        const FixtureDb target(to.path(), FixtureDb::schema());

        vt::TADOQuery channel;
        channel.ConnectionString = source.connectionString();
        channel.SetSQL(QStringLiteral("select * from 平行投档分数线（普通类）"));
        channel.Open();
        const QString path = from.filePath(file);
        // formatForPath chooses the writer from the extension, so the same rows go out as CSV in
        // one data row and as an xlsx workbook in the other.
        QVERIFY(exportTable(resultSource(*dynamic_cast<vt::ResultStore*>(channel.Result())), path,
                            *formatForPath(path)));

        const TableFile read = TableFile::open(path);
        const auto rows = read.readSheet(0);
        const auto columns = readTableColumns(target.path(), kParallel);
        QCOMPARE(columns.size(), std::size_t(4));
        // The export writes the column names first, so the header is found at row 0 and the
        // default mapping matches every column by name.
        const int header = findHeaderRow(rows, columns);
        QCOMPARE(header, 0);
        const ImportPlan plan =
            planImport(rows, header, defaultMapping(rows[0].cells, columns), columns, linePlace);
        // With replace false the rows are appended into the empty target table.
        writeImport(target.path(), kParallel, columns, plan, false, linePlace);
        const QString all = QStringLiteral("select * from 平行投档分数线（普通类） order by rowid");
        auto expected = source.rows(all);
        // Empty text comes back as NULL and text is stored trimmed: what a file can carry.
        expected[1][1] = QVariant();
        // The leading space of ' lead' does not survive the import, because text is stored
        // trimmed.
        expected[2][1] = QStringLiteral("lead");
        QCOMPARE(target.rows(all), expected);
    }

    // A row the engine refuses, a cancel, and a replace that fails leave the file as it was.
    void failuresLeaveTheFileAlone() {
        QTemporaryDir dir;
        QStringList fill = FixtureDb::schema();
        // The trigger refuses only rows whose 校名 is 坏, so every other row goes in.
        fill << QStringLiteral("insert into 平行投档分数线（普通类） values ('旧',null,1,2)")
             << QStringLiteral(
                    "create trigger refuse before insert on 平行投档分数线（普通类） "
                    "when new.校名 = '坏' begin select raise(abort, 'refused here'); end");
        const FixtureDb db(dir.path(), fill);
        const QByteArray before = fileHash(db.path());
        const auto columns = readTableColumns(db.path(), kParallel);

        ImportPlan plan;
        // 3000 good rows at places 2 to 3001 come before the refused one at 3002, so the failure
        // happens after many rows were written in the same attempt.
        for (int i = 0; i < 3000; ++i) {
            plan.values.push_back({QStringLiteral("校%1").arg(i), QVariant(), 600.0, qint64(i)});
            plan.places.push_back(i + 2);
        }
        plan.values.push_back({QStringLiteral("坏"), QVariant(), 1.0, qint64(1)});
        plan.places.push_back(3002);
        // Both append and replace must roll back completely: the error names place 3002 and the
        // engine's text, and the file hash is unchanged each time.
        for (bool replace : {false, true}) {
            try {
                writeImport(db.path(), kParallel, columns, plan, replace, linePlace);
                QFAIL("no error");
            } catch (const ImportError& e) {
                QCOMPARE(
                    e.message(),
                    QStringLiteral("第 3002 行 无法存入“平行投档分数线（普通类）”：refused here"));
            }
            QCOMPARE(fileHash(db.path()), before);
        }
        // Without the bad row, only the cancel can stop the write.
        plan.values.pop_back();
        plan.places.pop_back();
        qint64 seen = 0;
        // The callback gets the number of rows written so far, and returning false cancels. It
        // first returns false at 2048, and seen ending at 2048 shows that was the last call. Even
        // with replace on, the file is left unchanged.
        QVERIFY_THROWS_EXCEPTION(ImportCancelled, writeImport(db.path(), kParallel, columns, plan,
                                                              true, linePlace, [&](qint64 written) {
                                                                  seen = written;
                                                                  return written < 2048;
                                                              }));
        QCOMPARE(seen, 2048);
        QCOMPARE(fileHash(db.path()), before);
    }

    void replaceKeepsDatedCopy() {
        QTemporaryDir dir;
        QStringList fill = FixtureDb::schema();
        fill << QStringLiteral("insert into 平行投档分数线（普通类） values ('旧',null,1,2)");
        const FixtureDb db(dir.path(), fill);
        const QByteArray before = fileHash(db.path());
        // A fixed time makes the copy's name predictable.
        const QDateTime now(QDate(2026, 12, 12), QTime(20, 30, 15));
        const QString copy = backUpDatabase(db.path(), now);
        QCOMPARE(QFileInfo(copy).fileName(),
                 QStringLiteral("浙江省高考填报志愿筛选数据信息-替换前备份-20261212-203015.mdb"));
        // A second copy made at the same second gets a -2 suffix instead of overwriting the first.
        QCOMPARE(QFileInfo(backUpDatabase(db.path(), now)).fileName(),
                 QStringLiteral("浙江省高考填报志愿筛选数据信息-替换前备份-20261212-203015-2.mdb"));
        ImportPlan plan;
        plan.values.push_back({QStringLiteral("新"), QStringLiteral("法学"), 600.5, qint64(9)});
        plan.places.push_back(2);
        // Replace leaves only the planned row, while the copy still hashes as the file did before.
        writeImport(db.path(), kParallel, readTableColumns(db.path(), kParallel), plan, true,
                    linePlace);
        QCOMPARE(db.rows(QStringLiteral("select * from 平行投档分数线（普通类）")),
                 (QList<QVariantList>{{"新", "法学", 600.5, qint64(9)}}));
        QCOMPARE(fileHash(copy), before);
        // readTableColumns throws for a table the database does not have.
        QVERIFY_THROWS_EXCEPTION(vt::DatabaseError, readTableColumns(db.path(), "没有这张表"));
    }
};

QTEST_GUILESS_MAIN(TstImport)
#include "tst_import.moc"
