// The erase mode: strokes and single taps erase through the draw behaviour, a double tap empties the
// layer as one undo step without a dot, hidden layers are refused, and palm rejection keeps two-finger
// gestures off.

#include <gtest/gtest.h>

#include "app/Classes/control/commands/undo_redo_commands.h"
#include "app/Classes/view/sketch/tests/drawing_modes_fixture.h"

namespace {

// Starts from two dark rectangles on the top layer with the eraser chosen. The first covers the
// view's centre, from x 212 to 812 and y 284 to 484 on screen, so the tests can sample pixels in
// it.
class EraseModeTest : public DrawingModesTest {
protected:
    void SetUp() override {
        DrawingModesTest::SetUp();
        layer_testing::addRectangle(layer(2), -300, -100, 300, 100);
        layer_testing::addRectangle(layer(2), -300, 150, 300, 200);
        // Replaces the brush that the base setup chose.
        chooseTool("eraser");
        host.runUntilIdle();
    }
};

TEST_F(EraseModeTest, DoubleTapClearsTheLayerAsOneUndoStep) {
    host.tap(window, {512, 384});
    host.step(0.1);
    host.tap(window, {512, 384});
    // A long wait after the second tap gives a wrongly delayed single tap time to erase its dot,
    // which would add a second undo step.
    host.step(1.0);
    host.runUntilIdle();
    EXPECT_EQ(childrenOf(2), 0u);
    EXPECT_EQ(state().undoCount(), 1) << "one step, and no dot after it";
    UndoDrawingCommand::perform();
    EXPECT_EQ(childrenOf(2), 2u);
}

TEST_F(EraseModeTest, SingleTapErasesADotAfterTheDoubleTapInterval) {
    EXPECT_GT(darkness(*host.snapshot(window), {512, 384}), 200);
    host.tap(window, {512, 384});
    // A single tap is held back until a second one can no longer follow, so nothing is recorded
    // yet.
    EXPECT_EQ(state().undoCount(), 0) << "not before the double tap has failed";
    host.step(1.0);
    host.runUntilIdle();
    EXPECT_EQ(state().undoCount(), 1);
    const cg::ImagePtr image = host.snapshot(window);
    if (const char* out = std::getenv("DORVO_SNAPSHOT_DIR"))
        ns::writeFileAtomically(std::string(out) + "/erase_dot.png", *image->pngData());
    EXPECT_LT(darkness(*image, {512, 384}), 30) << "a hole at the tap";
    // This pixel is 112 points from the tap but inside the same rectangle, so it shows that only a
    // dot was removed.
    EXPECT_GT(darkness(*image, {400, 384}), 200);
}

TEST_F(EraseModeTest, StrokeErasesAlongItsPath) {
    // The path crosses the whole height of the first rectangle at x 300. The pixel 50 points to
    // its side must stay dark.
    drawLine({300, 200}, {300, 600});
    EXPECT_EQ(state().undoCount(), 1);
    const cg::ImagePtr image = host.snapshot(window);
    EXPECT_LT(darkness(*image, {300, 384}), 30);
    EXPECT_GT(darkness(*image, {350, 384}), 200);
}

TEST_F(EraseModeTest, HiddenLayerErasesNothing) {
    layer(2).setVisible(false);
    drawLine({300, 200}, {300, 600});
    EXPECT_EQ(count("hidden"), 1);
    EXPECT_EQ(state().undoCount(), 0);
    // Shown again only so that the snapshot can prove the artwork is intact, since a hidden layer
    // would read as light.
    layer(2).setVisible(true);
    EXPECT_GT(darkness(*host.snapshot(window), {300, 384}), 200);
}

TEST_F(EraseModeTest, PalmRejectionKeepsTwoFingerGesturesOff) {
    EXPECT_TRUE(gestures().panGesture()->isEnabled());
    EXPECT_EQ(gestures().panGesture()->minimumNumberOfTouches(), 2u);
    EXPECT_FALSE(gestures().tapGesture()->isEnabled()) << "single taps only after no double tap";
    // The stylus must support palm rejection and the setting must be on. The gestures are read
    // straight afterwards, without running the loop, so the change has to take effect at once.
    STYStylusManager::instance()->activeStylus()->setSupportsPalmRejection(true);
    STYStylusManager::instance()->setIsPalmRejectionOn(true);
    EXPECT_FALSE(gestures().panGesture()->isEnabled());
    EXPECT_FALSE(gestures().pinchGesture()->isEnabled());
    // The double tap needs only one finger, so clearing the layer stays available.
    EXPECT_TRUE(gestures().doubleTapGesture()->isEnabled());
}

}  // namespace
