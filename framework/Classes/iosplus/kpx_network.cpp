/*
 * Walks the system's interface list until one entry passes the filters; both public checks are
 * this same walk with different strictness, and neither looks at the kind of interface.
 */
#include "framework/Classes/iosplus/kpx_network.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace {

bool anyInterface(bool requireRunning, bool allowIPv6) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool found = false;
    for (ifaddrs* item = list; item && !found; item = item->ifa_next) {
        // An entry may carry no address, so this precedes reading its family.
        if (!item->ifa_addr) continue;
        const int family = item->ifa_addr->sa_family;
        if (family != AF_INET && !(allowIPv6 && family == AF_INET6)) continue;
        if (item->ifa_flags & IFF_LOOPBACK) continue;
        if (!(item->ifa_flags & IFF_UP)) continue;
        if (requireRunning && !(item->ifa_flags & IFF_RUNNING)) continue;
        found = true;
    }
    // The loop ends through its condition and not by returning, so the list is freed on success
    // too.
    freeifaddrs(list);
    return found;
}

}  // namespace

bool KPXNetwork::wiFiAvailable() { return anyInterface(false, false); }

bool KPXNetwork::connectedToNetwork() { return anyInterface(true, true); }
