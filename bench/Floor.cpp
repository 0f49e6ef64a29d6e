/*
 * Opens a read-only connection, keys it and pays for a first schema query before any clock runs.
 * `read` then times one statement from prepare to finalize, asking every column of every row for
 * its text and adding up the byte sizes. Each row can also be handed to optional caller work. A
 * checksum of the first bytes goes to a volatile, so the reads stay in the loop.
 */
#include "bench/Floor.h"

#include <stdexcept>
#include <vector>

#include "bench/BenchData.h"
#include "bench/Probe.h"

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

namespace vt::bench {

namespace {
// Where the loop's checksum goes, so the reads cannot be optimised away.
volatile unsigned checksumSink = 0;
}  // namespace

FloorConnection::FloorConnection(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_key(db_, kPassword, static_cast<int>(std::char_traits<char>::length(kPassword))) !=
            SQLITE_OK ||
        sqlite3_exec(db_, "select count(*) from sqlite_master", nullptr, nullptr, nullptr) !=
            SQLITE_OK) {
        // `sqlite3_open_v2` leaves `db_` null only when it could not allocate the handle, so that
        // case has no error message to ask for.
        const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        throw std::runtime_error("floor: cannot open " + path + ": " + message);
    }
}

FloorConnection::~FloorConnection() { sqlite3_close(db_); }

FloorResult FloorConnection::read(const std::string& sql, const RowWork& work) {
    FloorResult r;
    const Stopwatch clock;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &st, nullptr) !=
        SQLITE_OK)
        throw std::runtime_error(std::string("floor: ") + sqlite3_errmsg(db_) + " in: " + sql);
    const int columns = sqlite3_column_count(st);
    // Both vectors are reused for every row. The text pointers stay valid only until the next
    // step, so `work` must copy anything it keeps.
    std::vector<const unsigned char*> texts(columns);
    std::vector<int> sizes(columns);
    unsigned checksum = 0;  // keeps the reads from being optimised away
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            texts[c] = sqlite3_column_text(st, c);
            sizes[c] = sqlite3_column_bytes(st, c);
            // A NULL cell gives a null pointer and size 0, so it adds nothing to `textBytes` or
            // the checksum.
            r.textBytes += sizes[c];
            if (texts[c] && sizes[c]) checksum += texts[c][0];
        }
        if (work) work(texts.data(), sizes.data());
        ++r.rows;
    }
    sqlite3_finalize(st);
    // The statement is finalized before the error is checked, so nothing leaks when this throws.
    if (rc != SQLITE_DONE) throw std::runtime_error(std::string("floor: ") + sqlite3_errmsg(db_));
    r.ms = clock.ms();
    checksumSink = checksum;
    return r;
}

}  // namespace vt::bench
