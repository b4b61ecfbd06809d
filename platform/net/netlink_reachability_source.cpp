/*
 * Works out reachability from the kernel's default routes and watches for changes to them. A
 * status query dumps the routes, keeps the interfaces the default ones leave by, reads each
 * interface's flags and device type, and hands the list to a decision that makes no system calls.
 * Watching is separate: a thread sleeps on a netlink socket subscribed to link, address and route
 * changes and calls a callback that carries no status, so the receiver has to query again. The
 * thread closes the netlink socket itself, while the object keeps the eventfd that wakes the
 * thread to stop.
 */
#include "platform/net/netlink_reachability_source.h"

#include <net/if.h>
#include <net/if_arp.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <set>

namespace net {

namespace {

std::string readFirstLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// The uevent file holds KEY=value lines; "DEVTYPE=" is 8 characters, so "DEVTYPE=wwan" gives
// "wwan". A device without that line and a file that cannot be opened both give an empty string.
std::string deviceTypeOf(const std::string& name) {
    std::ifstream in("/sys/class/net/" + name + "/uevent");
    std::string line;
    while (std::getline(in, line)) {
        if (line.starts_with("DEVTYPE=")) return line.substr(8);
    }
    return {};
}

// Interface indexes of the default unicast routes of the main table, IPv4 and IPv6.
std::set<int> defaultRouteInterfaces() {
    std::set<int> indexes;
    int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0) return indexes;
    struct {
        nlmsghdr header;
        rtmsg message;
    } request{};
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(rtmsg));
    request.header.nlmsg_type = RTM_GETROUTE;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = 1;
    request.message.rtm_family = AF_UNSPEC;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(fd, &request, request.header.nlmsg_len, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) < 0) {
        ::close(fd);
        return indexes;
    }
    alignas(nlmsghdr) char buffer[32768];
    bool done = false;
    while (!done) {
        ssize_t length = ::recv(fd, buffer, sizeof buffer, 0);
        if (length <= 0) break;
        auto remaining = static_cast<unsigned>(length);
        for (auto* header = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(header, remaining);
             header = NLMSG_NEXT(header, remaining)) {
            // A dump can span several messages and several recv calls, and NLMSG_DONE ends it. An
            // error message ends it as well, and the interfaces found up to then are kept.
            if (header->nlmsg_type == NLMSG_DONE || header->nlmsg_type == NLMSG_ERROR) {
                done = true;
                break;
            }
            if (header->nlmsg_type != RTM_NEWROUTE) continue;
            auto* route = static_cast<rtmsg*>(NLMSG_DATA(header));
            // A destination prefix length of 0 marks a default route. The type check leaves out
            // defaults that lead nowhere, such as unreachable or blackhole routes.
            if (route->rtm_dst_len != 0 || route->rtm_type != RTN_UNICAST) continue;
            // rtm_table has only 8 bits; RTA_TABLE, where present, carries the full table id and
            // replaces it. That is why the table is compared only after the attributes have been
            // walked.
            unsigned table = route->rtm_table;
            std::vector<int> found;
            int attributesLength = static_cast<int>(RTM_PAYLOAD(header));
            for (auto* attribute = RTM_RTA(route); RTA_OK(attribute, attributesLength);
                 attribute = RTA_NEXT(attribute, attributesLength)) {
                if (attribute->rta_type == RTA_TABLE) {
                    std::memcpy(&table, RTA_DATA(attribute), sizeof table);
                } else if (attribute->rta_type == RTA_OIF) {
                    int index;
                    std::memcpy(&index, RTA_DATA(attribute), sizeof index);
                    found.push_back(index);
                } else if (attribute->rta_type == RTA_MULTIPATH) {
                    auto* hop = static_cast<rtnexthop*>(RTA_DATA(attribute));
                    int hopsLength = static_cast<int>(RTA_PAYLOAD(attribute));
                    while (RTNH_OK(hop, hopsLength)) {
                        found.push_back(hop->rtnh_ifindex);
                        // The length has to shrink before hop moves on, because it is taken from
                        // the current hop's rtnh_len.
                        hopsLength -= static_cast<int>(RTNH_ALIGN(hop->rtnh_len));
                        hop = RTNH_NEXT(hop);
                    }
                }
            }
            if (table == RT_TABLE_MAIN) indexes.insert(found.begin(), found.end());
        }
    }
    ::close(fd);
    return indexes;
}

}  // namespace

NetworkStatus statusForDefaultRoutes(const std::vector<RouteInterface>& interfaces) {
    // The order of the interfaces does not matter: a usable non-mobile one settles the answer, a
    // mobile one is only remembered. A running ppp0 followed by a running eth0 gives
    // ReachableViaWiFi; with eth0 down it gives ReachableViaWWAN.
    bool mobile = false;
    for (const auto& interface : interfaces) {
        if (!interface.upAndRunning || interface.loopback) continue;
        if (!interface.mobile) return ReachableViaWiFi;
        mobile = true;
    }
    return mobile ? ReachableViaWWAN : NotReachable;
}

bool isMobileInterface(const std::string& name, const std::string& deviceType, int hardwareType) {
    if (deviceType == "wwan" || hardwareType == ARPHRD_PPP) return true;
    return name.starts_with("wwan") || name.starts_with("wwp") || name.starts_with("ppp");
}

NetlinkReachabilitySource::~NetlinkReachabilitySource() { stopWatching(); }

NetworkStatus NetlinkReachabilitySource::currentStatus() {
    std::vector<RouteInterface> interfaces;
    int probe = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    for (int index : defaultRouteInterfaces()) {
        char name[IF_NAMESIZE] = {};
        // An interface may vanish between the route dump and this lookup; it is then left out.
        if (!if_indextoname(static_cast<unsigned>(index), name)) continue;
        RouteInterface interface;
        interface.name = name;
        ifreq request{};
        std::memcpy(request.ifr_name, name, std::strlen(name));
        // Without a probe socket, or when the ioctl fails, upAndRunning stays false and the
        // decision ignores the interface.
        if (probe >= 0 && ::ioctl(probe, SIOCGIFFLAGS, &request) == 0) {
            interface.upAndRunning = (request.ifr_flags & IFF_UP) && (request.ifr_flags & IFF_RUNNING);
            interface.loopback = request.ifr_flags & IFF_LOOPBACK;
        }
        int hardwareType = -1;
        if (auto text = readFirstLine("/sys/class/net/" + interface.name + "/type"); !text.empty()) {
            hardwareType = std::atoi(text.c_str());
        }
        interface.mobile = isMobileInterface(interface.name, deviceTypeOf(interface.name), hardwareType);
        interfaces.push_back(interface);
    }
    if (probe >= 0) ::close(probe);
    return statusForDefaultRoutes(interfaces);
}

void NetlinkReachabilitySource::startWatching(std::function<void()> changed) {
    // Assigning to a std::thread that is still joinable would terminate the program, so an earlier
    // watcher ends first.
    stopWatching();
    int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0) return;
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    local.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        ::close(fd);
        return;
    }
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC);
    int wakeFd = wakeFd_;
    watcher_ = std::thread([fd, wakeFd, changed = std::move(changed)] {
        for (;;) {
            pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) continue;
            // The wake descriptor is checked before the changes are read, so a stop wins over a
            // change that arrived together with it.
            if (fds[1].revents) break;
            char buffer[16384];
            // Drain what has come; one notice covers a burst of changes.
            while (::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
            }
            changed();
        }
        ::close(fd);
    });
}

// The join waits for a callback in progress, so this must not be called from within the callback.
// The eventfd is closed only after the join, when the thread can no longer poll it. Without a
// watcher the call does nothing.
void NetlinkReachabilitySource::stopWatching() {
    if (!watcher_.joinable()) return;
    std::uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(wakeFd_, &one, sizeof one);
    watcher_.join();
    ::close(wakeFd_);
    wakeFd_ = -1;
}

}  // namespace net
