/*
 * Reads memory figures from the kernel's per-process files. `statusKb` takes one named line of
 * `/proc/self/status` in kB, and `resetPeak` writes 5 to `clear_refs` to reset the peak.
 */
#include "bench/Probe.h"

#include <cstdio>
#include <cstring>

namespace vt::bench {

long statusKb(const char* field) {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long value = -1;
    const std::size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f)) {
        // The colon must follow at once, so a name that is the start of a longer field does not
        // match.
        if (std::strncmp(line, field, n) == 0 && line[n] == ':') {
            std::sscanf(line + n + 1, "%ld", &value);
            break;
        }
    }
    std::fclose(f);
    return value;
}

bool resetPeak() {
    FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (!f) return false;
    const bool ok = std::fputs("5", f) >= 0;
    return std::fclose(f) == 0 && ok;
}

}  // namespace vt::bench
