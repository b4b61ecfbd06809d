/*
 * Checks how the interpolator turns a stroke's samples into move, line and curve calls on its
 * receiver. The tests drive it through begin, addSample and end with a Recorder attached, then
 * compare the recorded calls by index, kind, end sample and control points. The linear kind
 * answers a sample at once, while the cubic kind holds the newest segment back until the next
 * sample or end() settles its shape, so several tests also check the call count in mid-stroke.
 */
#include "xplat/libs/sketch/v1/src/operators/point_sample_interpolator.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

namespace operators {
namespace {

using Vec2 = geom::Vector<2, float>;

// One receiver call; points stays empty for moves and lines.
struct Call {
    std::string kind;
    PointSample sample;
    std::vector<Vec2> points;
};

class Recorder : public PointSampleInterpolator::OutputReceiver {
public:
    void moveTo(const PointSample& s) override { calls.push_back({"move", s, {}}); }
    void lineTo(const PointSample& s) override { calls.push_back({"line", s, {}}); }
    void curveTo(const PointSample& s, const Vec2* p) override {
        // Copies the four points (start, two controls, end) so that a test can read them after the
        // callback has returned.
        calls.push_back({"curve", s, {p[0], p[1], p[2], p[3]}});
    }
    std::vector<Call> calls;
};

PointSample at(float x, float y, float w = 1) { return {Vec2(x, y), w}; }

void expectNear(const Vec2& a, const Vec2& b) {
    EXPECT_NEAR(a[0], b[0], 1e-5f);
    EXPECT_NEAR(a[1], b[1], 1e-5f);
}

TEST(PointSampleInterpolator, LinearDrawsEverySampleStraight) {
    Recorder r;
    PointSampleInterpolator in(PointSampleInterpolator::Linear, r);
    in.begin(at(0, 0));
    in.addSample(at(1, 0, 2));
    in.addSample(at(1, 1, 3));
    in.end();
    // Cancelling after end() must add nothing: the count stays at the move plus two lines.
    in.cancel();
    ASSERT_EQ(r.calls.size(), 3u);
    EXPECT_EQ(r.calls[0].kind, "move");
    EXPECT_EQ(r.calls[1].kind, "line");
    EXPECT_EQ(r.calls[1].sample.width, 2);
    EXPECT_EQ(r.calls[2].kind, "line");
    EXPECT_EQ(r.calls[2].sample.point, Vec2(1, 1));
}

TEST(PointSampleInterpolator, AnyNonZeroTypeIsCubic) {
    Recorder r;
    PointSampleInterpolator in(7, r);
    in.begin(at(0, 0));
    in.addSample(at(1, 0));
    EXPECT_EQ(r.calls.size(), 1u);  // the cubic lags one sample behind
}

// A stroke of one sample still has to reach the outline builder as a segment, so end() emits a
// line of zero length.
TEST(PointSampleInterpolator, CubicDotIsAMoveAndALineToItself) {
    Recorder r;
    PointSampleInterpolator in(PointSampleInterpolator::Cubic, r);
    in.begin(at(3, 4));
    in.end();
    ASSERT_EQ(r.calls.size(), 2u);
    EXPECT_EQ(r.calls[1].kind, "line");
    EXPECT_EQ(r.calls[1].sample.point, Vec2(3, 4));
}

TEST(PointSampleInterpolator, CubicTwoSamplesGiveALine) {
    Recorder r;
    PointSampleInterpolator in(PointSampleInterpolator::Cubic, r);
    in.begin(at(0, 0));
    in.addSample(at(5, 5));
    in.end();
    ASSERT_EQ(r.calls.size(), 2u);
    EXPECT_EQ(r.calls[1].kind, "line");
    EXPECT_EQ(r.calls[1].sample.point, Vec2(5, 5));
}

// A missing neighbour puts that end's control point a third of the way along the chord: 1 and 2
// for the segment from 0 to 3, 4 and 5 for the one from 3 to 6.
TEST(PointSampleInterpolator, CubicCollinearSamplesGiveStraightCubics) {
    Recorder r;
    PointSampleInterpolator in(PointSampleInterpolator::Cubic, r);
    Vec2 a(0, 0), b(3, 0), c(6, 0);
    in.begin({a, 1});
    in.addSample({b, 2});
    EXPECT_EQ(r.calls.size(), 1u);
    in.addSample({c, 3});
    ASSERT_EQ(r.calls.size(), 2u);
    ASSERT_EQ(r.calls[1].kind, "curve");
    // A curve carries the width of the sample it ends at, here b's 2, although c has already
    // arrived.
    EXPECT_EQ(r.calls[1].sample.width, 2);
    expectNear(r.calls[1].points[0], a);
    expectNear(r.calls[1].points[1], Vec2(1, 0));
    expectNear(r.calls[1].points[2], Vec2(2, 0));
    expectNear(r.calls[1].points[3], b);
    // No later sample will supply an end direction, so end() draws the pending segment from b to c
    // without one.
    in.end();
    ASSERT_EQ(r.calls.size(), 3u);
    ASSERT_EQ(r.calls[2].kind, "curve");
    EXPECT_EQ(r.calls[2].sample.width, 3);
    expectNear(r.calls[2].points[0], b);
    expectNear(r.calls[2].points[1], Vec2(4, 0));
    expectNear(r.calls[2].points[2], Vec2(5, 0));
    expectNear(r.calls[2].points[3], c);
}

TEST(PointSampleInterpolator, CubicStraightThroughBothEndsIsALine) {
    Recorder r;
    PointSampleInterpolator in(PointSampleInterpolator::Cubic, r);
    in.begin(at(0, 0));
    in.addSample(at(1, 0));
    in.addSample(at(2, 0));
    in.addSample(at(3, 0));  // segment (1,0)->(2,0) runs straight through both neighbours
    // The calls are the move, the first segment and the middle one; the segment to (3,0) is still
    // pending.
    ASSERT_EQ(r.calls.size(), 3u);
    EXPECT_EQ(r.calls[2].kind, "line");
    EXPECT_EQ(r.calls[2].sample.point, Vec2(2, 0));
}

// Each control point averages the chord direction with the direction at its end, then goes a third
// of the chord length along that average, hence the sum times len / 6.
TEST(PointSampleInterpolator, CubicSmoothTurnUsesNeighbourTangents) {
    Recorder r;
    PointSampleInterpolator in(PointSampleInterpolator::Cubic, r);
    in.begin(at(0, 0));
    in.addSample(at(10, 0));
    in.addSample(at(20, 10));
    in.addSample(at(20, 20));  // draws (10,0)->(20,10), neighbours (0,0) and (20,20)
    ASSERT_EQ(r.calls.size(), 3u);
    ASSERT_EQ(r.calls[2].kind, "curve");
    float len = std::sqrt(200.0f);
    Vec2 d(1 / std::sqrt(2.0f), 1 / std::sqrt(2.0f));
    // t0 runs from (0,0) to (10,0), and t3 runs backwards from (20,20) to (20,10), which is why it
    // is subtracted. With len about 14.14 the control points come to about (14.02, 1.67) and
    // (18.33, 5.98).
    Vec2 t0(1, 0), t3(0, -1);
    expectNear(r.calls[2].points[1], Vec2(10, 0) + (d + t0) * (len / 6));
    expectNear(r.calls[2].points[2], Vec2(20, 10) - (d - t3) * (len / 6));
}

TEST(PointSampleInterpolator, RepeatedSampleRestartsTheWindow) {
    Recorder r;
    PointSampleInterpolator in(PointSampleInterpolator::Cubic, r);
    in.begin(at(0, 0));
    in.addSample(at(3, 0));
    // Not equal as floats, but near enough to count as a repeat, so the pending segment is drawn
    // at once instead of waiting for a direction.
    in.addSample(at(3, 0.000001f));  // the same place as the previous sample
    ASSERT_EQ(r.calls.size(), 2u);
    EXPECT_EQ(r.calls[1].kind, "line");  // (0,0)->(3,0): no start tangent, end neighbour missing
    // The window restarted at (3,0): the next sample only fills it, and the next segment has no
    // incoming direction, so its first control point lies on the chord.
    in.addSample(at(6, 0));
    EXPECT_EQ(r.calls.size(), 2u);
    in.addSample(at(9, 3));
    ASSERT_EQ(r.calls.size(), 3u);
    ASSERT_EQ(r.calls[2].kind, "curve");
    expectNear(r.calls[2].points[0], Vec2(3, 0.000001f));
    expectNear(r.calls[2].points[1], Vec2(3, 0.000001f) + (Vec2(6, 0) - Vec2(3, 0.000001f)) * (1.0f / 3));
}

TEST(PointSampleInterpolator, SwapExchangesTheKinds) {
    Recorder r;
    PointSampleInterpolator in(PointSampleInterpolator::Cubic, r);
    {
        // Both interpolators report to the same recorder, and fresh is destroyed before the stroke
        // starts, so `in` must work on without it.
        PointSampleInterpolator fresh(PointSampleInterpolator::Linear, r);
        in.swap(fresh);
    }
    in.begin(at(0, 0));
    in.addSample(at(1, 1));
    // The line arrives with the second sample; a cubic would have produced just the move by now.
    ASSERT_EQ(r.calls.size(), 2u);
    EXPECT_EQ(r.calls[1].kind, "line");
}

TEST(PointSampleInterpolator, BeginResetsTheCubicWindow) {
    Recorder r;
    PointSampleInterpolator in(PointSampleInterpolator::Cubic, r);
    in.begin(at(0, 0));
    in.addSample(at(5, 0));
    in.addSample(at(5, 5));
    // The first stroke is left without an end(), so its samples are still in the window when
    // begin() is called again.
    r.calls.clear();
    in.begin(at(100, 100));
    in.end();
    ASSERT_EQ(r.calls.size(), 2u);
    EXPECT_EQ(r.calls[1].kind, "line");
    EXPECT_EQ(r.calls[1].sample.point, Vec2(100, 100));
}

}  // namespace
}  // namespace operators
