/*
 * Checks the queue's order of service, pool size, cancellation, owner-thread steps and
 * termination. Tasks write their names to a journal as they run, and the tests compare it with
 * what they expect; where order matters the pool is held to one worker, often suspended until all
 * tasks are in. Each test uses its own slot number, because the thread notifiers are plain
 * function pointers and find their counters through a template argument. Each test also calls
 * EndAllWorkers, which waits for its workers to end so that none runs on into the next test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "assetkit/core/thread/detail/thread_name.h"
#include "assetkit/core/thread/queue.h"
#include "assetkit/core/thread/tests/queue_test_support.h"
#include "platform/foundation/run_loop.h"

namespace {

using assetra::thread::GetQueueThreadCountForTesting;
using assetra::thread::Queue;
using namespace queue_test;

using Strings = std::vector<std::string>;

class QueueTest : public testing::Test {
protected:
    void SetUp() override { ns::RunLoop::main().resetForTesting(); }
    void TearDown() override { ns::RunLoop::main().resetForTesting(); }

    // Terminates the queue and waits until all `started` workers it ever had have ended.
    template <int Slot>
    void EndAllWorkers(std::shared_ptr<Queue>& queue, int started) {
        // `started` counts workers over the whole life of the queue, including surplus ones that
        // ended earlier. The queue may already be terminated, as a second Terminate does nothing.
        queue->Terminate();
        queue.reset();
        ThreadCounts& counts = Counts<Slot>();
        EXPECT_TRUE(counts.changed.WaitUntil([&] { return counts.ended.load() == started; }));
        EXPECT_EQ(counts.begun.load(), started);
    }

    Journal journal;
};

TEST_F(QueueTest, LevelsAreServedHighNormalLowAndEachInArrivalOrder) {
    auto queue = CountedQueue<1>();
    queue->SetMaximumPoolSize(1);
    // Suspended with one worker, the queue holds all seven tasks before the first is taken, so the
    // order depends on level and arrival and not on timing.
    queue->SuspendResume(Queue::kStateSuspended);
    struct Entry {
        const char* name;
        unsigned priority;
    };
    const Entry entries[] = {{"low 1", 0},  {"normal 1", 1}, {"high 1", 2}, {"seven", 7},
                             {"normal 2", 1}, {"high 2", 2},   {"low 2", 0}};
    // The enum has a fixed underlying type, so 7 is a valid value of it; the queue serves it as
    // low, between "low 1" and "low 2" by arrival.
    for (const Entry& e : entries) queue->Schedule(MakeTask(journal, e.name, Queue::TaskPriority(e.priority)));
    EXPECT_TRUE(queue->IsSuspended());
    EXPECT_FALSE(queue->IsEmpty());
    EXPECT_EQ(queue->GetTaskCount(), 7u);

    queue->SuspendResume(Queue::kStateRunning);
    ASSERT_TRUE(journal.WaitForSize(7));
    EXPECT_EQ(journal.Entries(), (Strings{"high 1", "high 2", "normal 1", "normal 2", "low 1", "seven", "low 2"}));
    EXPECT_TRUE(queue->IsEmpty());
    EXPECT_EQ(queue->GetTaskCount(), 0u);
    EndAllWorkers<1>(queue, 1);
}

TEST_F(QueueTest, ThePoolJumpsToItsMaximumOnceAndShrinksWhenTheMaximumIsLowered) {
    auto queue = CountedQueue<2>();
    ThreadCounts& counts = Counts<2>();
    EXPECT_EQ(queue->GetMaximumPoolSize(), 8u);
    queue->Schedule(MakeTask(journal, "first"));
    // One task is enough to start all 8 workers; the three tasks that follow add none.
    EXPECT_EQ(GetQueueThreadCountForTesting(queue), 8);
    for (int i = 0; i < 3; ++i) queue->Schedule(MakeTask(journal, "more"));
    EXPECT_EQ(GetQueueThreadCountForTesting(queue), 8);
    ASSERT_TRUE(journal.WaitForSize(4));
    // A worker counts as alive as soon as Schedule returns, perhaps before its begin notifier ran,
    // so the test waits for all 8 to have begun.
    ASSERT_TRUE(counts.changed.WaitUntil([&] { return counts.begun.load() == 8; }));

    queue->SetMaximumPoolSize(0);  // ignored
    EXPECT_EQ(queue->GetMaximumPoolSize(), 8u);
    EXPECT_EQ(GetQueueThreadCountForTesting(queue), 8);

    queue->SetMaximumPoolSize(2);
    ASSERT_TRUE(counts.changed.WaitUntil([&] { return counts.ended.load() == 6; }));
    EXPECT_EQ(GetQueueThreadCountForTesting(queue), 2);

    // Raising the maximum while work is pending starts the missing workers.
    queue->SuspendResume(Queue::kStateSuspended);
    queue->Schedule(MakeTask(journal, "pending"));
    queue->SetMaximumPoolSize(5);
    EXPECT_EQ(GetQueueThreadCountForTesting(queue), 5);
    queue->SuspendResume(Queue::kStateRunning);
    ASSERT_TRUE(journal.WaitForSize(5));
    // 8 workers at first and 3 more when the maximum went from 2 to 5 make 11.
    EndAllWorkers<2>(queue, 11);
}

TEST_F(QueueTest, ACancelledPendingTaskLeavesTheQueueAndNeverRuns) {
    auto queue = CountedQueue<3>();
    queue->SetMaximumPoolSize(1);
    queue->SuspendResume(Queue::kStateSuspended);
    auto a = MakeTask(journal, "a");
    auto b = MakeTask(journal, "b");
    auto c = MakeTask(journal, "c");
    for (const auto& task : {a, b, c}) queue->Schedule(task);
    EXPECT_EQ(b->TaskGetQueue(), a->TaskGetQueue());
    // Two empty pointers would also compare equal above, so the queue is checked to exist.
    ASSERT_TRUE(b->TaskGetQueue());

    b->TaskCancel();
    EXPECT_TRUE(b->TaskIsCancelled());
    EXPECT_FALSE(b->TaskGetQueue());
    EXPECT_EQ(queue->GetTaskCount(), 2u);
    b->TaskCancel();
    EXPECT_EQ(queue->GetTaskCount(), 2u);

    queue->SuspendResume(Queue::kStateRunning);
    ASSERT_TRUE(journal.WaitForSize(2));
    // The worker has ended before the journal is compared, so a late run of "b" would still show
    // up.
    EndAllWorkers<3>(queue, 1);
    EXPECT_EQ(journal.Entries(), (Strings{"a", "c"}));
}

TEST_F(QueueTest, ARePrioritisedPendingTaskMovesBehindItsNewLevel) {
    auto queue = CountedQueue<4>();
    queue->SetMaximumPoolSize(1);
    queue->SuspendResume(Queue::kStateSuspended);
    auto high = MakeTask(journal, "high", Queue::kTaskPriorityHigh);
    auto normal1 = MakeTask(journal, "normal 1");
    auto normal2 = MakeTask(journal, "normal 2");
    auto low = MakeTask(journal, "low", Queue::kTaskPriorityLow);
    for (const auto& task : {high, normal1, normal2, low}) queue->Schedule(task);

    // The high level becomes [high, low]. The next call moves normal 1 to the low level, which
    // leaves normal 2 alone in the middle, so the run order is high, low, normal 2, normal 1.
    low->TaskSetPriority(Queue::kTaskPriorityHigh);
    normal1->TaskSetPriority(Queue::kTaskPriorityLow);
    normal2->TaskSetPriority(Queue::kTaskPriorityNormal);  // unchanged: stays where it is
    EXPECT_EQ(low->TaskGetPriority(), Queue::kTaskPriorityHigh);
    EXPECT_EQ(queue->GetTaskCount(), 4u);

    queue->SuspendResume(Queue::kStateRunning);
    ASSERT_TRUE(journal.WaitForSize(4));
    EXPECT_EQ(journal.Entries(), (Strings{"high", "low", "normal 2", "normal 1"}));
    EndAllWorkers<4>(queue, 1);
}

TEST_F(QueueTest, OwnerThreadStepsRunOnTheThreadThatMadeTheQueue) {
    auto queue = CountedQueue<5>();
    queue->SetMaximumPoolSize(1);
    queue->Schedule(MakeTask(journal, "none", Queue::kTaskPriorityNormal, Queue::Task::kNotifyNone));
    queue->Schedule(MakeTask(journal, "async", Queue::kTaskPriorityNormal, Queue::Task::kNotifyAsynchronous));
    queue->Schedule(MakeTask(journal, "sync", Queue::kTaskPriorityNormal, Queue::Task::kNotifySynchronous));
    queue->Schedule(MakeTask(journal, "after", Queue::kTaskPriorityNormal, Queue::Task::kNotifyNone));
    // The loop must run here: the worker blocks on "sync" until its owner-thread step ran, so
    // "after" would otherwise never start. The six entries are four worker-thread runs plus two
    // owner-thread steps.
    ns::RunLoop::main().runUntil([&] { return journal.Size() >= 6; });
    Strings entries = journal.Entries();
    // The worker waits for the synchronous step before it takes the next task.
    auto at = [&](const std::string& entry) { return std::find(entries.begin(), entries.end(), entry) - entries.begin(); };
    EXPECT_EQ(entries.size(), 6u);
    // Pairs are compared instead of the whole list, since "async on main" may come before or after
    // "sync".
    EXPECT_LT(at("async"), at("async on main"));
    EXPECT_LT(at("sync"), at("sync on main"));
    EXPECT_LT(at("sync on main"), at("after"));
    EXPECT_EQ(std::count(entries.begin(), entries.end(), "none on main"), 0);
    EndAllWorkers<5>(queue, 1);
}

TEST_F(QueueTest, TerminateCancelsEveryTaskAndDropsTheOwnerThreadStepsStillToCome) {
    auto queue = CountedQueue<6>();
    queue->SetMaximumPoolSize(1);
    auto running = MakeTask(journal, "running", Queue::kTaskPriorityNormal, Queue::Task::kNotifySynchronous);
    auto started = std::make_shared<ThreadGate>();
    // Tells the test that the task is no longer pending but on the worker, while mHold keeps it
    // there until that gate is opened.
    running->mOnWorker = [started] { started->open(); };
    running->mHold = std::make_shared<ThreadGate>();
    auto pending1 = MakeTask(journal, "pending 1", Queue::kTaskPriorityNormal, Queue::Task::kNotifySynchronous);
    auto pending2 = MakeTask(journal, "pending 2", Queue::kTaskPriorityLow, Queue::Task::kNotifyAsynchronous);
    queue->Schedule(running);
    ASSERT_TRUE(started->wait());
    queue->Schedule(pending1);
    queue->Schedule(pending2);
    EXPECT_EQ(queue->GetTaskCount(), 2u);
    ASSERT_TRUE(queue->GetDispatcher());

    queue->Terminate();
    EXPECT_TRUE(queue->IsTerminated());
    EXPECT_FALSE(queue->GetDispatcher());
    EXPECT_EQ(queue->GetTaskCount(), 0u);
    EXPECT_TRUE(pending1->TaskIsCancelled());
    EXPECT_TRUE(pending2->TaskIsCancelled());
    EXPECT_TRUE(running->TaskIsCancelled());
    for (const auto& task : {running, pending1, pending2}) EXPECT_FALSE(task->TaskGetQueue());

    auto late = MakeTask(journal, "late");
    queue->Schedule(late);
    EXPECT_EQ(queue->GetTaskCount(), 0u);
    EXPECT_FALSE(late->TaskIsCancelled());
    EXPECT_FALSE(late->TaskGetQueue());
    queue->Terminate();  // a second time does nothing

    running->mHold->open();
    ThreadCounts& counts = Counts<6>();
    // The running task asked for a synchronous step, yet its worker ends although the loop has not
    // run: with the dispatcher gone there is nothing to wait for. The loop is drained after that,
    // to show that no step was left behind.
    ASSERT_TRUE(counts.changed.WaitUntil([&] { return counts.ended.load() == 1; }));
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(journal.Entries(), (Strings{"running"}));
    EndAllWorkers<6>(queue, 1);
}

TEST_F(QueueTest, LettingGoOfTheLastOutsideReferenceTerminatesTheQueue) {
    auto queue = CountedQueue<7>();
    queue->SuspendResume(Queue::kStateSuspended);
    auto task = MakeTask(journal, "pending");
    queue->Schedule(task);
    // Holding the implementation does not keep the queue going: it is the release of the caller's
    // object that terminates it.
    std::shared_ptr<Queue> implementation = task->TaskGetQueue();
    ASSERT_TRUE(implementation);
    EXPECT_NE(implementation, queue);  // tasks see the implementation, not the caller's object

    queue.reset();
    EXPECT_TRUE(implementation->IsTerminated());
    EXPECT_TRUE(task->TaskIsCancelled());
    EXPECT_FALSE(task->TaskGetQueue());
    EndAllWorkers<7>(implementation, 8);
    EXPECT_EQ(journal.Size(), 0u);
}

TEST_F(QueueTest, AWorkerCarriesTheTasksIdentifierAsItsNameWhileTheTaskRuns) {
    auto queue = CountedQueue<8>();
    queue->SetMaximumPoolSize(1);
    std::string during;
    std::string between;
    auto named = std::make_shared<JournalTask>(journal, "named", Queue::Task::kNotifyNone, "CollectionGetRoots");
    named->mOnWorker = [&] { during = assetra::thread::detail::GetThreadName(); };
    // A task without an identifier leaves the worker's own name in place.
    auto unnamed = std::make_shared<JournalTask>(journal, "unnamed", Queue::Task::kNotifyNone, nullptr);
    // Runs second on the same worker, so it also shows that the name of the first task was taken
    // off again.
    unnamed->mOnWorker = [&] { between = assetra::thread::detail::GetThreadName(); };
    queue->Schedule(named);
    queue->Schedule(unnamed);
    ASSERT_TRUE(journal.WaitForSize(2));
    // The system keeps the first 15 bytes of a thread's name.
    EXPECT_EQ(during, std::string("CollectionGetRoots").substr(0, 15));
    EXPECT_EQ(between, std::string("Assetra Queue ThreadController").substr(0, 15));
    EndAllWorkers<8>(queue, 1);
}

template <int Slot>
void ThrowingBegin() {
    // Counted before the throw, so begun still reaches 1.
    ThreadBegan<Slot>();
    throw std::runtime_error("begin");
}

TEST_F(QueueTest, ExceptionsOfTasksAndNotifiersAreDroppedOnTheWorker) {
    FreshCounts<9>();
    auto queue = Queue::Create(&ThrowingBegin<9>, &ThreadEnded<9>);
    queue->SetMaximumPoolSize(1);
    // The callable throws before the task logs its name, so "next" is the one entry expected.
    auto throwing = MakeTask(journal, "never logged");
    throwing->mOnWorker = [] { throw std::runtime_error("work"); };
    queue->Schedule(throwing);
    queue->Schedule(MakeTask(journal, "next"));
    ASSERT_TRUE(journal.WaitForSize(1));
    EXPECT_EQ(journal.Entries(), (Strings{"next"}));
    // One worker begun and one ended: the same thread outlived its notifier's exception and the
    // task's.
    EndAllWorkers<9>(queue, 1);
}

}  // namespace
