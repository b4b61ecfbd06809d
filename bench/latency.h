#pragma once
// Latency figures of the benchmarks: wall time in milliseconds since a moment, and a percentile of a run's
// samples (the nearest sample at or above it).

#include <algorithm>
#include <chrono>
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

}  // namespace bench
