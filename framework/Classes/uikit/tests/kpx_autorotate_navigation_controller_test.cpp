/*
 * Checks the angle and bounds helpers for interface orientations and a navigation controller that
 * turns its screens itself by view transforms. The fixture turns the simulated device and waits; a
 * fake screen then reports in its call log whether it was turned or refused, while the tests
 * compare the screen's transform, the status bar and the world angle, which can differ from one
 * another. Orientation state is shared outside the controller instance, so it is reset around each
 * fixture test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "framework/Classes/uikit/kpx_autorotate_navigation_controller.h"
#include "platform/foundation/notification_center.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/orientation.h"
#include "platform/uikit/text_field.h"
#include "platform/uikit/window.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

TEST(KPXOrientationAngles, EveryOrientationHasItsAngle) {
    // Orientations 1 to 4 have angles; any other number in the table, negative ones included,
    // gives 0 and so leaves a view unturned.
    const struct { int orientation; float angle; } cases[] = {
        {1, 0}, {2, kPi}, {3, kPi / 2}, {4, 3 * kPi / 2}, {0, 0}, {5, 0}, {6, 0}, {-1, 0}, {99, 0},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(angleForOrientation(c.orientation), c.angle) << c.orientation;
}

// A portrait-shaped device screen is turned for a sideways status bar; a desktop window that is already
// wider than tall reports a landscape status bar but must not be turned a quarter turn inside itself.
TEST(KPXOrientationAngles, OverlaysTurnOnlyWhereTheScreenKeepsItsPortraitShape) {
    const cg::Size portrait{768, 1024}, landscape{1024, 768};
    // A size that is not wider than tall is turned, and a quarter turn swaps its bounds:
    // orientation 3 in 768 x 1024 gives 1024 x 768. The square 500 x 500 counts as portrait, so it
    // turns too. A half turn keeps the bounds.
    const struct {
        int orientation;
        cg::Size size;
        float angle;
        cg::Size bounds;
    } cases[] = {
        {1, portrait, 0, portrait},           {2, portrait, kPi, portrait},
        {3, portrait, kPi / 2, landscape},    {4, portrait, 3 * kPi / 2, landscape},
        {3, landscape, 0, landscape},         {4, landscape, 0, landscape},
        {1, landscape, 0, landscape},         {3, {500, 500}, kPi / 2, {500, 500}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.orientation) + " in " + std::to_string(c.size.width));
        EXPECT_EQ(boundsForOrientation(c.orientation, c.size), cg::Rect({0, 0}, c.bounds));
        ui::View view(cg::Rect({0, 0}, c.size));
        turnUprightForOrientation(view, c.orientation, c.size);
        const auto expected = cg::AffineTransform::makeRotation(c.angle);
        // For a rotation, a is the cosine and b the sine, so these two fix the angle without
        // trouble from full turns.
        EXPECT_NEAR(view.transform().a, expected.a, 1e-6);
        EXPECT_NEAR(view.transform().b, expected.b, 1e-6);
        EXPECT_EQ(view.bounds().size, c.bounds);
    }
}

// A screen whose answers a test can change between turns. It supports all four orientations at
// first, and the log shows which callback came, in what order and with which orientation.
struct Screen : ui::ViewController, KPXAutorotateViewController {
    std::vector<int> supported{1, 2, 3, 4};
    bool lock = false;
    std::vector<std::string> calls;
    bool viewSupportsInterfaceOrientation(int o) override {
        return std::find(supported.begin(), supported.end(), o) != supported.end();
    }
    bool lockStatusBarToViewOrientation() override { return lock; }
    void willAnimateRotationToInterfaceOrientation(int o, double d) override {
        // The duration is cut to three characters, so 0.400000 is logged as 0.4.
        calls.push_back("willAnimate " + std::to_string(o) + " " + std::to_string(d).substr(0, 3));
    }
    void didNotRotateFromInterfaceOrientation(int o) override { calls.push_back("didNot " + std::to_string(o)); }
};

// The orientation a view shows, for views turned by angles around the table's quadrant edges.
TEST(KPXAutorotateNavigationController, OrientationIsReadFromTheViewTransform) {
    host::HeadlessHost host;
    // The quadrants change at 45, 135, 225 and 315 degrees, and the table tries one degree on
    // either side of each. Angles wrap: -46 is the same as 314 and reads as 4, and 450 is the same
    // as 90 and reads as 3.
    const struct { double degrees; int orientation; } cases[] = {
        {0, 1},    {44, 1},   {46, 3},   {90, 3},    {134, 3},  {136, 2},  {180, 2},  {224, 2},
        {226, 4},  {270, 4},  {314, 4},  {316, 1},   {359, 1},  {-44, 1},  {-46, 4},  {-90, 4},
        {-180, 2}, {-270, 3}, {450, 3},
    };
    auto screen = std::make_shared<Screen>();
    for (const auto& c : cases) {
        screen->view()->setTransform(cg::AffineTransform::makeRotation(c.degrees * std::numbers::pi / 180));
        EXPECT_EQ(KPXAutorotateNavigationController::orientationFor(*screen), c.orientation) << c.degrees;
    }
    // A translation moves the probe point with it: the transform's tx and ty count.
    screen->view()->setTransform({1, 0, 0, 1, -1, 3});  // probe at (0, 3): a quarter turn
    // The probe starts at (1, 0) and the translation takes it to (1 - 1, 0 + 3). The matrix itself
    // has no rotation, so without tx and ty the answer would be 1.
    EXPECT_EQ(KPXAutorotateNavigationController::orientationFor(*screen), 3);
}

class Autorotation : public ::testing::Test {
protected:
    void SetUp() override {
        // Must come before the controller is made, so that it starts from the default and not from
        // the last device turn of another test.
        KPXAutorotateNavigationController::resetOrientationStateForTesting();
        window = host.makeWindow({0, 0, 320, 480});
        screen = std::make_shared<Screen>();
        nav = KPXAutorotateNavigationController::make(screen);
        ui::setRootViewController(window, nav);
        host.step(1);
        // Coming on screen may already have logged calls; clearing them leaves each test with
        // those from its own turns.
        screen->calls.clear();
    }
    void TearDown() override { KPXAutorotateNavigationController::resetOrientationStateForTesting(); }
    void turnDevice(ui::DeviceOrientation o) {
        ui::setDeviceOrientation(o);
        // Longer than the rotation's 0.4 seconds, so the turn has ended when this returns.
        host.step(0.5);
    }
    int shown() { return KPXAutorotateNavigationController::orientationFor(*screen); }

    host::HeadlessHost host;
    ui::WindowPtr window;
    std::shared_ptr<Screen> screen;
    std::shared_ptr<KPXAutorotateNavigationController> nav;
};

TEST_F(Autorotation, ASupportingScreenIsTurnedAndItsBoundsSwapped) {
    // The system is told portrait and no autorotation, since the controller turns the views on its
    // own; a second rotation by the system would add to it.
    EXPECT_EQ(nav->supportedInterfaceOrientations(), ui::InterfaceOrientationMaskPortrait);
    EXPECT_FALSE(nav->shouldAutorotate());
    EXPECT_TRUE(nav->prefersStatusBarHidden());
    const cg::Size size = nav->view()->bounds().size;
    turnDevice(ui::DeviceOrientation::LandscapeLeft);  // 3
    EXPECT_EQ(shown(), 3);
    EXPECT_EQ(screen->view()->bounds().size.width, size.height);
    EXPECT_EQ(screen->view()->bounds().size.height, size.width);
    EXPECT_EQ(screen->calls, std::vector<std::string>{"willAnimate 3 0.4"});
    EXPECT_EQ(static_cast<int>(ui::statusBarOrientation()), 3);
    EXPECT_FLOAT_EQ(angleOfViewInWorld(nullptr), kPi / 2);

    // Already showing the orientation: not turned again.
    screen->calls.clear();
    nav->updateViewControllerOrientation(screen.get(), true);
    // A screen that already shows the orientation gets the refusal callback too, and no new
    // animation starts.
    EXPECT_EQ(screen->calls, std::vector<std::string>{"didNot 3"});
}

TEST_F(Autorotation, ARefusingScreenHearsThePreviousOrientation) {
    screen->supported = {1};
    turnDevice(ui::DeviceOrientation::PortraitUpsideDown);
    EXPECT_EQ(shown(), 1);
    EXPECT_EQ(screen->calls, std::vector<std::string>{"didNot 1"});
    turnDevice(ui::DeviceOrientation::LandscapeRight);
    // The second refusal names 2, the device's previous orientation, although the screen still
    // shows 1. The stored orientation thus advances on refused turns as well.
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"didNot 1", "didNot 2"}));
    // The status bar still follows the device.
    EXPECT_EQ(static_cast<int>(ui::statusBarOrientation()), 4);
    // The world angle follows the device even though the screen never turned.
    EXPECT_FLOAT_EQ(angleOfViewInWorld(screen->view().get()), 3 * kPi / 2);
}

TEST_F(Autorotation, FaceUpAndFaceDownChangeNothing) {
    turnDevice(ui::DeviceOrientation::LandscapeLeft);
    screen->calls.clear();
    // These device positions have no matching interface orientation, so neither the screen nor the
    // stored orientation may react.
    for (auto o : {ui::DeviceOrientation::FaceUp, ui::DeviceOrientation::FaceDown, ui::DeviceOrientation::Unknown}) {
        turnDevice(o);
    }
    EXPECT_TRUE(screen->calls.empty());
    EXPECT_EQ(shown(), 3);
    EXPECT_FLOAT_EQ(angleOfViewInWorld(nullptr), kPi / 2);
    // The stored orientation was kept: a refusing screen now hears 3 as the previous one.
    screen->supported = {};
    turnDevice(ui::DeviceOrientation::Portrait);
    EXPECT_EQ(screen->calls, std::vector<std::string>{"didNot 3"});
}

TEST_F(Autorotation, WhileATextFieldEditsTheStatusBarStaysOnTheScreen) {
    // Posting the notification stands in for a real text field; the controller listens for it and
    // holds the status bar from here on.
    ns::NotificationCenter::defaultCenter()->post(ui::TextFieldTextDidBeginEditingNotification, nullptr);
    turnDevice(ui::DeviceOrientation::LandscapeLeft);
    EXPECT_EQ(shown(), 3);  // a supporting screen still turns
    screen->supported = {3};
    turnDevice(ui::DeviceOrientation::Portrait);
    EXPECT_EQ(shown(), 3);
    // The device is at portrait but the screen stays at 3, and the status bar stays with the
    // screen, unlike a refusal outside editing, where it follows the device.
    EXPECT_EQ(static_cast<int>(ui::statusBarOrientation()), 3);
    ns::NotificationCenter::defaultCenter()->post(ui::KeyboardDidHideNotification, nullptr);
    // Hiding the keyboard ends the hold, and the status bar catches up with the device without
    // another turn.
    EXPECT_EQ(static_cast<int>(ui::statusBarOrientation()), 1);
}

TEST_F(Autorotation, ALockedScreenKeepsTheStatusBarOnItsOwnOrientation) {
    screen->lock = true;
    // The screen refuses the turn, so its own orientation 1 and the device's 3 differ and the
    // check can tell which one the status bar took.
    screen->supported = {1};
    turnDevice(ui::DeviceOrientation::LandscapeLeft);
    EXPECT_EQ(static_cast<int>(ui::statusBarOrientation()), 1);
}

TEST_F(Autorotation, AnIncomingScreenIsTurnedBeforeItShows) {
    turnDevice(ui::DeviceOrientation::LandscapeRight);
    auto next = std::make_shared<Screen>();
    nav->pushViewController(next, false);
    EXPECT_EQ(KPXAutorotateNavigationController::orientationFor(*next), 4);
    // The new screen gets the usual callback with its duration even though the push itself is not
    // animated.
    EXPECT_EQ(next->calls, std::vector<std::string>{"willAnimate 4 0.4"});
}

}  // namespace
