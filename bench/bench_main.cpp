// vt-bench: the benchmarks of Veltrano.
//
//   vt-bench [--runs N] [--data DIR] [--results FILE] [--only CASE]   run all and print the table
//   vt-bench --case NAME --data DIR                                    one case (a child process)

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/BenchCases.h"
#include "bench/BenchDriver.h"

int main(int argc, char** argv) {
    vt::bench::DriverOptions options;
    std::string caseName;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--runs" && hasValue)
            options.runs = std::atoi(argv[++i]);
        else if (a == "--data" && hasValue)
            options.dataDir = argv[++i];
        else if (a == "--results" && hasValue)
            options.resultsFile = argv[++i];
        else if (a == "--only" && hasValue)
            options.only = argv[++i];
        else if (a == "--timeout" && hasValue)
            options.timeoutSec = std::atoi(argv[++i]);
        else if (a == "--case" && hasValue)
            caseName = argv[++i];
        else {
            std::fprintf(stderr,
                         "usage: vt-bench [--runs N] [--data DIR] [--results FILE] [--only CASE]\n"
                         "       vt-bench --case NAME --data DIR\n");
            return 2;
        }
    }
    if (!caseName.empty()) return vt::bench::runCase(caseName, options.dataDir, argv[0]);
    if (options.runs < 1) options.runs = 1;
    return vt::bench::runDriver(options);
}
