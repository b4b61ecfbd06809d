// The kit's queues torn down on the main thread from inside the main-thread end of one of their own tasks,
// as a screen closed by a download's answer tears down the queue it owns. A worker of the queue may be waiting
// for that very step, or for one behind it; the teardown must never wait for it. A hang here is the deadlock.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "assetkit/core/thread/dispatcher.h"
#include "assetkit/core/thread/queue.h"
#include "assetkit/source/network/network_queue.h"
#include "assetkit/source/network/tests/scripted_picker_task.h"
#include "platform/foundation/operation_queue.h"
#include "platform/foundation/run_loop.h"
#include "testing/thread_gate.h"

namespace {

using assetra::mui::cloud::NetworkQueue;
using assetra::mui::cloud::NetworkTask;
using assetra::thread::Dispatcher;
using assetra::thread::Queue;
using StepLog = std::vector<std::string>;

// A worker-queue task whose owner-thread step is a function.
class StepTask : public Queue::Task {
public:
    StepTask(NotificationStyle style, std::function<void()> step) : Task(style), mStep(std::move(step)) {}
    const char* TaskIdentifier() const override { return "StepTask"; }
    void TaskPerformOnWorkerThread() override {}
    void TaskPerformOnOwnerThread() override { mStep(); }

private:
    std::function<void()> mStep;
};

class TeardownCallTask : public Dispatcher::Task {
public:
    explicit TeardownCallTask(std::function<void()> call) : mCall(std::move(call)) {}
    void DispatcherTaskPerform() override { mCall(); }

private:
    std::function<void()> mCall;
};

// What one case leaves for the main thread: done() holds once the teardown and every answer it waited for
// have run; the log is what the main-thread steps did, in order.
struct TeardownRun {
    std::function<bool()> done;
    StepLog log;
    // Kept until the case has been checked.
    std::vector<std::shared_ptr<void>> keep;
};

struct TeardownCase {
    const char* name;
    std::function<void(TeardownRun&)> start;
    StepLog expected;
};

// Counts the worker threads of the kit queue a case makes (the queue's thread notifiers take no argument).
std::atomic<int> kitThreadsBegun{0}, kitThreadsEnded{0};
void KitThreadBegan() { ++kitThreadsBegun; }
void KitThreadEnded() {
    ++kitThreadsEnded;
    ns::RunLoop::main().wakeUp();
}

void TearDownKitQueueFromItsStep(TeardownRun& run, Queue::Task::NotificationStyle style) {
    kitThreadsBegun = 0;
    kitThreadsEnded = 0;
    auto queue = std::make_shared<std::shared_ptr<Queue>>(Queue::Create(&KitThreadBegan, &KitThreadEnded));
    (*queue)->SetMaximumPoolSize(1);  // one worker, whose end the case waits for
    run.keep.push_back(queue);
    auto task = std::make_shared<StepTask>(style, [queue, log = &run.log] {
        queue->reset();
        log->push_back("torn down");
    });
    (*queue)->Schedule(task);
    // The worker finishes once the step has returned: its thread ends with the queue.
    run.done = [queue] { return !*queue && kitThreadsBegun > 0 && kitThreadsEnded == kitThreadsBegun; };
}

TEST(QueueTeardownTest, AQueueTornDownByItsOwnTasksMainThreadEndNeverWaitsForItsWorker) {
    auto& loop = ns::RunLoop::main();
    const std::vector<TeardownCase> cases = {
        {"the picker's network queue, by its task's end",
         [](TeardownRun& run) {
             auto queue = std::make_shared<std::unique_ptr<NetworkQueue>>(std::make_unique<NetworkQueue>());
             auto journal = std::make_shared<PickerTaskJournal>();
             run.keep = {queue, journal};
             auto task = std::make_unique<ScriptedPickerTask>(journal, nullptr);
             task->onEnd = [queue, log = &run.log] {
                 queue->reset();
                 log->push_back("torn down");
             };
             (*queue)->AddGenericTask(std::move(task), true);
             run.done = [queue, journal] { return !*queue && journal->deleted; };
         },
         {"torn down"}},
        {"the picker's network queue, by one task's end while another task still waits on the network",
         [](TeardownRun& run) {
             auto queue = std::make_shared<std::unique_ptr<NetworkQueue>>(std::make_unique<NetworkQueue>());
             (*queue)->ChangeConcurrentOperationCount(2);
             auto first = std::make_shared<PickerTaskJournal>(), second = std::make_shared<PickerTaskJournal>();
             auto secondStarted = std::make_shared<ThreadGate>();
             run.keep = {queue, first, second, secondStarted};
             auto waiting = std::make_unique<ScriptedPickerTask>(second, [secondStarted](TavexAssetraNetworkTaskProxy* self) {
                 secondStarted->open();
                 // A request that waits until it is cancelled.
                 while (!self->isCancelled()) std::this_thread::yield();
                 return NetworkTask::kResultOther;
             });
             waiting->onEnd = [second, log = &run.log] {
                 log->push_back(second->finalizeCancelled ? "second ended cancelled" : "second ended");
             };
             auto ending = std::make_unique<ScriptedPickerTask>(first, [secondStarted](TavexAssetraNetworkTaskProxy*) {
                 secondStarted->wait();
                 return NetworkTask::kResultSuccess;
             });
             ending->onEnd = [queue, log = &run.log] {
                 queue->reset();
                 log->push_back("torn down");
             };
             (*queue)->AddGenericTask(std::move(waiting), true);
             (*queue)->AddGenericTask(std::move(ending), true);
             run.done = [queue, first, second] { return !*queue && first->deleted && second->deleted; };
         },
         {"second ended cancelled", "torn down"}},
        {"the kit's worker queue, by a synchronous owner-thread step",
         [](TeardownRun& run) { TearDownKitQueueFromItsStep(run, Queue::Task::kNotifySynchronous); },
         {"torn down"}},
        {"the kit's worker queue, by an asynchronous owner-thread step",
         [](TeardownRun& run) { TearDownKitQueueFromItsStep(run, Queue::Task::kNotifyAsynchronous); },
         {"torn down"}},
        {"an operation queue, by a dispatcher step while its worker's hand-over waits behind on that dispatcher",
         [](TeardownRun& run) {
             auto dispatcher = Dispatcher::Create();
             auto queue = std::make_shared<std::shared_ptr<ns::OperationQueue>>(ns::OperationQueue::make());
             auto bothPending = std::make_shared<ThreadGate>();
             auto posts = std::make_shared<std::atomic<int>>(0);
             run.keep = {dispatcher, queue, bothPending, posts};
             // Both requests are on the main loop, so both tasks are in the dispatcher's list, in this order.
             ns::RunLoop::main().setWakeUpHandler([posts, bothPending] {
                 if (++*posts == 2) bothPending->open();
             });
             std::thread([&] {
                 dispatcher->ScheduleTask(std::make_shared<TeardownCallTask>([queue, log = &run.log] {
                                              queue->reset();
                                              log->push_back("torn down");
                                          }),
                                          Dispatcher::kScheduleAsynchronous);
             }).join();
             (*queue)->addOperationWithBlock([dispatcher, log = &run.log] {
                 dispatcher->ScheduleTask(std::make_shared<TeardownCallTask>([log] { log->push_back("second hand-over"); }),
                                          Dispatcher::kScheduleSynchronous);
             });
             bothPending->wait();
             std::weak_ptr<ns::OperationQueue> weak = *queue;
             run.done = [weak, log = &run.log] { return weak.expired() && log->size() == 2; };
         },
         {"second hand-over", "torn down"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        loop.resetForTesting();
        TeardownRun run;
        c.start(run);
        loop.runUntil(run.done);
        EXPECT_EQ(run.log, c.expected);
    }
    loop.resetForTesting();
}

}  // namespace
