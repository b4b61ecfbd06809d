/*
 * Tests how a task takes its steps, one per pass of the main run loop when scheduled or straight
 * through in `runToCompletion`, and how the queue starts, cancels and drains tasks. Most test
 * tasks append to a shared log, whose exact contents show which steps ran, in what order, and
 * whether the task was cancelled by then. A step is requested either directly or after a
 * background operation, and its method then runs on the main thread. The run loop and the
 * operation queue are shared between tests, so the fixture resets the one and drains the other.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/Classes/model/kpx_model_task.h"
#include "framework/Classes/model/kpx_model_task_queue.h"
#include "framework/Classes/model/tests/kpx_main_loop_until.h"
#include "platform/foundation/key_value_observing.h"
#include "platform/foundation/operation_queue.h"
#include "platform/foundation/run_loop.h"

namespace {

using Log = std::vector<std::string>;

// A task of two main-thread steps around an optional background operation. It finishes in its last
// step unless told to stay open.
class StepTask : public KPXModelTask {
public:
    // By default the task stays on the main thread and finishes itself. The log is held by
    // reference and must outlive the last step.
    StepTask(Log& log, std::string name, bool background = false, bool finishes = true)
        : log_(log), name_(std::move(name)), background_(background), finishes_(finishes) {}

    void start() override {
        // The mark is read when the step runs, so the log tells whether a cancel came before it. A
        // cancelled task still takes its steps.
        log_.push_back(name_ + ".start" + (isCancelled() ? "(cancelled)" : ""));
        if (background_) {
            // The block captures `this` without sharing ownership, so the task has to stay alive
            // until the operation has run.
            auto op = ns::BlockOperation::make([this] { ranOffMain_ = !ns::RunLoop::isMainThread(); });
            operation = op;
            performStepAfter(&StepTask::last, op);
        } else {
            performStep(&StepTask::last);
        }
    }

    void last() {
        log_.push_back(name_ + ".last" + (isCancelled() ? "(cancelled)" : ""));
        // Without this call a scheduled task stays at the head of its queue until the test
        // finishes it.
        if (finishes_) finish();
    }

    std::shared_ptr<ns::Operation> operation;
    // Atomic because the worker thread writes it and the main thread reads it.
    std::atomic<bool> ranOffMain_{false};

private:
    Log& log_;
    std::string name_;
    bool background_;
    bool finishes_;
};

class ModelTaskTest : public testing::Test {
protected:
    void SetUp() override {
        // The main loop is one object for the whole process, so it is reset before use; the manual
        // clock then starts at 0 and keeps timers independent of real time.
        loop.resetForTesting();
        loop.useManualClock(0);
    }
    void TearDown() override {
        // The order matters: driving tasks to their end can still queue operations, so those are
        // waited for next. The loop is reset last, after the work that could still post to it.
        queue->waitUntilAllTasksAreFinished();
        KPXModelTask::operations()->waitUntilAllOperationsAreFinished();
        loop.resetForTesting();
    }

    ns::RunLoop& loop = ns::RunLoop::main();
    std::shared_ptr<KPXModelTaskQueue> queue = std::make_shared<KPXModelTaskQueue>();
    Log log;
};

TEST_F(ModelTaskTest, AScheduledTaskStartsOnTheNextPassAndTakesOneStepPerPass) {
    auto task = std::make_shared<StepTask>(log, "a");
    // A task counts as synchronous until it is scheduled; `runToCompletion` makes it synchronous
    // again.
    EXPECT_TRUE(task->isSynchronous());
    queue->scheduleTask(task);
    EXPECT_EQ(queue->unfinishedCount(), 1);
    EXPECT_EQ(task->queue(), queue);
    EXPECT_FALSE(task->isSynchronous());
    EXPECT_TRUE(log.empty());  // not within scheduleTask
    // This pass runs `start`, which only requests `last`; that request is served by the next pass.
    loop.runOnce();
    EXPECT_EQ(log, (Log{"a.start"}));
    loop.runOnce();
    EXPECT_EQ(log, (Log{"a.start", "a.last"}));
    EXPECT_TRUE(task->isFinished());
    EXPECT_EQ(queue->unfinishedCount(), 0);
}

TEST_F(ModelTaskTest, OnlyTheHeadTaskRuns) {
    auto first = std::make_shared<StepTask>(log, "a", false, /*finishes=*/false);
    auto second = std::make_shared<StepTask>(log, "b");
    queue->scheduleTask(first);
    queue->scheduleTask(second);
    EXPECT_EQ(queue->unfinishedCount(), 2);
    loop.runUntilIdle();
    EXPECT_EQ(log, (Log{"a.start", "a.last"}));  // b waits for a to finish
    // Finishing removes the task at once, taking the count from 2 to 1, but the next task's start
    // is left to the loop and does not run inside `finish()`.
    first->finish();
    EXPECT_EQ(queue->unfinishedCount(), 1);
    EXPECT_EQ(log.size(), 2u);  // b starts on a later pass
    loop.runUntilIdle();
    EXPECT_EQ(log, (Log{"a.start", "a.last", "b.start", "b.last"}));
    EXPECT_EQ(queue->unfinishedCount(), 0);
}

TEST_F(ModelTaskTest, FinishingATaskBehindTheHeadStartsNothing) {
    auto head = std::make_shared<StepTask>(log, "a", false, false);
    auto middle = std::make_shared<StepTask>(log, "b");
    auto last = std::make_shared<StepTask>(log, "c");
    for (const auto& task : {head, middle, last}) queue->scheduleTask(task);
    // The task leaves the queue without having run, so the count drops from 3 to 2 and "b" does
    // not appear in the log.
    middle->finish();
    EXPECT_EQ(queue->unfinishedCount(), 2);
    loop.runUntilIdle();
    EXPECT_EQ(log, (Log{"a.start", "a.last"}));
    // Finishing it again, or a task the queue never held, changes nothing.
    middle->finish();
    queue->notifyTaskFinished(std::make_shared<StepTask>(log, "x"));
    EXPECT_EQ(queue->unfinishedCount(), 2);
    // With "b" already gone, the queue moves straight on to "c".
    head->finish();
    loop.runUntilIdle();
    EXPECT_EQ(log, (Log{"a.start", "a.last", "c.start", "c.last"}));
}

TEST_F(ModelTaskTest, ATaskWithoutQueueOnlyMarksItselfFinished) {
    auto task = std::make_shared<StepTask>(log, "a");
    // Both steps run inside this call, with no pass of the run loop.
    task->runToCompletion();
    EXPECT_EQ(log, (Log{"a.start", "a.last"}));
    EXPECT_TRUE(task->isFinished());
    EXPECT_EQ(task->queue(), nullptr);
    task->runToCompletion();  // nothing left to run
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(ModelTaskTest, RunningToCompletionRunsAScheduledStepOnce) {
    auto task = std::make_shared<StepTask>(log, "a");
    queue->scheduleTask(task);
    // The start requested by scheduling is still pending. This call takes it over, runs both steps
    // itself and takes the task off the queue.
    task->runToCompletion();
    EXPECT_EQ(log, (Log{"a.start", "a.last"}));
    EXPECT_TRUE(task->isSynchronous());
    EXPECT_EQ(queue->unfinishedCount(), 0);
    loop.runUntilIdle();  // the withdrawn request never comes
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(ModelTaskTest, AThreadStepRunsItsOperationOffTheMainThreadAndItsMethodOnIt) {
    auto task = std::make_shared<StepTask>(log, "a", /*background=*/true);
    queue->scheduleTask(task);
    loop.runOnce();
    ASSERT_NE(task->operation, nullptr);
    // The operation ends on a worker, but its step arrives through the main loop, so the loop has
    // to be driven until the task is finished.
    kpx::testing::runMainLoopUntil([&] { return task->isFinished(); });
    EXPECT_EQ(log, (Log{"a.start", "a.last"}));
    EXPECT_TRUE(task->ranOffMain_);
    EXPECT_EQ(queue->unfinishedCount(), 0);
}

TEST_F(ModelTaskTest, AThreadStepExecutedSynchronouslyRunsItsMethodOnce) {
    // Scheduled first, so the step watches its operation; then driven to its end: the late
    // notification of the finished operation must not run the method again.
    auto task = std::make_shared<StepTask>(log, "a", true);
    queue->scheduleTask(task);
    loop.runOnce();
    task->runToCompletion();
    EXPECT_EQ(log, (Log{"a.start", "a.last"}));
    EXPECT_TRUE(task->operation->isFinished());
    // Waiting for the operations and then emptying the loop gives a late notification every chance
    // to arrive before the log is checked for a third entry.
    KPXModelTask::operations()->waitUntilAllOperationsAreFinished();
    loop.runUntilIdle();
    EXPECT_EQ(log.size(), 2u);

    // Run to completion from the start, the operation is queued by the step itself.
    auto synchronous = std::make_shared<StepTask>(log, "b", true);
    synchronous->runToCompletion();
    EXPECT_EQ(log, (Log{"a.start", "a.last", "b.start", "b.last"}));
    EXPECT_TRUE(synchronous->ranOffMain_);
}

TEST_F(ModelTaskTest, AStepOfAReleasedTaskDoesNothing) {
    auto task = std::make_shared<StepTask>(log, "a");
    // Requests the first step from the loop without a queue. The request does not own the task, so
    // dropping the only shared pointer destroys it while the step is pending.
    task->startRunning();
    std::weak_ptr<KPXModelTask> weakTask = task;
    task.reset();
    EXPECT_TRUE(weakTask.expired());
    loop.runUntilIdle();
    EXPECT_TRUE(log.empty());
}

TEST_F(ModelTaskTest, CancellingMarksTheTaskAndCancelsItsOperation) {
    // The operation waits until the test lets it go, so the cancel reaches it before it runs out.
    std::atomic<bool> release{false};
    class WaitingTask : public KPXModelTask {
    public:
        explicit WaitingTask(std::atomic<bool>& release) : release_(release) {}
        void start() override {
            op = ns::BlockOperation::make([this] {
                while (!release_) std::this_thread::yield();
            });
            performStepAfter(&WaitingTask::done, op);
        }
        void done() {
            // Cancelling does not skip this step: the task learns of it here and still has to
            // finish itself to leave the queue.
            sawCancel = isCancelled();
            finish();
        }
        std::shared_ptr<ns::Operation> op;
        bool sawCancel = false;

    private:
        std::atomic<bool>& release_;
    };
    auto task = std::make_shared<WaitingTask>(release);
    queue->scheduleTask(task);
    // Runs `start`, which creates the operation; before this pass `task->op` would still be null.
    loop.runOnce();
    task->cancel();
    EXPECT_TRUE(task->isCancelled());
    EXPECT_TRUE(task->op->isCancelled());
    EXPECT_EQ(queue->unfinishedCount(), 1);  // cancelling removes nothing
    // A block that is already running is not interrupted by the cancel, so its loop ends only when
    // it sees this value.
    release = true;
    kpx::testing::runMainLoopUntil([&] { return task->isFinished(); });
    EXPECT_TRUE(task->sawCancel);
}

TEST_F(ModelTaskTest, SuspensionSparesTasksThatMustNotBeCancelled) {
    auto running = std::make_shared<StepTask>(log, "open", false, true);
    running->setCancelOnSuspend(false);
    auto cancellable = std::make_shared<StepTask>(log, "fill");
    auto save = std::make_shared<StepTask>(log, "save", true);
    save->setCancelOnSuspend(false);
    for (const auto& task : {running, cancellable, save}) queue->scheduleTask(task);
    // "open.last" is requested but has not run, so the suspension has to take over a task that is
    // halfway through.
    loop.runOnce();  // "open" has started

    // Returns only after the three tasks have been driven to their end in queue order, including
    // the background operation of "save". Only "fill" is marked as cancelled on the way.
    queue->prepareAllTasksForSuspend();
    EXPECT_EQ(queue->unfinishedCount(), 0);
    EXPECT_EQ(log, (Log{"open.start", "open.last", "fill.start(cancelled)", "fill.last(cancelled)", "save.start",
                        "save.last"}));
    EXPECT_FALSE(running->isCancelled());
    EXPECT_FALSE(save->isCancelled());
}

TEST_F(ModelTaskTest, CancelAllSparesNone) {
    auto first = std::make_shared<StepTask>(log, "a");
    auto second = std::make_shared<StepTask>(log, "b");
    // This setting exempts a task from the cancelling done on suspension, but not from
    // `cancelAll()`.
    second->setCancelOnSuspend(false);
    queue->scheduleTask(first);
    queue->scheduleTask(second);
    // Marks the tasks without running them. Their steps run in the wait below, which is why all
    // four log entries carry the mark.
    queue->cancelAll();
    EXPECT_TRUE(first->isCancelled());
    EXPECT_TRUE(second->isCancelled());
    queue->waitUntilAllTasksAreFinished();
    EXPECT_EQ(log, (Log{"a.start(cancelled)", "a.last(cancelled)", "b.start(cancelled)", "b.last(cancelled)"}));
}

TEST_F(ModelTaskTest, TerminationStillRunsTheWritesOfTasksThatMustNotBeCancelled) {
    // A save queued behind other work when the application ends: its data is written, not dropped.
    auto other = std::make_shared<StepTask>(log, "fill");
    auto save = std::make_shared<StepTask>(log, "save", true);
    save->setCancelOnSuspend(false);
    queue->scheduleTask(other);
    queue->scheduleTask(save);
    // No pass of the loop has been made, so neither task has started; both run from their first
    // step to their last inside this call.
    queue->prepareAllTasksForTerminate();
    EXPECT_EQ(queue->unfinishedCount(), 0);
    EXPECT_TRUE(other->isCancelled());
    EXPECT_FALSE(save->isCancelled());
    EXPECT_EQ(log, (Log{"fill.start(cancelled)", "fill.last(cancelled)", "save.start", "save.last"}));
}

TEST_F(ModelTaskTest, WaitingOnAnEmptyQueueReturnsAtOnce) {
    queue->waitUntilAllTasksAreFinished();
    queue->prepareAllTasksForSuspend();
    EXPECT_EQ(queue->unfinishedCount(), 0);
}

// A task whose background step needs a call on the main thread before it can finish (a document
// save that asks the main thread to move a conflicting cache, say) while the main thread waits for
// that step synchronously.
class MainThreadHopTask : public KPXModelTask {
public:
    void start() override {
        auto op = ns::BlockOperation::make([this] {
            // With `true` the worker waits until the main thread has run the inner block. If the
            // main thread stopped serving such calls while it waits for this operation, the two
            // would wait for each other forever.
            ns::RunLoop::main().performOnMainThread([this] { hopRanOnMain = ns::RunLoop::isMainThread(); }, true);
        });
        performStepAfter(&MainThreadHopTask::done, op);
    }
    void done() { finish(); }
    std::atomic<bool> hopRanOnMain{false};
};

TEST_F(ModelTaskTest, WaitingOnTheMainThreadKeepsServicingMainThreadCalls) {
    auto synchronous = std::make_shared<MainThreadHopTask>();
    synchronous->runToCompletion();
    EXPECT_TRUE(synchronous->isFinished());
    EXPECT_TRUE(synchronous->hopRanOnMain);

    // The same through the suspension and termination paths, with the step already scheduled.
    for (bool terminate : {false, true}) {
        auto task = std::make_shared<MainThreadHopTask>();
        // A cancelled operation might not run its block at all, and `hopRanOnMain` would then stay
        // false.
        task->setCancelOnSuspend(false);
        queue->scheduleTask(task);
        // Runs `start`, so the operation is already handed over when the queue begins to drain.
        loop.runOnce();
        if (terminate)
            queue->prepareAllTasksForTerminate();
        else
            queue->prepareAllTasksForSuspend();
        EXPECT_TRUE(task->isFinished());
        EXPECT_TRUE(task->hopRanOnMain);
    }
}

TEST_F(ModelTaskTest, TheMainQueuesCountIsObservableFromTheClass) {
    // This is the shared queue and not the fixture's own, which is the one `TearDown` drains, so
    // the test itself runs the loop until both tasks have finished.
    auto mainQueue = KPXModelTaskQueue::mainQueue();
    EXPECT_EQ(mainQueue, KPXModelTaskQueue::mainQueue());
    std::vector<std::int64_t> counts;
    // The path starts at the class object and goes through `mainQueue` to its count, so the
    // observer needs no reference to the queue.
    auto token = ns::observeKeyPath(KPXModelTaskQueue::classObject(), "mainQueue.unfinishedCount",
                                    ns::NSKeyValueObservingOptionNew,
                                    [&](const ns::KeyValueChange& change) {
                                        counts.push_back(change.newValue.integerValue());
                                    });
    auto first = std::make_shared<StepTask>(log, "a");
    auto second = std::make_shared<StepTask>(log, "b");
    mainQueue->scheduleTask(first);
    mainQueue->scheduleTask(second);
    mainQueue->scheduleTask(nullptr);  // ignored
    loop.runUntilIdle();
    // Scheduling two tasks gives 1 and 2, and finishing them gives 1 and 0. The null task adds no
    // entry.
    EXPECT_EQ(counts, (std::vector<std::int64_t>{1, 2, 1, 0}));
    EXPECT_EQ(log, (Log{"a.start", "a.last", "b.start", "b.last"}));
}

}  // namespace
