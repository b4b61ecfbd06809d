#pragma once
// The queue a picker screen runs its network tasks on, handing out task ids (from 1; 0 for an untracked
// task) by which the screen cancels a task or changes its priority. When the application quits, every
// task is cancelled, so that none keeps waiting on the network. Main thread.

#include <cstdint>
#include <memory>

#include "assetkit/source/network/network_task.h"
#include "assetkit/source/network/operation_queue.h"
#include "assetkit/source/network/task_proxy.h"
#include "platform/foundation/observer_token.h"

namespace assetra::mui::cloud {

class NetworkQueue {
public:
    // One operation at a time until told otherwise.
    NetworkQueue();
    // Cancels every task; each still ends (or is deleted) on the main thread.
    ~NetworkQueue();
    NetworkQueue(const NetworkQueue&) = delete;
    NetworkQueue& operator=(const NetworkQueue&) = delete;

    // 0 is ignored.
    void ChangeConcurrentOperationCount(unsigned int count);

    // Queues the task. A tracked task takes the id of `reuse` when given, else the next id; an untracked
    // one has id 0. Callers read the id from the proxy.
    std::shared_ptr<TavexAssetraGenericNetworkTaskProxy> AddGenericTask(
        std::unique_ptr<GenericNetworkTask> task, bool tracked,
        const std::shared_ptr<TavexAssetraGenericNetworkTaskProxy>& reuse = nullptr);

    // An id no registered task has, or 0, does nothing.
    void Cancel(unsigned long taskIdentifier);
    // The platform's operation priorities (-8, -4, 0, 4, 8).
    void ChangePriority(unsigned long taskIdentifier, int priority);

    const std::shared_ptr<TavexAssetraOperationQueue>& GetQueue() const { return mQueue; }

private:
    std::shared_ptr<TavexAssetraOperationQueue> mQueue;
    std::uint32_t mLastTaskIdentifier = 0;
    ns::ObserverToken mTermination;
};

}  // namespace assetra::mui::cloud
