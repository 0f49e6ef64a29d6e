#pragma once

// The floor: what reading a result costs the engine itself. A bare loop over the statement
// with the engine's own API, asking every column of every row for its text, on a connection
// that is open and keyed before the clock starts (the program's channels keep theirs open too).

#include <functional>
#include <string>

struct sqlite3;

namespace vt::bench {

struct FloorResult {
    double ms = 0;
    long long rows = 0;
    long long textBytes = 0;  // every cell's text as the engine gives it (UTF-8 bytes)
};

class FloorConnection {
  public:
    explicit FloorConnection(const std::string& path);  // throws std::runtime_error
    ~FloorConnection();
    FloorConnection(const FloorConnection&) = delete;
    FloorConnection& operator=(const FloorConnection&) = delete;

    // Each row's column texts and their sizes, for work that belongs to the floor as well.
    using RowWork = std::function<void(const unsigned char* const* texts, const int* sizes)>;

    // Runs `sql` (UTF-8) to its end, timed from prepare to finalize.
    FloorResult read(const std::string& sql, const RowWork& work = {});

  private:
    sqlite3* db_ = nullptr;
};

}  // namespace vt::bench
