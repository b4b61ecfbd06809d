// The move mode: drags, pinches and rotations of the active layer through the layer transform commands,
// the settling of a transform beyond its limits, hidden layers and a missing page.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "app/Classes/control/commands/tests/layer_content.h"
#include "app/Classes/control/commands/undo_redo_commands.h"
#include "app/Classes/view/sketch/tests/sketch_view_fixture.h"

namespace {

using namespace layer_testing;

// Checks how the move mode turns gestures into a transform of the active layer. Some tests call
// the mode's begin, continue and end methods directly with exact amounts, others send touches
// through the host so that the recognisers take part. A gesture opens an edit, its changes show in
// the layer's transform, and its end writes them into the content, where the layer's bounds and
// the undo count are checked. Where a transform has to settle, the edit stays open until the host
// has run again.
class MoveModeTest : public SketchViewTest {
protected:
    void SetUp() override {
        SketchViewTest::SetUp();
        selectTool("move");
    }
    // Looked up anew on each call and dereferenced without a check, so a page must be open; the
    // test that closes the page does not use it.
    artwork::Layer& active() { return *state().activeLayer(); }
};

TEST_F(MoveModeTest, DragMovesTheLayerInDrawingUnits) {
    addRectangle(active(), -100, -100, 100, 100);
    zoomTo(2);
    move().beginPan(*view);
    // At zoom 2, 100 points on the screen are 50 units of the drawing.
    move().continuePan(*view, {100, 0});
    EXPECT_NEAR(active().transform().tx, 50, 1e-3);
    // The translation is the total since the begin, not a step: x goes back to 0 instead of
    // staying at 50.
    move().continuePan(*view, {0, 100});
    EXPECT_NEAR(active().transform().tx, 0, 1e-3);
    EXPECT_NEAR(active().transform().ty, -50, 1e-3) << "down on the screen";
    move().endPan(*view);
    EXPECT_FALSE(state().editInProgress());
    const geom::Box<float> b = boundsOf(active());
    // The end has moved the content itself: the lower edge goes from -100 to -150, and the undo
    // below brings it back.
    EXPECT_NEAR(b.y0, -150, 1e-2);
    UndoDrawingCommand::perform();
    EXPECT_NEAR(boundsOf(active()).y0, -100, 1e-2);
}

TEST_F(MoveModeTest, OneFingerDragOnTheScreenMovesTheLayer) {
    addRectangle(active(), -100, -100, 100, 100);
    host.drag(window, {500, 400}, {600, 400});
    host.runUntilIdle();
    // At zoom 1 the 100 points of the drag are 100 units, so the left edge moves from -100 to 0.
    EXPECT_NEAR(boundsOf(active()).x0, 0, 0.5);
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"willBegin", "didFinish"}));
}

TEST_F(MoveModeTest, RotationPastTwoDegreesFirstKeepsTheScale) {
    addRectangle(active(), -100, -100, 100, 100);
    const cg::Point c{512, 384};
    auto at = [&](double deg, double r) {
        const double a = deg * std::numbers::pi / 180;
        return std::vector<cg::Point>{{c.x - r * std::cos(a), c.y - r * std::sin(a)}, {c.x + r * std::cos(a), c.y + r * std::sin(a)}};
    };
    ui::TouchSet touches = host.touchesDown(window, at(0, 100));
    for (int i = 1; i <= 10; ++i) {
        host.step(host::HeadlessHost::kFrame);
        // The first step already turns 3 degrees, past the 2 that put the rotation in charge,
        // while the spread is only 1 percent. The later spread to 10 percent must then leave the
        // scale alone.
        host.touchesMove(touches, at(3.0 * i, 100 + i));  // 30 degrees, 10 % wider
    }
    const auto& m = active().transform();
    // The length of the matrix's first column is the scale, and its angle, checked next, is the
    // turn.
    EXPECT_NEAR(std::hypot(m.m00, m.m10), 1, 1e-4) << "the scale stays 1";
    // The angle is negative because the drawing's y axis points up while the screen's points down.
    EXPECT_NEAR(std::atan2(m.m10, m.m00), -30 * std::numbers::pi / 180, 0.03) << "turned with the fingers";
    host.touchesUp(touches);
    host.runUntilIdle();
    EXPECT_FALSE(state().editInProgress());
}

TEST_F(MoveModeTest, BeyondTheLimitSettlesAnimatedAndEndsOnTheNextPass) {
    addRectangle(active(), -900, -450, 900, 450);
    const int undoBefore = state().undoCount();
    move().beginScale(*view, {512, 384});
    // The pinch asks for 10 but the layer follows only to about 2.73, and the mode reports that it
    // is beyond its limit.
    move().continueScale(*view, 10);
    EXPECT_NEAR(active().transform().m00, 2.7320508, 1e-4);
    EXPECT_TRUE(move().bouncing());
    move().endScale(*view);
    // The layer's transform is already back at the limit of 2 here, though the edit has yet to be
    // closed.
    EXPECT_NEAR(active().transform().m00, 2, 1e-4);
    EXPECT_TRUE(state().editInProgress()) << "the end waits for the next pass";
    EXPECT_FALSE(move().transformState());
    // The delegate hears the finish as soon as the gesture ends, before the edit itself is closed.
    EXPECT_EQ(delegate->events.back(), "didFinish");
    host.runUntilIdle();
    EXPECT_FALSE(state().editInProgress());
    const geom::Box<float> b = boundsOf(active());
    // The width of 1800 has doubled to 3600, so the settled scale was stored and not the
    // overshoot.
    EXPECT_NEAR(b.x1 - b.x0, 3600, 0.5);
    // The pinch and the settling together make one undo step, and a single undo restores the old
    // width.
    EXPECT_EQ(state().undoCount(), undoBefore + 1);
    UndoDrawingCommand::perform();
    const geom::Box<float> restored = boundsOf(active());
    EXPECT_NEAR(restored.x1 - restored.x0, 1800, 0.5);
}

TEST_F(MoveModeTest, WithinTheLimitsEndsAtOnce) {
    addRectangle(active(), -900, -450, 900, 450);
    move().beginScale(*view, {512, 384});
    move().continueScale(*view, 1.5f);
    EXPECT_FALSE(move().bouncing());
    // A scale of 1.5 needs no settling, so the edit closes inside this call and the width is 2700
    // without running the host.
    move().endScale(*view);
    EXPECT_FALSE(state().editInProgress());
    const geom::Box<float> b = boundsOf(active());
    EXPECT_NEAR(b.x1 - b.x0, 2700, 0.5);
}

TEST_F(MoveModeTest, HiddenLayerIsLeftAlone) {
    addRectangle(active(), -100, -100, 100, 100);
    active().setVisible(false);
    // Taken after the rectangle was drawn, so that the comparison at the end covers the gesture
    // alone.
    const int undoBefore = page_testing::journalOf(active()).numBack(true);
    move().beginPan(*view);
    move().continuePan(*view, {100, 0});
    move().endPan(*view);
    host.runUntilIdle();
    // The delegate is told once that the layer is hidden, and still gets its matching begin and
    // finish.
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"willBegin", "hidden", "didFinish"}));
    EXPECT_EQ(active().transform(), geom::Affinity<float>::identity());
    EXPECT_NEAR(boundsOf(active()).x0, -100, 1e-3);
    EXPECT_EQ(page_testing::journalOf(active()).numBack(true), undoBefore);
}

TEST_F(MoveModeTest, WithoutAPageTheDelegateStillHearsBeginAndFinish) {
    closePage();
    move().beginPan(*view);
    move().continuePan(*view, {100, 0});
    move().endPan(*view);
    host.runUntilIdle();
    // Begin and finish stay paired without a page, and the missing page raises no error alert.
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"willBegin", "didFinish"}));
    EXPECT_TRUE(alerts->errors.empty());
}

TEST_F(MoveModeTest, TheFirstGestureToEndClosesTheTransform) {
    addRectangle(active(), -100, -100, 100, 100);
    move().beginPan(*view);
    move().beginRotate(*view, {512, 384});
    move().continuePan(*view, {20, 0});
    // Pan and rotation share one transform, so ending the pan closes it for both.
    move().endPan(*view);
    EXPECT_FALSE(state().editInProgress());
    // The transform is closed by now, so this turn and its end change nothing: the left edge stays
    // at -100 + 20 = -80 and no second finish is sent.
    move().continueRotate(*view, 0.5f);
    move().endRotate(*view);
    EXPECT_EQ(std::count(delegate->events.begin(), delegate->events.end(), "didFinish"), 1);
    EXPECT_NEAR(boundsOf(active()).x0, -80, 1e-2);
}

}  // namespace

namespace {

// A touch in the move mode that does not move the layer leaves no step behind.
TEST_F(MoveModeTest, AGestureThatMovesNothingLeavesNoUndoStep) {
    addRectangle(active(), -100, -100, 100, 100);
    // Taken after the rectangle was added, so that adding it is not counted as a step of the
    // gesture.
    const int start = state().undoCount();
    move().beginPan(*view);
    move().endPan(*view);
    // The same check through the recognisers: a touch that goes down and up without dragging the
    // layer.
    host.tap(window, {500, 400});
    host.runUntilIdle();
    EXPECT_EQ(state().undoCount(), start);
}

}  // namespace
