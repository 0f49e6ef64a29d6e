// The .xlsx reader: any bytes are read or refused with a ReadError, never more; sheets have
// names; rows come in sheet order, each with at most the sheet's 16,384 columns.

#include "exchange/TableFile.h"
#include "fuzz/FuzzCheck.h"

using namespace vt::fuzz;
using vt::exchange::ReadError;
using vt::exchange::SourceRow;
using vt::exchange::TableFile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const TableFile file = TableFile::fromBytes(bytes(data, size), QStringLiteral("f.xlsx"));
        // An .xls inside (an OLE file) is read from a path only; the .xls reader is FreeXL's.
        if (file.kind() != vt::exchange::FileKind::Xlsx) return 0;
        VT_FUZZ_CHECK(!file.sheetNames().isEmpty());
        for (int s = 0; s < file.sheetNames().size() && s < 4; ++s) {
            try {
                qint64 last = 0;
                for (const SourceRow& row : file.readSheet(s)) {
                    VT_FUZZ_CHECK(row.place > last);
                    last = row.place;
                    VT_FUZZ_CHECK(row.cells.size() <= 16384);
                    // Cells past the last one with text are never there.
                    VT_FUZZ_CHECK(row.cells.isEmpty() || !row.cells.back().isEmpty());
                }
            } catch (const ReadError& e) {
                VT_FUZZ_CHECK(!e.message().isEmpty());
            }
        }
    } catch (const ReadError& e) {
        VT_FUZZ_CHECK(!e.message().isEmpty());
    }
    return 0;
}
