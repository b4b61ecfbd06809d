/*
 * Feeds simulated touches to gesture recognisers and checks two things: the states their actions
 * see, and the touch phases that still reach the view beneath. The fixture fills a window with one
 * recording view, and add() creates a recogniser, logs it under a name and attaches it to that
 * view. Outcomes that depend on time are set by host.step() or by a drag's duration, so the tests
 * do not wait for a real clock.
 */
#include <gtest/gtest.h>

#include <map>

#include "platform/host/headless_host.h"
#include "platform/uikit/gesture_recognizers.h"
#include "platform/uikit/window.h"

namespace {

using ui::GestureRecognizer;
using S = ui::GestureRecognizerState;

// Records the states each recogniser's action saw, and the touch phases the view saw.
struct Log {
    std::map<std::string, std::vector<S>> actions;
    std::vector<std::string> view;
    // The action captures this Log by address, so the Log must stay where it is for as long as the
    // recogniser can fire.
    void watch(const std::string& name, const std::shared_ptr<GestureRecognizer>& r) {
        r->addAction([this, name](GestureRecognizer& g) { actions[name].push_back(g.state()); });
    }
    // Indexing the map creates an empty list for a name that was never logged, so a recogniser
    // that did not fire reads as empty.
    std::vector<S> of(const std::string& name) { return actions[name]; }
};

struct RecordingView : ui::View {
    using View::View;
    void touchesBegan(const ui::TouchSet&, ui::Event*) override { log->view.push_back("began"); }
    void touchesMoved(const ui::TouchSet&, ui::Event*) override {
        // A run of moves is folded into one entry, so the expected lists do not depend on how many
        // steps a drag is split into.
        if (log->view.empty() || log->view.back() != "moved") log->view.push_back("moved");
    }
    void touchesEnded(const ui::TouchSet&, ui::Event*) override { log->view.push_back("ended"); }
    void touchesCancelled(const ui::TouchSet&, ui::Event*) override { log->view.push_back("cancelled"); }
    // Has to be set before the first touch arrives, as the handlers use it without a check; SetUp
    // does this before the view joins the window.
    Log* log = nullptr;
};

struct Simultaneous : ui::GestureRecognizerDelegate {
    // Says yes to every pair. Tests set it on one of two recognisers, and that one yes lets both
    // run.
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(GestureRecognizer&,
                                                                            GestureRecognizer&) override {
        return true;
    }
};

class GestureTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = host.makeWindow({0, 0, 400, 400});
        view = std::make_shared<RecordingView>(cg::Rect{0, 0, 400, 400});
        view->log = &log;
        window->addSubview(view);
    }
    template <class R>
    std::shared_ptr<R> add(const std::string& name) {
        auto r = std::make_shared<R>();
        log.watch(name, r);
        view->addGestureRecognizer(r);
        return r;
    }
    host::HeadlessHost host;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<RecordingView> view;
    Log log;
};

TEST_F(GestureTest, SingleTapWaitsForTheDoubleTapToFail) {
    auto tap = add<ui::TapGestureRecognizer>("tap");
    auto doubleTap = add<ui::TapGestureRecognizer>("double");
    doubleTap->setNumberOfTapsRequired(2);
    // From here on the single tap holds back its result until the double tap has failed.
    tap->requireGestureRecognizerToFail(doubleTap);

    host.tap(window, {50, 50});
    EXPECT_TRUE(log.of("tap").empty());  // still waiting for a second tap
    EXPECT_EQ(log.view, (std::vector<std::string>{"began"}));  // the end is held back too
    // Long enough for the double tap to give up on a second touch; the 0.1 used further down is
    // not.
    host.step(0.4);
    EXPECT_EQ(log.of("tap"), std::vector<S>{S::Ended});
    EXPECT_TRUE(log.of("double").empty());
    // The tap cancels the view's touch once it is recognised.
    EXPECT_EQ(log.view, (std::vector<std::string>{"began", "cancelled"}));

    // The pause keeps the earlier tap from being counted as the first half of the next double tap.
    host.step(1);
    host.tap(window, {50, 50});
    host.step(0.1);
    // The second tap lands a little beside the first and still belongs to it.
    host.tap(window, {52, 51});
    EXPECT_EQ(log.of("double"), std::vector<S>{S::Ended});
    host.step(1);
    // The one entry is the tap from the first half of the test; the double tap added none.
    EXPECT_EQ(log.of("tap").size(), 1u);  // the double tap made it fail
}

TEST_F(GestureTest, TapFailsWhenTheFingerMovesOrTooManyFingersComeDown) {
    auto tap = add<ui::TapGestureRecognizer>("tap");
    host.drag(window, {50, 50}, {90, 50});
    EXPECT_TRUE(log.of("tap").empty());
    // Two fingers are one too many for a tap that requires a single touch. With the requirement
    // raised to 2 below, the same touches are recognised.
    auto two = host.touchesDown(window, {{10, 10}, {30, 30}});
    host.touchesUp(two);
    EXPECT_TRUE(log.of("tap").empty());
    tap->setNumberOfTouchesRequired(2);
    two = host.touchesDown(window, {{10, 10}, {30, 30}});
    host.step(0.05);
    host.touchesUp(two);
    EXPECT_EQ(log.of("tap"), std::vector<S>{S::Ended});
}

TEST_F(GestureTest, PanAgainstLongPress) {
    auto pan = add<ui::PanGestureRecognizer>("pan");
    auto press = add<ui::LongPressGestureRecognizer>("press");

    // Moving at once: the pan wins and the press fails.
    host.drag(window, {100, 100}, {200, 100}, 10, 0.2);
    // The drag takes 0.2 seconds in all, so movement decides before the finger has rested long
    // enough for a press.
    EXPECT_EQ(log.of("pan").front(), S::Began);
    EXPECT_EQ(log.of("pan").back(), S::Ended);
    EXPECT_TRUE(log.of("press").empty());
    EXPECT_DOUBLE_EQ(pan->translationInView(view.get()).x, 0);  // reset after the gesture

    // Holding still first: the press begins and the pan can no longer begin.
    log.actions.clear();
    auto t = host.touchDown(window, {100, 100});
    // Resting for 0.6 seconds without moving is enough for the press to begin.
    host.step(0.6);
    EXPECT_EQ(log.of("press"), std::vector<S>{S::Began});
    host.touchMove(t, {150, 100});
    host.touchMove(t, {200, 100});
    host.touchUp(t);
    // Once begun, the press is no longer ended by movement: both moves of 50 points are reported
    // as changes.
    EXPECT_EQ(log.of("press"), (std::vector<S>{S::Began, S::Changed, S::Changed, S::Ended}));
    EXPECT_TRUE(log.of("pan").empty());
}

TEST_F(GestureTest, PanTranslationAndVelocity) {
    auto pan = add<ui::PanGestureRecognizer>("pan");
    std::vector<cg::Point> translations;
    pan->addAction([&](GestureRecognizer& g) {
        translations.push_back(static_cast<ui::PanGestureRecognizer&>(g).translationInView(view.get()));
    });
    view->setTransform(cg::AffineTransform::makeScale(2, 2));  // view points are half the window's
    auto t = host.touchDown(window, {200, 200});
    // Velocity needs time to pass between touch down and move: 40 points in 0.1 seconds gives the
    // 400 expected below.
    host.step(0.1);
    host.touchMove(t, {240, 200});
    // A null view asks for window coordinates, so the view's scale of 2 does not enter here.
    EXPECT_NEAR(pan->velocityInView(nullptr).x, 400, 1e-6);
    host.touchUp(t);
    ASSERT_EQ(translations.size(), 2u);
    // The window distance of 40 is 20 in the scaled view. The first report already holds the whole
    // distance, with no starting threshold taken off.
    EXPECT_NEAR(translations[0].x, 20, 1e-9);
}

TEST_F(GestureTest, PinchAndRotationTogetherOnlyWhenAllowed) {
    auto pinch = add<ui::PinchGestureRecognizer>("pinch");
    auto rotation = add<ui::RotationGestureRecognizer>("rotation");
    // The fingers start 200 apart and level. The first move puts them about 221 apart and turned
    // by roughly 5 degrees, so pinch and rotation both have reason to begin.
    auto twoFingers = [&] {
        auto ts = host.touchesDown(window, {{100, 200}, {300, 200}});
        host.step(0.02);
        host.touchesMove(ts, {{90, 190}, {310, 210}});  // wider and turned
        host.step(0.02);
        host.touchesMove(ts, {{80, 180}, {320, 220}});
        host.touchesUp(ts);
    };
    // Neither recogniser has a delegate yet. The check asks that exactly one of them fired and
    // leaves open which.
    twoFingers();
    // The first to begin keeps the touches; the other fails.
    EXPECT_FALSE(log.of("pinch").empty() == log.of("rotation").empty());

    log.actions.clear();
    auto both = std::make_shared<Simultaneous>();
    pinch->setDelegate(both);
    twoFingers();
    EXPECT_EQ(log.of("pinch").front(), S::Began);
    EXPECT_EQ(log.of("rotation").front(), S::Began);
    EXPECT_EQ(log.of("pinch").back(), S::Ended);
    EXPECT_EQ(log.of("rotation").back(), S::Ended);
}

TEST_F(GestureTest, PinchScaleFollowsTheFingers) {
    auto pinch = add<ui::PinchGestureRecognizer>("pinch");
    double last = 0;
    pinch->addAction([&](GestureRecognizer& g) { last = static_cast<ui::PinchGestureRecognizer&>(g).scale(); });
    // The fingers go from 100 to 150 apart, which is a scale of 150 / 100 = 1.5.
    host.pinch(window, {200, 200}, 100, 150);
    EXPECT_NEAR(last, 1.5, 1e-9);
    EXPECT_EQ(log.of("pinch").front(), S::Began);
    EXPECT_EQ(log.of("pinch").back(), S::Ended);
}

TEST_F(GestureTest, DisablingMidGestureCancelsIt) {
    auto pan = add<ui::PanGestureRecognizer>("pan");
    auto t = host.touchDown(window, {100, 100});
    host.touchMove(t, {150, 100});
    host.touchMove(t, {160, 100});
    // Disabling in the middle of a gesture sends Cancelled to the action at once. The state then
    // returns to Possible, and the move and release that follow are not reported.
    pan->setEnabled(false);
    host.touchMove(t, {170, 100});
    host.touchUp(t);
    EXPECT_EQ(log.of("pan"), (std::vector<S>{S::Began, S::Changed, S::Cancelled}));
    EXPECT_EQ(pan->state(), S::Possible);
    // Disabled and enabled again at once, as a pinch does to a rotation: the rotation is out of that gesture.
    pan->setEnabled(true);
    log.actions.clear();
    auto pinch = add<ui::PinchGestureRecognizer>("pinch");
    auto rotation = add<ui::RotationGestureRecognizer>("rotation");
    auto both = std::make_shared<Simultaneous>();
    pinch->setDelegate(both);
    // Keeps the pan out of the two-finger gesture, where it would compete with the pinch and the
    // rotation.
    pan->setEnabled(false);
    pinch->addAction([&](GestureRecognizer& g) {
        // This runs on every change of the pinch, as the rotation is enabled again each time. A
        // single Cancelled is still expected, because after the first round the rotation has no
        // gesture left to cancel.
        if (g.state() == S::Changed && rotation->isEnabled()) {
            rotation->setEnabled(false);
            rotation->setEnabled(true);
        }
    });
    auto ts = host.touchesDown(window, {{100, 200}, {300, 200}});
    host.touchesMove(ts, {{90, 190}, {310, 210}});
    host.touchesMove(ts, {{80, 180}, {320, 220}});
    host.touchesMove(ts, {{70, 170}, {330, 230}});
    host.touchesUp(ts);
    // Enabling the rotation again does not let it rejoin while the same fingers stay down, so no
    // second Began follows.
    EXPECT_EQ(log.of("rotation"), (std::vector<S>{S::Began, S::Cancelled}));
    EXPECT_EQ(log.of("pinch").back(), S::Ended);
}

TEST_F(GestureTest, CancelsTouchesInView) {
    auto pan = add<ui::PanGestureRecognizer>("pan");
    host.drag(window, {100, 100}, {200, 100}, 20);  // the first step of 5 points is below the pan's threshold
    // The view sees moves until the pan begins. It then gets a cancel in place of the end, and
    // nothing afterwards.
    EXPECT_EQ(log.view, (std::vector<std::string>{"began", "moved", "cancelled"}));

    log.view.clear();
    // With cancelling off, the pan still recognises the drag, but the view keeps its touch up to
    // the end.
    pan->setCancelsTouchesInView(false);
    host.drag(window, {100, 100}, {200, 100});
    EXPECT_EQ(log.view, (std::vector<std::string>{"began", "moved", "ended"}));
}

TEST_F(GestureTest, DelaysTouchesBeganUntilTheRecogniserFails) {
    auto tap = add<ui::TapGestureRecognizer>("tap");
    tap->setNumberOfTapsRequired(2);
    // The view hears nothing of the touch while the double tap is still possible.
    tap->setDelaysTouchesBegan(true);
    auto t = host.touchDown(window, {50, 50});
    EXPECT_TRUE(log.view.empty());
    host.touchMove(t, {120, 50});  // too far for a tap: it fails and the view gets everything
    // The held touch is delivered first and the move after it, so the view gets a complete
    // sequence in the right order.
    EXPECT_EQ(log.view, (std::vector<std::string>{"began", "moved"}));
    host.touchUp(t);
    EXPECT_EQ(log.view.back(), "ended");
}

TEST_F(GestureTest, DelegateQuestions) {
    // Vetoes the pan at the moment it wants to begin; it has received the touches until then.
    struct Refuse : ui::GestureRecognizerDelegate {
        bool gestureRecognizerShouldBegin(GestureRecognizer&) override { return false; }
    };
    // Filters touches before the recogniser gets them, here by window position: only those to the
    // right of x = 200 pass.
    struct Deaf : ui::GestureRecognizerDelegate {
        bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, ui::Touch& t) override {
            return t.locationInView(nullptr).x > 200;
        }
    };
    auto pan = add<ui::PanGestureRecognizer>("pan");
    auto refuse = std::make_shared<Refuse>();
    pan->setDelegate(refuse);
    auto press = add<ui::LongPressGestureRecognizer>("press");
    auto t = host.touchDown(window, {100, 100});
    host.touchMove(t, {150, 100});
    EXPECT_TRUE(log.of("pan").empty());
    host.touchUp(t);

    auto deaf = std::make_shared<Deaf>();
    pan->setDelegate(deaf);
    // The first drag stays left of 200 and is filtered out; the second starts at 250 and gets
    // through.
    host.drag(window, {100, 100}, {190, 100});
    EXPECT_TRUE(log.of("pan").empty());
    host.drag(window, {250, 100}, {350, 100});
    EXPECT_FALSE(log.of("pan").empty());
}

TEST_F(GestureTest, RecognisersOnTheWindowAndSuperviewsSeeTouchesOfSubviews) {
    auto pan = std::make_shared<ui::PanGestureRecognizer>();
    log.watch("pan", pan);
    // The touch lands on the view that fills the window, yet the pan attached to the window
    // follows it as well.
    window->addGestureRecognizer(pan);
    host.drag(window, {10, 10}, {100, 10});
    EXPECT_EQ(log.of("pan").front(), S::Began);
}

TEST_F(GestureTest, SwipeDirections) {
    auto swipe = add<ui::SwipeGestureRecognizer>("swipe");
    swipe->setDirection(ui::SwipeGestureRecognizerDirectionLeft);
    // A drag to the right, quick enough but against the direction set, must not count.
    host.drag(window, {100, 100}, {200, 100}, 5, 0.1);
    EXPECT_TRUE(log.of("swipe").empty());
    host.drag(window, {200, 100}, {100, 100}, 5, 0.1);
    EXPECT_EQ(log.of("swipe"), std::vector<S>{S::Ended});
    host.drag(window, {300, 100}, {200, 100}, 5, 2.0);  // too slow
    // The last drag has the right direction and length, but 100 points in 2 seconds is 50 per
    // second, against 1000 in the drag that counted.
    EXPECT_EQ(log.of("swipe").size(), 1u);
}

// A recogniser written the way later code writes its own: counting fingers, beginning on movement.
struct CountingPan : GestureRecognizer {
    void touchesBegan(const ui::TouchSet& t, ui::Event*) override { fingers += static_cast<int>(t.size()); }
    void touchesMoved(const ui::TouchSet&, ui::Event*) override {
        // There is no distance threshold: the first move begins the gesture and each later one
        // reports a change.
        setState(state() == S::Possible ? S::Began : S::Changed);
    }
    void touchesEnded(const ui::TouchSet& t, ui::Event*) override {
        int before = fingers;
        fingers -= static_cast<int>(t.size());
        // Ends only when the count drops from above zero to zero, so lifting one finger of several
        // keeps the gesture going and an end with no counted finger sends nothing.
        if (fingers <= 0 && before > 0) setState(S::Ended);
    }
    void touchesCancelled(const ui::TouchSet&, ui::Event*) override { setState(S::Cancelled); }
    // Clears the count between gestures. A cancelled gesture does not count its fingers down, so
    // without this the next one would start too high.
    void reset() override { fingers = 0; }
    int fingers = 0;
};

TEST_F(GestureTest, SubclassedRecogniser) {
    auto mine = add<CountingPan>("mine");
    host.drag(window, {10, 10}, {20, 20}, 3);
    // Three steps give one Began and two Changed, and lifting the finger adds the Ended.
    EXPECT_EQ(log.of("mine"), (std::vector<S>{S::Began, S::Changed, S::Changed, S::Ended}));
    EXPECT_EQ(mine->fingers, 0);
}

}  // namespace
