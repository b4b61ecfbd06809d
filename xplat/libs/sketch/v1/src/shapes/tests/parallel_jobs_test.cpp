// The job runner that the eraser and the paint bucket share: every job runs exactly once whatever
// the number of threads, a failing job stops the rest and its failure reaches the caller, and the
// caller's check between jobs can stop them too.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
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

TEST(ParallelJobs, AFailureStopsTheRestAndReachesTheCaller) {
    for (unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(::testing::Message() << threads << " threads");
        std::atomic<int> started{0};
        EXPECT_THROW(runJobs(10000, threads,
                             [&](std::size_t k) {
                                 ++started;
                                 if (k == 10) throw std::runtime_error("job 10");
                             }),
                     std::runtime_error);
        // Jobs under way when it failed finish; none starts long after.
        EXPECT_LT(started.load(), 10000);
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

    // With helpers, jobs long enough that the caller takes some of them.
    started = 0;
    checks = 0;
    EXPECT_THROW(runJobs(
                     10000, 4,
                     [&](std::size_t) {
                         ++started;
                         std::this_thread::sleep_for(std::chrono::microseconds(50));
                     },
                     stopAtTheThirdCheck),
                 std::runtime_error);
    EXPECT_LT(started.load(), 10000);
}

}  // namespace
}  // namespace shapes
