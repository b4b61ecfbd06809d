// Area offsets through the facade, checked against the true offset of the filled area (offset_oracle.h).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
        for (float d : {-0.1f, -0.5f, -1.0f, -2.0f, -5.0f, -20.0f}) {
            SCOPED_TRACE(::testing::Message() << "shape " << i << " by " << d);
            const auto out = oracle::sampleOutlines(Offset(shapes[i], d));
            double worst = 0;
            for (const oracle::Ring& r : out)
                for (const oracle::Pt& p : r) worst = std::max(worst, oracle::offsetExcess(in, p, 0));
            EXPECT_LE(worst, 1e-3);
            EXPECT_LE(oracle::ringsArea(out), oracle::ringsArea(in) + 1e-3);
        }
    }
}

}  // namespace
}  // namespace offsetpath
