/*
 * Resizes headless windows and checks when that turns the interface. Notifications and controller
 * callbacks write into one list, so their order relative to each other is compared too. The cases
 * cover a real turn, a resize that keeps the shape, a controller that supports portrait alone, and
 * a window too small to count as the screen.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/notification_center.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/orientation.h"
#include "platform/uikit/screen.h"
#include "platform/uikit/window.h"

namespace {

using namespace ui;

struct Turning : ViewController {
    // Borrowed, not owned: the list must be alive whenever a resize can reach the controller.
    std::vector<std::string>* log;
    unsigned supported = InterfaceOrientationMaskAll;
    explicit Turning(std::vector<std::string>* l) : log(l) {}
    unsigned supportedInterfaceOrientations() const override { return supported; }
    void willRotateToInterfaceOrientation(InterfaceOrientation o, double) override {
        log->push_back("will rotate " + std::to_string(static_cast<int>(o)));
    }
    void didRotateFromInterfaceOrientation(InterfaceOrientation o) override {
        log->push_back("did rotate from " + std::to_string(static_cast<int>(o)));
    }
};

TEST(WindowOrientationTest, ResizingTheScreensWindowTurnsTheInterface) {
    host::HeadlessHost host;
    auto window = host.makeWindow(Screen::mainScreen()->bounds());  // 1024 x 768: wider than tall
    std::vector<std::string> log;
    auto root = std::make_shared<Turning>(&log);
    setRootViewController(window, root);
    auto center = ns::NotificationCenter::defaultCenter();
    auto record = [&](const ns::Notification& n) { log.push_back(n.name()); };
    auto t1 = center->addObserver(DeviceOrientationDidChangeNotification, nullptr, record);
    auto t2 = center->addObserver(ApplicationDidChangeStatusBarOrientationNotification, nullptr, record);

    struct Step { cg::Size size; InterfaceOrientation orientation; std::vector<std::string> log; };
    // The first step gives the window the size it already has and still expects a full turn, from
    // 1 to 3. In both turns the two notifications come before the controller hears of it.
    const Step steps[] = {
        {{1024, 768}, InterfaceOrientation::LandscapeRight,
         {DeviceOrientationDidChangeNotification, ApplicationDidChangeStatusBarOrientationNotification, "will rotate 3",
          "did rotate from 1"}},
        {{1100, 700}, InterfaceOrientation::LandscapeRight, {}},  // still wider: nothing
        {{768, 1024}, InterfaceOrientation::Portrait,
         {DeviceOrientationDidChangeNotification, ApplicationDidChangeStatusBarOrientationNotification, "will rotate 1",
          "did rotate from 3"}},
    };
    for (const auto& s : steps) {
        // Each step is compared with its own entries, so what attaching the controller or the
        // previous step logged is dropped.
        log.clear();
        host.resizeWindow(window, s.size);
        EXPECT_EQ(Screen::mainScreen()->bounds().size, s.size);
        EXPECT_EQ(statusBarOrientation(), s.orientation);
        EXPECT_EQ(root->interfaceOrientation(), s.orientation);
        EXPECT_EQ(log, s.log);
    }

    // A controller that does not turn to landscape stays as it is; the status bar follows the window.
    root->supported = InterfaceOrientationMaskPortrait;
    log.clear();
    // The last step left everything in portrait, so this resize would turn a controller that
    // supported landscape.
    host.resizeWindow(window, {1024, 768});
    EXPECT_EQ(statusBarOrientation(), InterfaceOrientation::LandscapeRight);
    EXPECT_EQ(root->interfaceOrientation(), InterfaceOrientation::Portrait);
}

TEST(WindowOrientationTest, SmallWindowsLeaveTheOrientationAlone) {
    host::HeadlessHost host;
    auto window = host.makeWindow({0, 0, 300, 200});
    // 500 by 200 is wider than tall, yet neither the orientation nor the screen's size follows it.
    host.resizeWindow(window, {500, 200});
    EXPECT_EQ(statusBarOrientation(), InterfaceOrientation::Portrait);
    EXPECT_EQ(Screen::mainScreen()->bounds().size, (cg::Size{1024, 768}));
}

}  // namespace
