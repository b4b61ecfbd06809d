// The gestures object and the modes' recognisers: what each mode enables, the pinch/rotation
// arbitration with real touches, which recognisers run together, and the jump-filtering pan.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "app/Classes/view/sketch/palm_pan_gesture_recognizer.h"
#include "app/Classes/view/sketch/sketch_editing_parts.h"
#include "app/Classes/view/sketch/tests/sketch_view_fixture.h"

namespace {

using State = ui::GestureRecognizerState;

// A mode that enables what it is told and records every gesture it is handed.
class RecordingMode : public SketchEditingMode {
public:
    // The flags are read in configureGestures and nowhere else; changing one on a mode already in
    // use takes effect when the mode is configured again.
    bool pan = false, pinch = false, rotate = false, stroke = false, press = false;
    // One by default, so a single finger can start the pan and competes with the stroke when both
    // are enabled.
    std::size_t panTouches = 1;
    struct Call {
        std::string kind;
        State state;
        // The scale for a pinch, the angle in radians for a rotation, and 0 for the other kinds.
        double value;
    };
    // Kept in the order the gestures were handed over; one test relies on that and reads the
    // second entry as the first change.
    std::vector<Call> calls;

    void configureGestures(SketchEditingGestures& g) override {
        g.panGesture()->setMinimumNumberOfTouches(panTouches);
        g.panGesture()->setEnabled(pan);
        g.pinchGesture()->setEnabled(pinch);
        g.rotateGesture()->setEnabled(rotate);
        g.strokeGesture()->setEnabled(stroke);
        // The press test is built around this duration: its rest of 0.3 seconds stays below it and
        // its rest of 1.0 goes past it.
        g.pressGesture()->setMinimumPressDuration(0.75);
        g.pressGesture()->setEnabled(press);
    }
    void handlePressGesture(ui::GestureRecognizer& r, SketchEditingGestures&) override {
        calls.push_back({"press", r.state(), 0});
    }
    void handlePanGesture(ui::GestureRecognizer& r, SketchEditingGestures&) override { calls.push_back({"pan", r.state(), 0}); }
    void handleStrokeGesture(ui::GestureRecognizer& r, SketchEditingGestures&) override {
        calls.push_back({"stroke", r.state(), 0});
    }
    // The scale is copied at the moment of the call, since the recogniser's value moves on with
    // the fingers. The cast depends on this handler being given the pinch recogniser.
    void handlePinchGesture(ui::GestureRecognizer& r, SketchEditingGestures&) override {
        calls.push_back({"pinch", r.state(), static_cast<ui::PinchGestureRecognizer&>(r).scale()});
    }
    void handleRotateGesture(ui::GestureRecognizer& r, SketchEditingGestures&) override {
        calls.push_back({"rotate", r.state(), static_cast<ui::RotationGestureRecognizer&>(r).rotation()});
    }
    int count(const std::string& kind, State state) const {
        int n = 0;
        // The comparison yields 0 or 1, which is added to the count.
        for (const Call& c : calls) n += c.kind == kind && c.state == state;
        return n;
    }
};

class GesturesTest : public SketchViewTest {
protected:
    // The eraser's mode is the drawing modes' to install, and an earlier test in this process may have done so.
    void SetUp() override {
        // The maker is static, so it is saved and cleared before the base SetUp; the table of
        // modes below expects the eraser to enable nothing.
        savedEraseMode_ = SketchEditingParts::makeEraseMode;
        SketchEditingParts::makeEraseMode = nullptr;
        SketchViewTest::SetUp();
    }
    void TearDown() override {
        // The base tears down first, while the maker is still cleared; then later tests get back
        // the maker they had.
        SketchViewTest::TearDown();
        SketchEditingParts::makeEraseMode = savedEraseMode_;
    }
    // Two fingers about the view's centre, 200 points apart, then moved in steps to the given scale and
    // turn (degrees), then lifted.
    void twoFingers(double scale, double degrees, int steps = 10) {
        const cg::Point c{512, 384};
        // Puts the fingers on opposite sides of the centre at 100 times the scale, so their
        // midpoint stays fixed and the gesture holds no pan. A scale of 1.04 and no turn gives x =
        // 408 and x = 616, which are 208 points apart.
        auto at = [&](double s, double deg) {
            const double a = deg * std::numbers::pi / 180, r = 100 * s;
            return std::vector<cg::Point>{{c.x - r * std::cos(a), c.y - r * std::sin(a)},
                                          {c.x + r * std::cos(a), c.y + r * std::sin(a)}};
        };
        ui::TouchSet touches = host.touchesDown(window, at(1, 0));
        for (int i = 1; i <= steps; ++i) {
            host.step(HostFrame);
            // Scale and turn grow linearly and together, and the last step lands exactly on the
            // requested values. A pinch to 1.06 in ten steps passes through 1.048 at step 8 and
            // 1.054 at step 9.
            host.touchesMove(touches, at(1 + (scale - 1) * i / steps, degrees * i / steps));
        }
        host.touchesUp(touches);
        host.runUntilIdle();
    }
    static constexpr double HostFrame = host::HeadlessHost::kFrame;

    // Makes a new mode on each call, so its record starts empty and the counts of one case do not
    // run into the next.
    std::shared_ptr<RecordingMode> install(bool pan, bool pinch, bool rotate, bool stroke = false) {
        auto mode = std::make_shared<RecordingMode>();
        mode->pan = pan;
        mode->pinch = pinch;
        mode->rotate = rotate;
        mode->stroke = stroke;
        gestures().setCurrentMode(mode);
        return mode;
    }

private:
    SketchEditingParts::DrawerModeMaker savedEraseMode_;
};

TEST_F(GesturesTest, EachModeEnablesOnlyItsRecognisers) {
    struct Case {
        const char* tool;
        std::vector<bool> enabled;  // tap, double, tap after no double, two-finger, press, stroke, pan, pinch, rotate
    };
    // The rows run in order on the same view. Move comes back as the last row to show that its
    // recognisers are enabled again after the eraser has turned all of them off.
    const Case cases[] = {
        {"move", {false, false, false, false, false, false, true, true, true}},
        {"pan", {false, true, false, false, false, false, true, true, false}},
        {"colorCapture", {false, true, false, false, false, false, true, true, false}},
        {"eraser", {false, false, false, false, false, false, false, false, false}},  // its mode has not come yet
        {"move", {false, false, false, false, false, false, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        selectTool(c.tool);
        auto& g = gestures();
        // The order has to match the columns of the table, because the two vectors are compared
        // position by position.
        const std::vector<bool> got{g.tapGesture()->isEnabled(),          g.doubleTapGesture()->isEnabled(),
                                    g.tapAfterNoDoubleTapGesture()->isEnabled(), g.twoFingerTapGesture()->isEnabled(),
                                    g.pressGesture()->isEnabled(),        g.strokeGesture()->isEnabled(),
                                    g.panGesture()->isEnabled(),          g.pinchGesture()->isEnabled(),
                                    g.rotateGesture()->isEnabled()};
        EXPECT_EQ(got, c.enabled);
        // Index 6 is the pan. Where it is enabled, a single finger must be enough to start it.
        if (c.enabled[6]) {
            EXPECT_EQ(g.panGesture()->minimumNumberOfTouches(), 1u);
        }
    }
}

TEST_F(GesturesTest, PinchAndRotationArbitration) {
    {
        SCOPED_TRACE("pinch to 1.04 with rotation enabled: began and ended only");
        auto mode = install(false, true, true);
        // The scale ends 0.04 away from 1, short of the 0.05 a pinch needs to take charge while
        // rotation is enabled, so its changes are held back.
        twoFingers(1.04, 0);
        EXPECT_EQ(mode->count("pinch", State::Began), 1);
        EXPECT_EQ(mode->count("pinch", State::Changed), 0);
        EXPECT_EQ(mode->count("pinch", State::Ended), 1);
    }
    {
        SCOPED_TRACE("a small turn begins the rotation; a pinch to 1.06 takes over and cancels it");
        auto mode = install(false, true, true);
        // The turn of 1.5 degrees is 0.026 radians and stays under the rotation's threshold of
        // 0.0349, while the spread passes 1.05 in the last two of the ten steps. The rotation
        // therefore begins, reports no change and is cancelled.
        twoFingers(1.06, 1.5);
        EXPECT_EQ(mode->count("rotate", State::Began), 1);
        EXPECT_EQ(mode->count("rotate", State::Changed), 0);
        EXPECT_EQ(mode->count("rotate", State::Cancelled), 1);
        EXPECT_GT(mode->count("pinch", State::Changed), 0);
        for (const auto& c : mode->calls)
            if (c.kind == "pinch" && c.state == State::Changed) {
                // No change may reach the mode with a scale still inside the band, so the pinch's
                // first reported change is already past the threshold.
                EXPECT_GT(std::fabs(1 - c.value), 0.05);
            }
    }
    {
        SCOPED_TRACE("1.9 degrees with a pinch to 1.1: the pinch is in charge");
        auto mode = install(false, true, true);
        // 1.9 degrees is 0.0332 radians, just below the threshold, so the rotation cannot take
        // charge however the steps fall.
        twoFingers(1.1, 1.9);
        EXPECT_GT(mode->count("pinch", State::Changed), 0);
        EXPECT_EQ(mode->count("rotate", State::Changed), 0);
        EXPECT_EQ(mode->count("pinch", State::Ended), 1);
    }
    {
        SCOPED_TRACE("a turn of 6 degrees without spreading: the rotation is in charge");
        auto mode = install(false, true, true);
        // Each step turns 0.6 degrees: step 3 reaches 1.8 and step 4 reaches 2.4, so the changes
        // can start at the fourth step.
        twoFingers(1.0, 6);
        EXPECT_GT(mode->count("rotate", State::Changed), 0);
        for (const auto& c : mode->calls)
            if (c.kind == "rotate" && c.state == State::Changed) {
                // 0.0349 radians is 2 degrees, the turn from which the rotation takes charge.
                EXPECT_GT(std::fabs(c.value), 0.0349);
            }
    }
    {
        SCOPED_TRACE("without rotation a pinch's changes pass from the first");
        auto mode = install(false, true, false);
        twoFingers(1.04, 0);
        // An assertion that stops the test, because the second recorded call is read below and has
        // to exist.
        ASSERT_GT(mode->count("pinch", State::Changed), 0);
        EXPECT_EQ(mode->count("rotate", State::Began), 0);
        // With only the pinch enabled, the first call is its begin and the second its first
        // change. That change is passed on although the scale is still within 0.05 of 1, as there
        // is no rotation to arbitrate with.
        EXPECT_LT(std::fabs(1 - mode->calls[1].value), 0.05);
    }
}

TEST_F(GesturesTest, PanPinchAndRotationRunTogetherButNeverWithTheStroke) {
    auto& g = gestures();
    // The delegate's answer is asked for directly first; the loop below then checks with real
    // touches that it has the intended effect.
    EXPECT_TRUE(g.gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(*g.panGesture(), *g.pinchGesture()));
    EXPECT_TRUE(g.gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(*g.rotateGesture(), *g.rotateGesture()));
    EXPECT_FALSE(g.gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(*g.strokeGesture(), *g.panGesture()));
    EXPECT_FALSE(g.gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(*g.tapGesture(), *g.pinchGesture()));

    for (int fingers : {1, 2}) {
        SCOPED_TRACE(fingers);
        // Pan and stroke are both enabled and the pan accepts one finger, so both recognisers
        // could claim the same touch.
        auto mode = install(true, false, false, true);
        std::vector<cg::Point> start{{400, 400}}, end{{600, 450}};
        if (fingers == 2) {
            start.push_back({450, 400});
            end.push_back({650, 450});
        }
        ui::TouchSet touches = host.touchesDown(window, start);
        for (int i = 1; i <= 10; ++i) {
            host.step(HostFrame);
            std::vector<cg::Point> now;
            // Each finger goes in a straight line from its start to its end. Both cover 200 across
            // and 50 down, so two fingers keep their distance of 50.
            for (std::size_t k = 0; k < start.size(); ++k)
                now.push_back({start[k].x + (end[k].x - start[k].x) * i / 10, start[k].y + (end[k].y - start[k].y) * i / 10});
            host.touchesMove(touches, now);
        }
        host.touchesUp(touches);
        host.runUntilIdle();
        const bool stroked = mode->count("stroke", State::Began) > 0;
        const bool panned = mode->count("pan", State::Began) > 0;
        // One of the two must have begun; without this, a run in which nothing was recognised
        // would satisfy the exclusion below.
        EXPECT_TRUE(stroked || panned);
        EXPECT_FALSE(stroked && panned) << "the stroke ran with the pan";
    }
}

// A stroke that lasts longer than the press duration is still a stroke: the press that its first touch
// armed must not begin under the moving finger (it would fill the area the stroke started in). Slow
// strokes and strokes that pause before moving are among them; a finger held still is a press.
TEST_F(GesturesTest, AMovingStrokeIsNeverTakenForAPress) {
    struct Case {
        const char* name;
        double pauseBeforeMoving;  // seconds the finger rests where it went down
        int steps;                 // frames of movement, 4 points each
        bool pressExpected;
    };
    // The three moving cases rest for less than the press duration of 0.75 seconds and must end as
    // strokes, even when the movement itself goes on for 120 frames. In the last case the finger
    // rests for 1.0 second, so the press begins before the first movement and the stroke stays
    // out.
    for (const Case& c : {Case{"quick", 0, 20, false}, Case{"slow", 0, 120, false}, Case{"short rest", 0.3, 120, false},
                          Case{"held still", 1.0, 10, true}}) {
        SCOPED_TRACE(c.name);
        auto mode = install(false, false, false, true);
        mode->press = true;
        // The mode was installed while its press flag was still off; setting it again has it
        // configured with the press enabled.
        gestures().setCurrentMode(mode);
        const cg::Point start{300, 300};
        ui::TouchPtr touch = host.touchDown(window, start);
        host.step(c.pauseBeforeMoving);
        for (int i = 1; i <= c.steps; ++i) {
            host.step(HostFrame);
            // Moves by 4 across and 1 down per frame, slowly but without a pause, so the finger
            // does not count as held still.
            host.touchMove(touch, {start.x + 4.0 * i, start.y + 1.0 * i});
        }
        host.step(HostFrame);
        host.touchUp(touch);
        host.runUntilIdle();
        // Press and stroke exclude each other: each case expects exactly one begin from one of
        // them and none from the other.
        EXPECT_EQ(mode->count("press", State::Began), c.pressExpected ? 1 : 0);
        EXPECT_EQ(mode->count("stroke", State::Began), c.pressExpected ? 0 : 1);
    }
}

// Tests the recogniser on a bare view with its own host, without the sketch view or its modes. The
// action records the state at each call, so the tests can check how a pan began and ended.
class PalmPanTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = host.makeWindow();
        view = ui::View::make({0, 0, 800, 600});
        // Needed by the test with two touches; a view takes only one touch at a time unless this
        // is set.
        view->setMultipleTouchEnabled(true);
        window->addSubview(view);
        recognizer = std::make_shared<PalmPanGestureRecognizer>();
        recognizer->addAction([this](ui::GestureRecognizer& r) { states.push_back(r.state()); });
        view->addGestureRecognizer(recognizer);
    }
    // Declared first and so destroyed last, after the window, view and recogniser that were set up
    // on it.
    host::HeadlessHost host;
    std::shared_ptr<ui::Window> window;
    ui::ViewPtr view;
    std::shared_ptr<PalmPanGestureRecognizer> recognizer;
    std::vector<State> states;
};

TEST_F(PalmPanTest, JumpsAreIgnored) {
    struct Case {
        std::vector<double> steps;  // successive movements along x
        double want;
    };
    // Movements that count are added up and a jump is left out: in the last row 10 and 12 count
    // and 31 does not, giving 22. The limit is not a fixed size, since 21 is dropped as a first
    // movement while 29 counts after a movement of 10.
    const Case cases[] = {
        {{19}, 19},
        {{21}, 0},
        {{10, 29}, 39},
        {{10, 31}, 10},
        {{10, 31, 12}, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        // One recogniser serves all the cases, so the states of the previous touch are cleared
        // first.
        states.clear();
        double x = 100;
        auto touch = host.touchDown(window, {x, 100});
        // The finger's position advances by the full step even when the pan ignores it, so the
        // movement after a jump is measured from where the finger really is.
        for (double step : c.steps) host.touchMove(touch, {x += step, 100});
        EXPECT_FLOAT_EQ(recognizer->translationInView(nullptr).x, c.want);
        host.touchUp(touch);
        host.runUntilIdle();
        ASSERT_FALSE(states.empty());
        // This holds for the row with the single jump of 21 as well: the pan begins and ends
        // although its translation stays 0.
        EXPECT_EQ(states.front(), State::Began);
        EXPECT_EQ(states.back(), State::Ended);
    }
}

TEST_F(PalmPanTest, EndsOnlyWhenEveryCountedTouchHasEnded) {
    auto first = host.touchDown(window, {100, 100});
    auto second = host.touchDown(window, {200, 100});
    host.touchMove(first, {105, 100});
    EXPECT_EQ(recognizer->numTouches(), 2u);
    // Lifting one of two touches lowers the count but leaves the pan running with the other.
    host.touchUp(second);
    EXPECT_EQ(recognizer->numTouches(), 1u);
    EXPECT_NE(recognizer->state(), State::Ended);
    host.touchMove(first, {110, 100});
    // The remaining finger has moved 5 and then 5 more. A total of 10 shows that the lift of the
    // second finger neither reset the translation nor added to it.
    EXPECT_FLOAT_EQ(recognizer->translationInView(nullptr).x, 10);
    host.touchUp(first);
    host.runUntilIdle();
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(states.back(), State::Ended);
}

}  // namespace
