#pragma once
// Latency figures of the benchmarks: wall time in milliseconds since a moment, a percentile of a run's
// samples (the nearest sample at or above it), and the processor time of the calling thread and of the
// whole process.

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

namespace bench {

using LatencyClock = std::chrono::steady_clock;

inline double msSince(LatencyClock::time_point t0) {
    return std::chrono::duration<double, std::milli>(LatencyClock::now() - t0).count();
}

// `q` in 0..1; the samples must not be empty.
inline double percentile(std::vector<double> samples, double q) {
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, std::size_t(q * double(samples.size())))];
}

// The calling thread's processor time in ms: on a busy machine it shows the work itself, where the wall
// clock also counts the time other processes held the processor.
inline double threadCpuMs() {
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// The processor time of all the process's threads in ms: the work that helper threads take off the
// calling thread still counts here.
inline double processCpuMs() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

}  // namespace bench
