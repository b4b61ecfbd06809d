/*
 * Drives the window-size path of the orientation code and checks what it stores and what it posts.
 * One recorder listens to three notifications on the default center, keeping their names in order
 * and any orientation number they carry. Orientations outlive a single test, so they are reset at
 * both ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/notification_center.h"
#include "platform/uikit/orientation.h"

namespace {

using namespace ui;

TEST(OrientationTest, WindowAspectSetsBothOrientationsWithTheirNotifications) {
    resetOrientationsForTesting();
    std::vector<std::string> seen;
    std::vector<long long> values;
    auto center = ns::NotificationCenter::defaultCenter();
    auto record = [&](const ns::Notification& n) {
        seen.push_back(n.name());
        // The device notification brings no value under this key, so three names leave two values.
        auto it = n.userInfo().find(ApplicationStatusBarOrientationUserInfoKey);
        if (it != n.userInfo().end()) values.push_back(it->second.integerValue());
    };
    auto t1 = center->addObserver(DeviceOrientationDidChangeNotification, nullptr, record);
    auto t2 = center->addObserver(ApplicationWillChangeStatusBarOrientationNotification, nullptr, record);
    auto t3 = center->addObserver(ApplicationDidChangeStatusBarOrientationNotification, nullptr, record);

    updateOrientationsForWindowSize({768, 1024});  // already portrait: nothing
    EXPECT_TRUE(seen.empty());
    updateOrientationsForWindowSize({1024, 768});
    EXPECT_EQ(deviceOrientation(), DeviceOrientation::LandscapeLeft);
    // Device and interface name landscape from opposite sides, so one window size gives Left for
    // one and Right for the other.
    EXPECT_EQ(statusBarOrientation(), InterfaceOrientation::LandscapeRight);
    EXPECT_EQ(seen, (std::vector<std::string>{DeviceOrientationDidChangeNotification,
                                              ApplicationWillChangeStatusBarOrientationNotification,
                                              ApplicationDidChangeStatusBarOrientationNotification}));
    // Will carries the new orientation, did the old one.
    EXPECT_EQ(values, (std::vector<long long>{3, 1}));
    setStatusBarOrientation(InterfaceOrientation::Portrait);
    // A square has no longer side to decide by.
    EXPECT_EQ(interfaceOrientationForSize({100, 100}), InterfaceOrientation::Portrait);
    resetOrientationsForTesting();
}

}  // namespace
