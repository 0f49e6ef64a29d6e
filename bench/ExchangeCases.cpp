// The import and export cases: export of the 1,000,000 rows of 专业分数线 the grid shows, to CSV
// and to .xlsx, and import of the 100,000 rows of 平行投档分数线（普通类） from CSV and from .xlsx,
// each beside its floor measured in the same process.

#include "bench/ExchangeCases.h"

#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "bench/BenchData.h"
#include "bench/Probe.h"
#include "database/Channel.h"
#include "database/Connection.h"
#include "database/ResultStore.h"
#include "exchange/ImportPlan.h"
#include "exchange/TableExport.h"
#include "exchange/TableFile.h"
#include "exchange/TableImport.h"

// Defined before the header so that it declares `sqlite3_key`, which keys each database below with
// the program's password.
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

namespace vt::bench {

namespace {

// The SQL strings below spell this name out again, so a change here must be made there too.
const QString kParallel = QStringLiteral("平行投档分数线（普通类）");

// Each case ends at its first failure, with nothing printed for the rows not yet reached.
void fail(const QString& what) { throw std::runtime_error(what.toStdString()); }

void printRow(const char* row, double programMs, double floorMs, long peakKb, long growthKb,
              double textKb) {
    std::printf("ROW %s program_ms=%.3f floor_ms=%.3f peak_kb=%ld growth_kb=%ld text_kb=%.3f\n",
                row, programMs, floorMs, peakKb, growthKb, textKb);
    // Flushed at once, so the line has left the buffer even if the process ends abruptly
    // afterwards.
    std::fflush(stdout);
}

// The floor of a CSV export: the file's bytes, already in memory, through one buffered stream.
double writeThroughOneStream(const QByteArray& bytes, const QString& path) {
    // The clock starts before `fopen`, so opening the file is part of the floor.
    const Stopwatch clock;
    std::FILE* f = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!f) fail(QStringLiteral("floor: cannot write %1").arg(path));
    // The chunk is 65536 bytes. A 200,000-byte file takes three full writes and one of 3392 bytes.
    const qsizetype chunk = 1 << 16;
    for (qsizetype at = 0; at < bytes.size(); at += chunk)
        std::fwrite(bytes.constData() + at, 1, std::size_t(std::min(chunk, bytes.size() - at)), f);
    std::fclose(f);
    return clock.ms();
}

// The floor of an .xlsx export: libxlsxwriter's constant-memory mode fed the same values
// straight from the result.
double writeXlsxDirectly(const ResultStore& result, const QString& path) {
    const Stopwatch clock;
    lxw_workbook_options options{};
    // Constant-memory mode writes each row out as it goes instead of holding the sheet, and it
    // needs rows in ascending order, which the loops keep. Zip64 lets the archive pass the size
    // limits of plain zip.
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    // Row 0 holds the bold column names, so result row r lands on sheet row r + 1.
    for (int c = 0; c < result.columnCount(); ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), result.columnName(c).toUtf8().constData(),
                               bold);
    QByteArray text;
    for (int r = 0; r < result.rowCount(); ++r) {
        for (int c = 0; c < result.columnCount(); ++c) {
            const ResultStore::Value v = result.value(r, c);
            switch (v.kind) {
                case ResultStore::Kind::Integer:
                    // Sheet cells hold numbers as doubles, so integers are converted.
                    worksheet_write_number(ws, lxw_row_t(r + 1), lxw_col_t(c), double(v.integer),
                                           nullptr);
                    break;
                case ResultStore::Kind::Real:
                    worksheet_write_number(ws, lxw_row_t(r + 1), lxw_col_t(c), v.real, nullptr);
                    break;
                case ResultStore::Kind::Text:
                case ResultStore::Kind::Blob:
                    // The bytes are copied into a QByteArray because `worksheet_write_string`
                    // takes a NUL-terminated C string. The buffer is reused for every text cell.
                    text = QByteArray(v.bytes.data(), v.bytes.size());
                    worksheet_write_string(ws, lxw_row_t(r + 1), lxw_col_t(c), text.constData(),
                                           nullptr);
                    break;
                case ResultStore::Kind::Null:
                    // Null values write nothing and leave the cell empty.
                    break;
            }
        }
    }
    // The file is assembled and written here, so this call is part of the timed span.
    if (workbook_close(wb) != LXW_NO_ERROR) fail(QStringLiteral("floor: .xlsx not written"));
    return clock.ms();
}

// An empty database file with the program's password and the one table.
void makeEmptyDatabase(const QString& path) {
    // Each round calls this again on the same paths, so removing the file first keeps the previous
    // round's rows out of the new table.
    QFile::remove(path);
    sqlite3* db = nullptr;
    const QByteArray name = QFile::encodeName(path);
    // Open, key and create are chained with ||, so evaluation stops at the first step that fails.
    // The handle is closed and the case throws.
    if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK ||
        sqlite3_key(db, kPassword, int(std::strlen(kPassword))) != SQLITE_OK ||
        sqlite3_exec(
            db,
            "create table \"平行投档分数线（普通类）\" (校名 TEXT, 专业名称 TEXT, 分数线 REAL, "
            "位次 INTEGER)",
            nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        fail(QStringLiteral("cannot make %1").arg(path));
    }
    sqlite3_close(db);
}

// The floor of an import: a bare prepared-insert loop over the same values in one transaction,
// on a connection opened and keyed before the clock starts.
double insertDirectly(const exchange::ImportPlan& plan, const QString& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_key(db, kPassword, int(std::strlen(kPassword)));
    // The first read makes the engine apply the key and read the schema before the clock starts,
    // so that cost stays out of the floor.
    sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
    const Stopwatch clock;
    // All rows go into one transaction, so the 100,000 inserts are committed once.
    sqlite3_exec(db, "begin immediate", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "insert into \"平行投档分数线（普通类）\" values (?,?,?,?)", -1, &insert,
                       nullptr);
    for (const QVariantList& row : plan.values) {
        sqlite3_reset(insert);
        for (int c = 0; c < row.size(); ++c) {
            const QVariant& v = row[c];
            // Null binds NULL, qint64 binds an integer, double binds a real, and any other type
            // binds its string form as UTF-8 text.
            if (v.isNull())
                sqlite3_bind_null(insert, c + 1);
            else if (v.typeId() == QMetaType::LongLong)
                sqlite3_bind_int64(insert, c + 1, v.toLongLong());
            else if (v.typeId() == QMetaType::Double)
                sqlite3_bind_double(insert, c + 1, v.toDouble());
            else {
                const QByteArray t = v.toString().toUtf8();
                // `SQLITE_TRANSIENT` makes the engine copy the text, because `t` is destroyed at
                // the end of this block, before `sqlite3_step`.
                sqlite3_bind_text(insert, c + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            }
        }
        if (sqlite3_step(insert) != SQLITE_DONE) fail(QStringLiteral("floor: insert failed"));
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    // The time is taken after the commit, so the commit counts. Closing the connection does not.
    const double ms = clock.ms();
    sqlite3_close(db);
    return ms;
}

}  // namespace

void caseExport(const ResultStore& result, double textKb) {
    QTemporaryDir dir;
    if (!dir.isValid()) fail(QStringLiteral("no temporary folder"));
    // The source is built once, outside both clocks, and serves both formats.
    const exchange::TableSource source = exchange::resultSource(result);
    for (const bool csv : {true, false}) {
        const QString path =
            dir.filePath(csv ? QStringLiteral("program.csv") : QStringLiteral("program.xlsx"));
        // The resident size before and the peak after, with the peak reset in between, give the
        // growth. For example, 400,000 kB before and 520,000 kB at the peak report a growth of
        // 120,000 kB.
        const long before = statusKb("VmRSS");
        resetPeak();
        const Stopwatch clock;
        exchange::exportTable(source, path,
                              csv ? exchange::TableFormat::Csv : exchange::TableFormat::Xlsx);
        const double programMs = clock.ms();
        const long peak = statusKb("VmHWM");
        double floorMs = 0;
        if (csv) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly)) fail(QStringLiteral("the export wrote no file"));
            // The CSV floor writes the program's own output bytes again, read back before its
            // clock starts. It measures only putting the same bytes on disk.
            floorMs = writeThroughOneStream(f.readAll(), dir.filePath(QStringLiteral("floor.csv")));
        } else {
            floorMs = writeXlsxDirectly(result, dir.filePath(QStringLiteral("floor.xlsx")));
        }
        // Only the program's file is removed. The floor files stay until the temporary folder is
        // destroyed.
        QFile::remove(path);
        printRow(csv ? "export-csv" : "export-xlsx", programMs, floorMs, peak, peak - before,
                 textKb);
    }
}

void caseImport(const std::string& databasePath) {
    QTemporaryDir dir;
    if (!dir.isValid()) fail(QStringLiteral("no temporary folder"));
    // The two files: the table exported by the program itself.
    TADOQuery channel;
    channel.ConnectionString = connectionText(QString::fromStdString(databasePath));
    channel.SetSQL(QStringLiteral("select * from 平行投档分数线（普通类）"));
    channel.Open();
    // The table is loaded through the program's own channel, and its export provides the files to
    // import.
    const auto* result = dynamic_cast<const ResultStore*>(channel.Result());
    if (!result || result->rowCount() != kParallelLineRows)
        fail(QStringLiteral("the table did not load"));
    for (const bool csv : {true, false}) {
        const QString file =
            dir.filePath(csv ? QStringLiteral("in.csv") : QStringLiteral("in.xlsx"));
        // The source files are written outside any clock.
        exchange::exportTable(exchange::resultSource(*result), file,
                              csv ? exchange::TableFormat::Csv : exchange::TableFormat::Xlsx);
        const QString target = dir.filePath(QStringLiteral("program.mdb"));
        const QString floorDb = dir.filePath(QStringLiteral("floor.mdb"));
        // Both databases are remade empty for each format, so each import starts from the same
        // state.
        makeEmptyDatabase(target);
        makeEmptyDatabase(floorDb);

        // The table's columns are read when the import dialog opens, before any file.
        const auto columns = exchange::readTableColumns(target, kParallel);
        const long before = statusKb("VmRSS");
        resetPeak();
        // The timed span covers opening the file, reading sheet 0, finding the header, planning
        // and writing.
        const Stopwatch clock;
        const exchange::TableFile table = exchange::TableFile::open(file);
        const std::vector<exchange::SourceRow> rows = table.readSheet(0);
        const int header = exchange::findHeaderRow(rows, columns);
        // `place` always passes sheet 0 with a position to `placeText`, and it is given to both
        // `planImport` and `writeImport`.
        auto place = [&](qint64 p) { return table.placeText(0, p); };
        const exchange::ImportPlan plan = exchange::planImport(
            rows, header, exchange::defaultMapping(rows.at(std::size_t(header)).cells, columns),
            columns, place);
        exchange::writeImport(target, kParallel, columns, plan, false, place);
        const double programMs = clock.ms();
        const long peak = statusKb("VmHWM");
        // The row count is checked after the clock has stopped, so the check costs the program
        // nothing.
        if (qint64(plan.values.size()) != kParallelLineRows)
            fail(QStringLiteral("the import planned %1 rows").arg(plan.values.size()));
        // The floor inserts the values the plan already holds, so it pays for none of the reading
        // or parsing.
        const double floorMs = insertDirectly(plan, floorDb);
        // Imports report no text size, so `text_kb` is 0.
        printRow(csv ? "import-csv" : "import-xlsx", programMs, floorMs, peak, peak - before, 0);
    }
}

}  // namespace vt::bench
