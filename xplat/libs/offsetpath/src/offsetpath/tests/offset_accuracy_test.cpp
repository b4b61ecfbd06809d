// Area offsets through the facade, checked against the true offset of the filled area (offset_oracle.h).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "xplat/libs/offsetpath/src/offsetpath/api/offset_geometry.h"
#include "xplat/libs/offsetpath/src/offsetpath/tests/offset_oracle.h"

namespace offsetpath {
namespace {

using oracle::Outline;

// Collects the delivered outlines as cubic outlines, straight segments as cubics with controls at their ends.
struct Collector : IOffsetGeometry::OutputConsumer {
    void moveto(float x, float y) override { outlines.push_back({3, {x, y}}); }
    void lineto(float x, float y) override {
        std::vector<float>& v = outlines.back().xy;
        const float x0 = v[v.size() - 2], y0 = v[v.size() - 1];
        v.insert(v.end(), {x0, y0, x, y, x, y});
    }
    void curveto(float a, float b, float c, float d, float e, float f) override {
        outlines.back().xy.insert(outlines.back().xy.end(), {a, b, c, d, e, f});
    }
    std::vector<Outline> outlines;
};

std::vector<Outline> Offset(const std::vector<Outline>& input, float d) {
    float x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f;
    for (const Outline& o : input)
        for (size_t i = 0; i + 1 < o.xy.size(); i += 2) {
            x0 = std::min(x0, o.xy[i]), x1 = std::max(x1, o.xy[i]);
            y0 = std::min(y0, o.xy[i + 1]), y1 = std::max(y1, o.xy[i + 1]);
        }
    Collector collector;
    IOffsetGeometry job(collector, d, 0, x0, x1, y0, y1);
    for (const Outline& o : input) {
        if (o.degree == 1) job.enterCurve1(o.xy.data(), o.xy.data() + o.xy.size());
        else job.enterCurve3(o.xy.data(), o.xy.data() + o.xy.size());
    }
    job.finish();
    return collector.outlines;
}

// The result lies within `tolerance` of the true offset, both ways.
// Curves of the input are sampled at `steps` points per segment: finely enough that the chords stay well
// within the tolerance.
void ExpectTrueOffset(const std::vector<Outline>& input, const std::vector<Outline>& result, double d,
                      double tolerance, int steps = 64, int grid = 80) {
    const auto in = oracle::sampleOutlines(input, steps);
    const auto out = oracle::sampleOutlines(result);
    EXPECT_LE(oracle::worstBoundaryError(in, out, d), tolerance) << "offset " << d;
    const oracle::GridMismatch m = oracle::compareOnGrid(in, out, d, tolerance, grid);
    EXPECT_EQ(m.missing, 0) << "offset " << d;
    EXPECT_EQ(m.extra, 0) << "offset " << d;
}

// The oracle's filed sides answer as a walk over every side does: distance and even-odd inside, for points in,
// near and far round random rings, long thin sides and a tiny spur among them.
TEST(OffsetOracle, FiledSidesAnswerAsAWalkOverAllSides) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int trial = 0; trial < 20; ++trial) {
        std::vector<oracle::Ring> rings(1 + trial % 3);
        for (oracle::Ring& ring : rings) {
            const double cx = 100 * unit(rng), cy = 100 * unit(rng), size = 0.5 + 60 * unit(rng);
            const int sides = 3 + int(80 * unit(rng));
            for (int k = 0; k < sides; ++k) ring.push_back({cx + size * (unit(rng) - 0.5), cy + size * (unit(rng) - 0.5)});
            ring.push_back({ring.back().x + 1e-3, ring.back().y});
        }
        const oracle::Boundary filed(rings);
        for (int q = 0; q < 300; ++q) {
            const oracle::Pt p{-80 + 260 * unit(rng), -80 + 260 * unit(rng)};
            double nearest = 1e300;
            bool inside = false;
            for (const oracle::Ring& r : rings) {
                for (size_t i = 0; i < r.size(); ++i) {
                    const oracle::Pt a = r[i], b = r[(i + 1) % r.size()];
                    nearest = std::min(nearest, oracle::segmentDistance(p, a, b));
                    if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y)) inside = !inside;
                }
            }
            EXPECT_NEAR(filed.distance(p), nearest, 1e-9) << "trial " << trial << " at " << p.x << "," << p.y;
            EXPECT_EQ(filed.insideEvenOdd(p), inside) << "trial " << trial << " at " << p.x << "," << p.y;
        }
    }
}

Outline Square(float x, float y, float side) { return {1, {x, y, x + side, y, x + side, y + side, x, y + side}}; }

// A fill grown by a hundredth must overlap the ink around it: the growth is there along every side and around
// every corner, whatever the size and place of the shape.
TEST(OffsetAccuracy, SmallGrowthIsExactAtEverySize) {
    struct Case {
        float x, y, side, d;
    };
    const Case cases[] = {{0, 0, 100, 0.01f}, {0, 0, 10, 0.01f}, {0, 0, 1, 0.01f},      {0, 0, 100, 0.05f},
                          {0, 0, 300, 0.02f}, {-7, 3, 20, 0.005f}, {250, -40, 50, 0.01f}, {0, 0, 10, 0.3f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "square " << c.side << " at " << c.x << "," << c.y << " by " << c.d);
        const std::vector<Outline> input{Square(c.x, c.y, c.side)};
        const std::vector<Outline> grown = Offset(input, c.d);
        ASSERT_EQ(grown.size(), 1u);
        const double gain = oracle::ringsArea(oracle::sampleOutlines(grown)) - double(c.side) * c.side;
        EXPECT_NEAR(gain, 4 * c.side * c.d + M_PI * c.d * c.d, 4 * c.side * c.d * 0.1);
        // a share of the distance, plus what single-precision coordinates can hold
        const double slack = 4e-7 * (std::fabs(c.x) + std::fabs(c.y) + c.side);
        ExpectTrueOffset(input, grown, c.d, c.d * 0.1 + slack);
    }
}

// The same for a round shape and a small shrink (a quarter circle of radius 10 in 256 chords strays 5e-5).
TEST(OffsetAccuracy, SmallOffsetsOfACircleAreExact) {
    const float k = 10 * 0.5522847f;
    const std::vector<Outline> circle{{3, {10, 0,  10, k,   k,  10, 0, 10, -k, 10, -10, k, -10, 0,
                                           -10, -k, -k, -10, 0, -10, k, -10, 10, -k, 10, 0}}};
    for (float d : {0.01f, -0.01f, 0.003f, 0.05f})
        ExpectTrueOffset(circle, Offset(circle, d), d, std::fabs(d) * 0.1 + 6e-5, 256, 30);
}

// Pointed loops of the kind the caps of fitted freehand outlines make: whatever the distance, a shrink stays
// within the shape it shrinks.
TEST(OffsetAccuracy, ShrinksStayInsideTheShape) {
    const std::vector<std::vector<Outline>> shapes{
        {{3, {0.125f, 0.390625f, 0.71875f, 0.25f, 2.171875f, 0.828125f, 0.125f, 0.390625f}}},
        {{3, {58.97f, 20, 63.64f, 34.65f, 83.06f, 67.26f, 76.38f, 75.70f, 69.71f, 84.15f, 36.11f, 69.35f, 18.93f,
              70.66f}}},
        {Square(0, 0, 10)},
    };
    for (size_t i = 0; i < shapes.size(); ++i) {
        const auto in = oracle::sampleOutlines(shapes[i]);
        const oracle::Boundary boundary(in);
        for (float d : {-0.1f, -0.5f, -1.0f, -2.0f, -5.0f, -20.0f}) {
            SCOPED_TRACE(::testing::Message() << "shape " << i << " by " << d);
            const auto out = oracle::sampleOutlines(Offset(shapes[i], d));
            double worst = 0;
            for (const oracle::Ring& r : out)
                for (const oracle::Pt& p : r) worst = std::max(worst, boundary.offsetExcess(p, 0));
            EXPECT_LE(worst, 1e-3);
            EXPECT_LE(oracle::ringsArea(out), oracle::ringsArea(in) + 1e-3);
        }
    }
}

}  // namespace
}  // namespace offsetpath

namespace offsetpath {
namespace {

// What the facade may stray from the true offset, plus what single-precision coordinates at (x, y) can hold
// and what the oracle's sampling of the input costs.
double Tolerance(float d, double x, double y) {
    return std::min(0.1, 0.05 * std::fabs(d)) + 4e-7 * (std::fabs(x) + std::fabs(y)) + 2e-3;
}

// A lattice point of 1/256 near (x, y): the coordinates a fitted outline stores.
float OnLattice(float v) { return std::round(v * 256) / 256; }

// A polygon with a zero-width spike: somewhere along a side the outline runs out and straight back. The spike
// has no area, so the offset is that of the polygon alone, whatever the distance.
TEST(OffsetAccuracy, ZeroWidthSpikesAreNotOffset) {
    {
        const std::vector<Outline> spiked{{1, {0, 0, 50, 0, 50, 60, 50, 40, 0, 40}}};
        const std::vector<Outline> rectangle{{1, {0, 0, 50, 0, 50, 40, 0, 40}}};
        for (float d : {0.0f, 0.01f, 3.0f, -3.0f}) ExpectTrueOffset(rectangle, Offset(spiked, d), d, Tolerance(d, 50, 40));
    }
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(0, 1);
    for (int i = 0; i < 30; ++i) {
        // A convex polygon round a circle, a spike out of (or into) the middle of one side.
        const float cx = OnLattice(2000 * (unit(rng) - 0.5f)), cy = OnLattice(2000 * (unit(rng) - 0.5f));
        const float radius = 5 + 30 * unit(rng);
        const int sides = 3 + i % 5;
        std::vector<float> polygon;
        for (int k = 0; k < sides; ++k) {
            const float a = 2 * float(M_PI) * (k + 0.3f * unit(rng)) / sides;
            polygon.insert(polygon.end(), {OnLattice(cx + radius * std::cos(a)), OnLattice(cy + radius * std::sin(a))});
        }
        const int side = i % sides;
        const float ax = polygon[2 * side], ay = polygon[2 * side + 1];
        const float bx = polygon[(2 * side + 2) % polygon.size()], by = polygon[(2 * side + 3) % polygon.size()];
        // The spike's foot is a lattice point on the side: the side runs from a corner to its middle.
        const float mx = (ax + bx) / 2, my = (ay + by) / 2;
        const float length = (i % 3 == 2 ? -0.5f : 1.0f) * radius * (0.2f + unit(rng));
        const float nx = (by - ay), ny = -(bx - ax), norm = std::hypot(nx, ny);
        const float tx = OnLattice(mx + length * nx / norm), ty = OnLattice(my + length * ny / norm);
        std::vector<float> spiked(polygon.begin(), polygon.begin() + 2 * side + 2);
        spiked.insert(spiked.end(), {mx, my, tx, ty, mx, my});
        spiked.insert(spiked.end(), polygon.begin() + 2 * side + 2, polygon.end());
        std::vector<float> plain(polygon.begin(), polygon.begin() + 2 * side + 2);
        plain.insert(plain.end(), {mx, my});
        plain.insert(plain.end(), polygon.begin() + 2 * side + 2, polygon.end());
        for (float d : {0.0f, 0.01f, 1.0f, 5.0f, -1.0f}) {
            SCOPED_TRACE(::testing::Message() << "polygon " << i << " by " << d);
            ExpectTrueOffset({{1, plain}}, Offset({{1, spiked}}, d), d, Tolerance(d, cx, cy), 64, 40);
        }
    }
}

// A small pointed loop of one or two cubics, as the caps of fitted freehand outlines make them: lattice points
// within `size` of (cx, cy), closed on itself.
Outline RandomPointedLoop(std::mt19937& rng, float cx, float cy, float size, int cubics) {
    std::uniform_real_distribution<float> unit(-1, 1);
    auto point = [&](float c) { return OnLattice(c + size * unit(rng)); };
    Outline loop{3, {point(cx), point(cy)}};
    for (int s = 0; s < cubics; ++s) {
        for (int k = 0; k < 2; ++k) loop.xy.insert(loop.xy.end(), {point(cx), point(cy)});
        if (s + 1 < cubics) loop.xy.insert(loop.xy.end(), {point(cx), point(cy)});
        else loop.xy.insert(loop.xy.end(), {loop.xy[0], loop.xy[1]});
    }
    return loop;
}

// Such loops grown by any distance: the round growth around their tight turns is there all the way round, and
// no thin hole is left where the raw offset's pieces cross at a cusp. Shrunk, they keep only what lies that far
// inside them: nothing of the raw offset that turns inside out round a turn or a whole loop tighter than the
// distance.
TEST(OffsetAccuracy, SmallPointedLoopsHaveTheTrueOffset) {
    const std::vector<Outline> reported{
        {3, {609.41015625f, 4792.828125f, 610.671875f, 4796.76953125f, 610.35546875f, 4794.38671875f, 610.33203125f,
             4793.6875f, 610.30859375f, 4792.984375f, 611.4453125f, 4793.82421875f, 609.41015625f, 4792.828125f}}};
    for (float d : {0.01f, 1.0f, 2.0f, 5.0f, 10.0f}) ExpectTrueOffset(reported, Offset(reported, d), d, Tolerance(d, 610, 4793));

    std::mt19937 rng(11);
    std::uniform_real_distribution<float> unit(-1, 1);
    for (int i = 0; i < 60; ++i) {
        const float cx = std::round(3000 * unit(rng)), cy = std::round(3000 * unit(rng));
        const float size = 0.6f + 3 * std::fabs(unit(rng));
        const Outline loop = RandomPointedLoop(rng, cx, cy, size, 1 + i % 2);
        for (float d : {-2.0f, -0.5f, 0.3f, 1.0f, 2.0f, 5.0f, 10.0f}) {
            SCOPED_TRACE(::testing::Message() << "loop " << i << " by " << d);
            const double tolerance = Tolerance(d, cx, cy);
            const auto in = oracle::sampleOutlines({loop}, 64);
            const auto out = oracle::sampleOutlines(Offset({loop}, d));
            EXPECT_LE(oracle::worstBoundaryError(in, out, d), tolerance);
            EXPECT_EQ(oracle::compareOnGrid(in, out, d, tolerance, 40).extra, 0);
            // The cleanup drops outlines no longer than a unit, and what lies less than 1 / (2 pi) inside the
            // true shrink's boundary can be part of such an outline.
            const double dropped = d < 0 ? 1 / (2 * M_PI) : 0;
            EXPECT_EQ(oracle::compareOnGrid(in, out, d, tolerance + dropped, 40).missing, 0);
        }
    }
}

// An inward offset just past the radius of curvature of a tip (4.89 by 5): the pieces that run into the tiny
// swallowtail there turn ever more sharply towards its cusps, where the fit test's circle estimates no longer
// hold, and the shrink still follows the true offset.
TEST(OffsetAccuracy, ShrinkPastATipsRadiusIsTrue) {
    const std::vector<Outline> tip{{3, {58.97f, 20, 63.64f, 34.65f, 83.06f, 67.26f, 76.38f, 75.70f, 69.71f, 84.15f,
                                        36.11f, 69.35f, 18.93f, 70.66f}}};
    for (float d : {-1.0f, -5.0f, -10.0f}) ExpectTrueOffset(tip, Offset(tip, d), d, Tolerance(d, 80, 80), 256, 80);
}

// Small pointed loops shrunk by more than they are wide leave nothing, and shrunk by less leave only what is
// that far inside: the raw offset of such a loop winds positively round pieces that are closer to its boundary
// than the distance (by 2 the first kept a piece where nothing should be).
TEST(OffsetAccuracy, ShrunkPointedLoopsKeepOnlyTheTrueShrink) {
    const std::vector<Outline> loops[] = {
        {{3, {767.660156f, -913.683594f, 768.136719f, -913.6875f, 768.398438f, -914.675781f, 768.570312f, -914.738281f,
              768.40625f, -913.539062f, 768.316406f, -913.363281f, 767.660156f, -913.683594f}}},
        {{3, {1488.44531f, -1209.13672f, 1489.73047f, -1209.70312f, 1487.99609f, -1210.07812f, 1488.86719f,
              -1209.07812f, 1490.03125f, -1210.01953f, 1488.47656f, -1207.98047f, 1488.44531f, -1209.13672f}}},
    };
    for (const auto& loop : loops)
        for (float d : {-0.5f, -2.0f})
            ExpectTrueOffset(loop, Offset(loop, d), d, Tolerance(d, loop[0].xy[0], loop[0].xy[1]), 128, 60);
}

// Two-cubic loops whose round growth came out with a hole: in the first the two pieces that meet at a
// swallowtail cusp cross, and the sliver between them, which the raw offset winds round zero times, was a thin
// hole 0.8 long; in the second the raw offset itself leaves part of the growth unwound.
TEST(OffsetAccuracy, PointedLoopsGrowWithoutHoles) {
    const std::vector<Outline> loops[] = {
        {{3, {-1293.61328f, -1855.6875f, -1292.12891f, -1856.08984f, -1293.39453f, -1855.29297f, -1292.44922f,
              -1856.60156f, -1293.62109f, -1855.80078f, -1293.37891f, -1856.61328f, -1293.61328f, -1855.6875f}}},
        {{3, {1079.57031f, 1866.02734f, 1081.75391f, 1864.16406f, 1080.21484f, 1867.13281f, 1078.21484f, 1868.27734f,
              1079.57812f, 1864.51562f, 1082.85547f, 1864.26172f, 1079.57031f, 1866.02734f}}},
    };
    for (const auto& loop : loops) {
        for (float d : {2.0f, 5.0f, 10.0f}) {
            const std::vector<Outline> grown = Offset(loop, d);
            EXPECT_EQ(grown.size(), 1u) << "offset " << d;
            ExpectTrueOffset(loop, grown, d, Tolerance(d, loop[0].xy[0], loop[0].xy[1]), 128, 40);
        }
    }
}

}  // namespace
}  // namespace offsetpath
