#include <gtest/gtest.h>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "platform/foundation/key_value_observing.h"
#include "platform/foundation/operation_queue.h"
#include "platform/foundation/run_loop.h"
#include "testing/thread_gate.h"

namespace {

class OperationQueueTest : public testing::Test {
protected:
    void SetUp() override { ns::RunLoop::main().resetForTesting(); }
    void TearDown() override { ns::RunLoop::main().resetForTesting(); }
};

TEST_F(OperationQueueTest, SerialQueueRunsOperationsInOrderOffTheMainThread) {
    auto queue = ns::OperationQueue::make();
    queue->setMaxConcurrentOperationCount(1);
    std::mutex mutex;
    std::vector<int> order;
    std::atomic<int> onMain{0};
    for (int i = 0; i < 20; ++i)
        queue->addOperationWithBlock([&, i] {
            if (ns::RunLoop::isMainThread()) ++onMain;
            std::lock_guard lock(mutex);
            order.push_back(i);
        });
    queue->waitUntilAllOperationsAreFinished();
    ASSERT_EQ(order.size(), 20u);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(order[i], i);
    EXPECT_EQ(onMain.load(), 0);
    EXPECT_EQ(queue->operationCount(), 0u);
}

// A background queue's workers never take the processor from the thread that woke them (the batch
// policy); a default queue's run as the process's other threads do.
TEST_F(OperationQueueTest, ABackgroundQueuesWorkersRunUnderTheBatchPolicy) {
    for (const auto quality : {ns::QualityOfService::Background, ns::QualityOfService::Default}) {
        auto queue = ns::OperationQueue::make();
        queue->setQualityOfService(quality);
        std::atomic<int> policy{-1};
        queue->addOperationWithBlock([&] { policy = sched_getscheduler(0); });
        queue->waitUntilAllOperationsAreFinished();
        EXPECT_EQ(policy.load(), quality == ns::QualityOfService::Background ? SCHED_BATCH : SCHED_OTHER);
    }
}

TEST_F(OperationQueueTest, RunsUpToTheMaximumAtOnce) {
    auto queue = ns::OperationQueue::make();
    queue->setMaxConcurrentOperationCount(2);
    std::atomic<int> running{0}, peak{0};
    ThreadGate bothStarted, release;
    for (int i = 0; i < 4; ++i)
        queue->addOperationWithBlock([&] {
            int now = ++running;
            peak = std::max(peak.load(), now);
            if (now == 2) bothStarted.open();
            release.wait();
            --running;
        });
    EXPECT_TRUE(bothStarted.wait());
    release.open();
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(peak.load(), 2);
}

TEST_F(OperationQueueTest, DependenciesRunFirstAlsoAcrossQueues) {
    auto first = ns::OperationQueue::make();
    auto second = ns::OperationQueue::make();
    std::mutex mutex;
    std::vector<std::string> order;
    auto record = [&](std::string name) {
        return [&, name] {
            std::lock_guard lock(mutex);
            order.push_back(name);
        };
    };
    ThreadGate gate;
    auto a = ns::BlockOperation::make([&] { gate.wait(); });
    a->addExecutionBlock(record("a"));
    auto b = ns::BlockOperation::make(record("b"));
    auto c = ns::BlockOperation::make(record("c"));
    b->addDependency(a);
    c->addDependency(b);
    second->addOperation(c);
    second->addOperation(b);
    first->addOperation(a);
    EXPECT_FALSE(b->isReady());
    gate.open();
    c->waitUntilFinished();
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(OperationQueueTest, CancelledOperationsFinishWithoutRunning) {
    auto queue = ns::OperationQueue::make();
    queue->setMaxConcurrentOperationCount(1);
    ThreadGate gate;
    std::atomic<int> ran{0};
    std::atomic<bool> blockerRunning{false};
    auto blocker = ns::BlockOperation::make([&] {
        blockerRunning = true;
        gate.wait();
    });
    auto dependent = ns::BlockOperation::make([&] { ++ran; });
    dependent->addDependency(blocker);  // cancelled, it does not wait for this
    queue->addOperation(blocker);
    queue->addOperation(dependent);
    for (int i = 0; i < 3; ++i) queue->addOperationWithBlock([&] { ++ran; });
    // Cancel only once the blocker holds the single slot: a blocker cancelled before it starts finishes at
    // once and lets the others run before the cancel reaches them.
    while (!blockerRunning) std::this_thread::yield();
    queue->cancelAllOperations();
    EXPECT_TRUE(dependent->isCancelled());
    gate.open();
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(ran.load(), 0);
    EXPECT_TRUE(blocker->isCancelled());  // cancelled while running: it still ran to its end
    EXPECT_TRUE(dependent->isFinished());
    EXPECT_FALSE(dependent->isExecuting());
}

TEST_F(OperationQueueTest, CompletionBlocksRunOnTheMainRunLoop) {
    auto queue = ns::OperationQueue::make();
    auto operation = ns::BlockOperation::make([] {});
    bool completed = false;
    bool onMain = false;
    operation->setCompletionBlock([&] {
        completed = true;
        onMain = ns::RunLoop::isMainThread();
    });
    queue->addOperation(operation);
    std::thread waiter([&] { operation->waitUntilFinished(); });  // a waiter off the main thread
    waiter.join();
    EXPECT_TRUE(operation->isFinished());
    EXPECT_FALSE(completed);  // not before the main loop runs
    ns::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(completed);
    EXPECT_TRUE(onMain);
}

TEST_F(OperationQueueTest, MainThreadWaitingForWorkThatHopsToTheMainThreadDoesNotDeadlock) {
    auto queue = ns::OperationQueue::make();
    bool hopped = false;
    queue->addOperationWithBlock([&] {
        ns::RunLoop::main().performOnMainThread([&] { hopped = true; }, true);
    });
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(hopped);

    auto operation = ns::BlockOperation::make([&] {
        ns::RunLoop::main().performOnMainThread([&] { hopped = false; }, true);
    });
    queue->addOperation(operation);
    operation->waitUntilFinished();
    EXPECT_FALSE(hopped);
}

TEST_F(OperationQueueTest, OperationCountAndIsFinishedAreObservable) {
    auto queue = ns::OperationQueue::make();
    queue->setMaxConcurrentOperationCount(1);
    std::mutex mutex;
    std::vector<std::int64_t> counts;
    auto countToken = ns::observeKeyPath(queue, "operationCount", ns::NSKeyValueObservingOptionNew,
                                         [&](const ns::KeyValueChange& change) {
                                             std::lock_guard lock(mutex);
                                             counts.push_back(change.newValue.integerValue(-1));
                                         });
    ThreadGate gate;
    auto operation = ns::BlockOperation::make([&] { gate.wait(); });
    std::atomic<int> finishedSeen{0};
    auto finishedToken = ns::observeKeyPath(operation, "isFinished", ns::NSKeyValueObservingOptionNew,
                                            [&](const ns::KeyValueChange& change) {
                                                if (change.newValue.boolValue()) ++finishedSeen;
                                            });
    queue->addOperation(operation);
    queue->addOperationWithBlock([] {});
    gate.open();
    queue->waitUntilAllOperationsAreFinished();
    // The worker announces the last count just after it empties the queue, so it may still be on its way.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto announced = [&] {
        std::lock_guard lock(mutex);
        return counts.size();
    };
    while (announced() < 4u && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    EXPECT_EQ(finishedSeen.load(), 1);
    std::lock_guard lock(mutex);
    ASSERT_EQ(counts.size(), 4u);
    EXPECT_EQ(counts[0], 1);
    EXPECT_EQ(counts[1], 2);
    EXPECT_EQ(counts.back(), 0);
}

TEST_F(OperationQueueTest, AnOperationIsQueuedOnlyOnce) {
    auto queue = ns::OperationQueue::make();
    std::atomic<int> ran{0};
    auto operation = ns::BlockOperation::make([&] { ++ran; });
    queue->addOperation(operation);
    queue->addOperation(operation);
    queue->waitUntilAllOperationsAreFinished();
    queue->addOperation(operation);
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(ran.load(), 1);
}

TEST_F(OperationQueueTest, ASuspendedQueueLetsTheRunningOperationGoOnAndHoldsTheQueuedOnesUntilResumed) {
    auto queue = ns::OperationQueue::make();
    queue->setMaxConcurrentOperationCount(1);
    queue->setName("Test Queue");
    EXPECT_EQ(queue->name(), "Test Queue");
    ThreadGate started, release;
    std::mutex mutex;
    std::vector<int> order;
    auto record = [&](int i) {
        std::lock_guard lock(mutex);
        order.push_back(i);
    };
    auto first = ns::BlockOperation::make([&] {
        started.open();
        ASSERT_TRUE(release.wait());
        record(1);
    });
    queue->addOperation(first);
    ASSERT_TRUE(started.wait());
    queue->setSuspended(true);
    EXPECT_TRUE(queue->isSuspended());
    auto second = ns::BlockOperation::make([&] { record(2); });
    auto cancelled = ns::BlockOperation::make([&] { record(3); });
    queue->addOperation(second);
    queue->addOperation(cancelled);
    cancelled->cancel();
    release.open();
    first->waitUntilFinished();
    // A cancelled operation only finishes, so it leaves the suspended queue.
    cancelled->waitUntilFinished();
    EXPECT_FALSE(second->isFinished());
    // A finished operation leaves the queue's list just after it reports finished: wait for that, with a
    // bound far beyond any scheduling delay, rather than assume it has already happened.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (queue->operationCount() > 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(queue->operationCount(), 1u);
    EXPECT_FALSE(second->isFinished());
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(order, std::vector<int>{1});
    }
    queue->setSuspended(false);
    second->waitUntilFinished();
    std::lock_guard lock(mutex);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(OperationQueueTest, DestroyingASuspendedQueueCancelsWhatWaits) {
    std::atomic<int> ran{0};
    std::shared_ptr<ns::Operation> waiting = ns::BlockOperation::make([&] { ++ran; });
    {
        auto queue = ns::OperationQueue::make();
        queue->setSuspended(true);
        queue->addOperation(waiting);
        ns::OperationQueue::finishEveryQueuesWork();  // does not wait for a resumption that never comes
        EXPECT_FALSE(waiting->isFinished());
    }
    waiting->waitUntilFinished();
    EXPECT_TRUE(waiting->isCancelled());
    EXPECT_EQ(ran.load(), 0);
}

TEST_F(OperationQueueTest, DestroyingTheQueueLetsQueuedWorkFinish) {
    std::atomic<int> ran{0};
    {
        auto queue = ns::OperationQueue::make();
        queue->setMaxConcurrentOperationCount(1);
        for (int i = 0; i < 5; ++i) queue->addOperationWithBlock([&] { ++ran; });
    }
    EXPECT_EQ(ran.load(), 5);
}

}  // namespace

namespace {

TEST_F(OperationQueueTest, DestroyingTheQueueOnTheMainThreadServesMainThreadHops) {
    int hops = 0;
    {
        auto queue = ns::OperationQueue::make();
        queue->setMaxConcurrentOperationCount(1);
        for (int i = 0; i < 3; ++i)
            queue->addOperationWithBlock([&] { ns::RunLoop::main().performOnMainThread([&] { ++hops; }, true); });
    }
    EXPECT_EQ(hops, 3);
}

}  // namespace

namespace {

// The order in which a serial queue starts operations that all wait behind a blocker, for a table
// of priorities given when added and changed while waiting.
struct PriorityCase {
    const char* name;
    std::vector<int> priorities;                // in the order added
    std::vector<std::pair<int, int>> changes;   // (operation, new priority) while they wait
    std::vector<int> expectedOrder;
};

TEST_F(OperationQueueTest, AReadyOperationOfHigherPriorityStartsFirst) {
    const std::vector<PriorityCase> cases = {
        {"equal priorities keep the order added", {0, 0, 0}, {}, {0, 1, 2}},
        {"higher first", {ns::NSOperationQueuePriorityLow, ns::NSOperationQueuePriorityNormal,
                          ns::NSOperationQueuePriorityHigh}, {}, {2, 1, 0}},
        {"the five platform values", {-8, 8, 0, -4, 4}, {}, {1, 4, 2, 3, 0}},
        {"ties among the highest in the order added", {4, -4, 4, 0, 4}, {}, {0, 2, 4, 3, 1}},
        {"raised while waiting", {0, 0, 0}, {{2, 4}}, {2, 0, 1}},
        {"lowered while waiting", {4, 0, 0}, {{0, -4}}, {1, 2, 0}},
        {"custom values compare as numbers", {1, 3, 2}, {}, {1, 2, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto queue = ns::OperationQueue::make();
        queue->setMaxConcurrentOperationCount(1);
        ThreadGate gate;
        std::atomic<bool> blockerRunning{false};
        queue->addOperationWithBlock([&] {
            blockerRunning = true;
            gate.wait();
        });
        while (!blockerRunning) std::this_thread::yield();
        std::mutex mutex;
        std::vector<int> order;
        std::vector<std::shared_ptr<ns::Operation>> operations;
        for (std::size_t i = 0; i < c.priorities.size(); ++i) {
            auto operation = ns::BlockOperation::make([&, i] {
                std::lock_guard lock(mutex);
                order.push_back(static_cast<int>(i));
            });
            operation->setQueuePriority(c.priorities[i]);
            EXPECT_EQ(operation->queuePriority(), c.priorities[i]);
            operations.push_back(operation);
            queue->addOperation(operation);
        }
        for (auto [index, priority] : c.changes) operations[index]->setQueuePriority(priority);
        gate.open();
        queue->waitUntilAllOperationsAreFinished();
        EXPECT_EQ(order, c.expectedOrder);
    }
}

TEST_F(OperationQueueTest, PriorityNeverHoldsBackAReadyOperation) {
    auto queue = ns::OperationQueue::make();
    queue->setMaxConcurrentOperationCount(1);
    auto other = ns::OperationQueue::make();
    ThreadGate gate;
    auto dependency = ns::BlockOperation::make([&] { gate.wait(); });
    std::atomic<bool> lowRan{false};
    std::atomic<bool> lowRanBeforeHigh{false};
    auto high = ns::BlockOperation::make([&] { lowRanBeforeHigh = lowRan.load(); });
    high->setQueuePriority(ns::NSOperationQueuePriorityVeryHigh);
    high->addDependency(dependency);
    auto low = ns::BlockOperation::make([&] { lowRan = true; });
    low->setQueuePriority(ns::NSOperationQueuePriorityVeryLow);
    queue->addOperation(high);
    queue->addOperation(low);
    other->addOperation(dependency);
    low->waitUntilFinished();  // it runs while the high one still waits for its dependency
    EXPECT_FALSE(high->isFinished());
    gate.open();
    high->waitUntilFinished();
    EXPECT_TRUE(lowRanBeforeHigh);
}

TEST_F(OperationQueueTest, TheMainQueueRunsOperationsOnTheMainRunLoopOneAtATime) {
    auto queue = ns::OperationQueue::mainQueue();
    EXPECT_EQ(queue, ns::OperationQueue::mainQueue());
    queue->setMaxConcurrentOperationCount(4);  // stays serial
    EXPECT_EQ(queue->maxConcurrentOperationCount(), 1);
    std::vector<std::string> order;
    bool allOnMain = true;
    int running = 0;
    int mostAtOnce = 0;
    auto record = [&](std::string name, int priority) {
        auto operation = ns::BlockOperation::make([&, name] {
            allOnMain = allOnMain && ns::RunLoop::isMainThread();
            mostAtOnce = std::max(mostAtOnce, ++running);
            order.push_back(name);
            --running;
        });
        operation->setQueuePriority(priority);
        queue->addOperation(operation);
        return operation;
    };
    record("normal", 0);
    record("low", -4);
    auto high = record("high", 4);
    EXPECT_TRUE(order.empty());  // nothing runs before the loop does
    EXPECT_EQ(queue->operationCount(), 3u);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(order, (std::vector<std::string>{"high", "normal", "low"}));
    EXPECT_TRUE(allOnMain);
    EXPECT_EQ(mostAtOnce, 1);
    EXPECT_TRUE(high->isFinished());
    EXPECT_EQ(queue->operationCount(), 0u);
}

TEST_F(OperationQueueTest, TheMainQueueServesWorkersAndWaitsForDependencies) {
    auto main = ns::OperationQueue::mainQueue();
    auto background = ns::OperationQueue::make();
    ThreadGate gate;
    std::atomic<bool> dependencyDone{false};
    auto dependency = ns::BlockOperation::make([&] {
        gate.wait();
        dependencyDone = true;
    });
    bool sawDependencyDone = false;
    auto onMain = ns::BlockOperation::make([&] { sawDependencyDone = dependencyDone.load(); });
    onMain->addDependency(dependency);
    main->addOperation(onMain);
    background->addOperation(dependency);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(onMain->isFinished());  // waits, and the idle loop does not spin on it
    gate.open();
    onMain->waitUntilFinished();
    EXPECT_TRUE(sawDependencyDone);

    // A worker hands work to the main queue and waits for it while the main thread waits for the worker.
    bool ranOnMain = false;
    background->addOperationWithBlock([&] {
        auto hop = ns::BlockOperation::make([&] { ranOnMain = ns::RunLoop::isMainThread(); });
        main->addOperation(hop);
        hop->waitUntilFinished();
    });
    background->waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(ranOnMain);

    // A cancelled operation on the main queue finishes without running.
    bool cancelledRan = false;
    auto cancelled = ns::BlockOperation::make([&] { cancelledRan = true; });
    cancelled->addDependency(ns::BlockOperation::make([] {}));  // never queued: only the cancel frees it
    main->addOperation(cancelled);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(cancelled->isFinished());
    cancelled->cancel();
    main->waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(cancelled->isFinished());
    EXPECT_FALSE(cancelledRan);
}

// The end of the process lets every queue's queued work finish, also work that is not yet started and
// work that waits for a call on the main thread, and it leaves queues that are gone alone.
TEST_F(OperationQueueTest, FinishingEveryQueuesWorkWaitsForQueuedAndMainThreadBoundWork) {
    { auto gone = ns::OperationQueue::make(); }
    auto first = ns::OperationQueue::make();
    auto second = ns::OperationQueue::make();
    first->setMaxConcurrentOperationCount(1);
    std::atomic<bool> answered{false};
    std::atomic<int> done{0};
    // Needs the main thread to answer before it can end.
    first->addOperationWithBlock([&] {
        ns::RunLoop::main().post([&] { answered = true; });
        while (!answered) std::this_thread::yield();
        ++done;
    });
    for (int i = 0; i < 5; ++i) first->addOperationWithBlock([&] { ++done; });
    for (int i = 0; i < 5; ++i) second->addOperationWithBlock([&] { ++done; });
    ns::OperationQueue::finishEveryQueuesWork();
    EXPECT_EQ(done.load(), 11);
    EXPECT_EQ(first->operationCount(), 0u);
    EXPECT_EQ(second->operationCount(), 0u);
}

// Bounded, it answers the queues whose work did not finish in time instead of waiting for them.
TEST_F(OperationQueueTest, FinishingEveryQueuesWorkWithinABoundNamesWhatIsLeft) {
    auto stuck = ns::OperationQueue::make();
    stuck->setName("Stuck Queue");
    stuck->setMaxConcurrentOperationCount(1);
    auto quick = ns::OperationQueue::make();
    ThreadGate started, release;
    std::atomic<int> done{0};
    stuck->addOperationWithBlock([&] {
        started.open();
        release.wait();
    });
    stuck->addOperationWithBlock([&] { ++done; });
    for (int i = 0; i < 3; ++i) quick->addOperationWithBlock([&] { ++done; });
    ASSERT_TRUE(started.wait());
    quick->waitUntilAllOperationsAreFinished();
    const auto left = ns::OperationQueue::finishEveryQueuesWork(0);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left.front(), "\"Stuck Queue\" with 2 operations");
    EXPECT_EQ(done.load(), 3);
    release.open();
    EXPECT_TRUE(ns::OperationQueue::finishEveryQueuesWork(600).empty());
    EXPECT_EQ(done.load(), 4);
}

// A queue torn down on the main thread from inside a step that one of its own workers waits for (the end
// of a task closing the screen that owns the queue) cannot wait for that worker: the worker goes on once the
// step returns. Its other workers, and hand-overs already posted behind the step, are still served. A hang
// here is the deadlock.
TEST_F(OperationQueueTest, AQueueTornDownInAStepItsWorkerWaitsForLetsThatWorkerGo) {
    auto& loop = ns::RunLoop::main();
    // A hand-over made by hand, as performOnMainThread makes it, so that the test knows when it is posted.
    struct HandOver {
        std::promise<void> done;
        ThreadGate posted;
        void run(const std::function<void()>& call) {
            loop().post([this, call, waiter = std::this_thread::get_id()] {
                {
                    ns::RunLoop::HandOverScope scope(waiter);
                    call();
                }
                done.set_value();
            });
            posted.open();
            done.get_future().wait();
        }
        static ns::RunLoop& loop() { return ns::RunLoop::main(); }
    };
    using Log = std::vector<std::string>;
    struct Case {
        const char* name;
        std::function<void(std::shared_ptr<ns::OperationQueue>& queue, Log& log)> start;
        Log expected;  // what the main thread's steps did, in order
    };
    // Each case gets the queue and the log by address: its work outlives the call that starts it.
    const std::vector<Case> cases = {
        {"a worker's own hand-over tears its queue down",
         [](std::shared_ptr<ns::OperationQueue>& queue, Log& log) {
             queue->addOperationWithBlock([q = &queue, l = &log] {
                 ns::RunLoop::main().performOnMainThread(
                     [q, l] {
                         q->reset();
                         l->push_back("torn down");
                     },
                     true);
             });
         },
         {"torn down"}},
        {"another worker's hand-over is behind it in the same pass",
         [](std::shared_ptr<ns::OperationQueue>& queue, Log& log) {
             queue->setMaxConcurrentOperationCount(2);
             auto first = std::make_shared<HandOver>(), second = std::make_shared<HandOver>();
             queue->addOperationWithBlock([q = &queue, l = &log, first] {
                 first->run([q, l] {
                     q->reset();
                     l->push_back("torn down");
                 });
             });
             queue->addOperationWithBlock([l = &log, first, second] {
                 first->posted.wait();
                 second->run([l] { l->push_back("second hand-over"); });
             });
             first->posted.wait();
             second->posted.wait();
         },
         {"second hand-over", "torn down"}},
        {"a completion block tears it down while a hand-over waits behind it",
         [](std::shared_ptr<ns::OperationQueue>& queue, Log& log) {
             queue->setMaxConcurrentOperationCount(2);
             auto ended = ns::BlockOperation::make([] {});
             ended->setCompletionBlock([q = &queue, l = &log] {
                 q->reset();
                 l->push_back("torn down");
             });
             auto waiting = std::make_shared<HandOver>();
             std::weak_ptr<ns::Operation> weakEnded = ended;
             queue->addOperationWithBlock([l = &log, weakEnded, waiting] {
                 // Its completion block is on the main loop once it reads finished.
                 if (auto e = weakEnded.lock()) e->waitUntilFinished();
                 waiting->run([l] { l->push_back("second hand-over"); });
             });
             queue->addOperation(ended);
             waiting->posted.wait();
         },
         {"second hand-over", "torn down"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        loop.resetForTesting();
        auto queue = ns::OperationQueue::make();
        std::weak_ptr<ns::OperationQueue> weak = queue;
        Log log;
        c.start(queue, log);
        loop.runUntil([&] { return weak.expired() && log.size() >= c.expected.size(); });
        EXPECT_EQ(log, c.expected);
    }
}

}  // namespace

namespace {

// The sanitizers' allocator is not fork-safe: a thread inside it as the process forks leaves its lock
// held in the child for good. The workers go on briefly after their last operation (bookkeeping that
// frees memory), so the test forks only once every other thread of the process sleeps.
void waitUntilEveryOtherThreadSleeps() {
    const std::string self = std::to_string(::gettid());
    for (bool asleep = false; !asleep; std::this_thread::yield()) {
        asleep = true;
        for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
            if (task.path().filename() == self) continue;
            std::ifstream stat(task.path() / "stat");
            std::string line;
            std::getline(stat, line);
            const auto name = line.rfind(')');
            if (name != std::string::npos && name + 2 < line.size() && line[name + 2] != 'S') asleep = false;
        }
    }
}

// A child made by fork() has only the thread that forked: a queue whose workers sat idle in the parent
// starts its own there and runs new work to the end, and the parent's queue goes on as before.
TEST_F(OperationQueueTest, AForkedChildRunsQueuedWorkOnItsOwnWorkers) {
    auto queue = ns::OperationQueue::make();
    queue->setMaxConcurrentOperationCount(2);
    std::atomic<int> ran{0};
    for (int i = 0; i < 4; ++i) queue->addOperationWithBlock([&] { ++ran; });
    queue->waitUntilAllOperationsAreFinished();
    ASSERT_EQ(ran.load(), 4);

    waitUntilEveryOtherThreadSleeps();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        for (int i = 0; i < 3; ++i) queue->addOperationWithBlock([&] { ++ran; });
        queue->waitUntilAllOperationsAreFinished();
        ::_exit(ran.load() == 7 ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's work did not all run";

    queue->addOperationWithBlock([&] { ++ran; });
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(ran.load(), 5);
}

}  // namespace
