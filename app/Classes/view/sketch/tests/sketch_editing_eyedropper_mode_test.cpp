// The eyedropper mode: one finger moves the loupe (with pinch off and the pan held to one touch until the
// drag ends), a tap samples at once, two fingers pan the view.

#include <gtest/gtest.h>

#include <limits>

#include "app/Classes/view/sketch/modes/sketch_editing_eyedropper_mode.h"
#include "app/Classes/view/sketch/tests/sketch_view_fixture.h"

namespace {

// Drives the eyedropper mode with touches on a headless host and reads the result in two places:
// the loupe callbacks, which the delegate below stores as short event names, and the settings of
// the shared pinch and pan recognisers. The fixture registers the mode and its own delegate before
// the base set-up, then selects the tool. The tests drag, cancel, tap and pan, stepping the host's
// clock between touches, and afterwards compare event counts, the view transform and the
// recognisers' limits.
class LoupeRecordingDelegate : public RecordingSketchViewDelegate {
public:
    void beginMoveEyedropper(cg::Point) override { events.push_back("begin"); }
    void continueMoveEyedropper(cg::Point) override { events.push_back("continue"); }
    void endMoveEyedropper(cg::Point p) override {
        events.push_back("end");
        last = p;
    }
    void cancelMoveEyedropper() override { events.push_back("cancel"); }
    // Starts off the screen, so a sample that was never reported cannot pass for a real position.
    cg::Point last{-1, -1};
};

class EyedropperModeTest : public SketchViewTest {
protected:
    void SetUp() override {
        // Registered before the base SetUp, so that the maker is in place by the time the view is
        // asked for its eyedropper mode.
        SketchEditingEyedropperMode::install();
        delegate = loupe;
        SketchViewTest::SetUp();
        selectTool("eyedropper");
    }
    // The maker is static and outlives the test, so it is cleared once the base has torn down;
    // otherwise later tests in the process would get this mode too.
    void TearDown() override {
        SketchViewTest::TearDown();
        SketchEditingParts::makeEyedropperMode = nullptr;
    }
    // Counts over everything recorded since the last clear, so a test with two phases has to clear
    // the list between them.
    int count(const std::string& event) const { return int(std::count(loupe->events.begin(), loupe->events.end(), event)); }

    std::shared_ptr<LoupeRecordingDelegate> loupe = std::make_shared<LoupeRecordingDelegate>();
};

TEST_F(EyedropperModeTest, OneFingerDragMovesTheLoupeWithTwoFingerGesturesHeldOff) {
    ASSERT_TRUE(std::dynamic_pointer_cast<SketchEditingEyedropperMode>(view->eyedropperMode()));
    const cg::AffineTransform start = state().viewTransform();
    auto touch = host.touchDown(window, {300, 300});
    // The restriction lasts only as long as the drag, so it has to be caught inside the loop;
    // after the lift the same two recognisers are expected to be back to normal.
    bool sawRestriction = false;
    for (int i = 1; i <= 10; ++i) {
        host.touchMove(touch, {300.0 + 20 * i, 300});
        host.step(0.02);
        if (count("begin") == 1 && !gestures().pinchGesture()->isEnabled() &&
            gestures().panGesture()->maximumNumberOfTouches() == 1)
            sawRestriction = true;
    }
    host.touchUp(touch);
    host.step(0.05);
    EXPECT_TRUE(sawRestriction);
    EXPECT_EQ(count("begin"), 1);
    EXPECT_GE(count("continue"), 1);
    EXPECT_EQ(count("end"), 1);
    EXPECT_EQ(state().viewTransform(), start);
    EXPECT_TRUE(gestures().pinchGesture()->isEnabled());
    // The largest size_t stands for no upper limit on the pan's touches.
    EXPECT_EQ(gestures().panGesture()->maximumNumberOfTouches(), std::numeric_limits<std::size_t>::max());
}

TEST_F(EyedropperModeTest, ACancelledDragRestoresTheGestures) {
    auto touch = host.touchDown(window, {300, 300});
    for (int i = 1; i <= 5; ++i) {
        host.touchMove(touch, {300.0 + 20 * i, 300});
        host.step(0.02);
    }
    // The touch is cancelled instead of lifted, and the mode must undo its restrictions on this
    // path as well.
    host.touchCancel(touch);
    host.step(0.05);
    EXPECT_GE(count("cancel"), 1);
    EXPECT_TRUE(gestures().pinchGesture()->isEnabled());
    EXPECT_EQ(gestures().panGesture()->maximumNumberOfTouches(), std::numeric_limits<std::size_t>::max());
}

TEST_F(EyedropperModeTest, ATapSamplesAtOnceAndTwoFingersPan) {
    host.tap(window, {200, 250}, 0.03);
    host.step(0.05);
    EXPECT_EQ(count("end"), 1);
    EXPECT_EQ(loupe->last, (cg::Point{200, 250}));

    // Drops the tap's events, so that the count of begins at the end speaks for the two fingers
    // alone.
    loupe->events.clear();
    const cg::AffineTransform start = state().viewTransform();
    auto touches = host.touchesDown(window, {{300, 300}, {400, 300}});
    for (int i = 1; i <= 10; ++i) {
        // Both fingers move by the same amount, 100 right and 50 down in all, and stay 100 apart,
        // so the gesture is a pan without any pinch.
        host.touchesMove(touches, {{300.0 + 10 * i, 300.0 + 5 * i}, {400.0 + 10 * i, 300.0 + 5 * i}});
        host.step(0.02);
    }
    host.touchesUp(touches);
    host.step(0.1);
    EXPECT_NE(state().viewTransform(), start);
    EXPECT_EQ(count("begin"), 0);
}

}  // namespace
