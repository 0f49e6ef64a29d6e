#pragma once

#include <string>
#include <vector>

namespace vt::bench {

// The cases run in-process by `vt-bench --case NAME`, in the order of the table.
const std::vector<std::string>& caseNames();

// Runs one case on the benchmark folder and prints its ROW lines; the exit code.
int runCase(const std::string& name, const std::string& dataDir, char* argv0);

}  // namespace vt::bench
