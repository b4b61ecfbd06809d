/*
 * Drives the main run loop with a hand-moved clock, so that timers, delayed selector calls and
 * posted blocks are checked without waiting for real time. The fixture resets the loop around each
 * test and starts the clock at 100, so an expected date is 100 plus the delays. Callbacks mostly
 * append to the fixture's log, which listener objects write to as well, and tests compare its
 * content and order. Other tests bring in worker threads or forked children to check waking,
 * waiting and locking.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <stdexcept>
#include <thread>

#include "platform/foundation/exception.h"
#include "platform/foundation/run_loop.h"

namespace {

class RunLoopTest : public testing::Test {
protected:
    void SetUp() override {
        // The loop is one object shared by the whole process, so requests left by an earlier test
        // would otherwise fire here and write into a log that no longer exists.
        loop.resetForTesting();
        clock = loop.useManualClock(100);
    }
    void TearDown() override { loop.resetForTesting(); }

    ns::RunLoop& loop = ns::RunLoop::main();
    std::shared_ptr<ns::ManualClock> clock;
    std::vector<std::string> log;
};

// An object that logs the selectors it receives.
class Listener : public ns::Object {
public:
    // The handlers keep a reference to the log, which must outlive the listener, but their own
    // copies of the name and selector.
    explicit Listener(std::vector<std::string>& log, std::string name) {
        for (const char* sel : {"tick", "tock", "with:"}) {
            registerSelector(sel, [&log, name, sel = std::string(sel)](const ns::Variant& arg) {
                // A nil argument adds no parentheses, so a plain call logs "a.tick" and one with
                // an argument logs "a.with:(x)".
                log.push_back(name + "." + sel + (arg.isNil() ? "" : "(" + arg.stringValue() + ")"));
            });
        }
    }
};

TEST_F(RunLoopTest, TimersFireByDateThenBySchedulingOrder) {
    auto add = [&](double delay, std::string name) {
        return ns::Timer::scheduledTimer(delay, false, [this, name](ns::Timer&) { log.push_back(name); });
    };
    // The dates are 102, 101, 101 and 100, with the selector call at 101 too. Equal dates run in
    // scheduling order whatever the kind of request, hence a, b, t.tick.
    add(2.0, "c");
    add(1.0, "a");
    add(1.0, "b");
    add(0.0, "zero");
    auto target = std::make_shared<Listener>(log, "t");
    loop.performAfterDelay(target, "tick", 1.0);
    add(3.0, "late");

    EXPECT_TRUE(log.empty());  // nothing runs before the loop does
    // This stops at 102.5, short of the date 103 of "late"; the next step to 103.5 passes it.
    loop.advance(2.5);
    EXPECT_EQ(log, (std::vector<std::string>{"zero", "a", "b", "t.tick", "c"}));
    loop.advance(1.0);
    EXPECT_EQ(log.back(), "late");
    EXPECT_DOUBLE_EQ(clock->now(), 103.5);
}

TEST_F(RunLoopTest, DelayOfZeroRunsOnALaterPassNotDuringTheCall) {
    auto target = std::make_shared<Listener>(log, "t");
    // The request is made while a pass is running. That pass must end with only "posted" logged,
    // or a callback that reschedules itself with no delay could keep one pass going forever.
    loop.post([&] {
        loop.performAfterDelay(target, "tick", 0);
        log.push_back("posted");
    });
    EXPECT_TRUE(loop.runOnce());
    EXPECT_EQ(log, (std::vector<std::string>{"posted"}));
    loop.runUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"posted", "t.tick"}));
    // A false result means that the pass found nothing to run.
    EXPECT_FALSE(loop.runOnce());
}

TEST_F(RunLoopTest, RepeatingTimerFiresAtEachBeatUntilInvalidated) {
    std::vector<double> fired;
    auto timer = ns::Timer::scheduledTimer(0.5, true, [&](ns::Timer& t) {
        // The clock reads the timer's own date during the callback, not the end of the advance:
        // 100.5 on the first beat, although the loop is on its way to 110.
        fired.push_back(clock->now());
        // A timer may invalidate itself from its own callback, and the beats from 102 on are then
        // dropped.
        if (fired.size() == 3) t.invalidate();
    });
    loop.advance(10);
    EXPECT_EQ(fired, (std::vector<double>{100.5, 101.0, 101.5}));
    EXPECT_FALSE(timer->isValid());

    auto other = ns::Timer::scheduledTimer(1, true, [&](ns::Timer&) { fired.push_back(-1); });
    // Time now stands at 110, so the beats at 111 and 112 fall within this step. The one due at
    // 113 is cancelled before the loop gets there.
    loop.advance(2.5);
    other->invalidate();
    loop.advance(5);
    EXPECT_EQ(std::count(fired.begin(), fired.end(), -1), 2);
}

TEST_F(RunLoopTest, OneShotTimerIsInvalidAfterFiringAndCanBeInvalidatedBefore) {
    int count = 0;
    auto fires = ns::Timer::scheduledTimer(1, false, [&](ns::Timer&) { ++count; });
    // Adding 100 rather than 1 makes a wrong firing of the stopped timer stand out in the count.
    auto stopped = ns::Timer::scheduledTimer(1, false, [&](ns::Timer&) { count += 100; });
    stopped->invalidate();
    EXPECT_TRUE(fires->isValid());
    loop.advance(5);
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(fires->isValid());
}

TEST_F(RunLoopTest, TimerWithTargetHoldsItWeakly) {
    auto target = std::make_shared<Listener>(log, "t");
    auto timer = ns::Timer::scheduledTimer(1, target, "tick", ns::Variant("info"), true);
    EXPECT_EQ(timer->userInfo().stringValue(), "info");
    loop.advance(2);
    EXPECT_EQ(log.size(), 2u);
    target.reset();
    // The timer does not keep its target alive. With the target gone, the coming beats log nothing
    // and the repeating timer ends up invalid without a call to invalidate it.
    loop.advance(2);
    EXPECT_EQ(log.size(), 2u);
    EXPECT_FALSE(timer->isValid());
}

TEST_F(RunLoopTest, CancelPreviousPerformRequestsByTargetSelectorAndArgument) {
    auto a = std::make_shared<Listener>(log, "a");
    auto b = std::make_shared<Listener>(log, "b");
    struct Case {
        std::function<void()> cancel;
        std::vector<std::string> expected;
    };
    // Each row pairs a cancellation with the calls that must survive it; the first cancels nothing
    // and is the baseline. Leaving out the argument cancels both "with:" requests, and giving "y"
    // spares the one with "x". The last row names a selector never scheduled on b, so all five
    // calls run.
    const std::vector<Case> cases = {
        {[] {}, {"a.tick", "a.tock", "a.with:(x)", "a.with:(y)", "b.tick"}},
        {[&] { loop.cancelPreviousPerformRequests(a); }, {"b.tick"}},
        {[&] { loop.cancelPreviousPerformRequests(a, "tick"); }, {"a.tock", "a.with:(x)", "a.with:(y)", "b.tick"}},
        {[&] { loop.cancelPreviousPerformRequests(a, "with:"); }, {"a.tick", "a.tock", "b.tick"}},
        {[&] { loop.cancelPreviousPerformRequests(a, "with:", ns::Variant("y")); },
         {"a.tick", "a.tock", "a.with:(x)", "b.tick"}},
        {[&] { loop.cancelPreviousPerformRequests(b, "tock"); },
         {"a.tick", "a.tock", "a.with:(x)", "a.with:(y)", "b.tick"}},
    };
    for (const auto& c : cases) {
        log.clear();
        loop.performAfterDelay(a, "tick", 1);
        loop.performAfterDelay(a, "tock", 1);
        loop.performAfterDelay(a, "with:", ns::Variant("x"), 1);
        loop.performAfterDelay(a, "with:", ns::Variant("y"), 1);
        loop.performAfterDelay(b, "tick", 1);
        c.cancel();
        // All surviving requests are due by now, so the queue is empty again for the next row.
        loop.advance(1);
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(RunLoopTest, DelayedCallsToAGoneTargetAreNotRun) {
    auto target = std::make_shared<Listener>(log, "t");
    loop.performAfterDelay(target, "tick", 1);
    int blocks = 0;
    // The block never touches the target, yet it is dropped with it: the target decides whether
    // the block may still run.
    loop.performBlockAfterDelay(target, "block", [&] { ++blocks; }, 1);
    target.reset();
    loop.advance(2);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(blocks, 0);
}

TEST_F(RunLoopTest, BlockPerformsAreCancelledByTheirKey) {
    auto target = std::make_shared<Listener>(log, "t");
    loop.performBlockAfterDelay(target, "fold", [&] { log.push_back("fold"); }, 0.5);
    loop.performBlockAfterDelay(target, "flash", [&] { log.push_back("flash"); }, 0.5);
    loop.cancelPreviousPerformRequests(target, "fold");
    loop.advance(1);
    EXPECT_EQ(log, (std::vector<std::string>{"flash"}));
}

TEST_F(RunLoopTest, ACallbackMayCancelARequestDueInTheSamePass) {
    auto target = std::make_shared<Listener>(log, "t");
    // Scheduled first for the same date, the timer runs before the request it cancels. A loop that
    // collected the due calls and ran them without checking again would still log "t.tick".
    auto canceller = ns::Timer::scheduledTimer(1, false, [&](ns::Timer&) {
        log.push_back("cancel");
        loop.cancelPreviousPerformRequests(target);
    });
    loop.performAfterDelay(target, "tick", 1);
    loop.advance(1);
    EXPECT_EQ(log, (std::vector<std::string>{"cancel"}));
}

TEST_F(RunLoopTest, PostsFromOtherThreadsRunOnTheMainThreadInOrder) {
    EXPECT_TRUE(ns::RunLoop::isMainThread());
    // The main thread is blocked in join while the posts are made, so the handler runs on the
    // worker and the counter has to be atomic.
    std::atomic<int> wakeUps{0};
    loop.setWakeUpHandler([&] { ++wakeUps; });
    // These vectors need no lock, because the blocks that fill them run on the main thread after
    // the worker has been joined.
    std::vector<int> order;
    std::vector<bool> onMain;
    std::thread worker([&] {
        EXPECT_FALSE(ns::RunLoop::isMainThread());
        for (int i = 0; i < 50; ++i)
            loop.post([&, i] {
                order.push_back(i);
                onMain.push_back(ns::RunLoop::isMainThread());
            });
    });
    worker.join();
    EXPECT_EQ(wakeUps.load(), 50);
    // Posted calls count as pending work for the host, even with no timer scheduled.
    EXPECT_TRUE(loop.nextFireDate().has_value());
    loop.runUntilIdle();
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], i);
    EXPECT_EQ(std::count(onMain.begin(), onMain.end(), false), 0);
}

TEST_F(RunLoopTest, PerformOnMainThreadAndWaitFromAWorkerWhileTheMainThreadWaits) {
    // The main thread waits for a worker that itself waits for a call on the main thread.
    std::atomic<bool> finished{false};
    int value = 0;
    std::thread worker([&] {
        loop.performOnMainThread([&] { value = 42; }, true);
        finished = true;
        // Setting the flag signals nothing by itself; the wake-up makes the waiting loop test its
        // condition again.
        loop.wakeUp();
    });
    loop.runUntil([&] { return finished.load(); });
    worker.join();
    EXPECT_EQ(value, 42);

    // Queueing this call and waiting for it would block the very thread that has to run it.
    int direct = 0;
    loop.performOnMainThread([&] { direct = 1; }, true);  // on the main thread: at once
    EXPECT_EQ(direct, 1);
}

TEST_F(RunLoopTest, HostSeesTheNextFireDateAndIsWokenForEarlierTimers) {
    int wakeUps = 0;
    loop.setWakeUpHandler([&] { ++wakeUps; });
    EXPECT_FALSE(loop.nextFireDate().has_value());
    auto later = ns::Timer::scheduledTimer(5, false, [](ns::Timer&) {});
    EXPECT_EQ(wakeUps, 1);
    auto evenLater = ns::Timer::scheduledTimer(9, false, [](ns::Timer&) {});
    EXPECT_EQ(wakeUps, 1);  // nothing earlier: the host's wait stays right
    auto sooner = ns::Timer::scheduledTimer(2, false, [](ns::Timer&) {});
    EXPECT_EQ(wakeUps, 2);
    EXPECT_DOUBLE_EQ(*loop.nextFireDate(), 102);
    // Removing the earliest timer moves the date back to the next one, 100 + 5.
    sooner->invalidate();
    EXPECT_DOUBLE_EQ(*loop.nextFireDate(), 105);
}

TEST_F(RunLoopTest, ReplacingTheClockKeepsTheTimeLeft) {
    int fired = 0;
    auto timer = ns::Timer::scheduledTimer(3, false, [&](ns::Timer&) { ++fired; });
    loop.advance(1);
    // At 101 the timer has 2 seconds left, so on the new clock it is due at 5000 + 2.
    auto other = loop.useManualClock(5000);
    EXPECT_DOUBLE_EQ(timer->fireDate(), 5002);
    loop.advance(1.9);
    EXPECT_EQ(fired, 0);
    loop.advance(0.1);
    EXPECT_EQ(fired, 1);
}

TEST_F(RunLoopTest, AdvanceNeedsAManualClock) {
    loop.setClock(ns::SystemClock::shared());
    EXPECT_THROW(loop.advance(1), std::logic_error);
}

TEST(ManualClock, NeverGoesBackwards) {
    ns::ManualClock clock(10);
    // An earlier time is ignored rather than refused, so the advance below starts from 10.
    clock.setNow(5);
    EXPECT_DOUBLE_EQ(clock.now(), 10);
    clock.advance(2.5);
    EXPECT_DOUBLE_EQ(clock.now(), 12.5);
}

}  // namespace

namespace {

TEST_F(RunLoopTest, ASelectorTheTargetDoesNotAnswerIsRefusedWhenScheduled) {
    auto target = std::make_shared<Listener>(log, "t");
    // The name is checked when scheduling, where the caller can still be found, not when the call
    // falls due. The colon is part of the name, so "with" does not match "with:".
    EXPECT_THROW(loop.performAfterDelay(target, "tik", 0), ns::Exception);
    EXPECT_THROW(loop.performAfterDelay(target, "with", ns::Variant("x"), 1), ns::Exception);
    EXPECT_THROW(ns::Timer::scheduledTimer(1, target, "tack", ns::Variant(), false), ns::Exception);
    loop.performAfterDelay(target, "tick", 0);
    loop.performAfterDelay(target, "with:", ns::Variant("x"), 1);
    loop.advance(2);
    EXPECT_EQ(log, (std::vector<std::string>{"t.tick", "t.with:(x)"})) << "nothing of the refused ones is queued";
}

}  // namespace

namespace {

// Other threads wake the loop all the while the main thread forks: every child must still be able to
// post a call and wait for it on its loop, which needs the loop's lock and condition free of threads
// the child does not have.
TEST_F(RunLoopTest, AForkedChildUsesTheLoopWhileOtherThreadsWakeIt) {
    std::atomic<bool> stop{false};
    std::vector<std::thread> wakers;
    for (int i = 0; i < 3; ++i)
        wakers.emplace_back([&] {
            while (!stop) loop.wakeUp();
        });
    int hung = 0, failed = 0;
    // Many rounds raise the chance of forking just as a waker holds the lock. One hang ends the
    // test, since each may cost the full two minutes.
    for (int round = 0; round < 100 && hung == 0; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child reports through its exit status and leaves by _exit, which skips the rest of
        // the test and the exit handlers inherited from the parent.
        if (child == 0) {
            bool ran = false;
            loop.post([&] { ran = true; });
            loop.runUntil([&] { return ran; });
            ::_exit(ran ? 0 : 1);
        }
        // A child stuck on a lock never ends: the bound only tells that apart from a slow machine.
        int status = 0;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (::waitpid(child, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > giveUp) {
                ::kill(child, SIGKILL);
                ::waitpid(child, &status, 0);
                ++hung;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A killed child also lacks a clean exit; testing hung first keeps it from being counted
        // twice.
        if (!hung && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) ++failed;
    }
    // The wakers spin until they see this, so it has to come before the joins.
    stop = true;
    for (auto& waker : wakers) waker.join();
    EXPECT_EQ(hung, 0) << "a child waited for good on the loop";
    EXPECT_EQ(failed, 0);
}

}  // namespace
