#pragma once
// The operations that run one picker network task each on the picker's operation queue, report its
// transfer progress to the main thread and end it there. A task is always destroyed on the main thread:
// by its end, or, when its operation goes away without ending it, by a deletion posted there.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "assetkit/source/network/network_task.h"
#include "platform/foundation/operation_queue.h"

class TavexAssetraOperationQueue;

// What a transfer tells about its progress (any thread).
class TavexAssetraCloudNetworkTaskProxyProgress {
public:
    virtual ~TavexAssetraCloudNetworkTaskProxyProgress() = default;
    virtual void progressInfo(std::uint64_t current, std::uint64_t total) = 0;
};

class TavexAssetraNetworkTaskProxy : public ns::Operation, public TavexAssetraCloudNetworkTaskProxyProgress {
public:
    using NetworkTask = assetra::mui::cloud::NetworkTask;

    // Registered with `owner` when `taskIdentifier` is not 0 (0: untracked).
    static std::shared_ptr<TavexAssetraNetworkTaskProxy> make(std::unique_ptr<NetworkTask> task,
                                                              unsigned long taskIdentifier,
                                                              const std::shared_ptr<TavexAssetraOperationQueue>& owner);
    ~TavexAssetraNetworkTaskProxy() override;

    // 0 once the proxy has completed or been cancelled, or when it was never tracked.
    unsigned long task_id() const { return mTaskId.load(); }
    int result_type() const { return mResultType.load(); }
    void setResult_type(int result) { mResultType.store(result); }
    std::shared_ptr<TavexAssetraOperationQueue> owner() const;
    std::uint64_t progress_expected() const { return mProgressExpected.load(); }
    std::uint64_t progress_current() const { return mProgressCurrent.load(); }

    // Any thread: stores the counts and posts the task's status step, while the proxy is registered.
    void progressInfo(std::uint64_t current, std::uint64_t total) override;

    // Leaves the owner's table at once, then cancels the operation. A task that has not run yet never
    // runs its worker step; its end still comes, reporting the cancellation.
    void cancel();

protected:
    TavexAssetraNetworkTaskProxy(std::unique_ptr<NetworkTask> task, unsigned long taskIdentifier,
                                 const std::shared_ptr<TavexAssetraOperationQueue>& owner);
    static void initialize(const std::shared_ptr<TavexAssetraNetworkTaskProxy>& proxy);

    NetworkTask* task() const { return mTask.get(); }
    // Main thread: the task's end, at most once.
    void MainThreadFinalize();

private:
    void MainThreadStatus();
    // Takes the proxy out of its owner's table (once).
    void leaveOwner();

    std::unique_ptr<NetworkTask> mTask;
    std::atomic<unsigned long> mTaskId;
    std::atomic<int> mResultType{NetworkTask::kResultOther};
    mutable std::mutex mMutex;  // the pair (task id, owner)
    std::shared_ptr<TavexAssetraOperationQueue> mOwner;
    std::atomic<std::uint64_t> mProgressExpected{0};
    std::atomic<std::uint64_t> mProgressCurrent{0};
};

class TavexAssetraGenericNetworkTaskProxy : public TavexAssetraNetworkTaskProxy {
public:
    static std::shared_ptr<TavexAssetraGenericNetworkTaskProxy> make(
        std::unique_ptr<assetra::mui::cloud::GenericNetworkTask> task, unsigned long taskIdentifier,
        const std::shared_ptr<TavexAssetraOperationQueue>& owner);

    // Worker thread: the task's worker step unless cancelled, then its end on the main thread, waited for.
    void main() override;

private:
    using TavexAssetraNetworkTaskProxy::TavexAssetraNetworkTaskProxy;
};

// Destroys a task on the main thread, dropping whatever its destructor throws.
class TavexAssetraMainThreadDeleter {
public:
    static void DeleteTask(assetra::mui::cloud::NetworkTask* task);
};
