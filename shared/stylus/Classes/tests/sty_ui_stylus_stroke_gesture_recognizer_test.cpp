// The stroke recogniser on an editing view, driven by the host's touches: when a stroke starts, which
// touch it follows with and without palm rejection, and when it ends.

#include <gtest/gtest.h>

#include "shared/stylus/Classes/sty_ui_stylus_stroke_gesture_recognizer.h"
#include "shared/stylus/Classes/tests/recognizer_fixture.h"

namespace stylustest {
namespace {

using State = ui::GestureRecognizerState;

// Puts a fresh stroke recogniser on the base fixture's view for each test. The base set-up runs
// first because the view has to exist before the recogniser is added, and the tear-down goes in
// the reverse order.
class StrokeTest : public RecognizerTest {
protected:
    void SetUp() override {
        RecognizerTest::SetUp();
        stroke = std::make_shared<STYUIStylusStrokeGestureRecognizer>();
        // Keeps the state at each firing of the action. The tests read Ended and Cancelled from
        // this list, not from state(), which they use while the touch is still down.
        stroke->addAction([this](ui::GestureRecognizer& r) { actions.push_back(r.state()); });
        view->addGestureRecognizer(stroke);
    }
    void TearDown() override {
        stroke.reset();
        RecognizerTest::TearDown();
    }

    std::shared_ptr<STYUIStylusStrokeGestureRecognizer> stroke;
    std::vector<State> actions;
};

TEST_F(StrokeTest, ALoneFingerStartsAStrokeAtElevenPoints) {
    struct Case {
        double dx, dy;
        bool begins;
    };
    // The threshold is the straight-line distance in any direction, with 11 itself included. A
    // diagonal of 7.7, 7.7 is about 10.89 long and stays below it; 7.8, 7.8 is about 11.03 and
    // starts the stroke.
    const Case cases[] = {{10.9, 0, false}, {11, 0, true}, {0, -11, true}, {7.7, 7.7, false}, {7.8, 7.8, true},
                          {-10.99, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy);
        // One recogniser serves all the cases, so what an earlier case recorded has to go before
        // the last entry is read.
        actions.clear();
        auto touch = host->touchDown(window, at(200, 150));
        host->touchMove(touch, at(200 + c.dx, 150 + c.dy));
        EXPECT_EQ(stroke->state(), c.begins ? State::Began : State::Possible);
        if (c.begins) {
            // The first point is where the finger went down, not where it crossed the threshold,
            // so the first 11 points of movement are not lost to the caller.
            EXPECT_EQ(stroke->strokeFirstTouchPoint(), (cg::Point{200, 150})) << "the start, in the view";
            EXPECT_EQ(stroke->strokeTouch(), touch);
            EXPECT_EQ(stroke->locationInView(view.get()), (cg::Point{200 + c.dx, 150 + c.dy}));
            host->touchMove(touch, at(300, 300));
            EXPECT_EQ(stroke->state(), State::Changed);
        }
        host->touchUp(touch);
        // An empty list means the action did not fire, which stands for a recogniser that stayed
        // in Possible.
        EXPECT_EQ(actions.empty() ? State::Possible : actions.back(), c.begins ? State::Ended : State::Possible);
        EXPECT_EQ(stroke->trackedTouchCount(), 0u);
        EXPECT_FALSE(stroke->isStylusGesture()) << "a finger";
    }
}

TEST_F(StrokeTest, TwoFingersNeverStartAStrokeOutsidePalmMode) {
    auto touches = host->touchesDown(window, {at(100, 100), at(300, 100)});
    // One finger travels 150 and then 300 points from its start, far beyond the 11 that start a
    // stroke for a lone finger. The second finger resting on the view is what holds the stroke
    // back.
    host->touchesMove({touches[0]}, {at(100, 250)});
    host->touchesMove({touches[0]}, {at(100, 400)});
    EXPECT_EQ(stroke->state(), State::Possible);
    EXPECT_TRUE(actions.empty());
    host->touchesUp(touches);
}

TEST_F(StrokeTest, EndedAndCancelledTouchesAreForgotten) {
    // Fingers that lift or are cancelled without a stroke leave the recogniser waiting, with no key of
    // theirs left behind to count as a second finger for the next one.
    for (int i = 0; i < 5; ++i) {
        // Rounds 0, 2 and 4 cancel the touch and rounds 1 and 3 lift it, so both ways out are
        // mixed before the count is checked.
        auto touch = host->touchDown(window, at(100 + i, 100));
        if (i % 2) {
            host->touchUp(touch);
        } else {
            host->touchCancel(touch);
        }
    }
    EXPECT_EQ(stroke->trackedTouchCount(), 0u);
    auto touch = host->touchDown(window, at(100, 100));
    // A move of 20 points is enough for a lone finger. A touch left over from the loop would make
    // this one look like a second finger, and no stroke would start.
    host->touchMove(touch, at(100, 120));
    EXPECT_EQ(stroke->state(), State::Began);
    host->touchUp(touch);
}

TEST_F(StrokeTest, ACancelledStrokeTouchCancelsTheStroke) {
    auto touch = host->touchDown(window, at(100, 100));
    host->touchMove(touch, at(100, 130));
    host->touchCancel(touch);
    EXPECT_EQ(actions.back(), State::Cancelled);
}

TEST_F(StrokeTest, ATipDownDuringTheStrokeMarksItAStylusGesture) {
    startPogo();
    auto pen = connectPen("A");
    auto touch = host->touchDown(window, at(100, 100));
    host->touchMove(touch, at(100, 130));
    ASSERT_EQ(stroke->state(), State::Began);
    EXPECT_FALSE(stroke->isStylusGesture());
    // The stroke began as a finger's, outside palm mode. The tip report alone marks it, without a
    // new touch and without restarting the stroke.
    kit.tipDown(pen);
    EXPECT_TRUE(stroke->isStylusGesture());
    kit.tipUp(pen);
    EXPECT_TRUE(stroke->isStylusGesture()) << "only a reset clears it";

    // The pressure handed out is the pen's, clipped and scaled.
    kit.pressure(pen, 0.45f);
    EXPECT_FLOAT_EQ(stroke->getFilteredPressure({}, 10, false, false), 0.5f);
    host->touchUp(touch);
    EXPECT_FALSE(stroke->isStylusGesture());
}

TEST_F(StrokeTest, PalmModeFollowsThePenTouchAtOnce) {
    auto pen = palmMode();
    auto palm = host->touchDown(window, at(300, 300));
    auto penTouch = host->touchDown(window, at(100, 100));
    // The fake kit's answer to which touches belong to the pen. Palm mode needs both this and a
    // tip that is down before a touch counts as the pen's.
    kit.manager->penTouches = {penTouch};
    kit.tipDown(pen);

    // The palm moves about 32 points, more than the finger threshold, so distance alone must not
    // start a stroke here.
    host->touchMove(palm, at(310, 330));
    EXPECT_EQ(stroke->state(), State::Possible) << "the palm is not the pen";
    host->touchMove(penTouch, at(101, 100));
    ASSERT_EQ(stroke->state(), State::Began) << "no threshold for the pen";
    EXPECT_EQ(stroke->strokeTouch(), penTouch);
    EXPECT_EQ(stroke->strokeFirstTouchPoint(), (cg::Point{100, 100}));
    EXPECT_TRUE(stroke->isStylusGesture());

    host->touchMove(palm, at(320, 340));
    // A followed touch that moves turns Began into Changed, so a state still at Began shows that
    // the palm's move was not taken as the stroke's.
    EXPECT_EQ(stroke->state(), State::Began) << "the palm moving changes nothing";
    host->touchUp(palm);
    EXPECT_EQ(stroke->state(), State::Began) << "the palm lifting does not end the stroke";
    host->touchMove(penTouch, at(140, 100));
    EXPECT_EQ(stroke->state(), State::Changed);
    host->touchUp(penTouch);
    EXPECT_EQ(actions.back(), State::Ended);
}

TEST_F(StrokeTest, ATouchTypeChangeMovesTheStrokeToTheOtherTouch) {
    auto pen = palmMode();
    auto first = host->touchDown(window, at(100, 100));
    auto second = host->touchDown(window, at(400, 200));
    kit.manager->penTouches = {first};
    kit.tipDown(pen);
    host->touchMove(first, at(102, 100));
    ASSERT_EQ(stroke->strokeTouch(), first);
    // Starting a stroke does not count as a change of touch, so the counter is still at zero.
    EXPECT_EQ(stroke->strokeChangedCounter(), 0);

    // The kit reports the same type again: nothing moves.
    kit.touchType(pen, 1, 1);
    EXPECT_EQ(stroke->strokeTouch(), first);
    // It still calls the followed touch the pen's: nothing moves either, though the counter went up.
    kit.touchType(pen, 2, 1);
    EXPECT_EQ(stroke->strokeTouch(), first);
    EXPECT_EQ(stroke->strokeChangedCounter(), 0);

    // The kit must name the second touch before it reports the new type. As the step above shows,
    // a report made while the followed touch is still the pen's moves nothing.
    kit.manager->penTouches = {second};
    kit.touchType(pen, 1, 2);
    EXPECT_EQ(stroke->strokeTouch(), second);
    EXPECT_EQ(stroke->strokeChangedCounter(), 1);
    // The stroke takes its first point from the new touch, so no line is drawn from 100, 100
    // across to 400, 200.
    EXPECT_EQ(stroke->strokeFirstTouchPoint(), (cg::Point{400, 200}));
    EXPECT_EQ(stroke->locationInView(view.get()), (cg::Point{400, 200}));

    host->touchUp(first);
    EXPECT_EQ(stroke->state(), State::Began) << "the touch left behind ending does not end the stroke";
    host->touchUp(second);
    EXPECT_EQ(actions.back(), State::Ended);
    EXPECT_EQ(stroke->strokeChangedCounter(), 1) << "never reset";
}

TEST_F(StrokeTest, NoPenTouchNoStrokeInPalmMode) {
    auto pen = palmMode();
    auto touch = host->touchDown(window, at(100, 100));
    kit.manager->penTouches = {touch};
    // The kit knows the touch, but the tip is up: no stylus touch, whatever the distance.
    host->touchMove(touch, at(100, 200));
    // The touch moved 100 points and the kit lists it as the pen's, but without a tip down neither
    // fact is enough in palm mode.
    EXPECT_EQ(stroke->state(), State::Possible);
    host->touchUp(touch);
}

}  // namespace
}  // namespace stylustest
