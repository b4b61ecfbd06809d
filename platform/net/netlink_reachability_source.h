#pragma once
// The system's reachability, read from the kernel's routing table over netlink: reachable when a default route
// leads out through an interface that is up and running; through a mobile interface only (wwan, ppp and the
// like) counts as mobile. Changes of links, addresses and routes are watched on a thread of its own.

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/reachability.h"

namespace net {

// An interface that a default route leaves through.
struct RouteInterface {
    std::string name;
    bool upAndRunning = false;
    bool loopback = false;
    bool mobile = false;
};

// The decision itself: a usable non-mobile route gives Wi-Fi, usable mobile routes only give mobile.
NetworkStatus statusForDefaultRoutes(const std::vector<RouteInterface>& interfaces);
// Mobile: the kernel calls the device "wwan", it is a point-to-point link (ARPHRD_PPP), or its name is one
// that mobile modems get ("wwan0", "wwp0s20f0u6", "ppp0").
bool isMobileInterface(const std::string& name, const std::string& deviceType, int hardwareType);

class NetlinkReachabilitySource : public ReachabilitySource {
public:
    NetlinkReachabilitySource() = default;
    ~NetlinkReachabilitySource() override;

    NetworkStatus currentStatus() override;
    void startWatching(std::function<void()> changed) override;
    void stopWatching() override;

private:
    std::thread watcher_;
    int wakeFd_ = -1;
};

}  // namespace net
