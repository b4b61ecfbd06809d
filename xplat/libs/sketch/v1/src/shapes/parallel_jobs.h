#pragma once
// Independent jobs shared among a few threads, the calling one among them. Each job runs once; a
// planar map keeps its counters per thread, so jobs that each build their own maps come out as they
// would one by one.

#include <cstddef>
#include <functional>

namespace shapes {

// Runs `job(k)` for every k below `count` on up to `threads` threads. `beforeEachOnCaller` runs on
// the calling thread before each job it takes (a cancellation check may throw there). When a job
// throws, no further job starts, and the first failure is rethrown once every thread has stopped.
// Called from within a job, it runs every job on the calling thread.
void runJobs(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& job,
             const std::function<void()>& beforeEachOnCaller = nullptr);

}  // namespace shapes
