/*
 * Tests the eraser on squares and bars whose remaining areas can be worked out by hand. Most tests
 * build an eraser from a filled figure, apply it to a target and read the log for the figures sent
 * out and their order, paint and area. The last test makes planar maps fail on purpose, to check
 * that a failure is reported apart from a plain miss.
 */
#include "xplat/libs/sketch/v1/src/shapes/figure_eraser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "xplat/libs/sketch/v1/src/shapes/planar_map.h"
#include "xplat/libs/sketch/v1/src/shapes/tests/figure_log.h"
#include "xplat/libs/sketch/v1/src/shapes/tests/planar_failure_scope.h"

namespace shapes {
namespace {

using Vec2 = geom::Vector<2, float>;
using C4 = geom::Vector<4, float>;
using Box = geom::Box<float>;

using shapes::testing::FigureLog;

Curve polyline(std::vector<Vec2> points) { return Curve{1, std::move(points)}; }

// With x0 < x1 and y0 < y1 the corners run counter-clockwise when y points up, so overlapping
// rectangles in one path wind the same way and their windings add.
Curve rect(float x0, float y0, float x1, float y1) { return polyline({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}); }

Figure filled(std::vector<Curve> curves, const C4& colour = C4(0.2, 0.4, 0.6, 1.0)) {
    Figure f;
    f.mutablePaint().makeFill(colour);
    for (Curve& c : curves) f.mutablePath().push_back(std::move(c));
    return f;
}

// The absolute value is taken per figure, not per curve: the direction of a figure does not
// matter, yet a hole is still subtracted from the figure around it.
float totalArea(const std::vector<Figure>& figures) {
    float area = 0;
    for (const Figure& f : figures) area += std::fabs(f.signedArea());
    return area;
}

const C4 kBlue(0.2, 0.4, 0.6, 1.0);

TEST(FigureEraser, PreparesItsCleanedOutline) {
    // Box takes its arguments as x from, x to, y from, y to. The squares span 0 to 15 both ways,
    // and the world box is the smallest one around that and the given box: -100 to 15 by -50 to
    // 15.
    const FigureEraser eraser(filled({rect(0, 0, 10, 10), rect(5, 5, 15, 15)}), Box(-100, 0, -50, 0));
    EXPECT_EQ(eraser.tightBounds(), Box(0, 15, 0, 15));
    EXPECT_EQ(eraser.worldBox(), Box(-100, 15, -50, 15));
    // The two overlapping squares are one area with one boundary.
    ASSERT_EQ(eraser.curves().size(), 1u);
    // The input had degree 1; the cleaned outline comes out of the planar map as cubics.
    EXPECT_EQ(eraser.curves()[0].degree, 3);
}

TEST(FigureEraser, EraserThatIsNoFillTouchesNothing) {
    Figure stroke;
    stroke.mutablePaint().makeStroke(kBlue, 10);
    stroke.mutablePath().push_back(polyline({{0, 0}, {100, 0}}));
    const FigureEraser eraser(stroke);
    EXPECT_TRUE(eraser.curves().empty());
    EXPECT_TRUE(eraser.tightBounds().isEmpty());
    EXPECT_TRUE(eraser.worldBox().isEmpty());
    FigureLog log;
    // The target lies across the start of the stroke, so the miss comes from the eraser's paint
    // and not from its position.
    EXPECT_FALSE(eraser.apply(filled({rect(-10, -10, 10, 10)}), log));
    EXPECT_EQ(log.calls, "");
}

TEST(FigureEraser, CasesOfOverlap) {
    const Figure square = filled({rect(0, 0, 100, 100)});
    // In calls, each [ ] is one batch and each ( ) one figure in it; a target erased whole still
    // gives the empty batch []. The areas are 10000 less the overlap: 20 x 100 for the bar, 10 x
    // 10 for the corner and 20 x 20 for the hole. A miss expects 0 although the square is intact,
    // because nothing is sent out for it.
    struct Case {
        const char* name;
        Figure eraser;
        bool hit;
        std::string calls;
        float remainingArea;
    } cases[] = {
        {"far away", filled({rect(200, 200, 210, 210)}), false, "", 0},
        // The triangle's box touches the square's corner but its area lies beyond it.
        {"boxes touch, areas apart", filled({polyline({{100, 100}, {120, 120}, {100, 120}})}), false, "", 0},
        {"boxes overlap, areas apart", filled({polyline({{90, 110}, {110, 90}, {110, 110}})}), false, "", 0},
        {"covers it all", filled({rect(-10, -10, 110, 110)}), true, "[]", 0},
        {"cuts it in two", filled({rect(40, -10, 60, 110)}), true, "[()()]", 8000},
        {"bites a corner", filled({rect(90, 90, 110, 110)}), true, "[()]", 9900},
        {"makes a hole", filled({rect(40, 40, 60, 60)}), true, "[()]", 9600},
    };
    for (const Case& c : cases) {
        const FigureEraser eraser(c.eraser);
        FigureLog log;
        EXPECT_EQ(eraser.apply(square, log), c.hit) << c.name;
        EXPECT_EQ(log.calls, c.calls) << c.name;
        EXPECT_NEAR(totalArea(log.figures), c.remainingArea, 0.1f) << c.name;
        // The pieces take their paint from the target, not from the eraser.
        for (const Figure& f : log.figures) {
            EXPECT_TRUE(f.paint().fill) << c.name;
            EXPECT_EQ(f.paint().color, kBlue) << c.name;
        }
    }
}

TEST(FigureEraser, WhatRemainsOfAStrokeIsAFill) {
    Figure stroke;
    stroke.mutablePaint().makeStroke(C4(1.0, 0.0, 0.0, 1.0), 10);
    stroke.mutablePath().push_back(polyline({{0, 0}, {100, 0}}));
    const FigureEraser eraser(filled({rect(40, -20, 60, 20)}));
    FigureLog log;
    EXPECT_TRUE(eraser.apply(stroke, log));
    // The bar from x = 40 to 60 takes out the middle of the line and leaves an end on each side.
    ASSERT_EQ(log.figures.size(), 2u);
    for (const Figure& f : log.figures) {
        EXPECT_TRUE(f.paint().fill);
        EXPECT_FALSE(f.paint().eraser);
        EXPECT_EQ(f.paint().color, C4(1.0, 0.0, 0.0, 1.0));
        EXPECT_GT(f.tightBounds().height(), 9);  // the outline, not the centre line
    }
}

TEST(FigureEraser, OutlineWoundTwiceCutsOnce) {
    // One path of two overlapping squares: the overlap is wound twice but cut like the rest.
    const FigureEraser eraser(filled({rect(-10, 20, 60, 40), rect(40, 20, 110, 40)}));
    FigureLog log;
    EXPECT_TRUE(eraser.apply(filled({rect(0, 0, 100, 100)}), log));
    EXPECT_EQ(log.figures.size(), 2u);
    // Together the two rectangles cover the square's full width between y = 20 and 40, so 100 x 20
    // = 2000 goes. Counting the overlap from x = 40 to 60 twice would take 400 too much.
    EXPECT_NEAR(totalArea(log.figures), 8000, 0.1f);
}

TEST(FigureEraser, ErasedPartFollowsInTheGivenColour) {
    const FigureEraser eraser(filled({rect(40, -10, 60, 110)}));
    FigureLog log;
    const C4 red(1.0, 0.0, 0.0, 1.0);
    EXPECT_TRUE(eraser.apply(filled({rect(0, 0, 100, 100)}), &log, &red));
    // What remains comes first as a batch of two, then the erased part as a batch of its own. A
    // caller can rely on this order to tell them apart.
    EXPECT_EQ(log.calls, "[()()][()]");
    ASSERT_EQ(log.figures.size(), 3u);
    EXPECT_EQ(log.figures[0].paint().color, kBlue);
    EXPECT_EQ(log.figures[1].paint().color, kBlue);
    EXPECT_EQ(log.figures[2].paint().color, red);
    EXPECT_TRUE(log.figures[2].paint().fill);
    // The erased strip is 20 x 100 = 2000, which with the remaining 8000 makes up the whole
    // square.
    EXPECT_NEAR(std::fabs(log.figures[2].signedArea()), 2000, 0.1f);
}

TEST(FigureEraser, HitWithoutOutputOnlyTells) {
    const FigureEraser eraser(filled({rect(40, -10, 60, 110)}));
    // Output and colour may both be null when only the answer is wanted.
    EXPECT_TRUE(eraser.apply(filled({rect(0, 0, 100, 100)}), nullptr, nullptr));
    EXPECT_FALSE(eraser.apply(filled({rect(200, 0, 300, 100)}), nullptr, nullptr));
}

// A map that gives up leaves the target untouched and says so: the target is not known to be missed.
TEST(FigureEraser, FailedMapsLeaveTargetsUntouchedAndSaySo) {
    // Built before any failure scope opens, so its outline is good and only the map needed by
    // apply() fails below.
    const FigureEraser sound(filled({rect(40, -10, 60, 110)}));
    EXPECT_FALSE(sound.failed());
    {
        PlanarFailureScope failing;
        FigureLog log;
        bool failed = false;
        // The return value is false here as for a miss; only the flag tells the caller that the
        // question was left open.
        EXPECT_FALSE(sound.apply(filled({rect(0, 0, 100, 100)}), &log, nullptr, &failed));
        EXPECT_TRUE(failed);
        EXPECT_EQ(log.calls, "");
    }
    {
        PlanarFailureScope failing;
        const FigureEraser broken(filled({rect(40, -10, 60, 110)}));
        EXPECT_TRUE(broken.curves().empty());
        EXPECT_TRUE(broken.failed());
    }
    // An eraser whose own outline failed fails on every target it reaches, even once maps work again.
    const FigureEraser broken = [] {
        // The returned eraser is built while the scope is still alive. The scope ends with the
        // lambda, so maps work again when the eraser is applied below.
        PlanarFailureScope failing;
        return FigureEraser(filled({rect(40, -10, 60, 110)}));
    }();
    FigureLog log;
    bool failed = false;
    EXPECT_FALSE(broken.apply(filled({rect(0, 0, 100, 100)}), &log, nullptr, &failed));
    EXPECT_TRUE(failed);
    // Cleared by hand so that the check after the next call does not see the flag set by the last
    // one.
    failed = false;
    // This target starts at x = 200, far from the eraser's 40 to 60, so it is a certain miss even
    // without an outline and no failure is reported.
    EXPECT_FALSE(broken.apply(filled({rect(200, 0, 300, 100)}), &log, nullptr, &failed));
    EXPECT_FALSE(failed);
    EXPECT_EQ(log.calls, "");
}

}  // namespace
}  // namespace shapes
