// The CSV/TSV reader: any bytes are read or refused with a ReadError, never more; rows come in
// file order; and whatever was read, written out again with every field quoted, reads back
// the same.

#include "exchange/TableFile.h"
#include "fuzz/FuzzCheck.h"

using namespace vt::fuzz;
using vt::exchange::ReadError;
using vt::exchange::SourceRow;

namespace {

QByteArray quotedCsv(const std::vector<SourceRow>& rows) {
    QByteArray out("\xEF\xBB\xBF");
    for (const SourceRow& row : rows) {
        for (qsizetype i = 0; i < row.cells.size(); ++i) {
            if (i > 0) out += ',';
            out += '"' + row.cells[i].toUtf8().replace('"', "\"\"") + '"';
        }
        out += "\r\n";
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<SourceRow> rows;
    try {
        rows = vt::exchange::readCsv(bytes(data, size), QStringLiteral("f.csv"));
    } catch (const ReadError& e) {
        VT_FUZZ_CHECK(!e.message().isEmpty());
        return 0;
    }
    qint64 last = 0;
    bool writable = true;
    for (const SourceRow& row : rows) {
        VT_FUZZ_CHECK(row.place > last);
        last = row.place;
        for (const QString& cell : row.cells)
            writable = writable && !hasLoneSurrogate(cell) && !cell.contains(QChar(0));
        // A blank line is an empty row, never a row of one empty cell.
        VT_FUZZ_CHECK(!(row.cells.size() == 1 && row.cells.front().isEmpty()));
    }
    if (!writable) return 0;
    const std::vector<SourceRow> again =
        vt::exchange::readCsv(quotedCsv(rows), QStringLiteral("g.csv"));
    VT_FUZZ_CHECK(again.size() == rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) VT_FUZZ_CHECK(again[i].cells == rows[i].cells);
    return 0;
}
