/*
 * Turns a source's "something may have changed" calls into notifications about real changes of
 * status. The source may call from any thread, so the callback only posts to the main run loop,
 * where the status is read again and compared with the last one known. A monitor takes its source
 * when it is made, so replacing the default source affects only monitors created afterwards.
 */
#include "platform/net/reachability.h"

#include "platform/foundation/notification_center.h"
#include "platform/foundation/run_loop.h"
#include "platform/net/netlink_reachability_source.h"

namespace net {

namespace {

std::mutex& defaultSourceMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<ReachabilitySource>& defaultSourceOverride() {
    static std::shared_ptr<ReachabilitySource> source;
    return source;
}

}  // namespace

std::shared_ptr<Reachability> Reachability::reachabilityForInternetConnection() {
    std::shared_ptr<ReachabilitySource> source;
    {
        std::lock_guard lock(defaultSourceMutex());
        source = defaultSourceOverride();
    }
    if (!source) source = std::make_shared<NetlinkReachabilitySource>();
    return reachabilityWithSource(std::move(source));
}

std::shared_ptr<Reachability> Reachability::reachabilityWithSource(std::shared_ptr<ReachabilitySource> source) {
    return std::make_shared<Reachability>(std::move(source));
}

void Reachability::setDefaultSourceForTesting(std::shared_ptr<ReachabilitySource> source) {
    std::lock_guard lock(defaultSourceMutex());
    defaultSourceOverride() = std::move(source);
}

Reachability::Reachability(std::shared_ptr<ReachabilitySource> source) : source_(std::move(source)) {}

Reachability::~Reachability() {
    if (notifying_) source_->stopWatching();
}

NetworkStatus Reachability::currentReachabilityStatus() const { return source_->currentStatus(); }

bool Reachability::startNotifier() {
    if (notifying_) return true;
    notifying_ = true;
    lastStatus_ = source_->currentStatus();
    // The watcher and the posted block hold only a weak reference, so neither keeps a monitor
    // alive, and a block that runs after its destruction does nothing.
    std::weak_ptr<Reachability> weakSelf = std::static_pointer_cast<Reachability>(shared_from_this());
    source_->startWatching([weakSelf] {
        ns::RunLoop::main().post([weakSelf] {
            if (auto self = weakSelf.lock()) self->sourceChanged();
        });
    });
    return true;
}

void Reachability::stopNotifier() {
    if (!notifying_) return;
    notifying_ = false;
    source_->stopWatching();
}

void Reachability::sourceChanged() {
    // A block posted before stopNotifier() can still run after it; this check keeps it from
    // notifying.
    if (!notifying_) return;
    NetworkStatus status = source_->currentStatus();
    if (status == lastStatus_) return;
    lastStatus_ = status;
    ns::NotificationCenter::defaultCenter()->post(kReachabilityChangedNotification, shared_from_this());
}

}  // namespace net
