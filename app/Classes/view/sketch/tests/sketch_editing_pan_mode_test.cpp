// The pan and zoom mode: zoom limits, the drawing kept under the view's centre, the double tap, and one
// begin and one end per interactive transform however the pan and the pinch overlap.

#include <gtest/gtest.h>

#include "app/Classes/control/commands/merge_layers_commands.h"
#include "app/Classes/view/sketch/tests/sketch_view_fixture.h"

namespace {

// Checks how the pan mode changes the view transform while leaving the drawing's content alone.
// Most tests call the mode's begin, continue, end and cancel methods directly, to control exactly
// how a pan and a pinch overlap; the double tap and one pinch go through real touches. The first
// begin opens a shared interactive transform, further gestures join it, and an end or the cancel
// of the last gesture closes it. The delegate's events and the recorded flags show that each
// transform is opened and closed once.
class PanModeTest : public SketchViewTest {
protected:
    void SetUp() override {
        SketchViewTest::SetUp();
        selectTool("pan");
    }
    int count(const std::string& event) const {
        return int(std::count(delegate->events.begin(), delegate->events.end(), event));
    }
};

TEST_F(PanModeTest, ZoomStaysWithinItsLimits) {
    struct Case {
        const char* name;
        float start, pinch;
        float wantZoom, wantScale;
    };
    // The zoom is clamped and the scale reported is what remains of the pinch. Zoom 2 by 40 would
    // be 80, is held at 64, and so counts as a scale of 32; zoom 0.5 by 0.1 would be 0.05, is held
    // at 1/6, and counts as 1/3.
    const Case cases[] = {
        {"zoom 2 by 40", 2, 40, 64, 32},
        {"zoom 2 by 32", 2, 32, 64, 32},
        {"zoom 0.5 by 0.1", 0.5f, 0.1f, 1.0f / 6, 1.0f / 3},
        {"zoom 1 by 3", 1, 3, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zoomTo(c.start);
        pan().beginScale(*view, {512, 384});
        pan().continueScale(*view, c.pinch);
        EXPECT_FLOAT_EQ(pan().currentScale(), c.wantScale);
        EXPECT_NEAR(viewZoom(), c.wantZoom, 1e-4);
        // The stored transform must carry the same clamped zoom as the view shows.
        EXPECT_NEAR(kpx::CGAffineTransformGetScale(state().viewTransform()), c.wantZoom, 1e-4);
        pan().endScale(*view);
    }
}

TEST_F(PanModeTest, SmallestZoomFitsTheDrawingInTheInsetView) {
    struct Case {
        cg::Size size;
        float want;
    };
    // Each size comes in both orientations, and turning the view must not change its smallest
    // zoom.
    for (const Case& c : {Case{{1024, 768}, 1.0f / 6}, Case{{768, 1024}, 1.0f / 6}, Case{{320, 480}, 1.0f / 15},
                          Case{{480, 320}, 1.0f / 15}}) {
        SCOPED_TRACE(c.size.width);
        makeView({0, 0, c.size.width, c.size.height});
        EXPECT_FLOAT_EQ(pan().minimumZoomFactor(*view), c.want);
        makeView({0, 0, 200, 200});  // computed once: a later size changes nothing
    }
    // The value is first asked for at 200 by 200 and then kept: after the resize to 1024 by 768,
    // where a new view gives 1/6, the answer is still the old one.
    const float kept = view->panMode()->minimumZoomFactor(*view);
    view->setFrame({0, 0, 1024, 768});
    EXPECT_FLOAT_EQ(view->panMode()->minimumZoomFactor(*view), kept);
}

TEST_F(PanModeTest, ThePageCannotLeaveTheViewsCentre) {
    // The left edge starts at 512 - 1800 = -1288. A drag of 1000 takes it to -288 unhindered; a
    // drag of 2000 would take it to 712 and is stopped at the centre, 512.
    for (auto [drag, wantLeft] : {std::pair{2000.0f, 512.0f}, std::pair{1000.0f, -288.0f}, std::pair{-3000.0f, -1288.0f}}) {
        SCOPED_TRACE(drag);
        state().setViewTransform(cg::AffineTransform::identity());
        pan().beginPan(*view);
        pan().continuePan(*view, {drag, 0});
        pan().endPan(*view);
        const float left = view->targetToView({-1800, 0}).x;
        if (drag < 0) {
            // For the drag to the left it is the right edge that is stopped: it starts at 2312,
            // would reach -688, and is held at 512.
            EXPECT_FLOAT_EQ(view->targetToView({1800, 0}).x, 512);
        } else {
            EXPECT_FLOAT_EQ(left, wantLeft);
        }
    }
}

TEST_F(PanModeTest, PinchKeepsThePointUnderItsStartAndFollowsThePan) {
    const cg::Point c{300, 200};
    // The drawing's point under the pinch's start, taken before the zoom; it must show at the same
    // place on the screen afterwards.
    const cg::Point anchor = view->viewToTarget(c);
    pan().beginScale(*view, c);
    pan().continueScale(*view, 2.5f);
    const cg::Point shown = view->targetToView(anchor);
    EXPECT_NEAR(shown.x, c.x, 1e-3);
    EXPECT_NEAR(shown.y, c.y, 1e-3);
    pan().beginPan(*view);  // joins the pinch, unmarked
    EXPECT_FALSE(pan().panning());
    // The pan moves the point by its own 40 and -30 in screen points; the zoom of 2.5 does not
    // multiply it.
    pan().continuePan(*view, {40, -30});
    const cg::Point moved = view->targetToView(anchor);
    EXPECT_NEAR(moved.x, c.x + 40, 1e-3);
    EXPECT_NEAR(moved.y, c.y - 30, 1e-3);
    pan().endScale(*view);
}

TEST_F(PanModeTest, DoubleTapResetsTheViewWithoutBeginOrEnd) {
    zoomTo(3);
    // Starts from a zoomed and shifted view, so that the reset has to undo both the scale and the
    // translation.
    state().setViewTransform(cg::AffineTransform{3, 0, 0, 3, 400, -200});
    // Clears whatever the preparation recorded, so that the check below sees the double tap alone.
    flags.clear();
    host.tap(window, {500, 400});
    host.step(0.1);
    // Follows after 0.1 seconds and a point or two away; the taps of a double tap need not hit the
    // same spot.
    host.tap(window, {502, 401});
    host.step(0.5);
    EXPECT_EQ(state().viewTransform(), cg::AffineTransform::identity());
    EXPECT_TRUE(flags.empty()) << "no begin or end command";
    EXPECT_TRUE(delegate->events.empty());
}

TEST_F(PanModeTest, OneBeginAndOneEndPerInteractiveTransform) {
    {
        SCOPED_TRACE("pan and pinch together, the pinch ends first");
        pan().beginPan(*view);
        EXPECT_FALSE(view->applyTransforms()) << "the picture is held while the transform changes";
        pan().beginScale(*view, {500, 400});
        pan().continuePan(*view, {10, 0});
        pan().continueScale(*view, 1.5f);
        // The first gesture to end closes the transform for both, although the pan has not ended
        // yet.
        pan().endScale(*view);
        const cg::AffineTransform stored = state().viewTransform();
        pan().continuePan(*view, {90, 0});
        pan().endPan(*view);
        EXPECT_EQ(state().viewTransform(), stored) << "changes after the close are ignored";
        EXPECT_EQ(delegate->events,
                  (std::vector<std::string>{"willBegin", "willPanZoom", "didPanZoom", "didFinish"}));
        // One true at the opening and one false at the close, although two gestures took part.
        EXPECT_EQ(flags, (std::vector<bool>{true, false}));
        EXPECT_FALSE(state().viewBeingTransformed());
        EXPECT_TRUE(view->applyTransforms());
    }
    // The counts at the end of the test cover the three blocks from here on.
    delegate->events.clear();
    flags.clear();
    {
        SCOPED_TRACE("a cancelled pan keeps the pinch open, without its translation");
        state().setViewTransform(cg::AffineTransform::identity());
        pan().beginPan(*view);
        pan().continuePan(*view, {100, 0});
        pan().beginScale(*view, {512, 384});
        // Takes back the pan's 100 points but leaves the transform open, because the pinch is
        // still running.
        pan().cancelPan(*view);
        EXPECT_TRUE(pan().transformState());
        // A scale of 1 makes the mode work out the transform again from the pinch alone; identity
        // shows that nothing of the cancelled pan is left in it.
        pan().continueScale(*view, 1);
        EXPECT_EQ(state().viewTransform(), cg::AffineTransform::identity());
        pan().endScale(*view);
        EXPECT_EQ(count("didFinish"), 1);
    }
    {
        SCOPED_TRACE("a pan begun during a pinch is not marked; the pinch's cancel closes");
        pan().beginScale(*view, {512, 384});
        pan().beginPan(*view);
        EXPECT_FALSE(pan().panning());
        // The pan that joined was not marked as running, so nothing holds the transform open and
        // the pan's later changes are ignored.
        pan().cancelScale(*view);
        EXPECT_FALSE(pan().transformState());
        const cg::AffineTransform stored = state().viewTransform();
        pan().continuePan(*view, {300, 0});
        EXPECT_EQ(state().viewTransform(), stored);
    }
    {
        SCOPED_TRACE("a second begin keeps the first initial transform");
        pan().beginPan(*view);
        const cg::AffineTransform initial = pan().initialTransform();
        pan().continuePan(*view, {50, 0});
        // Joins after the pan has already moved the view by 50. Taking the initial transform anew
        // here would count that movement twice.
        pan().beginScale(*view, {100, 100});
        EXPECT_EQ(pan().initialTransform(), initial);
        pan().endPan(*view);
    }
    // Three blocks, each with overlapping gestures, give three begins and three finishes.
    EXPECT_EQ(count("willBegin"), 3);
    EXPECT_EQ(count("didFinish"), 3);
}

TEST_F(PanModeTest, OpeningATransformCancelsAPendingMerge) {
    MergeSketchLayersCommand::performFromIndexToIndex(2, 1);
    ASSERT_EQ(state().editMode(), PageEditState::kEditModeMergePending);
    // While the merge is pending the drawing already has one layer fewer; opening the transform
    // brings back the third.
    ASSERT_EQ(drawing().layers().numChildren(), 2u);
    pan().beginPan(*view);
    EXPECT_EQ(state().editMode(), PageEditState::kEditModeNone);
    EXPECT_EQ(drawing().layers().numChildren(), 3u);
    pan().endPan(*view);
}

TEST_F(PanModeTest, PinchOnTheScreenZoomsAboutItsCentre) {
    const cg::Point c{600, 300};
    const cg::Point anchor = view->viewToTarget(c);
    // The fingers spread from 100 to 300 points apart, a zoom of 3.
    host.pinch(window, c, 100, 300);
    host.runUntilIdle();
    EXPECT_NEAR(viewZoom(), 3, 0.05);
    // Real touches in steps allow a point of error here, where the direct calls above allow a
    // thousandth.
    const cg::Point shown = view->targetToView(anchor);
    EXPECT_NEAR(shown.x, c.x, 1);
    EXPECT_NEAR(shown.y, c.y, 1);
    EXPECT_FALSE(state().viewBeingTransformed());
    EXPECT_EQ(count("willBegin"), 1);
    EXPECT_EQ(count("didFinish"), 1);
}

}  // namespace
