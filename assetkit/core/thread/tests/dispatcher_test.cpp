/*
 * Checks how tasks handed to a Dispatcher reach the thread that created it, here the thread of the
 * test body. Worker threads schedule tasks that write to a shared log, and the test drives the
 * main run loop by hand, so it decides when posted tasks may run. The loop's wake-up handler
 * counts requests in posts and opens a gate, which tells work run in place (no request) from work
 * posted to the owner. Workers are joined before the log is compared, so its order is final by
 * then.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "assetkit/core/thread/dispatcher.h"
#include "platform/foundation/run_loop.h"
#include "testing/thread_gate.h"

namespace {

using assetra::thread::Dispatcher;

// Wraps a callable as a dispatcher task. An exception of the callable passes through
// DispatcherTaskPerform unchanged, which the tests on throwing tasks depend on.
class CallTask : public Dispatcher::Task {
public:
    explicit CallTask(std::function<void()> call) : mCall(std::move(call)) {}
    void DispatcherTaskPerform() override { mCall(); }

private:
    std::function<void()> mCall;
};

std::shared_ptr<Dispatcher::Task> Call(std::function<void()> call) {
    return std::make_shared<CallTask>(std::move(call));
}

class DispatcherTest : public testing::Test {
protected:
    // The main run loop is one object for the whole process, so state left by another test has to
    // be cleared first. The handler captures this fixture, hence the second reset in TearDown,
    // before the fixture is destroyed.
    void SetUp() override {
        loop.resetForTesting();
        loop.setWakeUpHandler([this] {
            posts.fetch_add(1);
            posted.open();
        });
    }
    void TearDown() override { loop.resetForTesting(); }

    // Runs `body` on a thread of its own and waits for it to end.
    static void OnWorker(const std::function<void()>& body) { std::thread(body).join(); }

    // Entries may come from the owner thread and from workers, hence the lock; the tests read log
    // without it once no worker is left to write.
    void Log(const std::string& entry) {
        std::lock_guard lock(logMutex);
        log.push_back(entry);
    }
    std::function<void()> Logs(const std::string& entry) {
        return [this, entry] { Log(entry); };
    }

    ns::RunLoop& loop = ns::RunLoop::main();
    std::atomic<int> posts{0};
    ThreadGate posted;
    std::mutex logMutex;
    std::vector<std::string> log;
};

TEST_F(DispatcherTest, NullTasksAndTerminatedDispatchersAreRefused) {
    auto dispatcher = Dispatcher::Create();
    EXPECT_FALSE(dispatcher->ScheduleTask(nullptr, Dispatcher::kScheduleAsynchronous));
    EXPECT_FALSE(dispatcher->ScheduleTask(nullptr, Dispatcher::kScheduleSynchronous));

    dispatcher->Terminate();
    for (auto mode : {Dispatcher::kScheduleAsynchronous, Dispatcher::kScheduleSynchronous}) {
        EXPECT_FALSE(dispatcher->ScheduleTask(Call(Logs("owner")), mode));
        bool accepted = true;
        // A refused synchronous schedule from a worker must not wait for anything.
        OnWorker([&] { accepted = dispatcher->ScheduleTask(Call(Logs("worker")), mode); });
        EXPECT_FALSE(accepted);
    }
    loop.runUntilIdle();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(posts.load(), 0);
}

TEST_F(DispatcherTest, OnTheOwnerThreadATaskRunsBeforeScheduleReturns) {
    auto dispatcher = Dispatcher::Create();
    for (auto mode : {Dispatcher::kScheduleAsynchronous, Dispatcher::kScheduleSynchronous}) {
        bool ran = false;
        EXPECT_TRUE(dispatcher->ScheduleTask(Call([&] { ran = true; }), mode));
        EXPECT_TRUE(ran);
    }
    EXPECT_EQ(posts.load(), 0);
    // Exceptions of a task run in place reach the caller.
    EXPECT_THROW(dispatcher->ScheduleTask(Call([] { throw std::runtime_error("x"); }),
                                          Dispatcher::kScheduleAsynchronous),
                 std::runtime_error);
}

TEST_F(DispatcherTest, AsynchronousTasksFromAWorkerShareOneRequestAndRunInOrder) {
    auto dispatcher = Dispatcher::Create();
    OnWorker([&] {
        for (const char* name : {"1", "2", "3"})
            EXPECT_TRUE(dispatcher->ScheduleTask(Call(Logs(name)), Dispatcher::kScheduleAsynchronous));
    });
    // Three schedules cost one wake-up: the first posts the request and the next two join the task
    // already waiting for it.
    EXPECT_EQ(posts.load(), 1);
    EXPECT_TRUE(log.empty());  // nothing runs before the owner's loop does
    EXPECT_TRUE(loop.runOnce());
    EXPECT_EQ(log, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_FALSE(loop.runOnce());
}

TEST_F(DispatcherTest, ATaskScheduledDuringAFlushPostsItsOwnRequestAndRunsOnce) {
    auto dispatcher = Dispatcher::Create();
    OnWorker([&] {
        dispatcher->ScheduleTask(Call([&] {
                                     Log("first");
                                     // The inner schedule needs a thread of its own, as on the
                                     // owner thread the task would run in place. Joining that
                                     // thread inside a task works because an asynchronous schedule
                                     // does not wait for the owner; a synchronous one would block
                                     // both threads for good.
                                     OnWorker([&] {
                                         dispatcher->ScheduleTask(Call(Logs("late")),
                                                                  Dispatcher::kScheduleAsynchronous);
                                     });
                                 }),
                                 Dispatcher::kScheduleAsynchronous);
    });
    loop.runUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "late"}));
    EXPECT_EQ(posts.load(), 2);
}

TEST_F(DispatcherTest, ASynchronousScheduleReturnsOnlyAfterItsTaskRanOnTheOwnerThread) {
    auto dispatcher = Dispatcher::Create();
    std::atomic<bool> ran{false};
    std::atomic<bool> ranOnMainThread{false};
    std::atomic<bool> returned{false};
    bool ranBeforeReturn = false;
    std::thread worker([&] {
        // An asynchronous task ahead of it runs first, in the same flush.
        dispatcher->ScheduleTask(Call(Logs("ahead")), Dispatcher::kScheduleAsynchronous);
        dispatcher->ScheduleTask(Call([&] {
                                     Log("synchronous");
                                     ranOnMainThread = ns::RunLoop::isMainThread();
                                     ran = true;
                                 }),
                                 Dispatcher::kScheduleSynchronous);
        // Read straight after the schedule returns; a plain bool is enough because the test looks
        // at it after the join.
        ranBeforeReturn = ran.load();
        returned = true;
        // The condition of runUntil changes on this thread, so the loop has to be woken to test it
        // again.
        loop.wakeUp();
    });
    loop.runUntil([&] { return returned.load(); });
    worker.join();
    EXPECT_TRUE(ranBeforeReturn);
    EXPECT_TRUE(ranOnMainThread);
    EXPECT_EQ(log, (std::vector<std::string>{"ahead", "synchronous"}));
}

TEST_F(DispatcherTest, ATaskThatTerminatesTheDispatcherEndsTheFlushAfterItself) {
    auto dispatcher = Dispatcher::Create();
    OnWorker([&] {
        dispatcher->ScheduleTask(Call(Logs("before")), Dispatcher::kScheduleAsynchronous);
        // All three tasks wait for the same flush, so this one ends it while "after" is still
        // queued.
        dispatcher->ScheduleTask(Call([&] {
                                     Log("terminating");
                                     dispatcher->Terminate();
                                 }),
                                 Dispatcher::kScheduleAsynchronous);
        dispatcher->ScheduleTask(Call(Logs("after")), Dispatcher::kScheduleAsynchronous);
    });
    loop.runUntilIdle();
    EXPECT_EQ(log, (std::vector<std::string>{"before", "terminating"}));
}

TEST_F(DispatcherTest, ASynchronousHandOverPendingAtTerminateReleasesItsWorker) {
    auto dispatcher = Dispatcher::Create();
    std::atomic<bool> ran{false};
    std::atomic<bool> accepted{false};
    ThreadGate returned;
    std::thread worker([&] {
        accepted = dispatcher->ScheduleTask(Call([&] { ran = true; }), Dispatcher::kScheduleSynchronous);
        returned.open();
    });
    // Once the request is posted the task is pending, so Terminate meets a hand-over in progress;
    // terminating earlier would have the schedule refused and accepted would stay false.
    ASSERT_TRUE(posted.wait());
    // The owner thread never runs its loop: the worker must be released by the termination alone,
    // as when the application stops its loop on the way out.
    dispatcher->Terminate();
    bool released = returned.wait();
    if (!released) loop.runUntilIdle();  // do not leave the worker hanging on a failure
    worker.join();
    EXPECT_TRUE(released);
    EXPECT_TRUE(accepted);
    loop.runUntilIdle();
    EXPECT_FALSE(ran);
}

TEST_F(DispatcherTest, AnExceptionInAFlushedTaskIsDroppedAndTheFlushGoesOn) {
    auto dispatcher = Dispatcher::Create();
    OnWorker([&] {
        // The throwing task goes first, so "next" in the log shows that the flush outlived it. Run
        // in place on the owner thread, the same exception would reach the caller.
        dispatcher->ScheduleTask(Call([] { throw std::runtime_error("dropped"); }),
                                 Dispatcher::kScheduleAsynchronous);
        dispatcher->ScheduleTask(Call(Logs("next")), Dispatcher::kScheduleAsynchronous);
    });
    EXPECT_NO_THROW(loop.runUntilIdle());
    EXPECT_EQ(log, (std::vector<std::string>{"next"}));
}

TEST_F(DispatcherTest, ARequestForADispatcherThatIsGoneDoesNothing) {
    auto dispatcher = Dispatcher::Create();
    // The test keeps its own reference, so the count at the end is 1 if nothing else holds the
    // task and 2 if the dispatcher still did.
    auto task = Call(Logs("never"));
    OnWorker([&] { dispatcher->ScheduleTask(task, Dispatcher::kScheduleAsynchronous); });
    dispatcher.reset();
    loop.runUntilIdle();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(task.use_count(), 1);  // the gone dispatcher let go of its pending task
}

}  // namespace
