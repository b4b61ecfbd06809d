/*
 * Tests curves and paths on small shapes whose results can be worked out by hand: winding numbers,
 * cubic fitting, sampling into polylines, and conversion to and from the point types of the brs1
 * library. The failure tests also check that a curve is left as it was when an operation throws.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "xplat/libs/brspt/src/brs1_assertion.h"
#include "xplat/libs/sketch/v1/src/shapes/convert.h"
#include "xplat/libs/sketch/v1/src/shapes/path.h"

namespace shapes {
namespace {

using P = Curve::Point;

Curve polyline(std::vector<P> points) { return Curve{1, std::move(points)}; }
Curve cubic(std::vector<P> points) { return Curve{3, std::move(points)}; }

// The same corners in opposite orders. With y pointing up the first runs counter-clockwise and
// counts +1 inside, the second -1. Neither repeats its first corner, so windingNumber() has to
// close the curve itself.
const std::vector<P> kSquareCCW = {{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}};
const std::vector<P> kSquareCW = {{0.0, 0.0}, {0.0, 1.0}, {1.0, 1.0}, {1.0, 0.0}};

TEST(CurveWinding, Table) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A circle-like closed cubic around (0, 0), counter-clockwise.
    const Curve circle = cubic({{1.0, 0.0}, {1.0, 0.55}, {0.55, 1.0}, {0.0, 1.0}, {-0.55, 1.0}, {-1.0, 0.55},
                                {-1.0, 0.0}, {-1.0, -0.55}, {-0.55, -1.0}, {0.0, -1.0}, {0.55, -1.0}, {1.0, -0.55},
                                {1.0, 0.0}});
    // A point on the left edge counts as inside and one on the right edge does not, so two squares
    // side by side do not both claim a point on their common edge. The circle's quarter arc passes
    // through about (0.706, 0.706), so (0.72, 0.72) lies outside the curve but still inside its
    // control polygon, which tells the two apart. Three points are too few for a cubic segment and
    // give 0.
    struct Case {
        const char* name;
        Curve curve;
        P point;
        int winding;
    } cases[] = {
        {"ccw square inside", polyline(kSquareCCW), {0.5, 0.5}, 1},
        {"ccw square outside", polyline(kSquareCCW), {2.0, 0.5}, 0},
        {"cw square inside", polyline(kSquareCW), {0.5, 0.5}, -1},
        {"on the left edge", polyline(kSquareCCW), {0.0, 0.5}, 1},
        {"on the right edge", polyline(kSquareCCW), {1.0, 0.5}, 0},
        {"below", polyline(kSquareCCW), {0.5, -1.0}, 0},
        {"above", polyline(kSquareCCW), {0.5, 2.0}, 0},
        {"single point", polyline({{0.0, 0.0}}), {0.0, 0.0}, 0},
        {"empty", polyline({}), {0.0, 0.0}, 0},
        {"cubic with three points", cubic({{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}}), {0.5, 0.5}, 0},
        {"cubic circle centre", circle, {0.0, 0.0}, 1},
        {"cubic circle near rim", circle, {0.0, 0.95}, 1},
        {"cubic circle outside the bulge", circle, {0.72, 0.72}, 0},
        {"cubic collapsed to a point", cubic({{1.0, 1.0}, {1.0, 1.0}, {1.0, 1.0}, {1.0, 1.0}}), {1.0, 0.0}, 0},
        {"straight cubic closed by its chord", cubic({{0.0, 0.0}, {1.0, 0.0}, {2.0, 0.0}, {3.0, 0.0}}), {1.0, -1.0}, 0},
        {"cubic with a NaN point", cubic({{0.0, 0.0}, {nan, 5.0}, {1.0, 5.0}, {1.0, 0.0}}), {0.5, 1.0}, 0},
        {"unknown degree uses only the chord", Curve{2, kSquareCCW}, {0.5, 0.5}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.curve.windingNumber(c.point), c.winding) << c.name;
}

TEST(CurveWinding, HugeCubicEnds) {
    // Coordinates near the float limit never become straight under subdivision; the walk must
    // still end.
    const float big = 3e38f;
    const Curve curve = cubic({{-big, 0.0}, {-big, big}, {big, big}, {big, 0.0}});
    // The sum of two such coordinates passes the float limit of about 3.4e38, so a midpoint may
    // become infinite. The test therefore accepts -1, 0 or 1 and mainly checks that the call
    // returns.
    const int w = curve.windingNumber(P(0.0, 1.0));
    EXPECT_GE(w, -1);
    EXPECT_LE(w, 1);
}

TEST(PathWinding, NestedSquaresAddUp) {
    Path path;
    path.moveTo({0.0, 0.0});
    for (const P& p : {P(10.0, 0.0), P(10.0, 10.0), P(0.0, 10.0)}) path.lineTo(p);
    path.moveTo({2.0, 2.0});
    for (const P& p : {P(8.0, 2.0), P(8.0, 8.0), P(2.0, 8.0)}) path.lineTo(p);
    // Both squares run the same way, so their windings add: 1 + 1 at (5, 5), but only the outer
    // one's 1 at (1, 5).
    EXPECT_EQ(path.windingNumber({5.0, 5.0}), 2);
    EXPECT_EQ(path.windingNumber({1.0, 5.0}), 1);
    EXPECT_EQ(path.windingNumber({11.0, 5.0}), 0);
    ASSERT_EQ(path.size(), 2u);
    // Each moveTo starts a new curve, and the three lineTo calls after it bring that curve to 4
    // points.
    EXPECT_EQ(path[1].degree, 1);
    EXPECT_EQ(path[1].points.size(), 4u);
    path.clear();
    EXPECT_TRUE(path.empty());
}

TEST(Path, CurveToMakesTheLastCurveCubic) {
    Path path;
    path.moveTo({0.0, 0.0});
    path.curveTo({0.0, 1.0}, {1.0, 1.0}, {1.0, 0.0});
    ASSERT_EQ(path.size(), 1u);
    EXPECT_EQ(path.back().degree, 3);
    // The start from moveTo plus two controls and an end make 4 points, so index 3 is the end.
    EXPECT_EQ(path.back().points.size(), 4u);
    EXPECT_EQ(path.back().points[3], P(1.0, 0.0));
}

// fitCubic() leaves a cubic as it is, and sample() leaves a polyline as it is; neither throws for
// the wrong degree.
TEST(Curve, FitAndSampleLeaveOtherDegreesAlone) {
    Curve c = cubic({{0.0, 0.0}, {0.0, 1.0}, {1.0, 1.0}, {1.0, 0.0}});
    const Curve before = c;
    c.fitCubic(0.5f, 0.5f, 0.0f, 0);
    EXPECT_EQ(c, before);
    Curve line = polyline(kSquareCCW);
    const Curve lineBefore = line;
    line.sample(0.25f, 2.0f);
    EXPECT_EQ(line, lineBefore);
}

TEST(Curve, SampleGivesAPolylineBetweenTheEnds) {
    Curve c = cubic({{0.0, 0.0}, {0.0, 10.0}, {10.0, 10.0}, {10.0, 0.0}});
    c.sample(0.1f, 1.0f);
    EXPECT_EQ(c.degree, 1);
    ASSERT_GT(c.points.size(), 4u);
    EXPECT_EQ(c.points.front(), P(0.0, 0.0));
    EXPECT_EQ(c.points.back(), P(10.0, 0.0));
    // The height of this cubic is 30t(1 - t), at most 7.5 at t = 0.5. A control point left among
    // the samples would show up with its height of 10.
    for (const P& p : c.points) EXPECT_LE(p[1], 7.5f + 1e-4f);
}

TEST(Curve, FitCubicGivesAChainOfSegments) {
    Curve c;
    // Half a circle of radius 10 in 41 points, from (10, 0) to (-10, 0).
    for (int i = 0; i <= 40; ++i) {
        const double a = i * 3.14159265 / 40;
        c.points.emplace_back(10 * std::cos(a), 10 * std::sin(a));
    }
    c.fitCubic(0.1f, -1.0f, 0.0f, 0);
    EXPECT_EQ(c.degree, 3);
    ASSERT_GE(c.points.size(), 4u);
    // Neighbouring segments share an end point, so n segments take 3n + 1 points.
    EXPECT_EQ((c.points.size() - 1) % 3, 0u);
    EXPECT_NEAR(c.points.front()[0], 10.0f, 1e-3f);
    EXPECT_NEAR(c.points.back()[0], -10.0f, 1e-3f);
}

TEST(Curve, FittingFailuresPassThroughAndChangeNothing) {
    Curve empty = polyline({});
    EXPECT_THROW(empty.fitCubic(0.5f, 0.5f, 0.0f, 0), brs1_assertion);
    EXPECT_EQ(empty.degree, 1);

    // Five points are not of the form 3n + 1: one segment uses four and leaves one over.
    Curve bad = cubic({{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}, {0.0, 1.0}, {0.0, 2.0}});
    const Curve before = bad;
    EXPECT_THROW(bad.sample(0.25f, 2.0f), brs1_assertion);
    EXPECT_EQ(bad, before);
}

TEST(CoordinateLimits, IsTheSharedBox) {
    const geom::Box<float>& limits = kCoordinateLimits();
    EXPECT_EQ(limits, geom::Box<float>(-32768.0f, 32768.0f, -32768.0f, 32768.0f));
    // The same address on both calls shows that one box is shared, not made anew each time.
    EXPECT_EQ(&limits, &kCoordinateLimits());
}

TEST(Convert, CopiesCoordinatesAndAppends) {
    const std::vector<P> points = {{1.0, 2.0}, {3.0, 4.0}};
    std::vector<brs1_lcd_xy_point> samples(1);
    impl::convert(points, samples);
    // convert() appends and keeps what the vector holds: 1 sample already there plus 2 points make
    // 3.
    ASSERT_EQ(samples.size(), 3u);
    EXPECT_EQ(samples[2].p, (brs1_xy_point{3, 4}));
    EXPECT_EQ(samples[2].l, 0.0f);
    EXPECT_EQ(samples[2].c, brs1_cut_none);

    std::vector<brs1_xy_matrix> matrices;
    impl::convert(points, std::vector<float>{2.0f, 0.5f}, matrices);
    ASSERT_EQ(matrices.size(), 2u);
    // The matrix scales by 0.5 and then moves by the point (3, 4), so (2, 2) goes to (1 + 3, 1 +
    // 4).
    EXPECT_EQ(matrices[1].apply({2, 2}), (brs1_xy_point{4, 5}));
    EXPECT_EQ(matrices[0].xy, 0.0f);
    EXPECT_EQ(matrices[0].yx, 0.0f);

    std::vector<P> back = {P(9.0, 9.0)};
    impl::convert(samples, back);
    ASSERT_EQ(back.size(), 4u);
    EXPECT_EQ(back[3], P(3.0, 4.0));
}

}  // namespace
}  // namespace shapes
