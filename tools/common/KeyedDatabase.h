#pragma once

// What the database generators share (tools/makedb for the sample database, bench/makebenchdb
// for the benchmark one): a password-protected SQLCipher file written through prepared inserts,
// put in place only when complete, the hash mixer behind their deterministic numbers, text
// conversion to GB18030, and the one failure type that ends them with a message.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace vt::dbwriter {

// Any problem: the generator prints the text and ends with exit code 1.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const std::string& message);

// The splitmix64 finaliser: every bit of the result depends on every bit of z.
std::uint64_t mix64(std::uint64_t z);

// UTF-8 to GB18030 with glibc iconv; `where` names the text in the failure message.
std::string utf8ToGb18030(const std::string& utf8, const std::string& where);

// A new SQLCipher database keyed with `password`.
class KeyedDatabase {
  public:
    KeyedDatabase(const std::filesystem::path& path, std::string_view password);
    ~KeyedDatabase();
    KeyedDatabase(const KeyedDatabase&) = delete;
    KeyedDatabase& operator=(const KeyedDatabase&) = delete;

    // No journal and no syncing: for a file that is thrown away when writing it fails.
    void skipJournal();
    void exec(const std::string& sql);
    void close();

    // A prepared insert into `table` of `columns` values: bind them in order, then row().
    class Insert {
      public:
        Insert(KeyedDatabase& db, const std::string& table, std::size_t columns);
        ~Insert();
        Insert(const Insert&) = delete;
        Insert& operator=(const Insert&) = delete;

        Insert& text(std::string_view v);
        Insert& integer(long long v);
        Insert& real(double v);
        Insert& blob(std::string_view bytes);
        void row();  // fails unless exactly `columns` values were bound

      private:
        void bound(int rc);

        KeyedDatabase& db_;
        std::string table_;
        sqlite3_stmt* st_ = nullptr;
        int columns_;
        int at_ = 0;
    };

  private:
    [[noreturn]] void failWith(const std::string& what) const;  // appends the engine's text

    sqlite3* db_ = nullptr;
};

// Writes `output` through `write`, which gets a temporary path beside it: the file is renamed
// into place only when `write` returned, and the partial file is removed when it threw.
void writeInPlace(const std::filesystem::path& output,
                  const std::function<void(const std::filesystem::path&)>& write);

}  // namespace vt::dbwriter
