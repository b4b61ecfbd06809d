// The job runner that the eraser and the paint bucket share: every job runs exactly once whatever
// the number of threads, a failing job stops the rest and its failure reaches the caller, and the
// caller's check between jobs can stop them too.

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "xplat/libs/sketch/v1/src/shapes/parallel_jobs.h"

namespace shapes {
namespace {

TEST(ParallelJobs, EveryJobRunsOnce) {
    for (unsigned threads : {0u, 1u, 2u, 4u, 9u}) {
        for (std::size_t count : {std::size_t(0), std::size_t(1), std::size_t(3), std::size_t(1000)}) {
            SCOPED_TRACE(::testing::Message() << threads << " threads, " << count << " jobs");
            std::vector<std::atomic<int>> runs(count);
            runJobs(count, threads, [&](std::size_t k) { ++runs[k]; });
            for (std::size_t k = 0; k < count; ++k) EXPECT_EQ(runs[k].load(), 1) << "job " << k;
        }
    }
}

// Work a job shares out again stays on the job's thread: the pool's threads are all busy already.
TEST(ParallelJobs, JobsSharedOutFromAJobRunOnItsThread) {
    std::atomic<int> inner{0}, elsewhere{0};
    runJobs(4, 4, [&](std::size_t) {
        const std::thread::id outer = std::this_thread::get_id();
        runJobs(8, 4, [&](std::size_t) {
            ++inner;
            if (std::this_thread::get_id() != outer) ++elsewhere;
        });
    });
    EXPECT_EQ(inner.load(), 32);
    EXPECT_EQ(elsewhere.load(), 0);
    // Outside any job the pool is used again.
    std::atomic<int> runs{0};
    runJobs(3, 3, [&](std::size_t) { ++runs; });
    EXPECT_EQ(runs.load(), 3);
}

// Each job counts its runs: whatever happens, none runs twice.
struct JobRuns {
    explicit JobRuns(std::size_t count) : runs(count) {}
    std::vector<std::atomic<int>> runs;
    int total() const {
        int sum = 0;
        for (const auto& r : runs) sum += r.load();
        return sum;
    }
    bool noneTwice() const {
        for (const auto& r : runs) {
            if (r.load() > 1) return false;
        }
        return true;
    }
};

TEST(ParallelJobs, AFailureStopsTheRestAndReachesTheCaller) {
    // On one thread the order is fixed: the failing job is the last to start.
    {
        JobRuns jobs(10000);
        EXPECT_THROW(runJobs(10000, 1,
                             [&](std::size_t k) {
                                 ++jobs.runs[k];
                                 if (k == 10) throw std::runtime_error("job 10");
                             }),
                     std::runtime_error);
        EXPECT_EQ(jobs.total(), 11);
    }
    // With helpers, how many jobs the others take before they see the failure is up to the
    // scheduler; what holds always is that the failure reaches the caller, every job before it ran,
    // and no job ran twice. Jobs after the failing one wait until it has failed, so none of them can
    // finish first.
    for (unsigned threads : {2u, 4u}) {
        SCOPED_TRACE(::testing::Message() << threads << " threads");
        JobRuns jobs(10000);
        std::atomic<bool> failed{false};
        EXPECT_THROW(runJobs(10000, threads,
                             [&](std::size_t k) {
                                 ++jobs.runs[k];
                                 if (k == 10) {
                                     failed = true;
                                     throw std::runtime_error("job 10");
                                 }
                                 while (k > 10 && !failed.load()) std::this_thread::yield();
                             }),
                     std::runtime_error);
        for (std::size_t k = 0; k <= 10; ++k) EXPECT_EQ(jobs.runs[k].load(), 1) << "job " << k;
        EXPECT_TRUE(jobs.noneTwice());
    }
}

TEST(ParallelJobs, TheCallersCheckCanStopThem) {
    // Alone, the caller checks before every job: the third check stops the third job.
    std::atomic<int> started{0};
    int checks = 0;
    auto stopAtTheThirdCheck = [&] {
        if (++checks == 3) throw std::runtime_error("cancelled");
    };
    EXPECT_THROW(runJobs(100, 1, [&](std::size_t) { ++started; }, stopAtTheThirdCheck), std::runtime_error);
    EXPECT_EQ(checks, 3);
    EXPECT_EQ(started.load(), 2);

    // With helpers the caller's check still stops the run and reaches the caller. The helpers' jobs
    // wait until the caller has cancelled, so the caller is sure to take jobs of its own.
    std::atomic<int> callerChecks{0};
    std::atomic<bool> cancelled{false};
    const std::thread::id caller = std::this_thread::get_id();
    JobRuns jobs(10000);
    EXPECT_THROW(runJobs(
                     10000, 4,
                     [&](std::size_t k) {
                         ++jobs.runs[k];
                         while (std::this_thread::get_id() != caller && !cancelled.load()) std::this_thread::yield();
                     },
                     [&] {
                         if (++callerChecks == 3) {
                             cancelled = true;
                             throw std::runtime_error("cancelled");
                         }
                     }),
                 std::runtime_error);
    EXPECT_EQ(callerChecks.load(), 3);
    EXPECT_TRUE(jobs.noneTwice());
}

}  // namespace
}  // namespace shapes
