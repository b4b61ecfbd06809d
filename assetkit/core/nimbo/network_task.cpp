/*
 * Carries one request from scheduling to completion across two threads. ScheduleTask ties the task
 * to a connection, a worker runs Perform through TaskPerformOnWorkerThread, and
 * TaskPerformOnOwnerThread finalises and tells the connection. Cancel can cut in by marking the
 * result, aborting the current request and posting its own finishing step. The task's lock covers
 * the headers, progress and current request, and is let go before host functions or the request's
 * Cancel are called. ChangeWeakSelf has to come before ScheduleTask, which hands on the reference
 * it stores.
 */
#include "assetkit/core/nimbo/network_task.h"

#include "assetkit/core/nimbo/connection_impl.h"
#include "assetkit/core/nimbo/exception_impl.h"
#include "assetkit/core/nimbo/resource_provider.h"

namespace assetra::nimbo {

namespace {

using TaskLock = thread::LockGuard<thread::Queue::Task>;

// The latest progress, carried to the main thread; a task gone by then gets nothing.
class ProgressInfoMainThreadTask : public thread::Dispatcher::Task {
public:
    explicit ProgressInfoMainThreadTask(const std::weak_ptr<NetworkTask>& task) : mTask(task) {}
    void DispatcherTaskPerform() override {
        if (std::shared_ptr<NetworkTask> task = mTask.lock()) task->InvokeProgressNotifierFromMainThread();
    }

private:
    std::weak_ptr<NetworkTask> mTask;
};

// Finishes a cancelled task on the main thread without waiting for its worker step to unwind.
class TaskCancellationMainThreadTask : public thread::Dispatcher::Task {
public:
    // Holds the task weakly, so a pending cancellation doesn't keep an abandoned task alive.
    explicit TaskCancellationMainThreadTask(const std::weak_ptr<NetworkTask>& task) : mTask(task) {}
    void DispatcherTaskPerform() override {
        if (std::shared_ptr<NetworkTask> task = mTask.lock()) task->TaskPerformOnOwnerThread();
    }

private:
    std::weak_ptr<NetworkTask> mTask;
};

}  // namespace

NetworkTask::NetworkTask(Priority priority, double networkTimeout, ProgressNotifier progressNotifier)
    : thread::Queue::Task(kNotifySynchronous),
      mPriority(priority),
      mNetworkTimeout(networkTimeout < 0 ? 0 : networkTimeout),
      mProgressNotifier(std::move(progressNotifier)) {}

// Stores the reference here and in the queue's task base. Both are meant to be weak views of the
// owner's pointer, since a strong one held by the task would keep it alive for good.
void NetworkTask::ChangeWeakSelf(const std::shared_ptr<NetworkTask>& self) {
    Require(self.get() == this);
    {
        TaskLock guard(*this);
        mWeakSelf = self;
    }
    TaskChangeWeakSelf(std::static_pointer_cast<thread::Queue::Task>(self));
}

bool NetworkTask::ScheduleTask(const std::shared_ptr<Connection>& connection) {
    std::shared_ptr<ConnectionImpl> impl = std::dynamic_pointer_cast<ConnectionImpl>(connection);
    return impl ? ScheduleTask(impl) : false;
}

bool NetworkTask::ScheduleTask(const std::shared_ptr<ConnectionImpl>& connection) {
    if (!connection) return false;
    std::shared_ptr<NetworkTask> self;
    {
        TaskLock guard(*this);
        self = mWeakSelf.lock();
        // The check and the store share one lock, so of two simultaneous calls just one can claim
        // the task.
        if (mConnection.load().lock()) return false;
        mConnection.store(connection);
    }
    // The connection is stored before this call because a worker may start at once and looks it up
    // through LiveConnection.
    const bool scheduled = connection->ScheduleTask(std::static_pointer_cast<nimbo::Task>(self));
    if (!scheduled) {
        TaskLock guard(*this);
        // Gives up the claim, so that a refused task can be scheduled again.
        mConnection.reset();
    }
    return scheduled;
}

std::shared_ptr<nimbo::Task> NetworkTask::GetTaskPtr() const {
    TaskLock guard(*this);
    return mWeakSelf.lock();
}

// Takes no lock of its own, which lets callers use it while they hold the task's lock.
std::shared_ptr<ConnectionImpl> NetworkTask::LiveConnection() const {
    std::shared_ptr<ConnectionImpl> connection = mConnection.load().lock();
    return connection && connection->IsLive() ? connection : nullptr;
}

bool NetworkTask::MayInvokeHostNotifiers() const { return LiveConnection() != nullptr; }

std::shared_ptr<const network::HeaderMap> NetworkTask::GetResponseHeaders() const {
    TaskLock guard(*this);
    return mResponseHeaders;
}

void NetworkTask::ChangePriority(Priority priority) {
    // The exchange returns the old priority, so setting the same one again doesn't reach the
    // queue.
    if (mPriority.exchange(priority) == priority) return;
    TaskSetPriority(priority == kPriorityLow ? thread::Queue::kTaskPriorityLow : thread::Queue::kTaskPriorityNormal);
}

NetworkTask::Timestamps NetworkTask::GetTimestamps() const {
    TaskLock guard(*this);
    return mTimestamps;
}

void NetworkTask::ChangeResult(Result result) {
    TaskLock guard(*this);
    // Cancellation sticks: when an aborted Perform returns kResultFailed afterwards, the result
    // remains kResultCancelled.
    if (mResult.load() != kResultCancelled) mResult.store(result);
}

void NetworkTask::TaskPerformOnWorkerThread() {
    if (IsCancelled()) return;
    std::shared_ptr<ResourceProviderImpl> provider;
    {
        TaskLock guard(*this);
        if (std::shared_ptr<ConnectionImpl> connection = LiveConnection())
            provider = connection->GetResourceProviderImpl();
    }
    // With the connection gone or no longer live there is nothing to send through, and the task
    // ends as cancelled, not failed.
    if (!provider) {
        ChangeResult(kResultCancelled);
        return;
    }
    Result result = kResultFailed;
    try {
        result = Perform(*provider);
    } catch (...) {
        // A broken precondition inside the request is a failure of this task, not of the worker.
        result = kResultFailed;
    }
    ChangeResult(result);
}

void NetworkTask::TaskPerformOnOwnerThread() {
    // A cancellation and the worker's hand-over can both arrive here; the second one stops at this
    // flag.
    if (mFinalised) return;
    mFinalised = true;
    std::shared_ptr<ConnectionImpl> connection;
    ProgressNotifier released;
    {
        TaskLock guard(*this);
        connection = mConnection.load().lock();
        // Taking the notifier before finalising means that a progress hand-over still waiting
        // finds it empty, so no progress follows the completion.
        released = std::move(mProgressNotifier);
        mProgressNotifier = nullptr;
    }
    released = nullptr;  // the host's function goes outside the lock
    // Exceptions end here so that TaskCompleted is still reached.
    try {
        MainThreadFinalize();
    } catch (...) {
    }
    if (connection) connection->TaskCompleted(mWeakSelf);
}

void NetworkTask::Cancel() {
    std::shared_ptr<thread::Dispatcher> dispatcher;
    std::shared_ptr<network::HttpRequest> request;
    bool wasCancelled = true;
    {
        TaskLock guard(*this);
        // A repeated call finds the result already set, leaves request and dispatcher empty, and
        // posts no second finishing step.
        if (mResult.load() != kResultCancelled) {
            wasCancelled = false;
            if (std::shared_ptr<ConnectionImpl> connection = LiveConnection())
                dispatcher = connection->GetTaskDispatcher();
            request = mCurrentRequest;
            mResult.store(kResultCancelled);
        }
    }
    if (request) request->Cancel();
    // Comes before the finishing step is posted, because finalisers ask IsCancelled to decide
    // whether to hand out their outputs.
    TaskCancel();
    if (!wasCancelled && dispatcher) {
        std::weak_ptr<NetworkTask> self;
        {
            TaskLock guard(*this);
            self = mWeakSelf;
        }
        dispatcher->ScheduleTask(std::make_shared<TaskCancellationMainThreadTask>(self),
                                 thread::Dispatcher::kScheduleAsynchronous);
    }
}

void NetworkTask::ChangeResponseHeaders(const network::HeaderMap& headers) {
    // The copy is made before locking. After the swap it holds the old map, which is released once
    // the guard, declared later, has unlocked.
    auto copy = std::make_shared<const network::HeaderMap>(headers);
    TaskLock guard(*this);
    std::swap(mResponseHeaders, copy);
}

void NetworkTask::ChangeHttpRequest(const std::shared_ptr<network::HttpRequest>& request) {
    // Declared before the guard for the same reason: the replaced request is let go outside the
    // lock.
    std::shared_ptr<network::HttpRequest> replaced = request;
    TaskLock guard(*this);
    std::swap(mCurrentRequest, replaced);
}

void NetworkTask::OnRequestBegin(const std::shared_ptr<network::HttpRequest>&) {}

void NetworkTask::OnRequestEnd(const std::shared_ptr<network::HttpRequest>&, double) {}

void NetworkTask::OnResponseReceived(const std::shared_ptr<network::HttpRequest>&,
                                     const std::shared_ptr<const network::HttpResponse>&, double) {}

void NetworkTask::OnDataReceived(const std::shared_ptr<network::HttpRequest>&, const ProgressInfo& progress, double) {
    InvokeProgressNotifier(progress.mBytesElapsed, progress.mBytesTotal);
}

void NetworkTask::OnDataSent(const std::shared_ptr<network::HttpRequest>&, const ProgressInfo& progress, double) {
    InvokeProgressNotifier(progress.mBytesElapsed, progress.mBytesTotal);
}

void NetworkTask::InvokeProgressNotifier(std::uint64_t transferred, std::uint64_t expected) {
    std::shared_ptr<thread::Dispatcher> dispatcher;
    std::weak_ptr<NetworkTask> self;
    {
        TaskLock guard(*this);
        // Uploads and downloads share these totals, and neither goes backwards: after 1000 bytes
        // sent, a report of 200 received leaves 1000.
        mProgress.mBytesTransferred = std::max(mProgress.mBytesTransferred, transferred);
        mProgress.mBytesExpected = std::max(mProgress.mBytesExpected, expected);
        if (mProgressNotifier && !mProgressPending) {
            if (std::shared_ptr<ConnectionImpl> connection = LiveConnection())
                dispatcher = connection->GetTaskDispatcher();
        }
        self = mWeakSelf;
    }
    // An unknown total is recorded but not announced.
    if (!dispatcher || expected == 0) return;
    {
        TaskLock guard(*this);
        // Set before posting, since the main thread may run the hand-over at once and clear the
        // flag; setting it afterwards could leave it stuck.
        mProgressPending = true;
    }
    if (!dispatcher->ScheduleTask(std::make_shared<ProgressInfoMainThreadTask>(self),
                                  thread::Dispatcher::kScheduleAsynchronous)) {
        TaskLock guard(*this);
        // Lets the next report try again after a refused post.
        mProgressPending = false;
    }
}

void NetworkTask::InvokeProgressNotifierFromMainThread() {
    if (!MayInvokeHostNotifiers()) return;
    ProgressNotifier notifier;
    TransferProgressInfo progress;
    bool deliver = false;
    {
        TaskLock guard(*this);
        notifier = mProgressNotifier;
        deliver = static_cast<bool>(notifier) && mResult.load() < kResultCancelled;
        // Cleared together with the snapshot: a later update can post a new hand-over, and an
        // earlier one is already in the copy.
        mProgressPending = false;
        progress = mProgress;
    }
    if (!deliver) return;
    try {
        // Runs on a copy without the lock, so the host may call back into the task.
        notifier(GetTaskPtr(), progress);
    } catch (...) {
    }
}

}  // namespace assetra::nimbo
