/*
 * Feeds a DesktopHost made-up mouse, wheel, tablet, trackpad and key input and checks what comes
 * out in the ui layer: touches, recogniser states, scroll offsets, text and screen pixels. A
 * HeadlessHost stands beside it for its manual clock, so the pause that lifts made-up fingers is
 * stepped through instead of waited for. The basic fixture has one window filling a 300 x 200 main
 * screen, with a touch-logging view in it; the gesture fixture slips a canvas with pinch, rotation
 * and pan beneath that view. Argument parsing and shutdown are tested without a fixture.
 */
#include <gtest/gtest.h>

#include <QClipboard>

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QtGlobal>
#include <atomic>
#include <cmath>
#include <functional>
#include <set>
#include <thread>

#include "platform/bluetooth/pen_tablet.h"
#include "platform/foundation/run_loop.h"
#include "platform/graphics/gui_application.h"
#include "platform/host/desktop_host.h"
#include "platform/uikit/orientation.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/gesture_recognizers.h"
#include "platform/uikit/scroll_view.h"
#include "platform/uikit/alert_view.h"
#include "platform/uikit/text_field.h"
#include "platform/host/two_finger_gesture.h"

namespace {

// Logs every touch callback by name, together with the first touch of the set; further touches in
// the same set leave no trace here, so it suits single-pointer input.
struct Phases : ui::View {
    using View::View;
    void touchesBegan(const ui::TouchSet& t, ui::Event*) override { record("began", t); }
    void touchesMoved(const ui::TouchSet& t, ui::Event*) override { record("moved", t); }
    void touchesEnded(const ui::TouchSet& t, ui::Event*) override { record("ended", t); }
    void touchesCancelled(const ui::TouchSet& t, ui::Event*) override { record("cancelled", t); }
    void record(const char* what, const ui::TouchSet& t) {
        phases.push_back(what);
        // In the view's own coordinates: with the view at (50, 50), a press at window point (60,
        // 70) is stored as (10, 20).
        points.push_back(t.front()->locationInView(this));
        identities.insert(t.front().get());
        forces.push_back(t.front()->force());
    }
    std::vector<std::string> phases;
    std::vector<cg::Point> points;
    // Addresses of the Touch objects seen. A sequence carried by one object from press to release
    // leaves exactly one entry.
    std::set<const ui::Touch*> identities;
    std::vector<double> forces;
};

// One window on a main screen of the same size, shown through a real DesktopHost. The equal sizes
// matter: a window that fills its screen takes the screen along when it is resized.
class DesktopHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Static so that they outlive every host made here: Qt's application classes keep
        // references to argc and argv instead of copying them.
        static int argc = 1;
        static char name[] = "dorvo";
        static char* argv[] = {name, nullptr};
        // The process's one application object: a host that made its own would destroy it, and later
        // tests that lay out text need one.
        cg::ensureGuiApplication();
        desktop = std::make_unique<host::DesktopHost>(argc, argv);
        // Set before the window is made, so that the window fills the screen from the start.
        ui::Screen::mainScreen()->setSize({300, 200});
        window = ui::Window::make({0, 0, 300, 200});
        window->makeKeyAndVisible();
        view = std::make_shared<Phases>(cg::Rect{50, 50, 200, 100});
        window->addSubview(view);
        // Brings up the Qt window for the ui window, so tests can send input without syncing
        // first.
        desktop->syncWindows();
    }
    void TearDown() override {
        // Hiding and then syncing lets the host drop its Qt window while it still exists; only
        // then is the host itself destroyed.
        window->setHidden(true);
        desktop->syncWindows();
        desktop.reset();
    }
    // Declared first, so it is built before the other members and destroyed after them; its
    // constructor resets the shared state that SetUp then fills.
    host::HeadlessHost headless;  // clean loop, application and screens
    std::unique_ptr<host::DesktopHost> desktop;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<Phases> view;
};

TEST(DesktopHostArguments, OptionsAreTakenOutOfTheLaunchArguments) {
    // Recognised options are consumed wherever they stand. The program name is dropped as well,
    // and what remains, the unknown --bogus included, keeps its order.
    auto o = host::parseDesktopHostArguments(
        {"dorvo", "--external-screen=800x600", "-XCTest", "--window-size=640x480", "--scale=2", "--bogus"});
    ASSERT_TRUE(o.externalScreen);
    EXPECT_EQ(*o.externalScreen, (cg::Size{800, 600}));
    EXPECT_EQ(o.windowSize, (cg::Size{640, 480}));
    EXPECT_EQ(o.scale, 2);
    EXPECT_EQ(o.launchArguments, (std::vector<std::string>{"-XCTest", "--bogus"}));
    // A size with a zero side is refused and the default of 1024 x 768 stays; an external screen
    // named without a size gets the same default.
    auto d = host::parseDesktopHostArguments({"dorvo", "--window-size=0x5", "--external-screen"});
    EXPECT_EQ(d.windowSize, (cg::Size{1024, 768}));
    EXPECT_EQ(*d.externalScreen, (cg::Size{1024, 768}));
}

// The view's origin is (50, 50), so the press at (60, 70) is logged at (10, 20) and the release at
// (120, 90) at (70, 40). Releasing where the last move ended adds no further move.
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
    // Five moves, to x = 70, 90, 110, 130 and 150: 90 points from the press in all, far enough for
    // the pan to begin.
    for (int x = 70; x <= 150; x += 20) desktop->sendMouseForTesting(window, host::MouseAction::Move, {double(x), 70});
    desktop->sendMouseForTesting(window, host::MouseAction::Release, {150, 70});
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.front(), ui::GestureRecognizerState::Began);
    EXPECT_EQ(states.back(), ui::GestureRecognizerState::Ended);
}

// One wheel notch is 120 units of angle and scrolls 40 points, with the sign turned round: -240
// takes the offset from 0 to 80, and +120 brings it back to 40. Pixel deltas count one to one, so
// -15 gives 55.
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

// The release is sent with pressure 0, and its force is left unchecked; the press and the move
// must each carry the pressure of their own event.
TEST_F(DesktopHostTest, TabletPressureIsKeptOnTheTouch) {
    desktop->sendTabletForTesting(window, host::MouseAction::Press, {60, 70}, 0.25);
    desktop->sendTabletForTesting(window, host::MouseAction::Move, {70, 70}, 0.75);
    desktop->sendTabletForTesting(window, host::MouseAction::Release, {70, 70}, 0);
    ASSERT_EQ(view->phases, (std::vector<std::string>{"began", "moved", "ended"}));
    EXPECT_DOUBLE_EQ(view->forces[0], 0.25);
    EXPECT_DOUBLE_EQ(view->forces[1], 0.75);
}

TEST_F(DesktopHostTest, ThePensProximityAndBarrelButtonsAreReported) {
    // Sent before the listener is added, so it does not show up in what is heard, and the press
    // below counts as a fresh entry.
    cb::reportPenTabletEvent({cb::PenTabletEventKind::LeaveProximity});  // whatever an earlier test left
    std::vector<std::pair<cb::PenTabletEventKind, int>> heard;
    auto listening = cb::addPenTabletListener([&](const cb::PenTabletEvent& e) { heard.emplace_back(e.kind, e.button); });
    // A pen that reaches the window is near, even without the system's proximity event.
    desktop->sendTabletForTesting(window, host::MouseAction::Press, {60, 70}, 0.5);
    EXPECT_TRUE(cb::isPenInProximity());
    // The last argument is the barrel button held during the event. Going from 1 to 2 must be
    // reported as 1 up and then 2 down, and the release, which holds none, as 2 up.
    desktop->sendTabletForTesting(window, host::MouseAction::Move, {62, 70}, 0.5, 1);
    desktop->sendTabletForTesting(window, host::MouseAction::Move, {64, 70}, 0.5, 2);
    desktop->sendTabletForTesting(window, host::MouseAction::Release, {64, 70}, 0);
    // Qt delivers tablet proximity to the application object, not to a window, so these events are
    // sent there.
    QEvent leave(QEvent::TabletLeaveProximity);
    QCoreApplication::sendEvent(QGuiApplication::instance(), &leave);
    EXPECT_FALSE(cb::isPenInProximity());
    QEvent enter(QEvent::TabletEnterProximity);
    QCoreApplication::sendEvent(QGuiApplication::instance(), &enter);
    EXPECT_TRUE(cb::isPenInProximity());
    using K = cb::PenTabletEventKind;
    const std::vector<std::pair<cb::PenTabletEventKind, int>> expected = {
        {K::EnterProximity, 0}, {K::ButtonDown, 1}, {K::ButtonUp, 1},         {K::ButtonDown, 2},
        {K::ButtonUp, 2},       {K::LeaveProximity, 0}, {K::EnterProximity, 0}};
    EXPECT_EQ(heard, expected);
    // Pen state is shared by the whole process; it is put back after the comparison, as the
    // listener would hear this event too.
    cb::reportPenTabletEvent({K::LeaveProximity});
    cb::setPenTabletPresent(false);
}

TEST_F(DesktopHostTest, ResizingTheQtWindowResizesTheWindowAndScreen) {
    EXPECT_EQ(desktop->nativeWindowSizeForTesting(window), (cg::Size{300, 200}));
    // Wider than tall when it appeared: landscape.
    EXPECT_EQ(ui::statusBarOrientation(), ui::InterfaceOrientation::LandscapeRight);
    // Taller than wide, so the orientation must turn to portrait, for the status bar and the
    // device alike.
    desktop->resizeNativeWindowForTesting(window, {400, 500});
    // Lets Qt deliver the resize to the host before the sizes are read.
    desktop->processEvents();
    EXPECT_EQ(desktop->nativeWindowSizeForTesting(window), (cg::Size{400, 500}));
    EXPECT_EQ(window->bounds().size, (cg::Size{400, 500}));
    EXPECT_EQ(ui::Screen::mainScreen()->bounds().size, (cg::Size{400, 500}));
    EXPECT_EQ(ui::statusBarOrientation(), ui::InterfaceOrientation::Portrait);
    EXPECT_EQ(ui::deviceOrientation(), ui::DeviceOrientation::Portrait);
}

// Records a recogniser's states and the value it reports at each.
template <typename Recognizer>
struct Recorded {
    // The action captures this, so a Recorded must stay where it was built and not be copied or
    // moved. The cast holds because the action is added to a Recognizer made here and to nothing
    // else.
    explicit Recorded(std::function<double(Recognizer&)> read) {
        recognizer = std::make_shared<Recognizer>();
        recognizer->addAction([this, read](ui::GestureRecognizer& g) {
            states.push_back(g.state());
            values.push_back(read(static_cast<Recognizer&>(g)));
        });
    }
    std::shared_ptr<Recognizer> recognizer;
    std::vector<ui::GestureRecognizerState> states;
    // Filled in step with states: the value at an index was read when the state at that index was
    // reported.
    std::vector<double> values;
    // True for exactly one complete gesture: Began, any number of Changed, Ended. Began followed
    // directly by Ended passes. A second gesture logged behind the first puts an Ended in the
    // middle and fails, so a test that checks two in a row clears states in between.
    bool begunChangedEnded() const {
        if (states.size() < 2 || states.front() != ui::GestureRecognizerState::Began ||
            states.back() != ui::GestureRecognizerState::Ended)
            return false;
        for (std::size_t i = 1; i + 1 < states.size(); ++i)
            if (states[i] != ui::GestureRecognizerState::Changed) return false;
        return true;
    }
};

// Lets the pinch, rotation and pan of one gesture run together, as a drawing screen does.
struct Simultaneous : ui::GestureRecognizerDelegate {
    // Otherwise the first recogniser to begin could keep the others from beginning, and an empty
    // states list would say nothing about how the fingers moved.
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(ui::GestureRecognizer&,
                                                                             ui::GestureRecognizer&) override {
        return true;
    }
};

// Adds a canvas that fills the window and carries all three recognisers, so a test can show both
// that the right one fired and that the others stayed silent.
class DesktopGestureTest : public DesktopHostTest {
protected:
    void SetUp() override {
        DesktopHostTest::SetUp();
        for (ui::GestureRecognizer* g : {static_cast<ui::GestureRecognizer*>(pinch.recognizer.get()),
                                         static_cast<ui::GestureRecognizer*>(rotation.recognizer.get()),
                                         static_cast<ui::GestureRecognizer*>(pan.recognizer.get())})
            g->setDelegate(simultaneous);
        canvas = ui::View::make({0, 0, 300, 200});
        // The made-up gestures put two fingers down; a view takes a single touch unless this is
        // on.
        canvas->setMultipleTouchEnabled(true);
        canvas->addGestureRecognizer(pinch.recognizer);
        canvas->addGestureRecognizer(rotation.recognizer);
        canvas->addGestureRecognizer(pan.recognizer);
        // Index 0 puts the canvas beneath the logging view, which then has to let touches through:
        // hence its interaction is switched off.
        window->insertSubviewAtIndex(canvas, 0);
        view->setUserInteractionEnabled(false);
    }
    std::shared_ptr<Simultaneous> simultaneous = std::make_shared<Simultaneous>();
    Recorded<ui::PinchGestureRecognizer> pinch{[](auto& g) { return g.scale(); }};
    Recorded<ui::RotationGestureRecognizer> rotation{[](auto& g) { return g.rotation(); }};
    // Reads canvas when the action fires, not when the member is initialised; canvas is declared
    // later and stays null until SetUp. Only y is kept, since the pans here are vertical.
    Recorded<ui::PanGestureRecognizer> pan{[this](auto& g) { return g.translationInView(canvas.get()).y; }};
    ui::ViewPtr canvas;
};

TEST_F(DesktopGestureTest, ATrackpadPinchIsTwoFingersSpreading) {
    const cg::Point at{150, 100};
    desktop->sendNativeGestureForTesting(window, host::NativeGesture::Begin, at);
    // Each zoom of 0.1 multiplies the scale by 1.1, so three of them give 1.331, not 1.3.
    for (int i = 0; i < 3; ++i) desktop->sendNativeGestureForTesting(window, host::NativeGesture::Zoom, at, 0.1);
    EXPECT_EQ(window->activeTouches().size(), 2u);
    desktop->sendNativeGestureForTesting(window, host::NativeGesture::End, at);
    EXPECT_TRUE(window->activeTouches().empty());
    ASSERT_TRUE(pinch.begunChangedEnded()) << pinch.states.size();
    EXPECT_NEAR(pinch.values.back(), 1.1 * 1.1 * 1.1, 1e-9);
    EXPECT_TRUE(rotation.states.empty());
    EXPECT_TRUE(pan.states.empty());  // the fingers' centre stayed put
}

TEST_F(DesktopGestureTest, ATrackpadRotationTurnsTheFingersClockwise) {
    const cg::Point at{150, 100};
    desktop->sendNativeGestureForTesting(window, host::NativeGesture::Begin, at);
    // The amount is in degrees and adds up: three times 10 is 30 degrees, which the recogniser
    // reports in radians, about 0.524.
    for (int i = 0; i < 3; ++i) desktop->sendNativeGestureForTesting(window, host::NativeGesture::Rotate, at, 10);
    desktop->sendNativeGestureForTesting(window, host::NativeGesture::End, at);
    ASSERT_TRUE(rotation.begunChangedEnded());
    EXPECT_NEAR(rotation.values.back(), 30 * M_PI / 180, 1e-9);
    EXPECT_TRUE(pinch.states.empty());  // the fingers keep their distance

    // A zoom without a begin (some trackpad drivers send none) lifts its fingers after a pause.
    desktop->sendNativeGestureForTesting(window, host::NativeGesture::Zoom, at, -0.2);
    EXPECT_EQ(window->activeTouches().size(), 2u);
    // Moves the manual clock just past the quiet time, so that the timer lifting the fingers
    // fires. The scale then stands at 1 - 0.2 = 0.8.
    headless.step(host::TwoFingerGesture::kQuietEnd + 0.05);
    EXPECT_TRUE(window->activeTouches().empty());
    ASSERT_TRUE(pinch.begunChangedEnded());
    EXPECT_NEAR(pinch.values.back(), 0.8, 1e-9);
}

TEST_F(DesktopGestureTest, CtrlWheelZoomsAroundThePointer) {
    const cg::Point at{100, 80};
    cg::Point pinchCentre;
    // A second action on the same recogniser, beside the logging one; it keeps the centre from the
    // latest report.
    pinch.recognizer->addAction([&](ui::GestureRecognizer& g) { pinchCentre = g.locationInView(canvas.get()); });
    // With Ctrl held, one notch up zooms by 1.25. The two notches come without a pause and so
    // belong to one gesture, whose scale ends at 1.5625.
    desktop->sendWheelForTesting(window, at, {0, 120}, {}, Qt::ControlModifier);
    desktop->sendWheelForTesting(window, at, {0, 120}, {}, Qt::ControlModifier);
    EXPECT_EQ(pinchCentre, at);
    EXPECT_NEAR(pinch.values.back(), 1.25 * 1.25, 1e-9);
    headless.step(host::TwoFingerGesture::kQuietEnd + 0.05);
    ASSERT_TRUE(pinch.begunChangedEnded());
    // Wheel down zooms out.
    desktop->sendWheelForTesting(window, at, {0, -240}, {}, Qt::ControlModifier);
    headless.step(host::TwoFingerGesture::kQuietEnd + 0.05);
    EXPECT_NEAR(pinch.values.back(), 1 / (1.25 * 1.25), 1e-9);
    EXPECT_TRUE(pan.states.empty());
}

TEST_F(DesktopGestureTest, ThePlainWheelPansTwoFingersWhereNoScrollViewTakesIt) {
    // One notch moves the fingers 40 points and the pixel delta 25 more; with no pause between
    // them they form a single pan of 65.
    desktop->sendWheelForTesting(window, {150, 100}, {0, 120});   // wheel up: the content follows downwards
    desktop->sendWheelForTesting(window, {150, 100}, {0, 0}, {0, 25});  // a touchpad's pixels
    EXPECT_EQ(window->activeTouches().size(), 2u);
    headless.step(host::TwoFingerGesture::kQuietEnd + 0.05);
    ASSERT_TRUE(pan.begunChangedEnded());
    EXPECT_NEAR(pan.values.back(), 65, 1e-9);
    EXPECT_TRUE(pinch.states.empty());

    // A touchpad that reports its phases lifts the fingers when it ends.
    pan.states.clear();
    // The update puts new fingers down, so the translation counts from zero: -30, not 65 - 30 =
    // 35. The end event lifts them at once, which is why the clock is not stepped here.
    desktop->sendWheelForTesting(window, {150, 100}, {0, 0}, {0, -30}, 0, Qt::ScrollUpdate);
    desktop->sendWheelForTesting(window, {150, 100}, {0, 0}, {0, 0}, 0, Qt::ScrollEnd);
    ASSERT_TRUE(pan.begunChangedEnded());
    EXPECT_NEAR(pan.values.back(), -30, 1e-9);
}

// Two fingers around the pointer could land outside the window or on a neighbouring control. Each
// case checks that both start on the canvas, or that none start when the pointer itself is over a
// control.
TEST_F(DesktopGestureTest, TheMadeUpFingersStayOnTheViewUnderThePointerAndOffControls) {
    // A control at the left edge, as a toolbar lies over a page.
    struct Recording : ui::Control {
        using Control::Control;
        void touchesBegan(const ui::TouchSet& t, ui::Event* e) override {
            // Counts touches, not calls, so two fingers landing in one event add 2.
            touched += static_cast<int>(t.size());
            Control::touchesBegan(t, e);
        }
        int touched = 0;
    };
    // Covers x from 0 to 60 over the full height and lies above the canvas. The case at x = 62 is
    // thus 2 points away from it.
    auto control = std::make_shared<Recording>(cg::Rect{0, 0, 60, 200});
    window->addSubview(control);
    struct Case {
        const char* name;
        cg::Point at;
        bool begins;
    } cases[] = {
        {"middle", {150, 100}, true},
        {"beside the control", {75, 100}, true},
        {"at the right edge", {298, 100}, true},
        {"in the bottom right corner", {298, 198}, true},
        {"at the top edge, beside the control", {62, 1}, true},
        {"over the control", {30, 100}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The recognisers live through all the cases, so the log must be emptied or the previous
        // pan would spoil the sequence check.
        pan.states.clear();
        pan.values.clear();
        desktop->sendWheelForTesting(window, c.at, {0, 120});
        if (!c.begins) {
            EXPECT_TRUE(window->activeTouches().empty());
            continue;
        }
        ASSERT_EQ(window->activeTouches().size(), 2u);
        // Both fingers must have hit the canvas itself; a finger on the control would name the
        // control as its view.
        for (const auto& touch : window->activeTouches()) EXPECT_EQ(touch->view(), canvas);
        headless.step(host::TwoFingerGesture::kQuietEnd + 0.05);
        ASSERT_TRUE(pan.begunChangedEnded());
        EXPECT_NEAR(pan.values.back(), 40, 1e-9) << "the same pan wherever it begins";
    }
    EXPECT_EQ(control->touched, 0);

    // Zooming keeps its amount where the fingers start closer together, and zooming out far never lets
    // them meet.
    desktop->sendWheelForTesting(window, {298, 100}, {0, 240}, {}, Qt::ControlModifier);
    EXPECT_NEAR(pinch.values.back(), 1.25 * 1.25, 1e-9);
    headless.step(host::TwoFingerGesture::kQuietEnd + 0.05);
    // Thirty notches down shrink the scale to about 0.00124. Fingers that met would have no
    // distance left to measure a scale from, hence the tight tolerance.
    desktop->sendWheelForTesting(window, {298, 100}, {0, -120 * 30}, {}, Qt::ControlModifier);
    EXPECT_NEAR(pinch.values.back(), std::pow(1.25, -30), 1e-12);
    headless.step(host::TwoFingerGesture::kQuietEnd + 0.05);
    EXPECT_EQ(control->touched, 0);
}

// The return value tells whether the key was taken: false with nothing focused and for a Ctrl
// shortcut the field does not know, true for text, Backspace and Return.
TEST_F(DesktopHostTest, KeysGoToTheFocusedField) {
    auto field = std::make_shared<ui::TextField>(cg::Rect{10, 10, 200, 30});
    window->addSubview(field);
    EXPECT_FALSE(desktop->sendKeyForTesting(window, Qt::Key_A, "a"));  // nothing focused
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_TRUE(desktop->sendKeyForTesting(window, Qt::Key_P, "P"));
    desktop->sendKeyForTesting(window, Qt::Key_A, "a");
    desktop->sendKeyForTesting(window, Qt::Key_G, "g");
    // Text committed by an input method comes without a key press. The letter takes two bytes in
    // UTF-8, and the Backspace below must remove it whole, leaving "Pag".
    desktop->sendInputMethodForTesting(window, "é");
    EXPECT_EQ(field->text(), "Pagé");
    EXPECT_TRUE(desktop->sendKeyForTesting(window, Qt::Key_Backspace, "\b"));
    EXPECT_FALSE(desktop->sendKeyForTesting(window, Qt::Key_B, "\x02", Qt::ControlModifier));  // a shortcut
    EXPECT_EQ(field->text(), "Pag");
    int exits = 0;
    field->addAction([&](ui::Control&) { ++exits; }, ui::ControlEventEditingDidEndOnExit);
    // Return fires the exit event once and ends editing too; it adds no character to the text.
    EXPECT_TRUE(desktop->sendKeyForTesting(window, Qt::Key_Return, "\r"));
    EXPECT_EQ(exits, 1);
    EXPECT_FALSE(field->isEditing());
}

TEST_F(DesktopHostTest, EditingKeysMoveTheCaretDeleteSelectPasteAndCancel) {
    auto field = std::make_shared<ui::TextField>(cg::Rect{10, 10, 200, 30});
    window->addSubview(field);
    field->setText("Page");
    ASSERT_TRUE(field->becomeFirstResponder());
    // Sends one key to the window and tells whether it was taken; keys that carry no text, such as
    // the arrows, need just the key code.
    const auto key = [&](int k, const char* text = "", unsigned modifiers = 0) {
        return desktop->sendKeyForTesting(window, k, text, modifiers);
    };
    // The caret starts behind "Page", so two steps left put it between "a" and "g", where the X
    // goes in.
    EXPECT_TRUE(key(Qt::Key_Left));
    EXPECT_TRUE(key(Qt::Key_Left));
    key(Qt::Key_X, "X");
    EXPECT_EQ(field->text(), "PaXge");
    key(Qt::Key_Home);
    key(Qt::Key_Less, "<");
    key(Qt::Key_End);
    key(Qt::Key_Greater, ">");
    EXPECT_EQ(field->text(), "<PaXge>");
    // Delete removes the character after the caret: first "<", then, after one step right past
    // "P", the "a". That turns "<PaXge>" into "PXge>".
    key(Qt::Key_Home);
    EXPECT_TRUE(key(Qt::Key_Delete));
    key(Qt::Key_Right);
    key(Qt::Key_Delete);
    EXPECT_EQ(field->text(), "PXge>");
    // Selects all five characters, so the next one typed replaces the whole text.
    EXPECT_TRUE(key(Qt::Key_A, "\x01", Qt::ControlModifier));
    EXPECT_EQ(field->selectedRange(), (ui::TextRange{0, 5}));
    key(Qt::Key_N, "n");
    EXPECT_EQ(field->text(), "n");
    // The field holds a single line: the line break in the pasted text becomes a space, and the
    // text goes in behind the "n".
    QGuiApplication::clipboard()->setText("two\nlines");
    EXPECT_TRUE(key(Qt::Key_V, "\x16", Qt::ControlModifier));
    EXPECT_EQ(field->text(), "ntwo lines");
    EXPECT_TRUE(key(Qt::Key_Escape, "\x1b"));
    EXPECT_EQ(field->text(), "Page") << "Escape puts back the text editing began with";
    EXPECT_FALSE(field->isEditing());
    EXPECT_FALSE(key(Qt::Key_Left)) << "nothing edits any more";
}

TEST_F(DesktopHostTest, AnAlertDimsThePageInTheSameQtWindowAndTakesItsTouches) {
    view->setBackgroundColor(cg::Color::rgb(1, 0, 0));
    window->setBackgroundColor(cg::Color::rgb(0, 0, 1));
    // Has the page drawn in its new colours, so that the picture taken next can serve as the
    // reference for the dimmed one.
    desktop->syncWindows();
    auto before = desktop->screenImageForTesting();
    ASSERT_TRUE(before);
    auto alert = ui::AlertView::make("Title", "Message", {}, "OK");
    alert->show();
    desktop->syncWindows();
    // Still one Qt window, the screen's.
    EXPECT_EQ(desktop->nativeWindowSizeForTesting(alert->alertWindow()), (cg::Size{300, 200}));
    auto after = desktop->screenImageForTesting();
    ASSERT_TRUE(after);
    // Outside the panel the page shows through at 60 %.
    EXPECT_FALSE(alert->frame().contains({60, 12}));
    EXPECT_FALSE(alert->frame().contains({5, 100}));
    // The points lie above, left of and below the panel, and outside the red view, so the page is
    // blue there: 255 becomes 153, with 2 allowed for rounding.
    for (cg::Point p : {cg::Point{60, 12}, cg::Point{5, 100}, cg::Point{290, 190}}) {
        auto b = before->pixel(std::size_t(p.x), std::size_t(p.y));
        auto a = after->pixel(std::size_t(p.x), std::size_t(p.y));
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(a[c], b[c] * 0.6, 2) << p.x << "," << p.y << " channel " << c;
        EXPECT_EQ(a[3], 255);
    }
    // An all-black page would pass the dimming check as well, since 0 times 0.6 is 0; these two
    // lines rule that out.
    EXPECT_GT(before->pixel(60, 60)[0], 200);  // the page really was drawn
    EXPECT_GT(before->pixel(5, 100)[2], 200);
    // A touch outside the panel reaches the alert's window, not the page.
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    int taps = 0;
    tap->addAction([&](ui::GestureRecognizer&) { ++taps; });
    alert->alertWindow()->addGestureRecognizer(tap);
    // Makes the view cover the whole window, so that (5, 100) would hit it if the alert did not
    // come first.
    view->setFrame({0, 0, 300, 200});
    // Sent by way of the page's window on purpose: the host has to find the topmost window under
    // the point itself.
    desktop->sendMouseForTesting(window, host::MouseAction::Press, {5, 100});
    desktop->sendMouseForTesting(window, host::MouseAction::Release, {5, 100});
    EXPECT_TRUE(view->phases.empty());
    EXPECT_EQ(taps, 1);
    alert->alertWindow()->removeGestureRecognizer(tap);
    // Its button closes it; the page gets its touches and its colours back.
    auto button = alert->buttons().at(0);
    // A null view stands for the window, so this is the button's centre in the alert window's
    // coordinates, as the mouse calls expect.
    cg::Point centre = button->convertPointToView({button->bounds().midX(), button->bounds().midY()}, nullptr);
    desktop->sendMouseForTesting(alert->alertWindow(), host::MouseAction::Press, centre);
    desktop->sendMouseForTesting(alert->alertWindow(), host::MouseAction::Release, centre);
    EXPECT_FALSE(alert->isVisible());
    desktop->syncWindows();
    desktop->syncWindows();
    // The view has grown since the first picture, but this point was inside it before as well, so
    // it must be the same red again.
    EXPECT_EQ(desktop->screenImageForTesting()->pixel(60, 60), before->pixel(60, 60));
    desktop->sendMouseForTesting(window, host::MouseAction::Press, {5, 100});
    desktop->sendMouseForTesting(window, host::MouseAction::Release, {5, 100});
    // Just this press and release: the earlier touches, made while the alert was up, must not have
    // arrived late.
    EXPECT_EQ(view->phases, (std::vector<std::string>{"began", "ended"}));
}

TEST_F(DesktopHostTest, AnExternalScreenKeepsItsOwnQtWindow) {
    // At a scale of 1 the picture has one pixel per point, which is why its width must come out as
    // 640.
    auto external = ui::Screen::make({640, 480}, 1);
    ui::Screen::connectScreen(external);
    auto outside = ui::Window::make({0, 0, 640, 480});
    outside->setScreen(external);
    // Shown without being made key, so the main window keeps that role.
    outside->setHidden(false);
    desktop->syncWindows();
    EXPECT_EQ(desktop->nativeWindowSizeForTesting(outside), (cg::Size{640, 480}));
    EXPECT_EQ(desktop->nativeWindowSizeForTesting(window), (cg::Size{300, 200}));
    outside->setBackgroundColor(cg::Color::rgb(0, 1, 0));
    desktop->syncWindows();
    auto picture = desktop->screenImageForTesting(external);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), 640u);
    EXPECT_GT(picture->pixel(10, 10)[1], 200);
    outside->setHidden(true);
    desktop->syncWindows();
    // A size of zero is the answer for a window that has no Qt window, so the host must have
    // closed it.
    EXPECT_EQ(desktop->nativeWindowSizeForTesting(outside), (cg::Size{0, 0}));
    ui::Screen::disconnectScreen(external);
}

// Posting to the run loop wakes the host, and here the posts come from another thread while five
// hosts are made and destroyed in turn. There is nothing to compare: the test passes when no
// wake-up touches a destroyed host and the process survives.
TEST(DesktopHostShutdown, WorkersPostingWhileHostsComeAndGoNeverReachAGoneHost) {
    host::HeadlessHost headless;
    std::atomic<bool> stop{false};
    // Captures stop by reference, so the thread has to be joined before this function returns.
    std::thread worker([&] {
        while (!stop) ns::RunLoop::main().post([] {});
    });
    static int argc = 1;
    static char name[] = "dorvo";
    static char* argv[] = {name, nullptr};
    cg::ensureGuiApplication();
    for (int i = 0; i < 5; ++i) {
        auto desktop = std::make_unique<host::DesktopHost>(argc, argv);
        desktop->processEvents();
        desktop.reset();
    }
    // Stop, join, then reset: with the worker gone, nothing can be posted after the loop has been
    // cleared for later tests.
    stop = true;
    worker.join();
    ns::RunLoop::main().resetForTesting();
}

}  // namespace
