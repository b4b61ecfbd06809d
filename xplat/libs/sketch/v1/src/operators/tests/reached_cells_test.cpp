#include <gtest/gtest.h>

#include <vector>

#include "xplat/libs/sketch/v1/src/operators/reached_cells.h"

namespace operators {
namespace {

using Vec2 = geom::Vector<2, float>;
using Box = geom::Box<float>;

constexpr int kRasterSide = 128;  // pixels: 16 x 16 cells
constexpr unsigned kFloodedWord = 0, kInkWord = 0xff000000u;

// A raster at scale 1 centred on the origin: drawing (x, y) is pixel (64 + x, 64 - y), so cell column c
// spans x from 8c - 64 to 8c - 56 and cell row r spans y from 64 - 8r down to 56 - 8r. The flooded area is
// the square ring of cells whose column or row is 2 or 13 (within columns and rows 2..13); reached are
// those and their neighbours, rows and columns 1..3 and 12..14 of the ring.
std::vector<unsigned> ringRasterPixels() {
    std::vector<unsigned> pixels(kRasterSide * kRasterSide, kInkWord);
    for (int y = 0; y < kRasterSide; ++y)
        for (int x = 0; x < kRasterSide; ++x) {
            const int c = x / 8, r = y / 8;
            const bool inRing = c >= 2 && c <= 13 && r >= 2 && r <= 13 && (c == 2 || c == 13 || r == 2 || r == 13);
            if (inRing) pixels[y * kRasterSide + x] = kFloodedWord;
        }
    return pixels;
}

// The drawing box of cells c0..c1, r0..r1, shrunk by `in` on every side.
Box cellsBox(int c0, int c1, int r0, int r1, float in = 0.5f) {
    return Box(8.0f * c0 - 64 + in, 8.0f * (c1 + 1) - 64 - in, 56.0f - 8 * r1 + in, 64.0f - 8 * r0 - in);
}

ReachedCells ringOfCells() {
    const std::vector<unsigned> pixels = ringRasterPixels();
    return ReachedCells(pixels.data(), kRasterSide, kRasterSide, kRasterSide, kFloodedWord, Vec2(0, 0), 1);
}

shapes::Path squarePath(const Box& b) {
    shapes::Path path;
    path.moveTo({b.x0, b.y0});
    path.lineTo({b.x1, b.y0});
    path.lineTo({b.x1, b.y1});
    path.lineTo({b.x0, b.y1});
    return path;
}

TEST(ReachedCellsTest, AdmitsWhatTheSearchMustEnter) {
    ReachedCells reached = ringOfCells();
    ASSERT_FALSE(reached.empty());
    // Before a search box is known nothing may be left out.
    EXPECT_TRUE(reached.admits(cellsBox(0, 0, 0, 0)));
    reached.searchIn(cellsBox(1, 14, 1, 14, 0));
    const struct {
        const char* what;
        Box bounds;
        bool admitted;
    } cases[] = {
        {"in a corner cell outside the ring", cellsBox(0, 0, 0, 0), false},
        {"across two cells outside the ring", cellsBox(0, 1, 15, 15), false},
        {"in a reached cell", cellsBox(3, 3, 7, 7), true},
        {"in the unreached cells the ring closes in", cellsBox(7, 8, 7, 8), true},
        {"touching a reached cell", Box(-63, -56, 40, 50), true},
        {"leaving the grid", Box(-80, -70, 0, 1), true},
        {"empty", Box(), true},
    };
    for (const auto& c : cases) EXPECT_EQ(reached.admits(c.bounds), c.admitted) << c.what;
}

TEST(ReachedCellsTest, UnreachedCellsOutsideTheSearchBoxAreLeftOutEvenWithinTheRing) {
    ReachedCells reached = ringOfCells();
    // The ring's inside reaches past the box's right side, so no area the box holds can contain it.
    reached.searchIn(cellsBox(1, 9, 1, 14, 0));
    EXPECT_FALSE(reached.admits(cellsBox(6, 6, 7, 7)));
    EXPECT_TRUE(reached.admits(cellsBox(2, 2, 7, 7)));
}

TEST(ReachedCellsTest, CoversAnOutlineOnlyWithinReachedCellsAndTheMargin) {
    const ReachedCells reached = ringOfCells();
    // Along the ring's left band (columns 1..3).
    EXPECT_TRUE(reached.covers(squarePath(cellsBox(1, 3, 2, 12, 2)), 1));
    // The margin reaches into columns 0 and 4, which are unreached.
    EXPECT_FALSE(reached.covers(squarePath(cellsBox(1, 3, 2, 12, 2)), 3));
    // Along the top band, and then with a side across the unreached inside.
    EXPECT_TRUE(reached.covers(squarePath(cellsBox(1, 12, 2, 3, 2)), 1));
    EXPECT_FALSE(reached.covers(squarePath(cellsBox(1, 12, 2, 5, 2)), 1));
    // Two outlines, one of them in the inside.
    shapes::Path two = squarePath(cellsBox(1, 3, 2, 12, 2));
    for (const shapes::Curve& c : squarePath(cellsBox(7, 7, 7, 7))) two.push_back(c);
    EXPECT_FALSE(reached.covers(two, 1));
    // Off the grid, and nothing at all.
    EXPECT_FALSE(reached.covers(squarePath(Box(-70, -60, 0, 10)), 0));
    EXPECT_FALSE(reached.covers(shapes::Path(), 0));
    EXPECT_FALSE(ReachedCells().covers(squarePath(cellsBox(1, 3, 2, 12, 2)), 0));
}

TEST(ReachedCellsTest, AControlPointOutsideCountsForACurve) {
    const ReachedCells reached = ringOfCells();
    shapes::Path path;
    const Box band = cellsBox(1, 3, 2, 12, 2);
    path.moveTo({band.x0, band.y0});
    // Both ends in the band, the bulge's control points out in the unreached inside.
    path.curveTo({band.x1 + 40, band.y0}, {band.x1 + 40, band.y1}, {band.x0, band.y1});
    EXPECT_FALSE(reached.covers(path, 0));
}

TEST(ReachedCellsTest, ARasterThatIsNoCellWideReachesNothing) {
    const std::vector<unsigned> pixels(1, kFloodedWord);
    EXPECT_TRUE(ReachedCells(pixels.data(), 0, 0, 0, kFloodedWord, Vec2(0, 0), 1).empty());
    EXPECT_TRUE(ReachedCells(pixels.data(), 1, 1, 1, kFloodedWord, Vec2(0, 0), 0).empty());
    // A single flooded pixel still makes one cell.
    ReachedCells one(pixels.data(), 1, 1, 1, kFloodedWord, Vec2(0, 0), 1);
    EXPECT_FALSE(one.empty());
    EXPECT_TRUE(one.covers(squarePath(Box(-0.4f, 0.4f, -0.4f, 0.4f)), 0));
}

}  // namespace
}  // namespace operators
