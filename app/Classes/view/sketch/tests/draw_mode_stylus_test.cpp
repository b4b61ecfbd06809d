// The draw mode with a stylus: magic fingers (erase, undo, redo, brush display), palm rejection, the
// postponed begin while the stylus layer has no pressure, and the stylus-in-use event.

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>

#include "app/Classes/control/commands/undo_redo_commands.h"
#include "app/Classes/view/components/notification_centers.h"
#include "app/Classes/view/nav/nav_notification.h"
#include "app/Classes/view/sketch/modes/sketch_editing_draw_mode.h"
#include "app/Classes/view/sketch/tests/drawing_modes_fixture.h"
#include "framework/Classes/model/kpx_model_task_queue.h"
#include "framework/Classes/uikit/kpx_activity_blocker.h"
#include "shared/stylus/Classes/tests/stylus_manager_fixture.h"

namespace {

// The tests work on two levels. Some send touches through the host window, so that recognisers,
// mode and commands all take part; others call the draw behaviour directly with a recogniser whose
// pressures are scripted, where this NaN means the pressure is not known yet. Stylus features are
// switched on either on the active stylus or on a fake one connected through the stylus manager.
// Results are read from the undo counts, the layer's contents, the picture and the recorded
// events.
constexpr float kUnknown = std::numeric_limits<float>::quiet_NaN();

// A stylus recogniser whose pressures come from a script, one per request (the last one repeats).
class ScriptedPressureRecognizer : public STYUIStylusGestureRecognizer {
public:
    // The script must hold at least one value, because each request reads its front.
    explicit ScriptedPressureRecognizer(std::deque<float> script) : script_(std::move(script)) {}
    float getFilteredPressure(cg::Point, float, bool isNewStroke, bool) override {
        // Recorded so that a test can check that just the first request of a stroke is marked as
        // new.
        newStrokeFlags.push_back(isNewStroke);
        const float value = script_.front();
        // The last value stays in the script and answers all later requests.
        if (script_.size() > 1) script_.pop_front();
        return value;
    }
    std::vector<bool> newStrokeFlags;

private:
    std::deque<float> script_;
};

// A pressure stylus whose name the analytics event carries and whose kit names the given touch as the
// stylus's.
class NamedStylus : public stylustest::FakeStylus {
public:
    // The id "PEN-A" must match the key of the press count given to the manager in
    // connectPressureStylus().
    NamedStylus() : FakeStylus(STYStylusBrandPogo, "PEN-A") { setName("Scripted Pen"); }
    // A null touch is refused first, or it would match while no stylus touch has been set.
    bool touchIsStylus(const ui::TouchPtr& touch) const override { return touch && touch == stylusTouch; }
    // Answers with the stylus's touch when it is among those asked about, and null otherwise.
    ui::TouchPtr getPalmRejectionStylusTouch(const ui::TouchSet& touches) override {
        for (const auto& touch : touches)
            if (touch == stylusTouch) return touch;
        return nullptr;
    }
    // Set by the test to name the stylus's touch. Changing it notifies nobody; the test raises the
    // touch type counter for that.
    ui::TouchPtr stylusTouch;
};

class DrawStylusTest : public DrawingModesTest {
protected:
    // The brand classes, the radio source and the hardware model are set through static calls and
    // outlive the fixture, so they are cleared before the base class tears down the rest.
    void TearDown() override {
        KPXActivityBlocker::hide();
        STYStylusBrandManagerClasses::removeAllClassesForTesting();
        cb::setCentralStateSource(nullptr);
        cb::setHardwareModelForTesting(std::nullopt);
        DrawingModesTest::TearDown();
    }
    // The manager's active stylus, which stands for the finger in tests that connect no pen. It is
    // dereferenced unchecked.
    STYStylus& finger() { return *STYStylusManager::instance()->activeStylus(); }
    // The cast is unchecked and holds while the view's draw mode is a SketchEditingDrawMode.
    SketchEditingDrawMode& mode() { return static_cast<SketchEditingDrawMode&>(*view->drawMode()); }
    SketchEditingDrawBehavior& drawer() { return *view->drawBehavior(); }
    cg::Point toView(float x, float y) { return view->targetToView({x, y}); }
    // Both fingers go down together, 40 points apart, and lift after 0.05 seconds, short enough
    // for a tap.
    void twoFingerTap(cg::Point at) {
        const ui::TouchSet touches = host.touchesDown(window, {at, {at.x + 40, at.y}});
        host.step(0.05);
        host.touchesUp(touches);
        host.runUntilIdle();
    }
    // Connects a scripted pressure stylus all the way to the connected-and-active state.
    std::shared_ptr<NamedStylus> connectPressureStylus() {
        // Classes, hardware model and radio are all replaced before the manager is started, so
        // that it starts with the fakes.
        STYStylusBrandManagerClasses::removeAllClassesForTesting();
        cb::setHardwareModelForTesting("iPad3,1");
        radio = std::make_shared<stylustest::FakeRadio>();
        cb::setCentralStateSource(radio);
        STYStylusBrandManagerClasses::registerClass(STYStylusBrandPogo, {[] { return true; }, [this] {
                                                                             // The fixture keeps the brand manager that this
                                                                             // factory makes, because the stylus is added to it
                                                                             // below. Until the factory runs, brand is null.
                                                                             brand = std::make_shared<stylustest::FakeBrandManager>(STYStylusBrandPogo);
                                                                             return brand;
                                                                         }});
        auto manager = STYStylusManager::instance();
        manager->setShouldConnectToFirstAvailableStylus(true);
        manager->initiate();
        host.runUntilIdle();
        manager->fromDictionary({{STYStylusManager::kStylusPressCountDataKey, ns::Value(ns::Dictionary{{"PEN-A", ns::Value(30)}})}});
        auto stylus = std::make_shared<NamedStylus>();
        brand->styli.push_back(stylus);
        brand->announceChange();
        // The test reports the pen as connected but stopped; the run that follows lets the manager
        // bring it to the active state.
        stylus->changeStylusState(STYStylusStateConnectedStopped);
        host.runUntilIdle();
        return stylus;
    }

    std::shared_ptr<stylustest::FakeRadio> radio;
    std::shared_ptr<stylustest::FakeBrandManager> brand;
};

TEST_F(DrawStylusTest, MagicFingers) {
    drawLine({300, 300}, {700, 300});
    ASSERT_EQ(state().undoCount(), 1);
    finger().setSupportsMagicMods(true);
    EXPECT_TRUE(mode().isMagicFinger());

    // A finger stroke erases across the line, though a brush is selected.
    drawLine({500, 200}, {500, 400});
    // The mode's stroke tool is the eraser for this stroke, while the selected tool is left alone.
    EXPECT_EQ(mode().strokeTool(), "eraser");
    EXPECT_EQ(state().undoCount(), 2);
    EXPECT_LT(darkness(*host.snapshot(window), {500, 300}), 30) << "the crossing is erased";
    // A point 100 away from the crossing is still dark, so the stroke erased its own path and not
    // the whole line.
    EXPECT_GT(darkness(*host.snapshot(window), {400, 300}), 100);

    // A finger tap undoes and hides every panel.
    std::vector<std::string> broadcasts;
    // Registered after the strokes, so the list holds just what the tap sends out.
    ns::ObserverToken observation = NotificationCenters::viewCenter()->addObserver(
        NavNotification::kName, nullptr, [&](const ns::Notification& n) {
            broadcasts.push_back(NavNotification::isHideAll(n) ? "hide all" : "other");
        });
    host.tap(window, {100, 100});
    settle();
    EXPECT_EQ(broadcasts, std::vector<std::string>{"hide all"});
    EXPECT_EQ(state().undoCount(), 1);
    EXPECT_EQ(state().redoCount(), 1);

    // A two-finger tap redoes.
    twoFingerTap({200, 600});
    EXPECT_EQ(state().undoCount(), 2);
    EXPECT_EQ(state().redoCount(), 0);
    // Removed before the commands below, so their notices do not reach the list.
    observation.remove();

    // Without magic mods a two-finger tap does nothing.
    UndoDrawingCommand::perform();
    finger().setSupportsMagicMods(false);
    twoFingerTap({200, 600});
    EXPECT_EQ(state().redoCount(), 1);
}

TEST_F(DrawStylusTest, MagicFingerLongPressDrivesTheBrushDisplay) {
    finger().setSupportsMagicMods(true);
    const ui::TouchPtr touch = host.touchDown(window, {400, 400});
    // Holding still for 0.8 seconds turns the touch into a long press before it moves.
    host.step(0.8);
    host.touchMove(touch, {400, 300});
    host.touchUp(touch);
    host.runUntilIdle();
    // The number of moves may vary, so the first three and last two events are checked. The
    // display is told to go off before it gets the end phase.
    ASSERT_GE(delegate->events.size(), 4u);
    EXPECT_EQ(delegate->events[0], "hud on at");
    EXPECT_EQ(delegate->events[1], "hud pan 1");
    EXPECT_EQ(delegate->events[2], "hud pan 2");
    EXPECT_EQ(delegate->events[delegate->events.size() - 2], "hud off");
    EXPECT_EQ(delegate->events.back(), "hud pan 3");
    // A long press can also fill, so an empty queue shows that the brush display took this one
    // instead.
    EXPECT_EQ(KPXModelTaskQueue::mainQueue()->unfinishedCount(), 0) << "no fill";
    EXPECT_FALSE(mode().didBeginLongPress());
}

TEST_F(DrawStylusTest, PalmRejection) {
    finger().setSupportsPalmRejection(true);
    STYStylusManager::instance()->setIsPalmRejectionOn(true);
    ASSERT_TRUE(mode().isPalmRejectionMode());
    EXPECT_FALSE(gestures().panGesture()->isEnabled());
    EXPECT_FALSE(gestures().pinchGesture()->isEnabled());
    EXPECT_FALSE(gestures().twoFingerTapGesture()->isEnabled());
    EXPECT_TRUE(gestures().strokeGesture()->isEnabled());
    // Spreading the fingers from 100 to 200 points would double the scale if the pinch were
    // enabled.
    host.pinch(window, {512, 384}, 100, 200, 10, 0.3);
    host.runUntilIdle();
    EXPECT_FLOAT_EQ(kpx::CGAffineTransformGetScale(state().viewTransform()), 1.0f) << "no zoom";

    // A pressure stylus in palm-rejection mode fills by a long press only while its tip is pressed.
    finger().setBrand(STYStylusBrandPogo);
    EXPECT_FALSE(mode().shouldGestureFill());
    finger().changeIsApplyingPressure(true);
    EXPECT_TRUE(mode().shouldGestureFill());
    // The tip is released before palm rejection is turned off, so the last check cannot pass
    // because of pressure.
    finger().changeIsApplyingPressure(false);
    STYStylusManager::instance()->setIsPalmRejectionOn(false);
    EXPECT_TRUE(mode().shouldGestureFill()) << "without palm rejection a long press always fills";
    finger().setBrand(STYStylusBrandFinger);
}

TEST_F(DrawStylusTest, PressureUnknownUntilTheEndDrawsADotAtTheFirstPoint) {
    // The pressure stays unknown for all four requests of the stroke.
    ScriptedPressureRecognizer gesture({kUnknown});
    const cg::Point p0 = toView(-300, 0);
    drawer().beginStroke(p0, "brush1", gesture);
    EXPECT_FALSE(drawer().didBeginStroke());
    drawer().continueStroke(toView(-200, 0), p0, "brush1", gesture);
    drawer().continueStroke(toView(-100, 0), p0, "brush1", gesture);
    EXPECT_FALSE(state().editInProgress()) << "nothing begun yet";
    drawer().endStroke(toView(0, 0), p0, "brush1", gesture);
    settle();
    ASSERT_EQ(childrenOf(2), 1u);
    const geom::Box<float> box = layer_testing::boundsOf(layer(2));
    EXPECT_NEAR((box.x0 + box.x1) / 2, -300, 2) << "a dot at the first touch point";
    // The touch travelled 300 points, so a width under 40 shows that the path was dropped and a
    // dot drawn.
    EXPECT_LT(box.x1 - box.x0, 40);
    EXPECT_EQ(gesture.newStrokeFlags, (std::vector<bool>{true, false, false, false}));
}

TEST_F(DrawStylusTest, PressureKnownFromTheThirdSampleBeginsAtTheFirstPoint) {
    // The begin and the first move get no pressure; the second move gets 0.5, and that value
    // repeats to the end.
    ScriptedPressureRecognizer gesture({kUnknown, kUnknown, 0.5f});
    const cg::Point p0 = toView(-300, 0);
    drawer().beginStroke(p0, "brush1", gesture);
    drawer().continueStroke(toView(-250, 0), p0, "brush1", gesture);
    drawer().continueStroke(toView(-200, 0), p0, "brush1", gesture);
    EXPECT_TRUE(drawer().didBeginStroke());
    EXPECT_TRUE(state().isStroking());
    drawer().continueStroke(toView(100, 0), p0, "brush1", gesture);
    drawer().endStroke(toView(100, 0), p0, "brush1", gesture);
    settle();
    ASSERT_EQ(childrenOf(2), 1u);
    const geom::Box<float> box = layer_testing::boundsOf(layer(2));
    // The next sample lies at -250, so a tolerance of 15 tells a start at the first point from a
    // start at any later one.
    EXPECT_NEAR(box.x0, -300, 15) << "begins at the first point";
    EXPECT_NEAR(box.x1, 100, 15);
}

TEST_F(DrawStylusTest, StrokeRestartsWhenTheStylusLayerSwitchesTouches) {
    auto stylus = connectPressureStylus();
    STYStylusManager::instance()->setIsPalmRejectionOn(true);
    host.runUntilIdle();
    // Palm and pen lie 200 points apart in height, so the position of the result shows which touch
    // drew it.
    const ui::TouchPtr palm = host.touchDown(window, toView(-300, 100));
    const ui::TouchPtr pen = host.touchDown(window, toView(200, -100));
    stylus->stylusTouch = palm;  // the kit first takes the palm for the stylus
    host.touchMove(palm, toView(-250, 100));
    host.touchMove(palm, toView(-200, 100));
    EXPECT_TRUE(state().isStroking());
    stylus->stylusTouch = pen;
    // The raised counter announces the new choice of touch, and the recogniser answers by counting
    // one stroke change.
    stylus->setTouchTypeChangedCounter(stylus->touchTypeChangedCounter() + 1);
    EXPECT_EQ(gestures().strokeGesture()->strokeChangedCounter(), 1);
    host.touchMove(pen, toView(250, -100));
    host.touchMove(pen, toView(300, -100));
    host.touchUp(pen);
    // The palm lifts last and must add nothing to the finished stroke.
    host.touchUp(palm);
    settle();
    ASSERT_EQ(childrenOf(2), 1u) << "the palm's part was cancelled";
    const geom::Box<float> box = layer_testing::boundsOf(layer(2));
    EXPECT_NEAR(box.x0, 200, 15) << "restarted at the pen's first touch point";
    EXPECT_NEAR(box.x1, 300, 15);
    EXPECT_NEAR((box.y0 + box.y1) / 2, -100, 10);
    // The cancelled part leaves no undo step of its own.
    EXPECT_EQ(state().undoCount(), 1);
}

TEST_F(DrawStylusTest, StylusInUseGoesOutOnTheThirtiethStrokeOnly) {
    auto stylus = connectPressureStylus();
    ASSERT_EQ(STYStylusManager::instance()->pressureStylusState(), STYStylusStateConnectedActive);
    ASSERT_EQ(STYStylusManager::instance()->activeStylus(), stylus);
    // Counts the event anew at each call, so the loop can check the total after every stroke.
    auto events = [&] {
        int n = 0;
        for (const auto& e : analytics->actions)
            if (e.id == kAnalyticTrackStylusInUse) ++n;
        return n;
    };
    // A known pressure from the first request lets each stroke begin at once.
    ScriptedPressureRecognizer gesture({0.5f});
    gesture.setIsStylusGesture(true);  // drawn with the stylus, not a finger
    // Stroke 29 must give no event, stroke 30 one, and stroke 31 no second one. The dots are
    // spaced 10 points apart.
    for (int i = 1; i <= 31; ++i) {
        const cg::Point at = toView(float(i * 10 - 1500), 0);
        drawer().beginStroke(at, "brush1", gesture);
        drawer().endStroke(at, at, "brush1", gesture);
        settle();
        EXPECT_EQ(events(), i >= 30 ? 1 : 0) << i;
    }
    ASSERT_EQ(events(), 1);
    for (const auto& e : analytics->actions) {
        if (e.id == kAnalyticTrackStylusInUse) {
            // The event carries the name that the fake pen gave itself.
            EXPECT_EQ(e.context.at("StylusName").stringValue(), "Scripted Pen");
        }
    }
}

}  // namespace
