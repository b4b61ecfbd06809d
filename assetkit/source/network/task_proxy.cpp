/*
 * Carries a network task through its life as an operation: registration with the owning queue, the
 * worker step, progress reports, and the end on the main thread. The task id doubles as the sign
 * of being registered; leaving the owner sets it to 0, which also silences progress. Worker and
 * completion block both lead to the same finalizing step, and whichever comes first consumes the
 * task. Exceptions from a task's steps are swallowed so that the bookkeeping after them still
 * runs.
 */
#include "assetkit/source/network/task_proxy.h"

#include "assetkit/source/network/operation_queue.h"
#include "platform/foundation/run_loop.h"

TavexAssetraNetworkTaskProxy::TavexAssetraNetworkTaskProxy(std::unique_ptr<NetworkTask> task,
                                                           unsigned long taskIdentifier,
                                                           const std::shared_ptr<TavexAssetraOperationQueue>& owner)
    : mTask(std::move(task)), mTaskId(taskIdentifier), mOwner(owner) {}

std::shared_ptr<TavexAssetraNetworkTaskProxy> TavexAssetraNetworkTaskProxy::make(
    std::unique_ptr<NetworkTask> task, unsigned long taskIdentifier,
    const std::shared_ptr<TavexAssetraOperationQueue>& owner) {
    // A plain new, since the constructor is protected and out of reach of std::make_shared.
    std::shared_ptr<TavexAssetraNetworkTaskProxy> proxy(
        new TavexAssetraNetworkTaskProxy(std::move(task), taskIdentifier, owner));
    initialize(proxy);
    return proxy;
}

void TavexAssetraNetworkTaskProxy::initialize(const std::shared_ptr<TavexAssetraNetworkTaskProxy>& proxy) {
    // The platform queue never runs a cancelled operation's work; its end still has to reach the task,
    // so it comes once the operation has finished (a no-op when the worker already ended it).
    std::weak_ptr<TavexAssetraNetworkTaskProxy> weak = proxy;
    // A strong pointer in the proxy's own block would keep the proxy alive through itself.
    proxy->setCompletionBlock([weak] {
        if (auto self = weak.lock()) self->MainThreadFinalize();
    });
    if (proxy->task_id() != 0 && proxy->mOwner) proxy->mOwner->ProxyCreated(proxy);
}

TavexAssetraNetworkTaskProxy::~TavexAssetraNetworkTaskProxy() {
    leaveOwner();
    // A task still held at this point was never ended, and this thread may not be the one allowed
    // to delete it.
    if (mTask) {
        NetworkTask* task = mTask.release();
        ns::RunLoop::main().performOnMainThread([task] { TavexAssetraMainThreadDeleter::DeleteTask(task); });
    }
}

std::shared_ptr<TavexAssetraOperationQueue> TavexAssetraNetworkTaskProxy::owner() const {
    std::lock_guard lock(mMutex);
    return mOwner;
}

void TavexAssetraNetworkTaskProxy::leaveOwner() {
    std::shared_ptr<TavexAssetraOperationQueue> owner;
    {
        std::lock_guard lock(mMutex);
        // Id 0 means untracked or already left, so the owner is told of the completion at most
        // once.
        if (mTaskId.load() == 0) {
            mOwner.reset();
            return;
        }
        owner.swap(mOwner);
        mTaskId.store(0);
    }
    // Outside the proxy's lock: the queue's lock always comes first.
    if (owner) owner->ProxyCompleted(this);
}

void TavexAssetraNetworkTaskProxy::progressInfo(std::uint64_t current, std::uint64_t total) {
    if (mTaskId.load() == 0) return;
    mProgressExpected.store(total);
    mProgressCurrent.store(current);
    // The posted step holds the proxy, which could otherwise be gone before the main thread gets
    // to it.
    auto self = std::static_pointer_cast<TavexAssetraNetworkTaskProxy>(shared_from_this());
    ns::RunLoop::main().performOnMainThread([self] { self->MainThreadStatus(); });
}

void TavexAssetraNetworkTaskProxy::MainThreadStatus() {
    // A status step that runs after the end finds no task.
    if (!mTask) return;
    try {
        mTask->DispatchMainThreadStatus(this);
    } catch (...) {
    }
}

void TavexAssetraNetworkTaskProxy::MainThreadFinalize() {
    if (mTask) {
        try {
            // The task hears of its end before the proxy leaves the owner, so a tracked proxy that
            // was not cancelled still has its id here.
            mTask->DispatchMainThreadFinalize(isCancelled(), this);
        } catch (...) {
        }
    }
    leaveOwner();
    TavexAssetraMainThreadDeleter::DeleteTask(mTask.release());
}

void TavexAssetraNetworkTaskProxy::cancel() {
    // The id drops to 0 first, so progress is no longer posted even while the worker is still
    // transferring.
    leaveOwner();
    ns::Operation::cancel();
}

std::shared_ptr<TavexAssetraGenericNetworkTaskProxy> TavexAssetraGenericNetworkTaskProxy::make(
    std::unique_ptr<assetra::mui::cloud::GenericNetworkTask> task, unsigned long taskIdentifier,
    const std::shared_ptr<TavexAssetraOperationQueue>& owner) {
    std::shared_ptr<TavexAssetraGenericNetworkTaskProxy> proxy(
        new TavexAssetraGenericNetworkTaskProxy(std::move(task), taskIdentifier, owner));
    initialize(proxy);
    return proxy;
}

void TavexAssetraGenericNetworkTaskProxy::main() {
    auto* generic = static_cast<assetra::mui::cloud::GenericNetworkTask*>(task());
    if (!isCancelled() && generic) {
        try {
            // When the worker step throws, the result keeps its initial kResultOther.
            setResult_type(generic->DispatchPerform(this));
        } catch (...) {
        }
    }
    auto self = shared_from_this();
    ns::RunLoop::main().performOnMainThread([this, self] { MainThreadFinalize(); }, true);
}

void TavexAssetraMainThreadDeleter::DeleteTask(assetra::mui::cloud::NetworkTask* task) {
    try {
        delete task;
    } catch (...) {
    }
}
