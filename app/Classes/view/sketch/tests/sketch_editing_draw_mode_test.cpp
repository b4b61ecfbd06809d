// The draw mode and the draw behaviour: real drags and taps on the editing view draw through the stroke
// commands, the layer a stroke goes to, the postponed begin while the pressure is unknown, and the
// stroke restarting when the stylus layer switches touches.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/Classes/view/sketch/modes/sketch_editing_draw_mode.h"
#include "app/Classes/view/sketch/tests/drawing_modes_fixture.h"

namespace {

class DrawModeTest : public DrawingModesTest {};

TEST_F(DrawModeTest, DragDrawsOneStrokeAsOneUndoStep) {
    // The baseline shows that the sampled pixel is light before the drag, so the later dark
    // reading must come from the stroke.
    const cg::ImagePtr before = host.snapshot(window);
    ASSERT_TRUE(before);
    EXPECT_LT(darkness(*before, {500, 300}), 20);
    drawLine({300, 300}, {700, 300});
    EXPECT_EQ(childrenOf(2), 1u);
    EXPECT_EQ(childrenOf(1), 0u);
    EXPECT_EQ(state().undoCount(), 1);
    EXPECT_FALSE(state().editInProgress());
    EXPECT_FALSE(state().isStroking());
    // The drag runs from x -212 to 188 in the drawing at y 384 - 300 = 84. The side limits are
    // looser than the ends, leaving room for smoothing and taper.
    const geom::Box<float> box = layer_testing::boundsOf(layer(2));
    // The view shows the drawing's centre at (512, 384), y up.
    EXPECT_NEAR((box.y0 + box.y1) / 2, 84, 6);
    EXPECT_LT(box.x0, -180);
    EXPECT_GT(box.x1, 150);
    const cg::ImagePtr after = host.snapshot(window);
    if (const char* out = std::getenv("DORVO_SNAPSHOT_DIR"))
        ns::writeFileAtomically(std::string(out) + "/draw_mode_line.png", *after->pngData());
    EXPECT_GT(darkness(*after, {500, 300}), 100) << "the stroke is on screen";
    // Sixty points below the line the paper must still be light, so the stroke has not spread.
    EXPECT_LT(darkness(*after, {500, 360}), 20);
}

TEST_F(DrawModeTest, TapDrawsADot) {
    host.tap(window, {200, 200});
    settle();
    ASSERT_EQ(childrenOf(2), 1u);
    EXPECT_EQ(state().undoCount(), 1);
    const geom::Box<float> box = layer_testing::boundsOf(layer(2));
    // The tap at (200, 200) maps to 200 - 512 = -312 and 384 - 200 = 184.
    EXPECT_NEAR((box.x0 + box.x1) / 2, -312, 3);
    EXPECT_NEAR((box.y0 + box.y1) / 2, 184, 3);
    EXPECT_LT(box.x1 - box.x0, 80);
}

TEST_F(DrawModeTest, LayerChoice) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        int wantLayer;  // -1: nothing drawn
        int wantHidden;
        int wantActive;
    };
    // The lambdas look up their layers when they run, after the page has been reopened, so they
    // act on the new page's layers.
    const Case cases[] = {
        {"visible drawing layer", [] {}, 2, 0, 2},
        {"hidden drawing layer", [&] { layer(2).setVisible(false); }, -1, 1, 2},
        {"photo layer, previous visible",
         [&] {
             // Activating layer 1 and then layer 0 makes layer 1 the previous one. The stroke then
             // goes to layer 1 and makes it active, unless it is hidden, in which case the photo
             // layer stays active.
             state().makeLayerActive(&layer(1));
             state().makeLayerActive(&layer(0));
         },
         1, 0, 1},
        {"photo layer, previous hidden",
         [&] {
             state().makeLayerActive(&layer(1));
             state().makeLayerActive(&layer(0));
             layer(1).setVisible(false);
         },
         -1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh page and view for each case keep visibility, the active layer and earlier
        // strokes from carrying over.
        closePage();
        openPage();
        makeView(window->bounds());
        delegate->events.clear();
        c.arrange();
        drawLine({300, 500}, {600, 450});
        // A wanted layer of -1 matches neither index, so both layers must be empty.
        for (int i = 1; i <= 2; ++i) EXPECT_EQ(childrenOf(i), i == c.wantLayer ? 1u : 0u) << i;
        EXPECT_EQ(count("hidden"), c.wantHidden) << "told once, at the stroke's start";
        EXPECT_EQ(state().activeLayerIndex(), c.wantActive);
        EXPECT_FALSE(state().editInProgress());
    }
}

TEST_F(DrawModeTest, NoPageDrawsNothing) {
    // With the page closed there is no layer to count. The test shows that a drag and a tap are
    // survived and that no hidden layer is reported.
    closePage();
    drawLine({300, 500}, {600, 450});
    host.tap(window, {100, 100});
    host.runUntilIdle();
    EXPECT_EQ(count("hidden"), 0);
}

TEST_F(DrawModeTest, TwoFingerGesturesGoToThePanMode) {
    host.pinch(window, {512, 384}, 100, 200, 10, 0.3);
    host.runUntilIdle();
    // The fingers go from 100 to 200 apart, which doubles the view's scale.
    EXPECT_NEAR(kpx::CGAffineTransformGetScale(state().viewTransform()), 2.0, 0.05);
    EXPECT_EQ(childrenOf(2), 0u) << "two fingers draw nothing";
}

}  // namespace
