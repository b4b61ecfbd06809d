/*
 * Checks the flood fill of 32-bit pixel rasters: which pixels it changes, the bounds it returns
 * and how its span stack treats rows off the raster. Hand-drawn cases go through Raster, which
 * turns text rows into pixel words and back so that results compare as pictures. A last test
 * compares the fill with a simple breadth-first search on random rasters. Bounds are half-open
 * throughout: a lone pixel at (1,1) gives x from 1 to 2 and y from 1 to 2.
 */
#include "xplat/libs/sketch/v1/src/operators/raster_flood_fill.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <string>
#include <vector>

namespace operators {
namespace {

// A raster written as rows of characters, the first string being row 0; each character is its
// own pixel word. Columns past `width` (up to the stride) are padding that must never be touched.
struct Raster {
    int width = 0;
    int height = 0;
    int stride = 0;
    // Row by row, with pixel (x, y) at y * stride + x: at width 5 and padding 3, pixel (1, 2) is
    // word 17.
    std::vector<unsigned> words;

    // Needs at least one row, and no row shorter than the first, whose length sets the width.
    explicit Raster(const std::vector<std::string>& rows, int padding = 0) {
        height = int(rows.size());
        width = int(rows.front().size());
        stride = width + padding;
        // Exactly the pixels: the address sanitizer sees any read or write beyond them.
        words.assign(std::size_t(height) * stride, unsigned('#'));
        int r = 0;
        for (const std::string& row : rows) {
            for (int x = 0; x < width; ++x) at(x, r) = unsigned(row[x]);
            ++r;
        }
    }
    unsigned& at(int x, int y) { return words[std::size_t(y) * stride + x]; }
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        for (int y = 0; y < height; ++y) {
            std::string row;
            for (int x = 0; x < width; ++x) row += char(at(x, y));
            out.push_back(row);
        }
        return out;
    }
    // Works directly on words, so at() and rows() show the result afterwards.
    geom::Box<float> fill(int x, int y, char value) {
        return RasterFloodFill32(words.data(), width, height, stride).fill(x, y, value);
    }
};

// Takes both x limits before the y limits, the order in which the cases list their bounds. Exact
// comparison is fine because pixel limits this small are whole numbers a float holds exactly.
void expectBox(const geom::Box<float>& b, float x0, float x1, float y0, float y1) {
    EXPECT_EQ(b.x0, x0);
    EXPECT_EQ(b.x1, x1);
    EXPECT_EQ(b.y0, y0);
    EXPECT_EQ(b.y1, y1);
}

TEST(RasterFloodFill32Test, FillsTheConnectedAreaAndReturnsItsBounds) {
    struct Case {
        std::string name;
        std::vector<std::string> before;
        int x, y;
        std::vector<std::string> after;
        geom::Box<float> bounds;
    };
    const std::vector<Case> cases = {
        {"seed alone in its colour", {"aaa", "aba", "aaa"}, 1, 1, {"aaa", "a*a", "aaa"}, {1, 2, 1, 2}},
        {"area touching the left column",
         {"..x..", "..x..", "xxx.."},
         0, 1,
         {"**x..", "**x..", "xxx.."},
         {0, 2, 0, 2}},
        {"whole raster", {"....", "....", "...."}, 2, 1, {"****", "****", "****"}, {0, 4, 0, 3}},
        {"diagonal neighbours are not connected",
         {".x..", "x.x.", ".x.."},
         1, 1,
         {".x..", "x*x.", ".x.."},
         {1, 2, 1, 2}},
        // Arms reached only by turning back: the bottom bar leaks towards the row it came from, and
        // the other arm is found going back up.
        {"U shape seeded in the right arm", {".xxx.", ".xxx.", "....."}, 4, 0, {"*xxx*", "*xxx*", "*****"}, {0, 5, 0, 3}},
        {"U shape seeded in the left arm", {".xxx.", ".xxx.", "....."}, 0, 0, {"*xxx*", "*xxx*", "*****"}, {0, 5, 0, 3}},
        {"upside-down U seeded at a foot", {".....", ".xxx.", ".xxx."}, 0, 2, {"*****", "*xxx*", "*xxx*"}, {0, 5, 0, 3}},
        {"U shape with a pocket open to the outside",
         {".x.x.", ".x.x.", ".xxx.", "....."},
         2, 0,
         {".x*x.", ".x*x.", ".xxx.", "....."},
         {2, 3, 0, 2}},
        {"spiral",
         {"......", ".xxxx.", ".x..x.", ".x.xx.", ".x....", ".xxxxx"},
         2, 2,
         {"******", "*xxxx*", "*x**x*", "*x*xx*", "*x****", "*xxxxx"},
         {0, 6, 0, 6}},
    };
    for (const Case& c : cases) {
        // Without padding, a row's last pixel lies next to the following row's first in memory, so
        // running over a row's end would show in the picture. With padding, it would show in the
        // '#' words.
        for (int padding : {0, 3}) {
            Raster raster(c.before, padding);
            const geom::Box<float> b = raster.fill(c.x, c.y, '*');
            SCOPED_TRACE(c.name + " padding " + std::to_string(padding));
            EXPECT_EQ(raster.rows(), c.after);
            expectBox(b, c.bounds.x0, c.bounds.x1, c.bounds.y0, c.bounds.y1);
            // The padding is not part of rows(), so it is checked separately.
            for (int y = 0; y < raster.height; ++y)
                for (int x = raster.width; x < raster.stride; ++x) EXPECT_EQ(raster.at(x, y), unsigned('#'));
        }
    }
}

// A seed whose word already is the fill value: the fill must end, leave the pixels as they are and
// still report the connected area.
TEST(RasterFloodFill32Test, SeedAlreadyHoldingTheValueEndsWithTheAreaBounds) {
    Raster raster({"..x..", "..x..", "xxx..", "....."});
    const auto before = raster.rows();
    // The area is the column x = 2 in rows 0 to 2 together with the bar in row 2, so the bounds
    // are 0 to 3 both ways. Filled pixels still look unfilled here, so colour alone cannot tell
    // the fill where it has been.
    const geom::Box<float> b = raster.fill(2, 0, 'x');
    EXPECT_EQ(raster.rows(), before);
    expectBox(b, 0, 3, 0, 3);

    Raster black({"....", "....", "...."});
    expectBox(black.fill(1, 1, '.'), 0, 4, 0, 3);
}

TEST(RasterFloodFill32Test, SeedOutsideTheRasterFillsNothing) {
    Raster raster({"..", ".."});
    // One step outside each side in turn: left, right, top and bottom.
    for (auto [x, y] : {std::pair{-1, 0}, std::pair{2, 0}, std::pair{0, -1}, std::pair{0, 2}}) {
        EXPECT_TRUE(raster.fill(x, y, '*').isEmpty());
        EXPECT_EQ(raster.rows(), (std::vector<std::string>{"..", ".."}));
    }
}

// The stack is built for 3 rows with a stride of 4. A push names the row a span was found in, and
// the entry stored is for the row one step away in the given direction.
TEST(RasterFloodFill32Test, StackDropsSpansOfRowsOutsideTheRaster) {
    unsigned words[12] = {};
    RasterFloodFill32::Stack stack(3, 4);
    stack.push(2, 0, 1, +1, &words[8]);   // row 3: dropped
    stack.push(0, 0, 1, -1, &words[0]);   // row -1: dropped
    EXPECT_TRUE(stack.empty());
    // From row 1 downwards gives row 2, and the pixel pointer moves one stride along with it, from
    // word 6 to word 10.
    stack.push(1, 2, 3, +1, &words[6]);
    ASSERT_FALSE(stack.empty());
    const auto s = stack.pop();
    EXPECT_EQ(s.row, 2);
    EXPECT_EQ(s.left, 2);
    EXPECT_EQ(s.right, 3);
    EXPECT_EQ(s.direction, +1);
    EXPECT_EQ(s.pixel, &words[10]);
}

// The span fill against a plain breadth-first fill on random rasters of few colours.
TEST(RasterFloodFill32Test, AgreesWithAPixelByPixelFillOnRandomRasters) {
    // The fixed seed repeats the same rasters on each run, so a failing round named by the trace
    // can be reproduced.
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        // Sizes start at 1, so rasters of a single row or column can occur.
        const int width = 1 + int(random() % 17), height = 1 + int(random() % 13);
        const int colours = 2 + int(random() % 2);
        std::vector<unsigned> words(std::size_t(width) * height);
        for (unsigned& w : words) w = unsigned(random() % colours);
        const int x = int(random() % width), y = int(random() % height);
        // Every fourth round fills with the seed's own colour; otherwise 9 is used, which no pixel
        // holds since colours stay below 3.
        const unsigned value = round % 4 == 0 ? words[std::size_t(y) * width + x] : 9;

        // The search writes to this copy and matches colours against the untouched words, so a
        // value equal to the old colour does not confuse it. The fill under test changes words
        // itself and therefore has to run after the search.
        std::vector<unsigned> expected = words;
        const unsigned old = expected[std::size_t(y) * width + x];
        std::vector<char> seen(words.size());
        int ex0 = x, ex1 = x + 1, ey0 = y, ey1 = y + 1;
        std::deque<std::pair<int, int>> queue{{x, y}};
        seen[std::size_t(y) * width + x] = 1;
        while (!queue.empty()) {
            auto [px, py] = queue.front();
            queue.pop_front();
            expected[std::size_t(py) * width + px] = value;
            ex0 = std::min(ex0, px), ex1 = std::max(ex1, px + 1), ey0 = std::min(ey0, py), ey1 = std::max(ey1, py + 1);
            for (auto [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
                const int nx = px + dx, ny = py + dy;
                // Must come before the index is computed, as a column of -1 would otherwise land
                // on another row's pixel.
                if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                const std::size_t i = std::size_t(ny) * width + nx;
                if (seen[i] || words[i] != old) continue;
                // Marked when queued rather than when taken out, so a pixel reached from two
                // neighbours is queued once.
                seen[i] = 1;
                queue.push_back({nx, ny});
            }
        }

        const geom::Box<float> b = RasterFloodFill32(words.data(), width, height, width).fill(x, y, int(value));
        SCOPED_TRACE("round " + std::to_string(round));
        EXPECT_EQ(words, expected);
        expectBox(b, float(ex0), float(ex1), float(ey0), float(ey1));
    }
}

}  // namespace
}  // namespace operators
