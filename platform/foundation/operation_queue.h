#pragma once
// Background work: operations run on the worker threads of an operation queue.
//
// An operation becomes ready when every dependency has finished (or when it is cancelled); a
// cancelled operation still "runs", finishing at once without its work, so that whoever waits for
// it or depends on it goes on. Its completion block runs on the main run loop after it finished.
//
// Waiting on the main thread (waitUntilFinished, waitUntilAllOperationsAreFinished) keeps running
// the calls posted to the main run loop meanwhile, so background work that hops to the main thread
// and waits there cannot deadlock against a main thread that waits for it.
//
// Key-value observable: an operation's "isExecuting", "isFinished" and "isCancelled" (announced on
// the thread that changes them, usually a worker); a queue's "operationCount".

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/foundation/object.h"

namespace ns {

class Operation : public Object {
public:
    Operation();
    ~Operation() override;

    // The work. The base does nothing; long work tests isCancelled() now and then.
    virtual void main() {}

    // Runs the operation on the calling thread (queues call this): main() unless cancelled, then
    // finished. Does nothing when the operation has already started.
    void start();
    void cancel();

    bool isCancelled() const;
    bool isExecuting() const;
    bool isFinished() const;
    // All dependencies finished, or cancelled.
    bool isReady() const;

    // An operation only starts after its dependencies have finished. Add them before it is queued.
    void addDependency(const std::shared_ptr<Operation>& operation);
    void removeDependency(const std::shared_ptr<Operation>& operation);
    std::vector<std::shared_ptr<Operation>> dependencies() const;

    // Runs on the main run loop once the operation has finished.
    void setCompletionBlock(std::function<void()> block);

    // Blocks until the operation has finished (see the note above for the main thread).
    void waitUntilFinished();

private:
    friend class OperationQueue;
    void finish();
    void whenFinished(std::function<void()> call);  // at once when already finished

    mutable std::mutex mutex_;
    std::condition_variable finishedCondition_;
    bool started_ = false;
    bool executing_ = false;
    bool finished_ = false;
    bool cancelled_ = false;
    bool enqueued_ = false;
    std::vector<std::shared_ptr<Operation>> dependencies_;
    std::function<void()> completionBlock_;
    std::vector<std::function<void()>> finishWatchers_;
};

// An operation made of blocks, run one after another on the operation's thread.
class BlockOperation : public Operation {
public:
    static std::shared_ptr<BlockOperation> make(std::function<void()> block);
    void addExecutionBlock(std::function<void()> block);
    void main() override;

private:
    std::mutex blocksMutex_;
    std::vector<std::function<void()>> blocks_;
};

class OperationQueue : public Object {
public:
    // The platform's default: as many at once as the machine has cores.
    static constexpr int kDefaultMaxConcurrentOperationCount = -1;

    static std::shared_ptr<OperationQueue> make();
    OperationQueue();
    // Lets the queued operations finish, then stops the worker threads.
    ~OperationQueue() override;

    void setMaxConcurrentOperationCount(int count);
    int maxConcurrentOperationCount() const;

    // Queues an operation; one that is already queued somewhere or has started is ignored.
    void addOperation(const std::shared_ptr<Operation>& operation);
    void addOperationWithBlock(std::function<void()> block);
    void cancelAllOperations();

    // The operations queued and not yet finished, in the order they were added.
    std::vector<std::shared_ptr<Operation>> operations() const;
    std::size_t operationCount() const;

    void waitUntilAllOperationsAreFinished();

private:
    struct State;
    static void work(const std::shared_ptr<State>& state);
    void spawnWorkerIfNeeded();  // state lock held by the caller

    std::shared_ptr<State> state_;
};

}  // namespace ns
