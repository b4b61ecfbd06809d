// A composited view on a headless compositor: the artwork is shown, a figure is added, and only the
// damaged area is painted again.

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/foundation/run_loop.h"
#include "platform/quartz/compositor.h"
#include "platform/quartz/tiled_layer.h"
#include "xplat/libs/sketch/v1/src/graphics/group.h"
#include "xplat/libs/sketch/v1/src/graphics/tests/leaves.h"
#include "xplat/libs/sketch/v1/src/view/platform/ios_sketch_graphic_view.h"

namespace {

using graphics::testing::figureGraphic;
using graphics::testing::rectangle;

std::uint32_t rgb(const ca::Compositor& c, int x, int y) {
    return c.pixels()[std::size_t(y) * std::size_t(c.pixelWidth()) + std::size_t(x)] & 0xFFFFFFu;
}

TEST(GraphicViewEndToEnd, AddedFigureRepaintsOnlyItsArea) {
    auto& loop = ns::RunLoop::main();
    loop.resetForTesting();
    loop.useManualClock(0);
    {
        auto view = IOSCompositedGraphicView::make({0, 0, 200, 100});
        auto root = graphics::Group::create(nullptr);
        auto layer0 = graphics::Group::create(nullptr);
        auto layer1 = graphics::Group::create(nullptr);
        root->addChild(*layer0);
        root->addChild(*layer1);
        layer0->addChild(*figureGraphic(rectangle(-80, -40, -60, -20)));
        view->setTarget(root.get());
        view->setFrameRect({-90, -45, 180, 90});
        view->setActiveChild(layer1.get());
        loop.runUntilIdle();

        ca::Compositor compositor;
        compositor.setSize({200, 100}, 1);
        compositor.setRootLayer(view->layer());
        compositor.render();
        ca::TiledLayer::waitForAllTiles();
        compositor.render();
        EXPECT_EQ(rgb(compositor, 100, 50), 0xFFFFFFu);  // canvas
        EXPECT_EQ(rgb(compositor, 30, 80), 0x000000u);   // the first figure (view y grows downwards)
        EXPECT_NE(rgb(compositor, 2, 2), 0xFFFFFFu);     // outside the canvas

        layer1->addChild(*figureGraphic(rectangle(0, 0, 10, 10)));
        EXPECT_TRUE(view->hasPendingUpdate());
        loop.runUntilIdle();
        const cg::Rect repainted = compositor.render();
        const std::size_t drawn = compositor.layersDrawnLastFrame();
        ca::TiledLayer::waitForAllTiles();
        compositor.render();
        EXPECT_EQ(rgb(compositor, 105, 45), 0x000000u);
        EXPECT_EQ(rgb(compositor, 120, 45), 0xFFFFFFu);
        EXPECT_EQ(rgb(compositor, 30, 80), 0x000000u);
        ASSERT_FALSE(repainted.isNull());
        EXPECT_EQ(drawn, 1u);  // only the group of the changed layer

    }
    loop.resetForTesting();
}

// Renders until every tile has been painted, as a screen would show it.
void settle(ns::RunLoop& loop, ca::Compositor& compositor) {
    loop.runUntilIdle();
    compositor.render();
    ca::TiledLayer::waitForAllTiles();
    compositor.render();
}

cg::AffineTransform panned(cg::AffineTransform t, double dx) {
    t.tx += dx;
    return t;
}

TEST(GraphicViewEndToEnd, PansAndGesturesShowTheDrawingWhereTheTransformPutsIt) {
    auto& loop = ns::RunLoop::main();
    loop.resetForTesting();
    loop.useManualClock(0);
    {
        auto view = IOSCompositedGraphicView::make({0, 0, 200, 100});
        auto root = graphics::Group::create(nullptr);
        auto layer0 = graphics::Group::create(nullptr);
        root->addChild(*layer0);
        layer0->addChild(*figureGraphic(rectangle(-80, -40, -60, -20)));
        view->setTarget(root.get());
        view->setFrameRect({-90, -45, 180, 90});
        view->setActiveChild(layer0.get());
        ca::Compositor compositor;
        compositor.setSize({200, 100}, 1);
        compositor.setRootLayer(view->layer());
        settle(loop, compositor);
        ASSERT_EQ(rgb(compositor, 20, 80), 0x000000u);  // the figure spans x 20..40 of the view
        const cg::AffineTransform start = view->targetToViewTransform();

        // A pan with transforms applied: repainted at the new place, nothing left at the old one.
        view->setTargetToViewTransform(panned(start, 50));
        settle(loop, compositor);
        EXPECT_EQ(rgb(compositor, 75, 80), 0x000000u) << "the figure moved with the pan";
        EXPECT_EQ(rgb(compositor, 150, 50), 0xFFFFFFu) << "the canvas is still drawn";
        EXPECT_NE(rgb(compositor, 25, 80), 0x000000u) << "nothing stays behind";

        // The gesture pattern: stop applying transforms, pan, apply again at the end.
        view->setApplyTransforms(false);
        view->setTargetToViewTransform(panned(start, 80));
        settle(loop, compositor);
        EXPECT_EQ(rgb(compositor, 105, 80), 0x000000u) << "the compositor moves the pixels during the gesture";
        view->setApplyTransforms(true);
        view->setTargetToViewTransform(panned(start, 80));
        settle(loop, compositor);
        EXPECT_EQ(rgb(compositor, 105, 80), 0x000000u) << "the figure stays where the gesture left it";
        EXPECT_EQ(rgb(compositor, 150, 50), 0xFFFFFFu) << "the canvas does not vanish";
        EXPECT_NE(rgb(compositor, 75, 80), 0x000000u);

        // A zoom with transforms applied: twice the size about the view's origin.
        cg::AffineTransform zoomed = start;
        zoomed.a *= 2;
        zoomed.d *= 2;
        zoomed.tx *= 2;
        zoomed.ty *= 2;
        view->setTargetToViewTransform(zoomed);
        settle(loop, compositor);
        EXPECT_EQ(rgb(compositor, 60, 40), 0xFFFFFFu) << "canvas";
    }
    loop.resetForTesting();
}

}  // namespace
