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

// Freehand stroke outlines grown by the distances at which their raw offset bridged an inner corner through the
// source vertex although the pieces on either side of it left a small gap instead of overlapping: the bridge
// out to the vertex and back cut a slit up to the distance long into the growth.
TEST(OffsetAccuracy, GrowthsHaveNoSlitsToTheSource) {
    const std::vector<Outline> strokes{
        {3, {9849.875f, -6980.89502f, 9851.63477f, -6980.89893f, 9853.39453f, -6980.93359f, 9855.1582f, -6980.94971f,
              9855.32422f, -6980.95264f, 9855.49121f, -6980.95557f, 9855.65625f, -6980.95752f, 9855.49219f, -6980.95361f,
              9855.32422f, -6980.94971f, 9855.16016f, -6980.9458f, 9855.44531f, -6980.95264f, 9855.72852f, -6980.95898f,
              9856.0127f, -6980.96094f, 9855.8877f, -6980.95947f, 9855.7627f, -6980.95654f, 9855.64062f, -6980.95361f,
              9855.76465f, -6980.95605f, 9855.88965f, -6980.9585f, 9856.01367f, -6980.96094f, 9856.05566f, -6980.96094f,
              9856.09863f, -6980.96143f, 9856.14062f, -6980.96143f, 9856.09863f, -6980.96143f, 9856.05664f, -6980.96094f,
              9856.01465f, -6980.96094f, 9856.43457f, -6980.96826f, 9856.85547f, -6980.97412f, 9857.27734f, -6980.97998f,
              9857.36133f, -6980.98145f, 9857.44531f, -6980.98291f, 9857.5293f, -6980.98438f, 9857.45898f, -6980.9834f,
              9857.3877f, -6980.98242f, 9857.31641f, -6980.98096f, 9857.52832f, -6980.98584f, 9857.73633f, -6980.98926f,
              9857.94629f, -6980.99219f, 9858.09668f, -6980.99512f, 9858.24805f, -6980.99756f, 9858.39941f, -6981.00049f,
              9858.53613f, -6981.00439f, 9858.67383f, -6981.00732f, 9858.81055f, -6981.00977f, 9866.1543f, -6981.18994f,
              9873.49316f, -6981.52686f, 9880.77344f, -6982.54346f, 9887.31055f, -6983.45459f, 9893.80176f, -6984.82764f,
              9900.05957f, -6986.95703f, 9904.18262f, -6988.46729f, 9908.1709f, -6990.27002f, 9911.90625f, -6992.58643f,
              9915.42969f, -6994.76953f, 9918.64844f, -6997.35938f, 9921.61426f, -7000.24316f, 9923.91602f, -7002.60596f,
              9926.04492f, -7005.09717f, 9928.00781f, -7007.75049f, 9930.01172f, -7010.45361f, 9931.83594f, -7013.30127f,
              9933.49609f, -7016.22705f, 9937.1875f, -7022.73096f, 9940.26172f, -7029.55908f, 9942.81641f, -7036.59033f,
              9944.00391f, -7039.85205f, 9945.13672f, -7043.12939f, 9946.22266f, -7046.43018f, 9946.77344f, -7048.10986f,
              9947.31641f, -7049.78955f, 9947.85156f, -7051.47314f, 9948.10547f, -7052.27393f, 9948.30859f, -7053.07861f,
              9948.78906f, -7053.78174f, 9949.27734f, -7054.48877f, 9949.98828f, -7055.05908f, 9950.70703f, -7055.51221f,
              9950.71484f, -7055.51611f, 9950.72266f, -7055.51221f, 9950.72656f, -7055.50439f, 9951.07031f, -7054.56299f,
              9951.30469f, -7053.60205f, 9951.38672f, -7052.60205f, 9951.46094f, -7051.66064f, 9951.15234f, -7050.72314f,
              9950.94141f, -7049.81689f, 9950.5f, -7047.92627f, 9950.05078f, -7046.03174f, 9949.58203f, -7044.14502f,
              9948.56641f, -7040.06299f, 9947.48047f, -7035.99658f, 9946.23438f, -7031.97705f, 9944.03516f, -7024.8833f,
              9941.30469f, -7017.95752f, 9937.76172f, -7011.42236f, 9936.19141f, -7008.53174f, 9934.46094f, -7005.72314f,
              9932.51953f, -7003.0708f, 9930.44922f, -7000.24658f, 9928.15234f, -6997.62939f, 9925.64453f, -6995.18018f,
              9920.56641f, -6990.22314f, 9914.48828f, -6986.51611f, 9907.89844f, -6983.92627f, 9901.06641f, -6981.24658f,
              9893.85938f, -6979.76221f, 9886.59766f, -6978.84814f, 9878.16406f, -6977.78174f, 9869.64062f, -6977.76611f,
              9861.15625f, -6977.98096f, 9858.60938f, -6978.04736f, 9856.0625f, -6978.17236f, 9853.51562f, -6978.29346f,
              9852.28516f, -6978.34814f, 9851.04688f, -6978.37939f, 9849.82031f, -6978.48486f, 9848.49219f, -6978.60205f,
              9847.14844f, -6979.14502f, 9845.97266f, -6979.75439f, 9845.96484f, -6979.75439f, 9845.96094f, -6979.76221f,
              9845.96484f, -6979.76611f, 9846.41016f, -6980.18018f, 9846.89844f, -6980.44971f, 9847.47266f, -6980.64111f,
              9848.26172f, -6980.90674f, 9849.05078f, -6980.89502f, 9849.875f, -6980.89502f}},
        {3, {-1136.70361f, -1164.36133f, -1133.00403f, -1164.453f, -1129.29834f, -1164.92871f, -1125.77893f,
              -1166.09033f, -1123.83667f, -1166.81116f, -1121.97058f, -1167.77698f, -1120.44434f, -1169.18396f,
              -1119.4657f, -1170.23767f, -1118.73584f, -1171.47278f, -1118.30176f, -1172.84204f, -1117.92737f,
              -1174.51965f, -1117.98462f, -1176.25586f, -1118.26233f, -1177.94653f, -1119.08521f, -1181.84143f,
              -1120.8689f, -1185.51257f, -1122.77051f, -1188.9928f, -1126.01648f, -1194.78601f, -1129.79272f,
              -1200.26318f, -1133.02832f, -1206.06409f, -1133.52515f, -1206.96313f, -1134.01648f, -1207.86548f,
              -1134.51746f, -1208.76538f, -1134.47656f, -1208.69214f, -1134.43567f, -1208.61902f, -1134.3949f,
              -1208.54578f, -1134.48267f, -1208.70435f, -1134.57068f, -1208.86292f, -1134.65869f, -1209.02161f,
              -1137.42407f, -1213.98083f, -1140.40283f, -1219.04492f, -1141.15808f, -1224.77319f, -1141.47449f,
              -1227.17944f, -1141.08386f, -1229.7146f, -1139.92761f, -1231.86304f, -1139.25964f, -1233.10522f,
              -1138.27136f, -1234.14038f, -1137.24011f, -1235.08569f, -1136.12683f, -1236.10522f, -1134.82996f,
              -1236.90601f, -1133.49011f, -1237.59741f, -1131.24402f, -1238.75757f, -1128.85339f, -1239.30444f,
              -1126.34558f, -1239.47241f, -1123.4823f, -1239.65991f, -1120.59949f, -1239.48804f, -1117.75183f,
              -1239.17554f, -1115.07605f, -1238.88647f, -1112.41199f, -1238.46069f, -1109.75964f, -1238.00757f,
              -1108.43542f, -1237.78101f, -1106.9823f, -1237.67554f, -1105.72839f, -1237.18335f, -1105.06433f,
              -1236.92554f, -1104.47058f, -1236.5896f, -1103.89246f, -1236.17944f, -1103.81824f, -1236.12476f,
              -1103.30261f, -1235.7771f, -1103.32605f, -1235.67944f, -1103.60339f, -1234.62476f, -1105.25574f,
              -1234.54663f, -1106.08777f, -1234.63647f, -1107.59167f, -1234.80054f, -1109.09558f, -1234.97632f,
              -1110.59949f, -1235.13647f, -1113.74805f, -1235.46338f, -1116.91479f, -1235.72498f, -1120.08215f,
              -1235.6958f, -1122.29346f, -1235.63745f, -1124.53943f, -1235.43469f, -1126.65845f, -1234.76135f,
              -1128.48865f, -1234.05945f, -1130.18457f, -1232.89319f, -1131.60132f, -1231.54492f, -1132.76221f,
              -1230.30884f, -1133.62952f, -1228.88733f, -1134.13501f, -1227.27173f, -1134.47412f, -1225.7196f,
              -1134.44543f, -1224.12866f, -1134.19006f, -1222.56445f, -1133.40906f, -1218.97363f, -1131.66553f,
              -1215.64246f, -1129.9043f, -1212.44946f, -1127.68396f, -1208.4856f, -1125.4198f, -1204.5498f, -1123.00574f,
              -1200.70288f, -1120.36902f, -1196.49976f, -1117.72058f, -1192.32007f, -1115.36511f, -1187.95288f,
              -1113.25574f, -1184.03491f, -1111.50574f, -1179.9646f, -1110.81824f, -1175.54272f, -1110.27136f,
              -1172.03101f, -1110.9823f, -1168.15991f, -1113.56433f, -1165.57397f, -1114.3573f, -1164.7771f, -1115.1698f,
              -1164.06226f, -1116.12683f, -1163.46851f, -1117.05652f, -1162.89429f, -1118.06042f, -1162.44116f,
              -1119.08386f, -1162.05835f, -1121.99792f, -1160.97241f, -1125.03308f, -1160.34741f, -1128.13074f,
              -1160.07397f, -1135.70886f, -1159.4021f, -1143.30261f, -1160.66772f, -1150.75964f, -1161.86304f,
              -1152.44714f, -1162.13647f, -1154.13464f, -1162.4021f, -1155.82214f, -1162.64819f, -1156.61511f,
              -1162.76538f, -1157.40417f, -1162.87476f, -1158.19714f, -1162.97632f, -1159.32605f, -1163.12476f,
              -1160.33777f, -1163.44897f, -1161.34167f, -1163.98804f, -1161.63464f, -1164.14429f, -1161.9198f,
              -1164.34351f, -1162.18542f, -1164.54663f, -1162.26746f, -1164.60913f, -1162.52917f, -1164.76929f,
              -1162.55652f, -1164.87476f, -1162.63855f, -1165.21851f, -1162.09558f, -1165.63647f, -1161.87292f,
              -1165.78491f, -1161.1073f, -1166.30835f, -1160.06042f, -1166.21851f, -1159.18933f, -1166.15601f,
              -1158.34558f, -1166.09351f, -1157.49792f, -1166.01929f, -1156.65417f, -1165.94116f, -1150.01343f,
              -1165.32434f, -1143.38708f, -1164.31409f, -1136.70361f, -1164.36133f}},
    };
    const float distances[][2] = {{5, 10}, {1, 1}};
    for (size_t i = 0; i < strokes.size(); ++i) {
        for (float d : distances[i]) {
            SCOPED_TRACE(::testing::Message() << "stroke " << i << " by " << d);
            const std::vector<Outline> input{strokes[i]};
            const float x = strokes[i].xy[0], y = strokes[i].xy[1];
            ExpectTrueOffset(input, Offset(input, d), d, Tolerance(d, x, y), 64, 60);
        }
    }
}

}  // namespace
}  // namespace offsetpath
