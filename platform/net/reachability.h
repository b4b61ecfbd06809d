#pragma once
// Network reachability of the internet connection: whether there is a route out, and whether it goes over a
// local network (the desktop's stand-in for Wi-Fi) or only over a mobile interface. A monitor posts
// kReachabilityChangedNotification, with itself as the object, on the main run loop whenever its status
// changes while its notifier runs.

#include <functional>
#include <memory>
#include <mutex>

#include "platform/foundation/object.h"

namespace net {

enum NetworkStatus : int {
    NotReachable = 0,
    ReachableViaWiFi = 1,
    ReachableViaWWAN = 2,
};

inline constexpr const char* kReachabilityChangedNotification = "kNetworkReachabilityChangedNotification";

// Where the status comes from: the system's interfaces and routes, or a fake that tests drive.
class ReachabilitySource {
public:
    virtual ~ReachabilitySource() = default;
    virtual NetworkStatus currentStatus() = 0;
    // From now on `changed` is called, on any thread, when the status may have changed.
    virtual void startWatching(std::function<void()> changed) = 0;
    virtual void stopWatching() = 0;
};

class Reachability : public ns::Object {
public:
    // A monitor of the internet route, over the default source.
    static std::shared_ptr<Reachability> reachabilityForInternetConnection();
    static std::shared_ptr<Reachability> reachabilityWithSource(std::shared_ptr<ReachabilitySource> source);
    // Replaces the source that reachabilityForInternetConnection uses (nullptr: the system's again), so that
    // monitors made deep inside other code read a fake in tests.
    static void setDefaultSourceForTesting(std::shared_ptr<ReachabilitySource> source);

    explicit Reachability(std::shared_ptr<ReachabilitySource> source);
    ~Reachability() override;

    NetworkStatus currentReachabilityStatus() const;
    // Main thread. True when the notifier runs.
    bool startNotifier();
    void stopNotifier();

private:
    void sourceChanged();

    std::shared_ptr<ReachabilitySource> source_;
    bool notifying_ = false;
    NetworkStatus lastStatus_ = NotReachable;
};

}  // namespace net
