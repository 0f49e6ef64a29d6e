/*
 * Writes keyed SQLite files for the tools and throws Failure on every engine or conversion error.
 * KeyedDatabase owns one connection, keyed right after opening. Insert prepares a positional
 * INSERT whose binders fill columns left to right; row() then stores them and readies the
 * statement for the next row. writeInPlace() has a callback write a temporary file and only
 * afterwards moves it onto the output.
 */
#include "tools/common/KeyedDatabase.h"

#define SQLITE_HAS_CODEC 1
#include <iconv.h>
#include <sqlite3.h>

#include <cerrno>

namespace vt::dbwriter {

void fail(const std::string& message) { throw Failure(message); }

std::uint64_t mix64(std::uint64_t z) {
    z += 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

std::string utf8ToGb18030(const std::string& utf8, const std::string& where) {
    iconv_t cd = iconv_open("GB18030", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) fail("iconv cannot convert UTF-8 to GB18030");
    // A character never takes more than twice as many bytes in GB18030 as in UTF-8, and the extra
    // 16 bytes leave room for the final flush.
    std::string out(utf8.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char* dst = out.data();
    std::size_t outLeft = out.size();
    std::size_t rc = iconv(cd, &in, &inLeft, &dst, &outLeft);
    // errno is saved at once, before the flush call and iconv_close can change it.
    const int err = errno;
    if (rc != static_cast<std::size_t>(-1)) rc = iconv(cd, nullptr, nullptr, &dst, &outLeft);
    iconv_close(cd);
    // The reported offset is the number of bytes consumed. Example: "ab\xff" stops with 1 byte
    // left, so it reports byte 2.
    if (rc == static_cast<std::size_t>(-1) || inLeft != 0)
        fail(where + ": cannot convert to GB18030 (" +
             std::string(err == EILSEQ ? "invalid UTF-8" : "iconv error") + " at byte " +
             std::to_string(utf8.size() - inLeft) + ")");
    out.resize(out.size() - outLeft);
    return out;
}

KeyedDatabase::KeyedDatabase(const std::filesystem::path& path, std::string_view password) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK)
        fail("cannot create " + path.string() + ": " +
             (db_ ? sqlite3_errmsg(db_) : "out of memory"));
    // The key is set straight after opening, before any statement reads the file.
    if (sqlite3_key(db_, password.data(), static_cast<int>(password.size())) != SQLITE_OK)
        failWith("cannot set the database key");
}

KeyedDatabase::~KeyedDatabase() {
    if (db_) sqlite3_close(db_);
}

void KeyedDatabase::failWith(const std::string& what) const {
    fail(what + ": " + sqlite3_errmsg(db_));
}

void KeyedDatabase::skipJournal() {
    // The file format does not depend on these.
    exec("PRAGMA journal_mode = OFF");
    exec("PRAGMA synchronous = OFF");
    // A negative cache_size is counted in KiB, so this asks for 64 MiB.
    exec("PRAGMA cache_size = -65536");
}

void KeyedDatabase::exec(const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        const std::string text = message ? message : sqlite3_errmsg(db_);
        sqlite3_free(message);
        fail("SQL failed: " + text + "\n  in: " + sql);
    }
}

// sqlite3_close fails while any statement is unfinalized, so every Insert must be destroyed first.
// `db_` is cleared only on success; otherwise the destructor closes it.
void KeyedDatabase::close() {
    if (sqlite3_close(db_) != SQLITE_OK) failWith("cannot close the database");
    db_ = nullptr;
}

KeyedDatabase::Insert::Insert(KeyedDatabase& db, const std::string& table, std::size_t columns)
    : db_(db), table_(table), columns_(static_cast<int>(columns)) {
    // For 3 columns this builds INSERT INTO "t" VALUES (?,?,?). The quotes keep a table name with
    // spaces or brackets as one identifier.
    std::string sql = "INSERT INTO \"" + table + "\" VALUES (";
    for (std::size_t i = 0; i < columns; ++i) sql += i ? ",?" : "?";
    sql += ")";
    if (sqlite3_prepare_v2(db_.db_, sql.c_str(), -1, &st_, nullptr) != SQLITE_OK)
        db_.failWith("cannot prepare insert into " + table);
}

KeyedDatabase::Insert::~Insert() { sqlite3_finalize(st_); }

void KeyedDatabase::Insert::bound(int rc) {
    if (rc != SQLITE_OK) db_.failWith("cannot bind a value for " + table_);
}

KeyedDatabase::Insert& KeyedDatabase::Insert::text(std::string_view v) {
    // `at_` is pre-incremented because parameters are numbered from 1, and it also counts the
    // columns bound so far.
    bound(sqlite3_bind_text(st_, ++at_, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
    return *this;
}

KeyedDatabase::Insert& KeyedDatabase::Insert::integer(long long v) {
    bound(sqlite3_bind_int64(st_, ++at_, v));
    return *this;
}

KeyedDatabase::Insert& KeyedDatabase::Insert::real(double v) {
    bound(sqlite3_bind_double(st_, ++at_, v));
    return *this;
}

KeyedDatabase::Insert& KeyedDatabase::Insert::blob(std::string_view bytes) {
    bound(sqlite3_bind_blob(st_, ++at_, bytes.data(), static_cast<int>(bytes.size()),
                            SQLITE_TRANSIENT));
    return *this;
}

// The width check stops a short or long row before stepping. Reset and clear_bindings then let the
// same statement take the next row.
void KeyedDatabase::Insert::row() {
    if (at_ != columns_) fail("internal error: row of wrong width for " + table_);
    if (sqlite3_step(st_) != SQLITE_DONE) db_.failWith("cannot insert into " + table_);
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
    at_ = 0;
}

// The callback writes `output` plus ".part", e.g. data.db.part for data.db. A throw from the
// callback removes that file and rethrows, so `output` is changed only by the final rename.
void writeInPlace(const std::filesystem::path& output,
                  const std::function<void(const std::filesystem::path&)>& write) {
    std::filesystem::path temp = output;
    temp += ".part";
    std::error_code ec;
    std::filesystem::remove(temp, ec);
    if (output.has_parent_path()) std::filesystem::create_directories(output.parent_path());
    try {
        write(temp);
    } catch (...) {
        std::filesystem::remove(temp, ec);
        throw;
    }
    std::filesystem::rename(temp, output);
}

}  // namespace vt::dbwriter
