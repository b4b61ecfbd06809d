// The tap recogniser on an editing view: how long and how far a tap may go, palm mode, and its pressure.

#include <gtest/gtest.h>

#include "shared/stylus/Classes/sty_ui_stylus_tap_gesture_recognizer.h"
#include "shared/stylus/Classes/tests/recognizer_fixture.h"

namespace stylustest {
namespace {

using State = ui::GestureRecognizerState;

// Puts a tap recogniser on the view and copies what it reports at the moment of the tap into plain
// members that the tests can read afterwards.
class TapTest : public RecognizerTest {
protected:
    void SetUp() override {
        RecognizerTest::SetUp();
        tap = std::make_shared<STYUIStylusTapGestureRecognizer>();
        tap->addAction([this](ui::GestureRecognizer& r) {
            ++recognised;
            // The values must be read inside the action: the recogniser resets after the tap, and
            // isStylusGesture() is false again by the time the host call returns.
            pressureAtTap = tap->getFilteredPressure({}, 0, true, true);
            stylusAtTap = tap->isStylusGesture();
            locationAtTap = tap->locationInView(window.get());
        });
        view->addGestureRecognizer(tap);
    }
    void TearDown() override {
        tap.reset();
        RecognizerTest::TearDown();
    }

    std::shared_ptr<STYUIStylusTapGestureRecognizer> tap;
    int recognised = 0;
    // Starts at a value outside the pressure range, so a test can tell that the action has not
    // run.
    float pressureAtTap = -1;
    bool stylusAtTap = false;
    cg::Point locationAtTap;
};

TEST_F(TapTest, HeldOrMovedTooLongIsNoTap) {
    struct Case {
        const char* name;
        double hold;
        double move;
        bool recognised;
    };
    // The time limit lies above 0.74 s and not above 0.8 s. Movement of 10.9 points is still a tap
    // and 11 is not, which meets the distance at which the stroke recogniser starts for a lone
    // finger.
    const Case cases[] = {
        {"quick", 0.05, 0, true},          {"0.5 s still", 0.5, 0, true}, {"0.74 s", 0.74, 0, true},
        {"0.8 s", 0.8, 0, false},          {"10 points", 0.1, 10, true},  {"10.9 points", 0.1, 10.9, true},
        {"11 points", 0.1, 11, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        recognised = 0;
        auto touch = host->touchDown(window, at(200, 200));
        if (c.move > 0) host->touchMove(touch, at(200, 200 + c.move));
        host->step(c.hold);
        host->touchUp(touch);
        // Gives a late recognition time to arrive, so a count of zero means the tap was refused
        // and not just delayed.
        host->step(0.1);
        EXPECT_EQ(recognised, c.recognised ? 1 : 0);
        if (c.recognised) {
            // Even after a move of 10.9 points the reported place is the point of touch-down, not
            // the point of lifting.
            EXPECT_EQ(locationAtTap, at(200, 200)) << "where it began, in the window";
            EXPECT_FLOAT_EQ(pressureAtTap, 1.0f) << "no pressure stylus";
        }
    }
}

TEST_F(TapTest, ASecondTouchIsNoTap) {
    auto first = host->touchDown(window, at(100, 100));
    auto second = host->touchDown(window, at(200, 100));
    host->touchUp(second);
    host->touchUp(first);
    EXPECT_EQ(recognised, 0);
    // The next tap is one again.
    host->tap(window, at(100, 100));
    EXPECT_EQ(recognised, 1);
}

TEST_F(TapTest, PalmModeTakesOnlyStylusTaps) {
    auto pen = palmMode();
    host->tap(window, at(100, 100));
    EXPECT_EQ(recognised, 0) << "a finger";

    // The touch comes before the tip report here; the next test has them the other way round. Both
    // orders have to give a stylus tap.
    auto touch = host->touchDown(window, at(100, 100));
    kit.tipDown(pen);
    kit.pressure(pen, 0.6f);
    kit.pressure(pen, 0.8f);
    // The last pressure is lower than the one before it, so a result of 0.8 shows that the peak is
    // kept, not the latest or the first value.
    kit.pressure(pen, 0.3f);
    kit.tipUp(pen);
    host->touchUp(touch);
    EXPECT_EQ(recognised, 1);
    EXPECT_TRUE(stylusAtTap);
    EXPECT_FLOAT_EQ(pressureAtTap, 0.8f) << "the peak, with the stylus active";
    EXPECT_FALSE(tap->isStylusGesture()) << "reset after the tap";
}

TEST_F(TapTest, ATipDownJustBeforeTheTouchMarksTheTap) {
    auto pen = palmMode();
    kit.tipDown(pen);
    // Tip and pressure both arrive before there is a touch, so the recogniser has to carry them
    // into the tap that follows.
    kit.pressure(pen, 0.5f);
    auto touch = host->touchDown(window, at(100, 100));
    host->touchUp(touch);
    EXPECT_EQ(recognised, 1);
    EXPECT_FLOAT_EQ(pressureAtTap, 0.5f);
}

TEST_F(TapTest, PressureIsOneUnlessAPressureStylusIsActive) {
    auto pen = palmMode();
    manager->setIsPalmRejectionOn(false);
    auto touch = host->touchDown(window, at(100, 100));
    kit.tipDown(pen);
    kit.pressure(pen, 0.4f);
    host->touchUp(touch);
    EXPECT_FLOAT_EQ(pressureAtTap, 0.4f);

    // The pen goes away: whatever a tap recorded, it draws at full pressure.
    kit.disconnect(pen);
    // The disconnection needs a run-loop turn to reach the manager, whose state decides which
    // pressure the next tap gives.
    ns::RunLoop::main().runUntilIdle();
    ASSERT_NE(manager->pressureStylusState(), STYStylusStateConnectedActive);
    touch = host->touchDown(window, at(100, 100));
    host->touchUp(touch);
    // The count includes the first tap: losing the pen changes the pressure to 1.0 but does not
    // stop taps from being recognised.
    EXPECT_EQ(recognised, 2);
    EXPECT_FLOAT_EQ(pressureAtTap, 1.0f);
    EXPECT_FLOAT_EQ(tap->getFilteredPressure({}, 0, false, false), 1.0f);
}

TEST_F(TapTest, LocationOfNoViewIsTheOrigin) {
    EXPECT_EQ(tap->locationInView(nullptr), (cg::Point{0, 0}));
}

}  // namespace
}  // namespace stylustest
