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

}  // namespace
