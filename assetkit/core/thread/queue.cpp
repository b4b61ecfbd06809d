/*
 * Runs tasks on a pool of detached worker threads in order of priority, then passes each task's
 * follow-up step to the thread that created the queue. Callers hold a QueueWrapper around the
 * QueueImpl that has the state. Schedule links a task to the queue, files it and starts workers;
 * each worker loops through TakeTask, the task's own work, the dispatcher and FinishTask. Where
 * both locks are needed, the queue's mutex is taken before a task's lock, never the other way
 * round.
 */
#include "assetkit/core/thread/queue.h"

#include <array>
#include <list>
#include <string>
#include <utility>

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>

#include "assetkit/core/thread/detail/thread_name.h"

namespace assetra::thread {

namespace {

// Longer than the system keeps, so SetThreadName shortens it to "Assetra Queue T".
constexpr const char* kWorkerThreadName = "Assetra Queue ThreadController";

using TaskPtr = std::shared_ptr<Queue::Task>;
using TaskList = std::list<TaskPtr>;

// Pending tasks in serving order: list 0 holds high, list 1 normal, list 2 low and every priority
// above high's range. Each list is first in, first out.
template <std::size_t N>
class PriorityQueue {
public:
    static std::size_t ListFor(Queue::TaskPriority priority) {
        // With N = 3, priorities 2, 1 and 0 go to lists 0, 1 and 2, and a priority of 7 goes to
        // list 2 as well.
        return priority < N ? N - 1 - priority : N - 1;
    }

    TaskList& operator[](std::size_t index) { return mLists[index]; }
    static constexpr std::size_t Count() { return N; }

    void Push(const TaskPtr& task, Queue::TaskPriority priority) { mLists[ListFor(priority)].push_back(task); }

    bool Empty() const {
        for (const TaskList& list : mLists)
            if (!list.empty()) return false;
        return true;
    }

    std::size_t Size() const {
        std::size_t size = 0;
        for (const TaskList& list : mLists) size += list.size();
        return size;
    }

    // Takes the first occurrence of the task out of the lists; empty when it is not pending.
    TaskPtr Erase(const Queue::Task* task) {
        for (TaskList& list : mLists)
            for (auto it = list.begin(); it != list.end(); ++it)
                if (it->get() == task) {
                    // Moved out before the node is erased, so the reference survives and the
                    // caller decides when it is let go.
                    TaskPtr found = std::move(*it);
                    list.erase(it);
                    return found;
                }
        return nullptr;
    }

private:
    std::array<TaskList, N> mLists;
};

// Clears each task's queue link, then cancels it; the link being empty, cancelling touches no queue.
void CancelTasks(const TaskList& tasks) {
    // Terminate calls this with the queue's mutex held. Were the link still set, TaskCancel would
    // go on to ForgetCancelledTask and lock that same non-recursive mutex again.
    for (const TaskPtr& task : tasks) {
        if (!task) continue;
        task->TaskChangeQueue(nullptr);
        task->TaskCancel();
    }
}

// Carries a task's owner-thread step to the dispatcher.
class DispatcherTask : public Dispatcher::Task {
public:
    explicit DispatcherTask(TaskPtr task) : mTask(std::move(task)) {}
    void DispatcherTaskPerform() override {
        if (mTask) mTask->TaskPerformOnOwnerThread();
    }

private:
    // Keeps the task alive until its step has run or been dropped, even after the worker has let
    // go of it.
    TaskPtr mTask;
};

class QueueImpl final : public Queue {
public:
    QueueImpl(ThreadNotifier threadBegin, ThreadNotifier threadEnd)
        : mDispatcher(Dispatcher::Create()), mThreadBegin(threadBegin), mThreadEnd(threadEnd) {}

    ~QueueImpl() override {
        // Needs no lock: the destructor runs only when no shared owner is left.
        TaskList cancelled = TakeAllPending();
        CancelTasks(cancelled);
    }

    // Must come before the first Schedule, since both the tasks' links and the workers' references
    // are made from this pointer.
    void Initialize(const std::shared_ptr<QueueImpl>& self) { mWeakSelf = self; }

    void Schedule(const TaskPtr& task) override {
        if (!task) return;
        task->TaskChangeWeakSelf(task);
        boost::lock_guard<boost::mutex> lock(mMutex);
        // A terminated queue ignores the task, neither running nor cancelling it.
        if (mTerminated.load()) return;
        Queue::TaskPriority priority = task->TaskGetPriority();
        // From here a cancel or a change of priority finds this queue, but it has to wait for the
        // mutex and so sees the task already filed.
        task->TaskChangeQueue(std::shared_ptr<Queue>(mWeakSelf.lock()));
        mPending.Push(task, priority);
        // Comes after the push, because CreateThreads does nothing while no task is pending.
        CreateThreads();
        mCondition.notify_one();
    }

    std::shared_ptr<Dispatcher> GetDispatcher() override {
        boost::lock_guard<boost::mutex> lock(mMutex);
        // Null once the queue is terminated.
        return mDispatcher;
    }

    bool IsEmpty() override {
        boost::lock_guard<boost::mutex> lock(mMutex);
        return mPending.Empty();
    }

    unsigned GetTaskCount() override {
        boost::lock_guard<boost::mutex> lock(mMutex);
        // Counts waiting tasks only; those being run have left these lists.
        return static_cast<unsigned>(mPending.Size());
    }

    unsigned GetMaximumPoolSize() override { return mMaximumPoolSize.load(); }

    void SetMaximumPoolSize(unsigned size) override {
        boost::lock_guard<boost::mutex> lock(mMutex);
        // A size of zero is ignored, so the maximum stays at least one.
        if (size == 0 || size == mMaximumPoolSize.load()) return;
        mMaximumPoolSize.store(size);
        CreateThreads();
        mCondition.notify_all();  // surplus workers see the smaller maximum and end
    }

    void SuspendResume(State state) override {
        boost::lock_guard<boost::mutex> lock(mMutex);
        if (state == kStateSuspended) {
            // Only stops workers from taking more; tasks already running go on. No wake-up is
            // needed, as idle workers simply keep waiting.
            mSuspended.store(true);
        } else {
            mSuspended.store(false);
            mCondition.notify_all();
        }
    }

    bool IsSuspended() override { return mSuspended.load(); }

    void Terminate() override {
        if (mTerminated.load()) return;
        std::shared_ptr<Dispatcher> dispatcher;
        TaskList cancelled;
        {
            boost::lock_guard<boost::mutex> lock(mMutex);
            // Checked again under the lock, so of several callers only one does the work. The
            // check above is a shortcut for later calls, such as the one from the wrapper's
            // destructor.
            if (mTerminated.load()) return;
            mTerminated.store(true);
            dispatcher = std::move(mDispatcher);
            mDispatcher.reset();
            cancelled = TakeAllPending();
            CancelTasks(cancelled);
            // A running task is only marked as cancelled here; its worker is not interrupted.
            CancelTasks(mRunning);  // their workers take them out of the running list
            mCondition.notify_all();
        }
        // Outside the queue's lock: dropping the owner-thread steps still to come may let go of the
        // last reference to a task, whose destructor may well use this queue.
        if (dispatcher) dispatcher->Terminate();
    }

    bool IsTerminated() override { return mTerminated.load(); }

    // --- For tasks ------------------------------------------------------------------------------

    void ForgetCancelledTask(Queue::Task& task) {
        TaskPtr removed;  // released after the lock
        boost::lock_guard<boost::mutex> lock(mMutex);
        // For a task already running, this clears the link and the erase below finds nothing.
        task.TaskChangeQueue(nullptr);
        removed = mPending.Erase(&task);
    }

    void MoveToItsPriority(Queue::Task& task) {
        boost::lock_guard<boost::mutex> lock(mMutex);
        // The task goes to the back of its new list. One that is running or already gone is not
        // found and is not filed again.
        if (TaskPtr found = mPending.Erase(&task)) mPending.Push(found, task.TaskGetPriority());
    }

    // --- For workers ----------------------------------------------------------------------------

    // The next task to run, now in the running list; empty when this worker is to end (the queue was
    // terminated, or the worker is surplus to the maximum). Waits while there is nothing to take.
    TaskPtr TakeTask() {
        TaskList dropped;  // cancelled tasks met on the way, let go after the lock
        boost::unique_lock<boost::mutex> lock(mMutex);
        while (true) {
            if (mTerminated.load()) return nullptr;
            // Tested each time round under the lock, so exactly the surplus leaves: with 8 workers
            // and a maximum of 3, five go and the count stops at 3. Both sides are widened because
            // one is signed and the other is not. A worker ending through termination leaves the
            // count alone.
            if (static_cast<long long>(mThreadCount.load()) > static_cast<long long>(mMaximumPoolSize.load())) {
                mThreadCount.fetch_sub(1);
                return nullptr;
            }
            if (!mSuspended.load()) {
                // Starts from the high list at every search, so a low task is taken only when the
                // lists before it have nothing to run.
                for (std::size_t index = 0; index < mPending.Count(); ++index) {
                    TaskList& list = mPending[index];
                    while (!list.empty()) {
                        TaskPtr task = std::move(list.front());
                        list.pop_front();
                        // Cancelling sets the flag before it takes the task out of the list, and
                        // Schedule does not look at the flag, so a cancelled task can still be met
                        // here.
                        if (task && !task->TaskIsCancelled()) {
                            // Done under the same lock as the removal, so Terminate finds the task
                            // in one list or the other.
                            mRunning.push_back(task);
                            return task;
                        }
                        if (task) dropped.push_back(std::move(task));
                    }
                }
            }
            // Gives up the mutex while waiting. Every condition is tested again on waking, so a
            // needless wake-up does no harm.
            mCondition.wait(lock);
        }
    }

    void FinishTask(const TaskPtr& task) {
        {
            boost::lock_guard<boost::mutex> lock(mMutex);
            for (auto it = mRunning.begin(); it != mRunning.end(); ++it)
                if (*it == task) {
                    mRunning.erase(it);
                    // Takes out one entry only, so a task that was scheduled twice and is running
                    // twice keeps the other.
                    break;
                }
        }
        task->TaskChangeQueue(nullptr);
    }

    int ThreadCount() const { return mThreadCount.load(); }

private:
    // Lock held.
    void CreateThreads();

    TaskList TakeAllPending() {
        TaskList all;
        // Splicing moves the nodes without copying pointers and keeps the serving order, high
        // first.
        for (std::size_t index = 0; index < mPending.Count(); ++index) all.splice(all.end(), mPending[index]);
        return all;
    }

    std::weak_ptr<QueueImpl> mWeakSelf;
    TaskList mRunning;
    std::shared_ptr<Dispatcher> mDispatcher;
    // These three and the thread count are changed under mMutex but read without it by the plain
    // getters, hence atomic. The task lists and the dispatcher pointer are touched only under the
    // mutex, except in the destructor.
    std::atomic<unsigned> mMaximumPoolSize{8};
    std::atomic<bool> mTerminated{false};
    std::atomic<bool> mSuspended{false};
    PriorityQueue<3> mPending;
    boost::mutex mMutex;
    boost::condition_variable mCondition;
    std::atomic<int> mThreadCount{0};
    const ThreadNotifier mThreadBegin;
    const ThreadNotifier mThreadEnd;
};

// The body of a worker thread.
class ThreadController {
public:
    ThreadController(Queue::ThreadNotifier threadBegin, Queue::ThreadNotifier threadEnd)
        : mThreadBegin(threadBegin), mThreadEnd(threadEnd) {}
    virtual ~ThreadController() = default;

    virtual void Run() = 0;

    void operator()() {
        // Each stage has its own try block: an exception leaving the thread's function would end
        // the process, and the end notifier has to run even when an earlier stage throws.
        try {
            if (mThreadBegin) mThreadBegin();
        } catch (...) {
        }
        detail::SetThreadName(kWorkerThreadName);
        try {
            Run();
        } catch (...) {
        }
        try {
            if (mThreadEnd) mThreadEnd();
        } catch (...) {
        }
    }

private:
    Queue::ThreadNotifier mThreadBegin;
    Queue::ThreadNotifier mThreadEnd;
};

// A worker that serves its queue until the queue ends or no longer needs it. It never owns the queue
// between tasks.
class ThreadControllerContinous : public ThreadController {
public:
    ThreadControllerContinous(Queue::ThreadNotifier threadBegin, Queue::ThreadNotifier threadEnd,
                              std::weak_ptr<QueueImpl> queue)
        : ThreadController(threadBegin, threadEnd), mQueue(std::move(queue)) {}

    void Run() override {
        while (RunOne()) {
        }
        mQueue.reset();
    }

private:
    bool RunOne() {
        TaskPtr task;
        {
            std::shared_ptr<QueueImpl> queue = mQueue.lock();
            if (!queue) return false;
            // The worker owns the queue while it waits in here, so idle workers keep it alive
            // until Terminate wakes them. The scope ends before the task runs, so a long task does
            // not hold on to the queue.
            task = queue->TakeTask();
        }
        if (!task) return false;

        std::string previousName;
        // False for a task with a null identifier; the worker's name was then not touched and is
        // not restored below.
        const bool renamed = detail::SetThreadName(task->TaskIdentifier(), previousName);
        try {
            task->TaskPerformOnWorkerThread();
        } catch (...) {
        }
        // Reached even when the work threw or the task was cancelled meanwhile; neither is checked
        // here.
        const Queue::Task::NotificationStyle style = task->TaskGetNotificationStyle();
        if (style != Queue::Task::kNotifyNone) {
            try {
                std::shared_ptr<Dispatcher> dispatcher;
                // The queue reference ends with this statement, so a worker waiting in a
                // synchronous schedule does not own the queue. If the queue is gone or terminated
                // there is no dispatcher, and the owner-thread step is skipped.
                if (std::shared_ptr<QueueImpl> queue = mQueue.lock()) dispatcher = queue->GetDispatcher();
                if (dispatcher)
                    dispatcher->ScheduleTask(std::make_shared<DispatcherTask>(task),
                                             style == Queue::Task::kNotifyAsynchronous
                                                 ? Dispatcher::kScheduleAsynchronous
                                                 : Dispatcher::kScheduleSynchronous);
            } catch (...) {
            }
        }
        // Comes after the hand-over, so a task with a synchronous step still counts as running,
        // and Terminate can cancel it, until that step is over.
        if (std::shared_ptr<QueueImpl> queue = mQueue.lock()) queue->FinishTask(task);
        if (renamed) detail::SetThreadName(previousName);
        return true;
    }

    std::weak_ptr<QueueImpl> mQueue;
};

void QueueImpl::CreateThreads() {
    if (mPending.Empty()) return;
    // Signed, since the count may exceed a lowered maximum: 3 - 8 = -5 starts nothing. Otherwise
    // the pool is filled at once, so the first task of a queue with the default maximum starts
    // eight workers.
    long long missing = static_cast<long long>(mMaximumPoolSize.load()) - mThreadCount.load();
    for (; missing >= 1; --missing) {
        try {
            // The new worker blocks in TakeTask until the caller releases the mutex, so it is
            // counted before it can test the count. Nothing joins it; it ends when TakeTask gives
            // it no task or the queue is gone.
            boost::thread worker(ThreadControllerContinous(mThreadBegin, mThreadEnd, mWeakSelf));
            worker.detach();
        } catch (...) {
            return;  // the system has no thread to give; the workers there are serve the queue
        }
        mThreadCount.fetch_add(1);
    }
}

// What callers hold: letting go of the last one terminates the queue, even while tasks still refer
// to the implementation through their queue link.
class QueueWrapper final : public Queue {
public:
    explicit QueueWrapper(std::shared_ptr<QueueImpl> impl) : mImpl(std::move(impl)) {}
    ~QueueWrapper() override {
        // Dropping the pointer alone would not be enough, because idle workers own the
        // implementation while they wait.
        mImpl->Terminate();
        mImpl.reset();
    }

    void Schedule(const TaskPtr& task) override { mImpl->Schedule(task); }
    std::shared_ptr<Dispatcher> GetDispatcher() override { return mImpl->GetDispatcher(); }
    bool IsEmpty() override { return mImpl->IsEmpty(); }
    unsigned GetTaskCount() override { return mImpl->GetTaskCount(); }
    unsigned GetMaximumPoolSize() override { return mImpl->GetMaximumPoolSize(); }
    void SetMaximumPoolSize(unsigned size) override { mImpl->SetMaximumPoolSize(size); }
    void SuspendResume(State state) override { mImpl->SuspendResume(state); }
    bool IsSuspended() override { return mImpl->IsSuspended(); }
    void Terminate() override { mImpl->Terminate(); }
    bool IsTerminated() override { return mImpl->IsTerminated(); }

    const QueueImpl& Impl() const { return *mImpl; }

private:
    std::shared_ptr<QueueImpl> mImpl;
};

}  // namespace

std::shared_ptr<Queue> Queue::Create(ThreadNotifier threadBegin, ThreadNotifier threadEnd) {
    auto impl = std::make_shared<QueueImpl>(threadBegin, threadEnd);
    impl->Initialize(impl);
    return std::make_shared<QueueWrapper>(std::move(impl));
}

int GetQueueThreadCountForTesting(const std::shared_ptr<Queue>& queue) {
    // Both kinds are tried because a task's queue link leads to the implementation and not to the
    // wrapper. A null pointer gives 0.
    if (auto wrapper = std::dynamic_pointer_cast<QueueWrapper>(queue)) return wrapper->Impl().ThreadCount();
    if (auto impl = std::dynamic_pointer_cast<QueueImpl>(queue)) return impl->ThreadCount();
    return 0;
}

// --- Queue::Task -------------------------------------------------------------------------------------

Queue::Task::Task(NotificationStyle style) : mNotificationStyle(style) {}

Queue::Task::~Task() = default;

void Queue::Task::TaskCancel() {
    std::shared_ptr<Queue> queue;
    {
        LockGuard<Task> guard(*this);
        if (mCancelled.load()) return;
        mCancelled.store(true);
        queue = mQueue.lock();
    }
    // Called after the task's lock is released. Schedule takes a task's lock while holding the
    // queue's mutex, so holding them the other way round here could deadlock.
    if (auto impl = std::dynamic_pointer_cast<QueueImpl>(queue)) impl->ForgetCancelledTask(*this);
}

bool Queue::Task::TaskIsCancelled() const { return mCancelled.load(); }

Queue::TaskPriority Queue::Task::TaskGetPriority() const { return mPriority.load(); }

void Queue::Task::TaskSetPriority(TaskPriority priority) {
    std::shared_ptr<Queue> queue;
    {
        LockGuard<Task> guard(*this);
        // An unchanged priority returns here, so the task keeps its place in its list.
        if (priority == mPriority.load()) return;
        mPriority.store(priority);
        queue = mQueue.lock();
    }
    if (auto impl = std::dynamic_pointer_cast<QueueImpl>(queue)) impl->MoveToItsPriority(*this);
}

std::shared_ptr<Queue> Queue::Task::TaskGetQueue() const {
    LockGuard<Task> guard(*this);
    // Null before scheduling, after the task has finished or been cancelled, and once the queue is
    // gone.
    return mQueue.lock();
}

void Queue::Task::TaskPerformOnOwnerThread() {}

void Queue::Task::TaskChangeWeakSelf(const std::shared_ptr<Task>& self) {
    LockGuard<Task> guard(*this);
    mWeakSelf = self;
}

void Queue::Task::TaskChangeQueue(const std::shared_ptr<Queue>& queue) {
    LockGuard<Task> guard(*this);
    // Kept as a weak reference, so a task does not keep its queue alive.
    mQueue = queue;
}

}  // namespace assetra::thread
