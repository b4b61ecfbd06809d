/*
 * Checks that each way of making a Paint leaves its fields in a known state, and that the nib in
 * its Brush has the right shape. Brushes are compared by identity where sharing matters and by
 * their points or extent where the shape does. The default brush serves as the reference
 * throughout.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "xplat/libs/sketch/v1/src/geom/box.h"
#include "xplat/libs/sketch/v1/src/shapes/paint.h"

namespace shapes {
namespace {

using V2 = geom::Vector<2, float>;
using C4 = geom::Vector<4, float>;

geom::Box<float> extent(const std::vector<V2>& points) {
    geom::Box<float> box;
    for (const V2& p : points) box.add(p);
    return box;
}

TEST(Paint, DefaultIsAnEmptyFill) {
    Paint paint;
    EXPECT_TRUE(paint.fill);
    EXPECT_FALSE(paint.eraser);
    EXPECT_EQ(paint.color, C4(0.0, 0.0, 0.0, 0.0));
    EXPECT_EQ(paint.width, 0.0f);
    EXPECT_EQ(paint.brush, Paint::Brush::defaultBrush());
}

// Each case starts from a paint with another colour, a squeezed nib and a width, so a make
// function that forgets one of these leaves a trace.
TEST(Paint, EveryMakeSetsAllFields) {
    const C4 red(1.0, 0.0, 0.0, 0.5);
    auto squeezed = [] {
        Paint p;
        p.makeStroke(C4(0.0, 1.0, 0.0, 1.0), V2(0.5, 1.0), 30.0f);
        // Set by hand because a nib stroke leaves the width at 0, which would hide a missing
        // reset.
        p.width = 7;
        return p;
    };
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*make)(Paint&, const C4&);
        bool fill, eraser;
        C4 color;
        float width;
    } cases[] = {
        {"fill", [](Paint& p, const C4& c) { p.makeFill(c); }, true, false, red, 0},
        {"stroke", [](Paint& p, const C4& c) { p.makeStroke(c, 3.0f); }, false, false, red, 3},
        {"nib stroke", [](Paint& p, const C4& c) { p.makeStroke(c, V2(1.0, 1.0), 0.0f); }, false, false, red, 0},
        {"eraser", [](Paint& p, const C4&) { p.makeEraser(12.0f); }, true, true, C4(0.0, 0.0, 0.0, 1.0), 12},
    };
    for (const Case& c : cases) {
        Paint paint = squeezed();
        c.make(paint, red);
        EXPECT_EQ(paint.fill, c.fill) << c.name;
        EXPECT_EQ(paint.eraser, c.eraser) << c.name;
        EXPECT_EQ(paint.color, c.color) << c.name;
        EXPECT_EQ(paint.width, c.width) << c.name;
        EXPECT_EQ(paint.brush, Paint::Brush::defaultBrush()) << c.name;
    }
}

TEST(Paint, NibStrokeCarriesItsBrushAndNoWidth) {
    Paint paint;
    paint.makeStroke(C4(0.0, 0.0, 1.0, 1.0), V2(0.5, 1.0), 90.0f);
    EXPECT_FALSE(paint.fill);
    EXPECT_EQ(paint.width, 0.0f);
    EXPECT_NE(paint.brush, Paint::Brush::defaultBrush());
    Paint copy = paint;
    EXPECT_EQ(copy.brush, paint.brush);  // copies share the nib
}

// The match is exact, with no tolerance: even a turn of 0.001 gets a brush of its own.
TEST(Brush, GetSharesOnlyTheExactDefault) {
    EXPECT_EQ(Paint::Brush::get(V2(1.0, 1.0), 0.0f), Paint::Brush::defaultBrush());
    EXPECT_NE(Paint::Brush::get(V2(1.0, 1.0), 0.001f), Paint::Brush::defaultBrush());
    EXPECT_NE(Paint::Brush::get(V2(0.999, 1.0), 0.0f), Paint::Brush::defaultBrush());
}

TEST(Brush, DefaultNibIsA24SidedPolygon) {
    const Curve& nib = Paint::Brush::defaultBrush()->shape();
    EXPECT_EQ(nib.degree, 1);
    // A closed polygon repeats its first point, so 24 sides take 25 points.
    ASSERT_EQ(nib.points.size(), 25u);
    EXPECT_EQ(nib.points.front(), nib.points.back());
    for (const V2& p : nib.points) EXPECT_NEAR(std::hypot(p[0], p[1]), 5.0f, 0.01f);
    EXPECT_EQ(Paint::Brush::defaultBrush()->diameter(), 10.0f);
}

TEST(Brush, ScalesOutsideTheOpenUnitIntervalCountAsOne) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Curve& reference = Paint::Brush::defaultBrush()->shape();
    // Each component is judged by itself. NaN is in the list because every ordered comparison with
    // it is false, so a test written the wrong way round would let it through.
    for (V2 scale : {V2(2.0, 0.0), V2(-1.0, 5.0), V2(1.0, 1.0), V2(nan, nan)}) {
        Paint::Brush brush(scale, 0.0f);
        EXPECT_EQ(brush.shape(), reference) << scale[0] << "," << scale[1];
        EXPECT_EQ(brush.diameter(), 10.0f);
    }
}

TEST(Brush, SqueezedAndTurnedNib) {
    // Before sampling: the circle's 13 control points, squeezed in x and turned a quarter.
    std::vector<V2> points = {{5.0, 0.0}, {0.0, 5.0}, {-5.0, 0.0}, {0.0, -5.0}};
    // The squeeze comes first: x shrinks from 5 to 2.5, then the quarter turn swaps the axes,
    // giving 10 wide and 5 high. Turning first would give 5 by 10.
    Paint::Brush::transformPoints(points, V2(0.5, 1.0), 90.0f);
    const geom::Box<float> box = extent(points);
    EXPECT_NEAR(box.width(), 10.0f, 1e-4f);
    EXPECT_NEAR(box.height(), 5.0f, 1e-4f);

    // The same must hold for a nib built through the constructor, after its curve has been
    // flattened.
    const geom::Box<float> nib = extent(Paint::Brush(V2(0.5, 1.0), 90.0f).shape().points);
    EXPECT_NEAR(nib.width(), 10.0f, 1e-3f);
    EXPECT_NEAR(nib.height(), 5.0f, 1e-3f);
}

}  // namespace
}  // namespace shapes
