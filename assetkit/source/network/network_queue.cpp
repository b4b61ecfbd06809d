/*
 * Wraps an operation queue for one screen: AddGenericTask gives a task its id, wraps it in a proxy
 * and queues it, and Cancel and ChangePriority pass that id on to the queue. Both application
 * termination and destruction cancel all proxies.
 */
#include "assetkit/source/network/network_queue.h"

#include "platform/foundation/notification_center.h"
#include "platform/uikit/application.h"

namespace assetra::mui::cloud {

NetworkQueue::NetworkQueue() : mQueue(TavexAssetraOperationQueue::make()) {
    mQueue->setMaxConcurrentOperationCount(1);
    // The observer holds the queue weakly, so it does not keep the queue alive past the
    // destructor's reset.
    mTermination = ns::NotificationCenter::defaultCenter()->addObserver(
        ui::ApplicationWillTerminateNotification, nullptr,
        [queue = std::weak_ptr<TavexAssetraOperationQueue>(mQueue)](const ns::Notification&) {
            if (const auto running = queue.lock()) running->CancelAllProxies();
        });
}

NetworkQueue::~NetworkQueue() {
    // Each cancelled proxy lets go of the queue at once, so the queue ends here, on the main thread,
    // serving the ends its running tasks wait for.
    mQueue->CancelAllProxies();
    mQueue.reset();
}

void NetworkQueue::ChangeConcurrentOperationCount(unsigned int count) {
    if (count == 0) return;
    mQueue->setMaxConcurrentOperationCount(static_cast<int>(count));
}

std::shared_ptr<TavexAssetraGenericNetworkTaskProxy> NetworkQueue::AddGenericTask(
    std::unique_ptr<GenericNetworkTask> task, bool tracked,
    const std::shared_ptr<TavexAssetraGenericNetworkTaskProxy>& reuse) {
    unsigned long identifier = 0;
    if (tracked) {
        if (reuse) {
            // A follow-up task under the same id stays reachable by the id the screen already
            // holds. For an untracked task `reuse` is ignored.
            identifier = reuse->task_id();
        } else {
            // Incrementing first makes the first id 1, leaving 0 to mean untracked.
            identifier = ++mLastTaskIdentifier;
        }
    }
    auto proxy = TavexAssetraGenericNetworkTaskProxy::make(std::move(task), identifier, mQueue);
    mQueue->addOperation(proxy);
    return proxy;
}

void NetworkQueue::Cancel(unsigned long taskIdentifier) { mQueue->Cancel(taskIdentifier); }

void NetworkQueue::ChangePriority(unsigned long taskIdentifier, int priority) {
    mQueue->ChangePriority(taskIdentifier, priority);
}

}  // namespace assetra::mui::cloud
