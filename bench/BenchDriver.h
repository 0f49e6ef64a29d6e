#pragma once

#include <string>

namespace vt::bench {

struct DriverOptions {
    int runs = 5;             // measured rounds after the warm-up round
    std::string dataDir;      // empty: data-v<version> beside the executable
    std::string resultsFile;  // also written here when not empty
    std::string only;         // one case (or "startup") instead of all
    int timeoutSec = 600;     // per process
};

// Runs every case and prints the table; 0 when every case could be measured.
int runDriver(const DriverOptions& options);

}  // namespace vt::bench
