/*
 * Runs scripted tasks through a NetworkQueue and checks their ids, cancellation, progress reports,
 * results and teardown. Each task records what happens to it in a PickerTaskJournal shared with
 * the test, so the record outlives the task. The worker step runs off the main thread, while the
 * end and the deletion are expected on it. A test therefore queues its work, orders the threads
 * with ThreadGates, and then serves the main loop until the journals report deletion. A gate that
 * holds a worker has to be opened before that loop is served, or the task could never end.
 */
#include <gtest/gtest.h>

#include <thread>

#include "assetkit/source/network/network_queue.h"
#include "assetkit/source/network/tests/scripted_picker_task.h"
#include "platform/foundation/notification_center.h"
#include "platform/uikit/application.h"
#include "testing/thread_gate.h"

namespace {

using assetra::mui::cloud::NetworkQueue;
using assetra::mui::cloud::NetworkTask;

std::unique_ptr<ScriptedPickerTask> task(const std::shared_ptr<PickerTaskJournal>& journal,
                                         ScriptedPickerTask::Perform perform = {}) {
    return std::make_unique<ScriptedPickerTask>(journal, std::move(perform));
}

// A task that opens `running` as it starts, then waits on the network until it is cancelled.
std::unique_ptr<ScriptedPickerTask> waitingUntilCancelled(const std::shared_ptr<PickerTaskJournal>& journal, ThreadGate& running) {
    // The gate is captured by reference, so it must outlive the worker step that opens it.
    return task(journal, [&running](TavexAssetraNetworkTaskProxy* self) {
        // Opened before the spin, so a test that has waited on the gate knows this task has
        // started and is occupying a worker.
        running.open();
        while (!self->isCancelled()) std::this_thread::yield();
        // Success is returned even after a cancel, so a cancelled end seen by a test comes from
        // the queue's cancel and not from this result.
        return NetworkTask::kResultSuccess;
    });
}

// Serves the main loop on the calling thread until each journal is marked deleted. Ends and
// deletions are delivered on that loop, so the counts in the journals are final only after this
// returns.
void runUntilDeleted(const std::vector<std::shared_ptr<PickerTaskJournal>>& journals) {
    ns::RunLoop::main().runUntil([&] {
        for (const auto& journal : journals)
            if (!journal->deleted) return false;
        return true;
    });
}

// Ids go to tracked tasks in order of adding: a gets 1, b is untracked and gets 0, c gets 2, and d
// takes over c's id instead of getting 3.
TEST(PickerNetworkQueueTest, TrackedTasksCountFromOneAndUntrackedOnesGetZero) {
    NetworkQueue queue;
    auto a = std::make_shared<PickerTaskJournal>(), b = std::make_shared<PickerTaskJournal>(),
         c = std::make_shared<PickerTaskJournal>(), d = std::make_shared<PickerTaskJournal>();
    auto first = queue.AddGenericTask(task(a), true);
    auto untracked = queue.AddGenericTask(task(b), false);
    auto second = queue.AddGenericTask(task(c), true);
    auto reused = queue.AddGenericTask(task(d), true, second);
    // The ids are read before the main loop is served, because a task that has ended reads 0, as
    // the check on the first proxy below shows.
    EXPECT_EQ(first->task_id(), 1u);
    EXPECT_EQ(untracked->task_id(), 0u);
    EXPECT_EQ(second->task_id(), 2u);
    EXPECT_EQ(reused->task_id(), 2u);
    runUntilDeleted({a, b, c, d});
    for (const auto& journal : {a, b, c, d}) {
        EXPECT_EQ(journal->performs, 1);
        EXPECT_EQ(journal->finalizes, 1);
        EXPECT_FALSE(journal->finalizeCancelled);
        EXPECT_EQ(journal->finalizeResult, 0);
        EXPECT_TRUE(journal->finalizedOnMain);
        EXPECT_TRUE(journal->deletedOnMain);
    }
    EXPECT_EQ(first->task_id(), 0u) << "a finished task leaves the table";
    EXPECT_EQ(queue.GetQueue()->TrackedCountForTesting(), 0u);
}

// The queue runs one task at a time by default, so a blocker held at the gate keeps the second
// task from starting, and the cancel is sure to come first.
TEST(PickerNetworkQueueTest, ATaskCancelledBeforeItStartsNeverPerformsAndEndsCancelled) {
    NetworkQueue queue;
    ThreadGate gate;
    auto blocker = std::make_shared<PickerTaskJournal>(), waiting = std::make_shared<PickerTaskJournal>();
    queue.AddGenericTask(task(blocker, [&](auto*) {
                             gate.wait();
                             return NetworkTask::kResultSuccess;
                         }),
                         true);
    auto proxy = queue.AddGenericTask(task(waiting), true);
    // Neither task can have finished here: the blocker cannot pass the gate and the other is
    // behind it.
    ASSERT_EQ(queue.GetQueue()->TrackedCountForTesting(), 2u);

    queue.Cancel(proxy->task_id());
    EXPECT_EQ(proxy->task_id(), 0u) << "a cancel unregisters at once";
    EXPECT_EQ(queue.GetQueue()->TrackedCountForTesting(), 1u);
    EXPECT_TRUE(proxy->isCancelled());

    // Opened only after the cancel; earlier, the second task could have started and performed.
    gate.open();
    runUntilDeleted({blocker, waiting});
    EXPECT_EQ(waiting->performs, 0);
    // A task that never performed still gets exactly one end. With no worker step to supply a
    // result, it reports kResultOther.
    EXPECT_EQ(waiting->finalizes, 1);
    EXPECT_TRUE(waiting->finalizeCancelled);
    EXPECT_EQ(waiting->finalizeResult, NetworkTask::kResultOther);
    EXPECT_TRUE(waiting->deletedOnMain);
}

TEST(PickerNetworkQueueTest, UnknownIdsAndZeroChangeNothing) {
    NetworkQueue queue;
    ThreadGate gate;
    auto journal = std::make_shared<PickerTaskJournal>(), untracked = std::make_shared<PickerTaskJournal>();
    auto proxy = queue.AddGenericTask(task(journal, [&](auto*) {
                                          gate.wait();
                                          return NetworkTask::kResultSuccess;
                                      }),
                                      true);
    // This task carries id 0, so it would show whether a call with 0 wrongly matches untracked
    // tasks.
    auto other = queue.AddGenericTask(task(untracked), false);
    // Only id 1 is in use: 0 belongs to untracked tasks, 2 is the next id not yet given out, and
    // 99 is far beyond.
    for (unsigned long id : {0ul, 2ul, 99ul}) {
        queue.Cancel(id);
        queue.ChangePriority(id, ns::NSOperationQueuePriorityVeryHigh);
    }
    EXPECT_FALSE(proxy->isCancelled());
    EXPECT_FALSE(other->isCancelled());
    EXPECT_EQ(other->queuePriority(), ns::NSOperationQueuePriorityNormal);
    // The same call with a live id does take effect, which shows that the calls above did nothing
    // because of their ids.
    queue.ChangePriority(1, ns::NSOperationQueuePriorityLow);
    EXPECT_EQ(proxy->queuePriority(), ns::NSOperationQueuePriorityLow);
    gate.open();
    runUntilDeleted({journal, untracked});
    EXPECT_EQ(untracked->performs, 1);
}

// The two gates fix the order: the worker reports 10 of 100, the main thread cancels, and only
// then does the worker report 50 of 100, which must be dropped.
TEST(PickerNetworkQueueTest, ACancelledTaskIgnoresLaterProgress) {
    NetworkQueue queue;
    ThreadGate reported, cancelled;
    auto journal = std::make_shared<PickerTaskJournal>();
    // Held by the test so that the counts can still be read once the task has been deleted.
    std::shared_ptr<TavexAssetraGenericNetworkTaskProxy> proxy =
        queue.AddGenericTask(task(journal, [&](TavexAssetraNetworkTaskProxy* self) {
                                 self->progressInfo(10, 100);
                                 reported.open();
                                 cancelled.wait();
                                 self->progressInfo(50, 100);
                                 return NetworkTask::kResultSuccess;
                             }),
                             true);
    ASSERT_TRUE(reported.wait());
    // The first tracked task of a new queue has id 1.
    queue.Cancel(1);
    cancelled.open();
    runUntilDeleted({journal});
    EXPECT_EQ(proxy->progress_current(), 10u);
    EXPECT_EQ(proxy->progress_expected(), 100u);
    std::lock_guard lock(journal->mutex);
    // The report from before the cancel may or may not have reached the task before its end; none after.
    for (const auto& status : journal->statuses) EXPECT_EQ(status, std::make_pair(std::uint64_t(10), std::uint64_t(100)));
    // The worker returned kResultSuccess, yet the end still counts as cancelled.
    EXPECT_TRUE(journal->finalizeCancelled);
    EXPECT_EQ(journal->performs, 1);
}

TEST(PickerNetworkQueueTest, ProgressReachesTheTaskOnTheMainThreadBeforeItsEnd) {
    NetworkQueue queue;
    auto journal = std::make_shared<PickerTaskJournal>();
    queue.AddGenericTask(task(journal, [](TavexAssetraNetworkTaskProxy* self) {
                             self->progressInfo(1, 3);
                             self->progressInfo(3, 3);
                             // A result other than success shows that the worker's own value
                             // reaches the end.
                             return NetworkTask::kResultNotFound;
                         }),
                         true);
    runUntilDeleted({journal});
    std::lock_guard lock(journal->mutex);
    // Each report posts one status step; a step reads the proxy's counts as they are when it runs.
    ASSERT_EQ(journal->statuses.size(), 2u);
    // Only the last status is certain. The first may read 1 of 3, or already 3 of 3 if the worker
    // made its second report before the main thread ran the first step.
    EXPECT_EQ(journal->statuses.back(), std::make_pair(std::uint64_t(3), std::uint64_t(3)));
    EXPECT_EQ(journal->finalizeResult, NetworkTask::kResultNotFound);
}

// The exception must not escape the worker or swallow the end: the result stays at kResultOther,
// as for a task that never performed, and the task ends once.
TEST(PickerNetworkQueueTest, AThrowingWorkerStepKeepsTheResultAndStillEnds) {
    NetworkQueue queue;
    auto journal = std::make_shared<PickerTaskJournal>();
    queue.AddGenericTask(task(journal, [](auto*) -> NetworkTask::ResultType { throw std::runtime_error("boom"); }), true);
    runUntilDeleted({journal});
    EXPECT_EQ(journal->finalizes, 1);
    EXPECT_EQ(journal->finalizeResult, NetworkTask::kResultOther);
}

TEST(PickerNetworkQueueTest, DestroyingTheQueueCancelsEveryTaskAndDeletesEachOnTheMainThread) {
    std::vector<std::shared_ptr<PickerTaskJournal>> journals;
    ThreadGate running;
    {
        NetworkQueue queue;
        queue.ChangeConcurrentOperationCount(0);  // ignored: still one at a time
        EXPECT_EQ(queue.GetQueue()->maxConcurrentOperationCount(), 1);
        journals.push_back(std::make_shared<PickerTaskJournal>());
        queue.AddGenericTask(waitingUntilCancelled(journals.back(), running), true);
        for (int i = 0; i < 3; ++i) {
            journals.push_back(std::make_shared<PickerTaskJournal>());
            // Tasks 0 and 2 are tracked and task 1 is not, so the teardown has to reach work that
            // has no id as well.
            queue.AddGenericTask(task(journals.back()), i % 2 == 0);
        }
        // Without this wait the first task could be cancelled before it starts, and its count of
        // one perform would not hold.
        ASSERT_TRUE(running.wait());
    }
    runUntilDeleted(journals);
    for (const auto& journal : journals) {
        EXPECT_TRUE(journal->deletedOnMain);
        // After the queue is gone an end may or may not be delivered, so zero or one is accepted,
        // but one that is delivered must be a cancelled one.
        EXPECT_LE(journal->finalizes, 1);
        if (journal->finalizes == 1) {
            EXPECT_TRUE(journal->finalizeCancelled);
        }
    }
    EXPECT_EQ(journals[0]->performs, 1);
    for (std::size_t i = 1; i < journals.size(); ++i) EXPECT_EQ(journals[i]->performs, 0);
}

// The application's end cancels a live queue's work: the task that waits on the network lets go, the ones
// behind it never start, and each still ends on the main thread while the screen keeps its queue.
TEST(PickerNetworkQueueTest, TheApplicationsEndCancelsEveryTaskOfAQueueStillHeld) {
    NetworkQueue queue;
    ThreadGate running;
    std::vector<std::shared_ptr<PickerTaskJournal>> journals{std::make_shared<PickerTaskJournal>()};
    queue.AddGenericTask(waitingUntilCancelled(journals.back(), running), true);
    for (int i = 0; i < 2; ++i) {
        journals.push_back(std::make_shared<PickerTaskJournal>());
        queue.AddGenericTask(task(journals.back()), true);
    }
    ASSERT_TRUE(running.wait());
    ns::NotificationCenter::defaultCenter()->post(ui::ApplicationWillTerminateNotification, nullptr, {});
    runUntilDeleted(journals);
    EXPECT_EQ(journals[0]->performs, 1);
    // The queue is still alive here, so the end must arrive exactly once, unlike in the destroyed
    // queue's case, where none is accepted too.
    EXPECT_EQ(journals[0]->finalizes, 1);
    EXPECT_TRUE(journals[0]->finalizeCancelled);
    for (const auto& journal : journals) EXPECT_TRUE(journal->deletedOnMain);
    for (std::size_t i = 1; i < journals.size(); ++i) EXPECT_EQ(journals[i]->performs, 0);
    EXPECT_EQ(queue.GetQueue()->TrackedCountForTesting(), 0u);
}

}  // namespace
