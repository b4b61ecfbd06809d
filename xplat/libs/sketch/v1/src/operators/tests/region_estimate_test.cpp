#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "xplat/libs/sketch/v1/src/graphics/collective.h"
#include "xplat/libs/sketch/v1/src/graphics/tests/leaves.h"
#include "xplat/libs/sketch/v1/src/operators/region_fill_impl.h"

namespace operators {
namespace {

using Vec2 = geom::Vector<2, float>;
using Box = geom::Box<float>;

// A black square from -100 to 100 with a rectangular hole, which is the area the estimate finds.
shapes::Figure frameWithHole(float x0, float y0, float x1, float y1) {
    shapes::Figure f = graphics::testing::rectangle(-100, -100, 100, 100);
    auto& path = f.mutablePath();
    path.moveTo({x0, y0});  // clockwise: winding 0 inside the hole
    path.lineTo({x0, y1});
    path.lineTo({x1, y1});
    path.lineTo({x1, y0});
    return f;
}

class RegionEstimateTest : public ::testing::Test {
protected:
    void add(const shapes::Figure& f, bool visible = true) {
        auto g = graphics::testing::figureGraphic(f, &collective);
        g->setVisible(visible);
        group->addChild(*g);
    }
    Box estimate(Vec2 point, float window, float scale) {
        Box box(-1, 1, -1, 1);
        RegionFill::Impl::Exact::estimateBounds(*group, point, window, scale, box);
        return box;
    }

    graphics::Collective collective;
    std::shared_ptr<graphics::Group> group = graphics::Group::create(&collective);
};

void expectBox(const Box& b, float x0, float x1, float y0, float y1) {
    EXPECT_FLOAT_EQ(b.x0, x0);
    EXPECT_FLOAT_EQ(b.x1, x1);
    EXPECT_FLOAT_EQ(b.y0, y0);
    EXPECT_FLOAT_EQ(b.y1, y1);
}

TEST_F(RegionEstimateTest, EmptyDrawingGivesTheWholeRasterGrownByTwoPixels) {
    expectBox(estimate(Vec2(10, 20), 64, 1), 10 - 34, 10 + 34, 20 - 34, 20 + 34);
    expectBox(estimate(Vec2(10, 20), 64, 4), 10 - 8.5f, 10 + 8.5f, 20 - 8.5f, 20 + 8.5f);
}

// Pixel bounds (500, 530, 500, 520) of the full-size raster, rows counted from the top.
TEST_F(RegionEstimateTest, HoleOfKnownPixelBoundsAtTheCallersWindow) {
    add(frameWithHole(-12, -8, 18, 12));
    expectBox(estimate(Vec2(0, 0), 1024, 1), -14, 20, -10, 14);
}

// The raster is drawn in bands of rows on several threads: a hole spanning rows 24 to 72 of a 96-row
// raster crosses every seam of two, three or four bands (rows 24, 32, 48, 64 and 72) and comes out whole.
TEST_F(RegionEstimateTest, BandsOfTheRasterMeetAtTheirSeams) {
    add(frameWithHole(-10, -24, 10, 24));
    expectBox(estimate(Vec2(0, 0), 96, 1), -12, 12, -26, 26);
    // Off the centre rows and columns, two pixels a unit: the hole reaches past the raster's top row.
    expectBox(estimate(Vec2(3, -7), 96, 2), -11, 11, -25, 18);
}

TEST_F(RegionEstimateTest, ScaleAndAnOffCentrePoint) {
    add(frameWithHole(3, 4, 7, 9));
    // Two pixels are one drawing unit here.
    expectBox(estimate(Vec2(5, 6), 64, 2), 2, 8, 3, 10);
}

TEST_F(RegionEstimateTest, PointOnAFigureFindsTheFiguresArea) {
    add(graphics::testing::rectangle(-5, -5, 5, 5));
    expectBox(estimate(Vec2(0, 0), 64, 1), -7, 7, -7, 7);
}

TEST_F(RegionEstimateTest, AreaReachingTheRasterEdgeIsClippedToIt) {
    add(frameWithHole(-90, -8, 10, 12));
    expectBox(estimate(Vec2(0, 0), 64, 1), -34, 12, -10, 14);
}

TEST_F(RegionEstimateTest, HiddenFiguresDoNotBoundTheArea) {
    add(frameWithHole(-12, -8, 18, 12), false);
    expectBox(estimate(Vec2(0, 0), 64, 1), -34, 34, -34, 34);
}

TEST_F(RegionEstimateTest, NoRasterWithoutAWholePixelOrAPositiveScale) {
    for (auto [window, scale] : {std::pair{0.5f, 1.0f}, std::pair{64.0f, 0.0f}, std::pair{64.0f, -2.0f}})
        expectBox(estimate(Vec2(0, 0), window, scale), -1, 1, -1, 1);
}

}  // namespace
}  // namespace operators
