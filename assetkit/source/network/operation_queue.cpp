/*
 * Keeps a table from task ids to weakly held proxies beside the platform queue. ProxyCreated adds
 * an entry and ProxyCompleted removes it; Cancel and ChangePriority look a proxy up through find
 * and act on it while holding the lock.
 */
#include "assetkit/source/network/operation_queue.h"

#include <algorithm>

#include "assetkit/source/network/task_proxy.h"

std::shared_ptr<TavexAssetraOperationQueue> TavexAssetraOperationQueue::make() {
    return std::make_shared<TavexAssetraOperationQueue>();
}

void TavexAssetraOperationQueue::ProxyCreated(const std::shared_ptr<TavexAssetraNetworkTaskProxy>& proxy) {
    std::lock_guard lock(mMutex);
    // Untracked proxies share id 0, so they stay out of the table and cannot be found by id.
    if (!proxy || proxy->task_id() == 0) return;
    mDynamicItems.push_back({proxy->task_id(), proxy.get(), proxy});
}

void TavexAssetraOperationQueue::ProxyCompleted(const TavexAssetraNetworkTaskProxy* proxy) {
    std::lock_guard lock(mMutex);
    // Matching by address rather than id picks the right entry when a reused id appears twice, and
    // works even if the weak pointer has expired.
    auto found = std::find_if(mDynamicItems.begin(), mDynamicItems.end(),
                              [proxy](const QueueItemInfo& item) { return item.identity == proxy; });
    if (found != mDynamicItems.end()) mDynamicItems.erase(found);
}

// The caller must hold mMutex. The result is null when the proxy is already gone.
std::shared_ptr<TavexAssetraNetworkTaskProxy> TavexAssetraOperationQueue::find(unsigned long taskIdentifier) const {
    if (taskIdentifier == 0) return nullptr;
    for (const auto& item : mDynamicItems)
        if (item.taskIdentifier == taskIdentifier) return item.proxy.lock();
    return nullptr;
}

void TavexAssetraOperationQueue::Cancel(unsigned long taskIdentifier) {
    std::lock_guard lock(mMutex);
    auto proxy = find(taskIdentifier);
    if (proxy && !proxy->isCancelled()) proxy->cancel();
}

void TavexAssetraOperationQueue::ChangePriority(unsigned long taskIdentifier, int priority) {
    std::lock_guard lock(mMutex);
    auto proxy = find(taskIdentifier);
    if (proxy && !proxy->isCancelled()) proxy->setQueuePriority(priority);
}

void TavexAssetraOperationQueue::CancelAllProxies() {
    // Walks the platform queue's operations, not the table, so untracked proxies are cancelled as
    // well.
    for (const auto& operation : operations()) {
        if (auto proxy = std::dynamic_pointer_cast<TavexAssetraNetworkTaskProxy>(operation))
            proxy->cancel();
        else
            operation->cancel();
    }
}

std::size_t TavexAssetraOperationQueue::TrackedCountForTesting() const {
    std::lock_guard lock(mMutex);
    return mDynamicItems.size();
}
