#include "xplat/libs/sketch/v1/src/shapes/parallel_jobs.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace shapes {

namespace {

// Set while a thread runs a job: work a job shares out again stays on its own thread, since every thread of
// the pool is busy already.
thread_local bool tRunningJob = false;

struct RunningJob {
    RunningJob() : outer(tRunningJob) { tRunningJob = true; }
    ~RunningJob() { tRunningJob = outer; }
    bool outer;
};

}  // namespace

void runJobs(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& job,
             const std::function<void()>& beforeEachOnCaller) {
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    auto work = [&](bool caller) {
        try {
            const RunningJob running;
            for (std::size_t k = next++; k < count; k = next++) {
                if (caller && beforeEachOnCaller) beforeEachOnCaller();
                job(k);
            }
        } catch (...) {
            next = count;
            const std::lock_guard<std::mutex> guard(failureLock);
            if (!failure) failure = std::current_exception();
        }
    };
    const std::size_t workers = tRunningJob ? 1 : std::min<std::size_t>(std::max(threads, 1u), count);
    std::vector<std::thread> pool;
    for (std::size_t t = 1; t < workers; ++t) {
        // A thread the system refuses leaves its share to the others.
        try {
            pool.emplace_back(work, false);
        } catch (const std::system_error&) {
            break;
        }
    }
    work(true);
    for (std::thread& thread : pool) thread.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace shapes
