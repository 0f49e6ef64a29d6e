#pragma once

// Clock and memory readings shared by the driver and the processes it starts.

#include <ctime>
#include <string>

namespace vt::bench {

// CLOCK_MONOTONIC is one clock for every process on the machine, so a child can measure from
// a moment its parent took.
inline long long monotonicNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1'000'000'000LL + ts.tv_nsec;
}

class Stopwatch {
  public:
    Stopwatch() : start_(monotonicNs()) {}
    double ms() const { return static_cast<double>(monotonicNs() - start_) / 1e6; }

  private:
    long long start_;
};

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"); -1 when it cannot be read.
long statusKb(const char* field);

// Sets the peak resident size (VmHWM) back to the current one, so the next reading of VmHWM
// is the peak of what ran in between. False when the kernel refuses.
bool resetPeak();

}  // namespace vt::bench
