/*
 * Runs timers on the main run loop under a manual clock, so time moves only when a test calls
 * advance and the tick counts are exact. The loop is shared by the process, which is why the
 * fixture resets it on both sides of each test.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "assetkit/core/thread/timer.h"
#include "platform/foundation/run_loop.h"

namespace {

class TimerTest : public testing::Test {
protected:
    void SetUp() override {
        loop.resetForTesting();
        loop.useManualClock(0);
    }
    void TearDown() override { loop.resetForTesting(); }

    ns::RunLoop& loop = ns::RunLoop::main();
};

class CountingOwner : public assetra::Timer {
public:
    void TimerTick() override {
        ++ticks;
        if (throws) throw std::runtime_error("tick");
    }
    int ticks = 0;
    bool throws = false;
};

TEST_F(TimerTest, RepeatingAndOneShotTimersTickOnTheMainLoop) {
    int repeating = 0;
    int once = 0;
    TavexAssetraTimer every;
    TavexAssetraTimer single;
    every.Start(1.0, [&] { ++repeating; }, true);
    single.Start(1.5, [&] { ++once; }, false);
    // By 3.5 the repeating timer has fired at 1, 2 and 3, and the single one once, at 1.5.
    loop.advance(3.5);
    EXPECT_EQ(repeating, 3);
    EXPECT_EQ(once, 1);
    EXPECT_TRUE(every.IsActive());
    EXPECT_TRUE(single.IsActive());  // fired, but held until stopped

    every.Stop();
    EXPECT_FALSE(every.IsActive());
    every.Stop();  // stopping a stopped timer does nothing
    EXPECT_FALSE(every.IsActive());
    loop.advance(3.0);
    EXPECT_EQ(repeating, 3);
}

TEST_F(TimerTest, StartingAgainReplacesTheRunningTimerAndDestructionStopsIt) {
    int first = 0;
    int second = 0;
    {
        TavexAssetraTimer timer;
        timer.Start(1.0, [&] { ++first; }, true);
        loop.advance(1.0);
        timer.Start(2.0, [&] { ++second; }, true);
        // The restart falls at time 1, so the second action runs at 3 and 5; a surviving first
        // timer would push its count past 1.
        loop.advance(4.0);
    }
    loop.advance(10.0);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
}

TEST_F(TimerTest, TheWrapperForwardsTicksToItsOwnerAndDropsItsExceptions) {
    CountingOwner owner;
    TavexAssetraTimerWrapper wrapper(&owner);
    TavexAssetraTimer timer;
    timer.Start(1.0, [&] { wrapper.TimerCallback(); }, true);
    loop.advance(2.0);
    EXPECT_EQ(owner.ticks, 2);
    owner.throws = true;
    // The owner counts before it throws, so a count of 3 shows that the failing tick did run.
    EXPECT_NO_THROW(loop.advance(1.0));
    EXPECT_EQ(owner.ticks, 3);

    TavexAssetraTimerWrapper orphan(nullptr);
    EXPECT_NO_THROW(orphan.TimerCallback());
}

}  // namespace
