#pragma once
// A reachability source whose status a test sets, for code that watches the network.

#include <functional>
#include <mutex>
#include <thread>

#include "platform/net/reachability.h"

namespace testing_support {

class FakeReachabilitySource : public net::ReachabilitySource {
public:
    net::NetworkStatus currentStatus() override {
        std::lock_guard lock(mutex_);
        return status_;
    }
    void startWatching(std::function<void()> changed) override {
        std::lock_guard lock(mutex_);
        changed_ = std::move(changed);
    }
    void stopWatching() override {
        std::lock_guard lock(mutex_);
        changed_ = nullptr;
    }
    // Sets the status and reports the change on the calling thread.
    void set(net::NetworkStatus status) {
        if (auto changed = store(status)) changed();
    }
    // Sets the status and reports the change from a thread of its own, as the system's watcher does.
    void change(net::NetworkStatus status) {
        if (auto changed = store(status)) std::thread(changed).join();
    }

private:
    std::function<void()> store(net::NetworkStatus status) {
        std::lock_guard lock(mutex_);
        status_ = status;
        return changed_;
    }

    std::mutex mutex_;
    net::NetworkStatus status_ = net::ReachableViaWiFi;
    std::function<void()> changed_;
};

}  // namespace testing_support
