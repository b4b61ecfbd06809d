#include <gtest/gtest.h>

#include "platform/foundation/run_loop.h"
#include "platform/host/desktop_host.h"
#include "platform/uikit/orientation.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/gesture_recognizers.h"
#include "platform/uikit/scroll_view.h"

namespace {

struct Phases : ui::View {
    using View::View;
    void touchesBegan(const ui::TouchSet& t, ui::Event*) override { record("began", t); }
    void touchesMoved(const ui::TouchSet& t, ui::Event*) override { record("moved", t); }
    void touchesEnded(const ui::TouchSet& t, ui::Event*) override { record("ended", t); }
    void touchesCancelled(const ui::TouchSet& t, ui::Event*) override { record("cancelled", t); }
    void record(const char* what, const ui::TouchSet& t) {
        phases.push_back(what);
        points.push_back(t.front()->locationInView(this));
        identities.insert(t.front().get());
        forces.push_back(t.front()->force());
    }
    std::vector<std::string> phases;
    std::vector<cg::Point> points;
    std::set<const ui::Touch*> identities;
    std::vector<double> forces;
};

class DesktopHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "dorvo";
        static char* argv[] = {name, nullptr};
        desktop = std::make_unique<host::DesktopHost>(argc, argv);
        ui::Screen::mainScreen()->setSize({300, 200});
        window = ui::Window::make({0, 0, 300, 200});
        window->makeKeyAndVisible();
        view = std::make_shared<Phases>(cg::Rect{50, 50, 200, 100});
        window->addSubview(view);
        desktop->syncWindows();
    }
    void TearDown() override {
        window->setHidden(true);
        desktop->syncWindows();
        desktop.reset();
    }
    host::HeadlessHost headless;  // clean loop, application and screens
    std::unique_ptr<host::DesktopHost> desktop;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<Phases> view;
};

TEST(DesktopHostArguments, OptionsAreTakenOutOfTheLaunchArguments) {
    auto o = host::parseDesktopHostArguments(
        {"dorvo", "--external-screen=800x600", "-XCTest", "--window-size=640x480", "--scale=2", "--bogus"});
    ASSERT_TRUE(o.externalScreen);
    EXPECT_EQ(*o.externalScreen, (cg::Size{800, 600}));
    EXPECT_EQ(o.windowSize, (cg::Size{640, 480}));
    EXPECT_EQ(o.scale, 2);
    EXPECT_EQ(o.launchArguments, (std::vector<std::string>{"-XCTest", "--bogus"}));
    auto d = host::parseDesktopHostArguments({"dorvo", "--window-size=0x5", "--external-screen"});
    EXPECT_EQ(d.windowSize, (cg::Size{1024, 768}));
    EXPECT_EQ(*d.externalScreen, (cg::Size{1024, 768}));
}

TEST_F(DesktopHostTest, MouseDragBecomesOneTouchSequence) {
    ASSERT_TRUE(desktop->sendMouseForTesting(window, host::MouseAction::Press, {60, 70}));
    desktop->sendMouseForTesting(window, host::MouseAction::Move, {80, 75});
    desktop->sendMouseForTesting(window, host::MouseAction::Move, {120, 90});
    desktop->sendMouseForTesting(window, host::MouseAction::Release, {120, 90});
    EXPECT_EQ(view->phases, (std::vector<std::string>{"began", "moved", "moved", "ended"}));
    EXPECT_EQ(view->points.front(), (cg::Point{10, 20}));
    EXPECT_EQ(view->points.back(), (cg::Point{70, 40}));
    EXPECT_EQ(view->identities.size(), 1u);
    // Moving without the button is not a touch.
    desktop->sendMouseForTesting(window, host::MouseAction::Move, {100, 100});
    EXPECT_EQ(view->phases.size(), 4u);
}

TEST_F(DesktopHostTest, MouseDragDrivesAPan) {
    auto pan = std::make_shared<ui::PanGestureRecognizer>();
    std::vector<ui::GestureRecognizerState> states;
    pan->addAction([&](ui::GestureRecognizer& g) { states.push_back(g.state()); });
    view->addGestureRecognizer(pan);
    desktop->sendMouseForTesting(window, host::MouseAction::Press, {60, 70});
    for (int x = 70; x <= 150; x += 20) desktop->sendMouseForTesting(window, host::MouseAction::Move, {double(x), 70});
    desktop->sendMouseForTesting(window, host::MouseAction::Release, {150, 70});
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.front(), ui::GestureRecognizerState::Began);
    EXPECT_EQ(states.back(), ui::GestureRecognizerState::Ended);
}

TEST_F(DesktopHostTest, TheWheelScrollsTheScrollViewUnderThePointer) {
    auto scroll = std::make_shared<ui::ScrollView>(cg::Rect{0, 0, 100, 100});
    scroll->setContentSize({100, 1000});
    window->addSubview(scroll);
    desktop->sendWheelForTesting(window, {50, 50}, {0, -240});  // two notches towards the user: further down
    EXPECT_EQ(scroll->contentOffset(), (cg::Point{0, 80}));
    desktop->sendWheelForTesting(window, {50, 50}, {0, 120});
    EXPECT_EQ(scroll->contentOffset(), (cg::Point{0, 40}));
    desktop->sendWheelForTesting(window, {50, 50}, {0, 0}, {0, -15});  // a touchpad's pixels
    EXPECT_EQ(scroll->contentOffset(), (cg::Point{0, 55}));
    desktop->sendWheelForTesting(window, {200, 150}, {0, -240});  // not over the scroll view
    EXPECT_EQ(scroll->contentOffset(), (cg::Point{0, 55}));
}

TEST_F(DesktopHostTest, TabletPressureIsKeptOnTheTouch) {
    desktop->sendTabletForTesting(window, host::MouseAction::Press, {60, 70}, 0.25);
    desktop->sendTabletForTesting(window, host::MouseAction::Move, {70, 70}, 0.75);
    desktop->sendTabletForTesting(window, host::MouseAction::Release, {70, 70}, 0);
    ASSERT_EQ(view->phases, (std::vector<std::string>{"began", "moved", "ended"}));
    EXPECT_DOUBLE_EQ(view->forces[0], 0.25);
    EXPECT_DOUBLE_EQ(view->forces[1], 0.75);
}

TEST_F(DesktopHostTest, ResizingTheQtWindowResizesTheWindowAndScreen) {
    EXPECT_EQ(desktop->nativeWindowSizeForTesting(window), (cg::Size{300, 200}));
    // Wider than tall when it appeared: landscape.
    EXPECT_EQ(ui::statusBarOrientation(), ui::InterfaceOrientation::LandscapeRight);
    desktop->resizeNativeWindowForTesting(window, {400, 500});
    desktop->processEvents();
    if (desktop->nativeWindowSizeForTesting(window) == cg::Size{400, 500}) {
        EXPECT_EQ(window->bounds().size, (cg::Size{400, 500}));
        EXPECT_EQ(ui::Screen::mainScreen()->bounds().size, (cg::Size{400, 500}));
        EXPECT_EQ(ui::statusBarOrientation(), ui::InterfaceOrientation::Portrait);
        EXPECT_EQ(ui::deviceOrientation(), ui::DeviceOrientation::Portrait);
    }
}

}  // namespace
