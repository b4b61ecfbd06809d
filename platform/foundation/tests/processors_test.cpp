#include "platform/foundation/processors.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <thread>

namespace {

// The count follows the affinity mask of the thread that asks, as `taskset` sets it for a whole process.
TEST(ActiveProcessorCount, FollowsTheAffinityMaskAndNeverExceedsTheMachine) {
    const unsigned all = ns::activeProcessorCount();
    EXPECT_GE(all, 1u);
    EXPECT_LE(all, std::max(1u, std::thread::hardware_concurrency()));

    cpu_set_t mine;
    CPU_ZERO(&mine);
    ASSERT_EQ(sched_getaffinity(0, sizeof mine, &mine), 0);
    int first = -1;
    for (int cpu = 0; cpu < CPU_SETSIZE && first < 0; ++cpu)
        if (CPU_ISSET(cpu, &mine)) first = cpu;
    ASSERT_GE(first, 0);

    unsigned pinned = 0;
    std::thread([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        if (sched_setaffinity(0, sizeof one, &one) == 0) pinned = ns::activeProcessorCount();
    }).join();
    EXPECT_EQ(pinned, 1u);
}

}  // namespace
