#pragma once
// A pool of long-lived worker threads fed from a three-level priority queue. A task's worker-thread
// work runs on a worker; then, when the task asks for it, its owner-thread step runs through the
// queue's dispatcher on the thread that created the queue.

#include <atomic>
#include <cstdint>
#include <memory>

#include "assetkit/core/thread/dispatcher.h"
#include "assetkit/core/thread/lockable.h"

namespace assetra::thread {

class Queue {
public:
    // Any value of 3 or more is served as low.
    enum TaskPriority : std::uint32_t {
        kTaskPriorityLow = 0,
        kTaskPriorityNormal = 1,
        kTaskPriorityHigh = 2,
    };

    enum State : std::int32_t {
        kStateSuspended = 0,
        kStateRunning = 1,  // any value but kStateSuspended resumes
    };

    class Task : public Lockable {
    public:
        enum NotificationStyle : std::int32_t {
            kNotifyNone = 0,          // no owner-thread step
            kNotifyAsynchronous = 1,  // owner-thread step posted; the worker goes on
            kNotifySynchronous = 2,   // owner-thread step posted; the worker waits until it ran
        };

        explicit Task(NotificationStyle style);
        ~Task() override;

        // A pending task leaves its queue and never runs; a running one only has its flag set.
        virtual void TaskCancel();
        virtual bool TaskIsCancelled() const;
        virtual TaskPriority TaskGetPriority() const;
        // A pending task moves behind the other tasks of its new level.
        virtual void TaskSetPriority(TaskPriority priority);
        // The queue the task is pending or running in; empty otherwise.
        virtual std::shared_ptr<Queue> TaskGetQueue() const;
        // A fixed name of the task's kind; the worker carries it as its name while the task runs.
        virtual const char* TaskIdentifier() const = 0;
        virtual void TaskPerformOnWorkerThread() = 0;
        virtual void TaskPerformOnOwnerThread();

        void TaskChangeWeakSelf(const std::shared_ptr<Task>& self);
        void TaskChangeQueue(const std::shared_ptr<Queue>& queue);
        NotificationStyle TaskGetNotificationStyle() const { return mNotificationStyle; }

    private:
        std::weak_ptr<Task> mWeakSelf;
        std::weak_ptr<Queue> mQueue;
        std::atomic<TaskPriority> mPriority{kTaskPriorityNormal};
        std::atomic<bool> mCancelled{false};
        const NotificationStyle mNotificationStyle;
    };

    using ThreadNotifier = void (*)();

    // A queue whose owner-thread steps run on the calling thread. Starts no thread until work comes;
    // the notifiers (either may be null) run once at the start and the end of every worker thread.
    // The queue is terminated when its last outside owner lets go.
    static std::shared_ptr<Queue> Create(ThreadNotifier threadBegin, ThreadNotifier threadEnd);

    virtual ~Queue() = default;
    // A null task, or any task once the queue is terminated, is ignored.
    virtual void Schedule(const std::shared_ptr<Task>& task) = 0;
    // Empty once terminated.
    virtual std::shared_ptr<Dispatcher> GetDispatcher() = 0;
    // About pending tasks only; running ones do not count.
    virtual bool IsEmpty() = 0;
    virtual unsigned GetTaskCount() = 0;
    virtual unsigned GetMaximumPoolSize() = 0;
    // 0 is ignored. Surplus workers end as they next look for work.
    virtual void SetMaximumPoolSize(unsigned size) = 0;
    virtual void SuspendResume(State state) = 0;
    virtual bool IsSuspended() = 0;
    // Cancels every pending and running task and drops the owner-thread steps still to come; running
    // tasks finish their worker-thread work. Final.
    virtual void Terminate() = 0;
    virtual bool IsTerminated() = 0;
};

// The number of worker threads the queue counts as alive (tests only).
int GetQueueThreadCountForTesting(const std::shared_ptr<Queue>& queue);

}  // namespace assetra::thread
