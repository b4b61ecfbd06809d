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
// Among the operations of a queue that are ready, the one of the highest queue priority starts
// first, equal priorities in the order they were added. The priority may change while the operation
// waits; it only decides which ready operation starts next, never holds one back that could run.
//
// The main queue runs its operations one at a time on the main thread, from the main run loop's
// passes; its operations start only while the main loop runs.
//
// Key-value observable: an operation's "isExecuting", "isFinished" and "isCancelled" (announced on
// the thread that changes them, usually a worker); a queue's "operationCount".

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/object.h"

namespace ns {

// The platform's queue priorities. Any other value is kept as given and compared as a number.
inline constexpr int NSOperationQueuePriorityVeryLow = -8;
inline constexpr int NSOperationQueuePriorityLow = -4;
inline constexpr int NSOperationQueuePriorityNormal = 0;
inline constexpr int NSOperationQueuePriorityHigh = 4;
inline constexpr int NSOperationQueuePriorityVeryHigh = 8;

// How a queue's worker threads share the processor with the rest of the process.
enum class QualityOfService {
    Default,
    // Work nobody waits for (building and storing records in the background): a worker woken by a thread
    // that hands it work never takes that thread's processor from it, so the caller goes on at once and
    // the work runs beside it, or as soon as a processor is free.
    Background,
};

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

    // Which ready operation of its queue starts first (see above); Normal by default. Safe from any
    // thread, also while the operation waits in a queue.
    void setQueuePriority(int priority);
    int queuePriority() const;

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
    std::atomic<int> queuePriority_{NSOperationQueuePriorityNormal};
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
    // The queue whose operations run on the main run loop, one at a time (its maximum stays 1). An
    // operation on it that waits for another operation of the same queue waits for good.
    static std::shared_ptr<OperationQueue> mainQueue();
    OperationQueue();
    // Lets the queued operations finish (see setSuspended), then stops the worker threads.
    ~OperationQueue() override;

    void setMaxConcurrentOperationCount(int count);
    int maxConcurrentOperationCount() const;

    // A suspended queue starts no work: what runs goes on, what is queued or added waits until the
    // queue is resumed (a cancelled operation still finishes at once). Destroying a suspended queue
    // cancels what still waits, since nothing could resume it any more, so that whoever waits for
    // that work goes on; finishEveryQueuesWork does not wait for it.
    void setSuspended(bool suspended);
    bool isSuspended() const;

    // Applies to the worker threads started afterwards: set it when making the queue.
    void setQualityOfService(QualityOfService quality);

    // A name for people reading thread lists and logs; empty unless set.
    void setName(std::string name);
    std::string name() const;

    // Queues an operation; one that is already queued somewhere or has started is ignored.
    void addOperation(const std::shared_ptr<Operation>& operation);
    void addOperationWithBlock(std::function<void()> block);
    void cancelAllOperations();

    // The operations queued and not yet finished, in the order they were added.
    std::vector<std::shared_ptr<Operation>> operations() const;
    std::size_t operationCount() const;

    void waitUntilAllOperationsAreFinished();

    // On the main thread, as the process ends: lets every background queue's queued work finish
    // (serving the main run loop meanwhile), so that none of it runs on after the windowing system and
    // its image codecs are gone, and no save queued late is cut short. Gives up after `maxSeconds` of
    // real time in all, and answers the queues whose work was still under way then (their names and
    // how many operations each had left); empty when everything finished.
    static std::vector<std::string> finishEveryQueuesWork(
        double maxSeconds = std::numeric_limits<double>::infinity());

private:
    struct State;
    // Keep the queues usable in a child made by fork(): see the definitions.
    static void beforeFork();
    static void afterForkInParent();
    static void afterForkInChild();
    static std::vector<std::shared_ptr<State>>& heldAcrossFork();  // the states whose locks a fork holds
    static void work(const std::shared_ptr<State>& state);
    static void runOneOnMainThread(const std::shared_ptr<State>& state);
    // Starts `operation` on the calling thread and takes it off the queue when it has finished; the
    // lock is held on entry and on return.
    static void run(const std::shared_ptr<State>& state, std::unique_lock<std::mutex>& lock,
                    std::shared_ptr<Operation> operation);
    // Lets the queue look for an operation that can start: a worker, or a pass of the main run loop.
    static void lookAgain(const std::shared_ptr<State>& state);
    void spawnWorkerIfNeeded();  // state lock held by the caller

    std::shared_ptr<State> state_;
};

}  // namespace ns
