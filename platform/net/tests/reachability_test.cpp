/*
 * Checks the reachability monitor with a fake source whose status the tests change by hand, then
 * the rules that turn default routes and interface names into a status, and last the system's own
 * netlink source. In the monitor tests a change passes from the source to the monitor, whose
 * notice reaches the observer through the main run loop and is recorded in the fixture's list.
 * Nothing is recorded until the test runs that loop.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "platform/foundation/notification_center.h"
#include "platform/net/netlink_reachability_source.h"
#include "platform/net/reachability.h"
#include "platform/net/tests/recording_delegate.h"
#include "testing/fake_reachability_source.h"

namespace {

using net::NetworkStatus;

using FakeSource = testing_support::FakeReachabilitySource;

// Filled in when a notice is delivered, so the status is the one the monitor reports at that
// moment, not the one at the time of the change.
struct Notice {
    NetworkStatus status;
    bool onMainThread;
    bool fromMonitor;
};

class ReachabilityTest : public testing::Test {
protected:
    void SetUp() override { ns::RunLoop::main().resetForTesting(); }
    void TearDown() override {
        // The default source is shared by the whole process; without this the fake would go on
        // serving later tests.
        net::Reachability::setDefaultSourceForTesting(nullptr);
        ns::RunLoop::main().resetForTesting();
    }

    ns::ObserverToken observe(const std::shared_ptr<net::Reachability>& monitor) {
        // No sender is given to filter by, so fromMonitor records whether the notice came from the
        // monitor under test.
        return ns::NotificationCenter::defaultCenter()->addObserver(
            net::kReachabilityChangedNotification, nullptr,
            [this, weakMonitor = std::weak_ptr<net::Reachability>(monitor)](const ns::Notification& notification) {
                // The weak pointer keeps the observer from owning the monitor. With a strong one,
                // the reset() in the test of a vanished monitor would not destroy it.
                auto monitor = weakMonitor.lock();
                notices.push_back({monitor ? monitor->currentReachabilityStatus() : net::NotReachable,
                                   ns::RunLoop::isMainThread(), monitor && notification.object() == monitor});
            });
    }

    std::vector<Notice> notices;
};

TEST_F(ReachabilityTest, ChangeNoticesArriveOnTheMainRunLoop) {
    auto source = std::make_shared<FakeSource>();
    // Has to come before the monitor is made, which is built here without naming a source.
    net::Reachability::setDefaultSourceForTesting(source);
    auto monitor = net::Reachability::reachabilityForInternetConnection();
    auto token = observe(monitor);
    EXPECT_EQ(monitor->currentReachabilityStatus(), net::ReachableViaWiFi);
    ASSERT_TRUE(monitor->startNotifier());

    source->change(net::ReachableViaWWAN);
    EXPECT_TRUE(notices.empty());  // not before the main loop runs
    ns::RunLoop::main().runUntilIdle();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].status, net::ReachableViaWWAN);
    EXPECT_TRUE(notices[0].onMainThread);
    EXPECT_TRUE(notices[0].fromMonitor);

    // The status is already WWAN, so of these two changes only the second adds a notice, making
    // two in all.
    source->change(net::ReachableViaWWAN);  // no change of status, no notice
    source->change(net::NotReachable);
    ns::RunLoop::main().runUntilIdle();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1].status, net::NotReachable);

    monitor->stopNotifier();
    // Stopping ends the notices only: the status can still be asked for and follows the source.
    source->change(net::ReachableViaWiFi);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(notices.size(), 2u);
    EXPECT_EQ(monitor->currentReachabilityStatus(), net::ReachableViaWiFi);
}

TEST_F(ReachabilityTest, AMonitorThatIsGoneSendsNothing) {
    auto source = std::make_shared<FakeSource>();
    auto monitor = net::Reachability::reachabilityWithSource(source);
    auto token = observe(monitor);
    monitor->startNotifier();
    // The change happens while the monitor lives, but the loop runs only after the last owner has
    // let go. The pending notice must then come to nothing.
    source->change(net::NotReachable);
    monitor.reset();
    ns::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(notices.empty());
}

TEST(ReachabilityStatus, DecidesFromTheDefaultRoutes) {
    using net::RouteInterface;
    struct Case {
        std::vector<RouteInterface> routes;
        NetworkStatus expected;
    };
    // Going by these values, the flags after the name say whether the interface is up, is loopback
    // and is mobile.
    RouteInterface ethernet{"eth0", true, false, false};
    RouteInterface ethernetDown{"eth0", false, false, false};
    RouteInterface wlan{"wlp3s0", true, false, false};
    RouteInterface modem{"wwan0", true, false, true};
    RouteInterface modemDown{"wwan0", false, false, true};
    RouteInterface loopback{"lo", true, true, false};
    // Routes that are down or loopback do not count. Among the rest one non-mobile route is enough
    // for WiFi, which also stands for wired links, so modem plus wlan gives WiFi and a modem alone
    // gives WWAN.
    const Case cases[] = {
        {{}, net::NotReachable},
        {{ethernetDown}, net::NotReachable},
        {{loopback}, net::NotReachable},
        {{modemDown}, net::NotReachable},
        {{ethernet}, net::ReachableViaWiFi},
        {{wlan}, net::ReachableViaWiFi},
        {{modem}, net::ReachableViaWWAN},
        {{modem, wlan}, net::ReachableViaWiFi},
        {{ethernetDown, modem}, net::ReachableViaWWAN},
    };
    for (const auto& c : cases) EXPECT_EQ(net::statusForDefaultRoutes(c.routes), c.expected) << c.routes.size();
}

TEST(ReachabilityStatus, RecognisesMobileInterfaces) {
    constexpr int kEther = 1, kPPP = 512, kNone = 65534;
    // One sign is enough: a name such as wwan0, the device type "wwan" on an Ethernet link (usb0),
    // or a PPP link whatever its name (modem).
    EXPECT_TRUE(net::isMobileInterface("wwan0", "", kNone));
    EXPECT_TRUE(net::isMobileInterface("wwp0s20f0u6", "", kEther));
    EXPECT_TRUE(net::isMobileInterface("ppp0", "", kPPP));
    EXPECT_TRUE(net::isMobileInterface("usb0", "wwan", kEther));
    EXPECT_TRUE(net::isMobileInterface("modem", "", kPPP));
    EXPECT_FALSE(net::isMobileInterface("eth0", "", kEther));
    EXPECT_FALSE(net::isMobileInterface("wlp3s0", "wlan", kEther));
    EXPECT_FALSE(net::isMobileInterface("enp0s31f6", "", kEther));
}

TEST(ReachabilityStatus, TheSystemSourceReadsAndWatches) {
    net::NetlinkReachabilitySource source;
    // The real network of the machine is unknown here, so only the range of the status can be
    // checked.
    int status = source.currentStatus();
    EXPECT_GE(status, 0);
    EXPECT_LE(status, 2);
    source.startWatching([] {});
    source.stopWatching();
    // A second stop must do no harm.
    source.stopWatching();
}

}  // namespace
