#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/foundation/key_value_observing.h"
#include "platform/foundation/operation_queue.h"
#include "platform/foundation/run_loop.h"

namespace {

class OperationQueueTest : public testing::Test {
protected:
    void SetUp() override { ns::RunLoop::main().resetForTesting(); }
    void TearDown() override { ns::RunLoop::main().resetForTesting(); }
};

// Lets a test hold background work until it says so, without sleeping.
class Gate {
public:
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        condition_.notify_all();
    }
    // False when the gate stayed shut for the whole (generous) time allowed.
    bool wait() {
        std::unique_lock lock(mutex_);
        return condition_.wait_for(lock, std::chrono::seconds(20), [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable condition_;
    bool open_ = false;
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

TEST_F(OperationQueueTest, RunsUpToTheMaximumAtOnce) {
    auto queue = ns::OperationQueue::make();
    queue->setMaxConcurrentOperationCount(2);
    std::atomic<int> running{0}, peak{0};
    Gate bothStarted, release;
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
    Gate gate;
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
    Gate gate;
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
    Gate gate;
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
