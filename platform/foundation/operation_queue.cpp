#include "platform/foundation/operation_queue.h"

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <new>
#include <thread>

#include "platform/foundation/processors.h"
#include "platform/foundation/run_loop.h"

namespace ns {

// --- Operation -------------------------------------------------------------------------------------

Operation::Operation() {
    declareProperty("isCancelled", [this] { return Variant(isCancelled()); });
    declareProperty("isExecuting", [this] { return Variant(isExecuting()); });
    declareProperty("isFinished", [this] { return Variant(isFinished()); });
}

Operation::~Operation() = default;

void Operation::start() {
    bool cancelled;
    {
        std::lock_guard lock(mutex_);
        if (started_) return;
        started_ = true;
        cancelled = cancelled_;
    }
    auto keepAlive = weak_from_this().lock();
    if (!cancelled) {
        changeValueForKey("isExecuting", [&] {
            std::lock_guard lock(mutex_);
            executing_ = true;
        });
        main();
    }
    finish();
}

void Operation::finish() {
    willChangeValueForKey("isExecuting");
    willChangeValueForKey("isFinished");
    std::vector<std::function<void()>> watchers;
    {
        std::lock_guard lock(mutex_);
        executing_ = false;
        finished_ = true;
        // Posted together with the change, so that whoever sees the operation finished also finds its
        // completion block waiting on the main loop (and the block, asking, finds it finished).
        if (completionBlock_) RunLoop::main().post(std::move(completionBlock_));
        completionBlock_ = nullptr;
        watchers.swap(finishWatchers_);
    }
    finishedCondition_.notify_all();
    didChangeValueForKey("isFinished");
    didChangeValueForKey("isExecuting");
    for (auto& watcher : watchers) watcher();
    RunLoop::main().wakeUp();
}

void Operation::cancel() {
    {
        std::lock_guard lock(mutex_);
        if (cancelled_ || finished_) return;
    }
    changeValueForKey("isCancelled", [&] {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
    });
    // A cancelled operation is ready at once: let its queue look again.
    std::vector<std::function<void()>> watchers;
    {
        std::lock_guard lock(mutex_);
        watchers = finishWatchers_;
    }
    for (auto& watcher : watchers) watcher();
}

bool Operation::isCancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

bool Operation::isExecuting() const {
    std::lock_guard lock(mutex_);
    return executing_;
}

bool Operation::isFinished() const {
    std::lock_guard lock(mutex_);
    return finished_;
}

bool Operation::isReady() const {
    std::vector<std::shared_ptr<Operation>> dependencies;
    {
        std::lock_guard lock(mutex_);
        if (cancelled_) return true;
        dependencies = dependencies_;
    }
    return std::all_of(dependencies.begin(), dependencies.end(), [](const auto& d) { return d->isFinished(); });
}

void Operation::addDependency(const std::shared_ptr<Operation>& operation) {
    if (!operation || operation.get() == this) return;
    std::lock_guard lock(mutex_);
    if (std::find(dependencies_.begin(), dependencies_.end(), operation) == dependencies_.end())
        dependencies_.push_back(operation);
}

void Operation::removeDependency(const std::shared_ptr<Operation>& operation) {
    std::lock_guard lock(mutex_);
    std::erase(dependencies_, operation);
}

std::vector<std::shared_ptr<Operation>> Operation::dependencies() const {
    std::lock_guard lock(mutex_);
    return dependencies_;
}

void Operation::setQueuePriority(int priority) { queuePriority_.store(priority); }

int Operation::queuePriority() const { return queuePriority_.load(); }

void Operation::setCompletionBlock(std::function<void()> block) {
    std::lock_guard lock(mutex_);
    completionBlock_ = std::move(block);
}

void Operation::whenFinished(std::function<void()> call) {
    {
        std::lock_guard lock(mutex_);
        if (!finished_) {
            finishWatchers_.push_back(std::move(call));
            return;
        }
    }
    call();
}

void Operation::waitUntilFinished() {
    if (RunLoop::isMainThread()) {
        RunLoop::main().runUntil([this] { return isFinished(); });
        return;
    }
    std::unique_lock lock(mutex_);
    finishedCondition_.wait(lock, [this] { return finished_; });
}

// --- BlockOperation ----------------------------------------------------------------------------------

std::shared_ptr<BlockOperation> BlockOperation::make(std::function<void()> block) {
    auto operation = std::make_shared<BlockOperation>();
    operation->addExecutionBlock(std::move(block));
    return operation;
}

void BlockOperation::addExecutionBlock(std::function<void()> block) {
    if (!block) return;
    std::lock_guard lock(blocksMutex_);
    blocks_.push_back(std::move(block));
}

void BlockOperation::main() {
    std::vector<std::function<void()>> blocks;
    {
        std::lock_guard lock(blocksMutex_);
        blocks.swap(blocks_);  // run once; also releases what the blocks hold
    }
    for (auto& block : blocks) block();
}

// --- OperationQueue ----------------------------------------------------------------------------------

struct OperationQueue::State {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::shared_ptr<Operation>> operations;  // unfinished, in the order added
    std::vector<Operation*> started;                     // taken by a worker
    bool onMainRunLoop = false;  // the main queue: no workers, one operation per pass of the main loop
    bool suspended = false;
    std::string name;
    int maxConcurrent = kDefaultMaxConcurrentOperationCount;
    QualityOfService quality = QualityOfService::Default;
    int running = 0;
    int idleWorkers = 0;
    int liveWorkers = 0;  // worker threads that have not returned yet
    bool stopping = false;
    std::vector<std::thread> workers;
    std::weak_ptr<Object> queue;  // for announcing "operationCount"

    int limit() const {
        if (onMainRunLoop) return 1;
        if (maxConcurrent > 0) return maxConcurrent;
        return std::max(2, static_cast<int>(activeProcessorCount()));
    }

    // The ready operation of the highest priority, the first added among equals; null when none may
    // start now.
    std::shared_ptr<Operation> nextRunnable() {
        if (running >= limit()) return nullptr;
        std::shared_ptr<Operation> best;
        int bestPriority = 0;
        for (const auto& operation : operations) {
            if (std::find(started.begin(), started.end(), operation.get()) != started.end()) continue;
            // A cancelled operation only finishes, so it leaves a suspended queue too.
            if (suspended && !operation->isCancelled()) continue;
            const int priority = operation->queuePriority();
            if (best && priority <= bestPriority) continue;
            if (!operation->isReady()) continue;
            best = operation;
            bestPriority = priority;
        }
        return best;
    }
};

std::shared_ptr<OperationQueue> OperationQueue::make() { return std::make_shared<OperationQueue>(); }

std::shared_ptr<OperationQueue> OperationQueue::mainQueue() {
    // Never destroyed: a worker still finishing as the process exits (a background queue's destructor
    // joins it) may yet hand its result to the main queue.
    static const auto* queue = new std::shared_ptr<OperationQueue>([] {
        auto made = make();
        made->state_->onMainRunLoop = true;
        made->state_->maxConcurrent = 1;
        return made;
    }());
    return *queue;
}

namespace {

// Every background queue's state, so that the end of the process can let their work finish first.
std::mutex& liveQueuesMutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}
std::vector<std::weak_ptr<void>>& liveQueues() {
    static auto* queues = new std::vector<std::weak_ptr<void>>;
    return *queues;
}

}  // namespace

std::vector<std::shared_ptr<OperationQueue::State>>& OperationQueue::heldAcrossFork() {
    static auto* states = new std::vector<std::shared_ptr<State>>;
    return *states;
}

// A child made by fork() has only the thread that forked: its queues must not count on workers that
// are not there, nor on a condition variable whose waiters were left behind in the parent. The queues'
// locks are taken around the fork so that none is copied half-way through a change.
void OperationQueue::beforeFork() {
    liveQueuesMutex().lock();
    auto& held = heldAcrossFork();
    for (const auto& weak : liveQueues())
        if (auto state = std::static_pointer_cast<State>(weak.lock())) held.push_back(state);
    for (const auto& state : held) state->mutex.lock();
}

void OperationQueue::afterForkInParent() {
    auto& held = heldAcrossFork();
    for (const auto& state : held) state->mutex.unlock();
    held.clear();
    liveQueuesMutex().unlock();
}

void OperationQueue::afterForkInChild() {
    auto& held = heldAcrossFork();
    for (const auto& state : held) {
        // The parent's workers do not exist here; their handles are let go without a join that would
        // wait for good, and new workers start as work arrives.
        new std::vector<std::thread>(std::move(state->workers));
        state->workers.clear();
        state->idleWorkers = 0;
        state->liveWorkers = 0;
        new (&state->changed) std::condition_variable();
        state->mutex.unlock();
    }
    held.clear();
    liveQueuesMutex().unlock();
}

OperationQueue::OperationQueue() : state_(std::make_shared<State>()) {
    static const int forkHandlers = ::pthread_atfork(beforeFork, afterForkInParent, afterForkInChild);
    (void)forkHandlers;
    {
        std::lock_guard lock(liveQueuesMutex());
        auto& queues = liveQueues();
        std::erase_if(queues, [](const std::weak_ptr<void>& q) { return q.expired(); });
        queues.push_back(state_);
    }
    declareProperty("operationCount", [this] { return Variant(static_cast<long long>(operationCount())); });
}

OperationQueue::~OperationQueue() {
    // Nothing can resume a suspended queue any more: its waiting work ends as cancelled instead.
    if (isSuspended()) {
        for (const auto& operation : operations()) {
            if (!operation->isExecuting()) operation->cancel();
        }
    }
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        workers.swap(state_->workers);
    }
    state_->changed.notify_all();
    // A worker whose hand-over call the main thread is running right now (this teardown may well be part
    // of that call: a task's end closing the screen that owns the queue) goes on only once the main thread
    // is back from it, and so does whatever waits for its operation; waiting for it here would wait for good.
    // Once every operation still running is such a one, the workers are let go: they finish on their own,
    // keeping the queue's state alive until they return.
    bool letGo = false;
    if (RunLoop::isMainThread()) {
        // Work still draining may wait for a call on the main thread: keep serving those meanwhile.
        auto state = state_;
        RunLoop::main().runUntil([state, &workers, &letGo] {
            const auto stuck = std::count_if(workers.begin(), workers.end(), [](const std::thread& worker) {
                return RunLoop::main().isRunningHandOverFor(worker.get_id());
            });
            std::lock_guard lock(state->mutex);
            if (state->liveWorkers == 0) return true;
            letGo = stuck > 0 && state->running <= stuck;
            return letGo;
        });
    }
    for (auto& worker : workers) {
        // Also when the last owner let go from inside one of the queue's own operations.
        if (letGo || worker.get_id() == std::this_thread::get_id())
            worker.detach();
        else
            worker.join();
    }
}

void OperationQueue::setMaxConcurrentOperationCount(int count) {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->onMainRunLoop) return;
        state_->maxConcurrent = count;
        spawnWorkerIfNeeded();
    }
    state_->changed.notify_all();
}

int OperationQueue::maxConcurrentOperationCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->maxConcurrent;
}

void OperationQueue::setSuspended(bool suspended) {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->suspended == suspended) return;
        state_->suspended = suspended;
    }
    if (!suspended) lookAgain(state_);
}

bool OperationQueue::isSuspended() const {
    std::lock_guard lock(state_->mutex);
    return state_->suspended;
}

void OperationQueue::setQualityOfService(QualityOfService quality) {
    std::lock_guard lock(state_->mutex);
    state_->quality = quality;
}

void OperationQueue::setName(std::string name) {
    std::lock_guard lock(state_->mutex);
    state_->name = std::move(name);
}

std::string OperationQueue::name() const {
    std::lock_guard lock(state_->mutex);
    return state_->name;
}

void OperationQueue::addOperation(const std::shared_ptr<Operation>& operation) {
    if (!operation) return;
    {
        std::lock_guard lock(operation->mutex_);
        if (operation->enqueued_ || operation->started_) return;
        operation->enqueued_ = true;
    }
    // A dependency finishing (perhaps on another queue) may make this operation ready.
    std::weak_ptr<State> weakState = state_;
    auto lookAgainLater = [weakState] {
        if (auto state = weakState.lock()) lookAgain(state);
    };
    for (const auto& dependency : operation->dependencies()) dependency->whenFinished(lookAgainLater);
    {
        std::lock_guard lock(operation->mutex_);
        operation->finishWatchers_.push_back(lookAgainLater);  // for cancel()
    }

    willChangeValueForKey("operationCount");
    {
        std::lock_guard lock(state_->mutex);
        if (state_->queue.expired()) state_->queue = weak_from_this();
        state_->operations.push_back(operation);
        if (!state_->onMainRunLoop) spawnWorkerIfNeeded();
    }
    lookAgain(state_);
    didChangeValueForKey("operationCount");
}

void OperationQueue::lookAgain(const std::shared_ptr<State>& state) {
    if (state->onMainRunLoop) {
        // Every reason to look posts its own pass; a pass that finds nothing to start does nothing.
        RunLoop::main().post([state] { runOneOnMainThread(state); });
        return;
    }
    std::lock_guard lock(state->mutex);
    state->changed.notify_all();
}

void OperationQueue::runOneOnMainThread(const std::shared_ptr<State>& state) {
    std::unique_lock lock(state->mutex);
    std::shared_ptr<Operation> operation = state->nextRunnable();
    if (!operation) return;
    run(state, lock, std::move(operation));
    // One operation per pass, so that the loop's other calls and timers go on between them. Only
    // ready work asks for another pass: waiting work is looked at again when its dependency finishes.
    const bool more = state->nextRunnable() != nullptr;
    lock.unlock();
    if (more) RunLoop::main().post([state] { runOneOnMainThread(state); });
}

void OperationQueue::run(const std::shared_ptr<State>& state, std::unique_lock<std::mutex>& lock,
                         std::shared_ptr<Operation> operation) {
    state->started.push_back(operation.get());
    ++state->running;
    lock.unlock();

    operation->start();

    auto queue = state->queue.lock();
    if (queue) queue->willChangeValueForKey("operationCount");
    lock.lock();
    --state->running;
    std::erase(state->started, operation.get());
    std::erase(state->operations, operation);
    lock.unlock();
    state->changed.notify_all();
    if (queue) queue->didChangeValueForKey("operationCount");
    RunLoop::main().wakeUp();
    queue.reset();
    operation.reset();
    lock.lock();
}

void OperationQueue::addOperationWithBlock(std::function<void()> block) {
    addOperation(BlockOperation::make(std::move(block)));
}

void OperationQueue::cancelAllOperations() {
    for (const auto& operation : operations()) operation->cancel();
}

std::vector<std::shared_ptr<Operation>> OperationQueue::operations() const {
    std::lock_guard lock(state_->mutex);
    return state_->operations;
}

std::size_t OperationQueue::operationCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->operations.size();
}

void OperationQueue::waitUntilAllOperationsAreFinished() {
    if (RunLoop::isMainThread()) {
        RunLoop::main().runUntil([this] { return operationCount() == 0; });
        return;
    }
    std::unique_lock lock(state_->mutex);
    state_->changed.wait(lock, [this] { return state_->operations.empty(); });
}

std::vector<std::string> OperationQueue::finishEveryQueuesWork(double maxSeconds) {
    std::vector<std::shared_ptr<State>> states;
    {
        std::lock_guard lock(liveQueuesMutex());
        for (const auto& weak : liveQueues())
            if (auto state = std::static_pointer_cast<State>(weak.lock())) states.push_back(state);
    }
    const auto start = std::chrono::steady_clock::now();
    const bool bounded = maxSeconds < std::numeric_limits<double>::infinity();
    const auto deadline = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      std::chrono::duration<double>(bounded ? std::max(maxSeconds, 0.0) : 0.0));
    auto finished = [](const std::shared_ptr<State>& state) {
        std::lock_guard lock(state->mutex);
        // A suspended queue's waiting work waits for a resumption that will not come.
        if (state->suspended) return state->running == 0 && !state->nextRunnable();
        return state->operations.empty();
    };
    std::vector<std::string> unfinished;
    for (const auto& state : states) {
        if (state->onMainRunLoop) continue;
        RunLoop::main().runUntil(
            [&] { return finished(state) || (bounded && std::chrono::steady_clock::now() >= deadline); });
        if (finished(state)) continue;
        std::lock_guard lock(state->mutex);
        unfinished.push_back((state->name.empty() ? std::string("an unnamed queue") : "\"" + state->name + "\"") +
                             " with " + std::to_string(state->operations.size()) + " operation" +
                             (state->operations.size() == 1 ? "" : "s"));
    }
    return unfinished;
}

void OperationQueue::spawnWorkerIfNeeded() {
    State& state = *state_;
    // Idle workers take what is waiting first; more threads only for what they cannot take.
    const std::size_t waiting = state.operations.size() - state.started.size();
    if (waiting <= static_cast<std::size_t>(state.idleWorkers)) return;
    if (static_cast<int>(state.workers.size()) >= state.limit()) return;
    ++state.liveWorkers;
    state.workers.emplace_back([state = state_, quality = state.quality] {
        if (quality == QualityOfService::Background) {
            // The batch policy gives up wake-up preemption: the thread that queued the work keeps running.
            sched_param none{};
            pthread_setschedparam(pthread_self(), SCHED_BATCH, &none);
        }
        work(state);
        {
            std::lock_guard lock(state->mutex);
            --state->liveWorkers;
        }
        RunLoop::main().wakeUp();
    });
}

void OperationQueue::work(const std::shared_ptr<State>& state) {
    std::unique_lock lock(state->mutex);
    while (true) {
        std::shared_ptr<Operation> operation = state->nextRunnable();
        if (operation) {
            run(state, lock, std::move(operation));
            continue;
        }
        // Stop once nothing is left that could still run here.
        if (state->stopping && (state->operations.empty() || state->running == 0)) {
            bool anyReady = false;
            for (const auto& o : state->operations) anyReady = anyReady || o->isReady();
            if (!anyReady) return;
        }
        ++state->idleWorkers;
        state->changed.wait(lock);
        --state->idleWorkers;
    }
}

}  // namespace ns
