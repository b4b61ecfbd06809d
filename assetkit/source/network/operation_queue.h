#pragma once
// The picker's operation queue: a platform operation queue that also knows its tracked proxies by task
// id, so a screen can cancel a task or change its priority by id. The table holds no proxy alive.

#include <memory>
#include <mutex>
#include <vector>

#include "platform/foundation/operation_queue.h"

class TavexAssetraNetworkTaskProxy;

class TavexAssetraOperationQueue : public ns::OperationQueue {
public:
    static std::shared_ptr<TavexAssetraOperationQueue> make();

    // Each under the queue's re-entrant lock, which a cancelled proxy takes again on the same thread.
    void ProxyCreated(const std::shared_ptr<TavexAssetraNetworkTaskProxy>& proxy);
    void ProxyCompleted(const TavexAssetraNetworkTaskProxy* proxy);
    void Cancel(unsigned long taskIdentifier);
    void ChangePriority(unsigned long taskIdentifier, int priority);
    // Cancels every proxy queued or running, each leaving the table.
    void CancelAllProxies();

    std::size_t TrackedCountForTesting() const;

private:
    struct QueueItemInfo {
        unsigned long taskIdentifier;
        const TavexAssetraNetworkTaskProxy* identity;
        std::weak_ptr<TavexAssetraNetworkTaskProxy> proxy;
    };

    std::shared_ptr<TavexAssetraNetworkTaskProxy> find(unsigned long taskIdentifier) const;

    mutable std::recursive_mutex mMutex;
    std::vector<QueueItemInfo> mDynamicItems;
};
