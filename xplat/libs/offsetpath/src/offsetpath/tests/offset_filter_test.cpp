#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "xplat/libs/offsetpath/src/offsetpath/geometry_failure.h"
#include "xplat/libs/offsetpath/src/offsetpath/offset_filter.h"
#include "xplat/libs/offsetpath/src/offsetpath/tests/recording_stream.h"

namespace offsetpath {
namespace {

using testing::RecordingStream;
using testing::StreamCall;

TOffsetFilter MakeFilter(RecordingStream& out, double radius, double tolerance, int join = 1, int cap = 1,
                         bool isArea = true) {
    return TOffsetFilter(&out, radius, tolerance, false, isArea, join, cap, 4.0, 0.0, 0.0, 1.0, radius >= 0, false);
}

TEST(OffsetFilter, ZeroRadiusPassesSegmentsThrough) {
    RecordingStream out;
    auto filter = MakeFilter(out, 0, 0.1);
    filter.BeginPath(0, 0);
    filter.Lineto(10, 0, 16);
    filter.Curveto(15, 0, 20, 5, 20, 10, 32);
    filter.EndPath(1, 0);
    ASSERT_EQ(out.calls.size(), 4u);
    EXPECT_EQ(out.calls[0].kind, StreamCall::kBeginPath);
    EXPECT_EQ(out.calls[1].kind, StreamCall::kLine);
    EXPECT_DOUBLE_EQ(out.calls[1].p[0].x, 10);
    EXPECT_EQ(out.calls[1].tag, 16);
    EXPECT_EQ(out.calls[2].kind, StreamCall::kCurve);
    EXPECT_DOUBLE_EQ(out.calls[2].p[0].x, 15);
    EXPECT_DOUBLE_EQ(out.calls[2].p[2].y, 10);
    EXPECT_EQ(out.calls[2].tag, 32);
    EXPECT_EQ(out.calls[3].kind, StreamCall::kEndPath);
}

TEST(OffsetFilter, StraightLineIsMovedToTheRight) {
    RecordingStream out;
    auto filter = MakeFilter(out, 5, 0.1);
    filter.BeginPath(0, 0);
    filter.Lineto(100, 0, 0);
    auto segments = out.segments();
    ASSERT_EQ(segments.size(), 1u);
    EXPECT_NEAR(segments[0].Point(0).x, 0, 1e-9);
    EXPECT_NEAR(segments[0].Point(0).y, -5, 1e-9);
    EXPECT_NEAR(segments[0].Point(3).x, 100, 1e-9);
    EXPECT_NEAR(segments[0].Point(3).y, -5, 1e-9);
    EXPECT_EQ(out.calls[1].kind, StreamCall::kLine);
}

// The closed square (0,0)-(100,100) run counter-clockwise; a positive radius moves it outward (the right side).
TEST(OffsetFilter, SquareOutwardWithRoundJoins) {
    RecordingStream out;
    auto filter = MakeFilter(out, 10, 0.1);
    filter.BeginPath(0, 0);
    filter.Lineto(100, 0, 16);
    filter.Lineto(100, 100, 16);
    filter.Lineto(0, 100, 16);
    filter.Lineto(0, 0, 16);
    filter.EndPath(1, 16);
    EXPECT_EQ(out.count(StreamCall::kBeginPath), 1);
    EXPECT_EQ(out.count(StreamCall::kLine), 4);
    EXPECT_EQ(out.count(StreamCall::kCurve), 4);  // one quarter arc per corner at this tolerance
    EXPECT_EQ(out.calls.back().kind, StreamCall::kEndPath);
    // Every output point lies at distance 10 from the square, the corners on circles around its vertices.
    for (const auto& seg : out.segments()) {
        for (int i = 0; i <= 20; ++i) {
            LongRealPoint p = testing::PointAt(seg, i / 20.0);
            double dx = std::max({0.0, -p.x, p.x - 100}), dy = std::max({0.0, -p.y, p.y - 100});
            EXPECT_NEAR(std::hypot(dx, dy), 10, 0.1);
        }
    }
    for (const auto& c : out.calls) {
        if (c.kind == StreamCall::kCurve) {
            EXPECT_EQ(c.tag, 16 | kTagJoin);
        }
        if (c.kind == StreamCall::kLine) {
            EXPECT_EQ(c.tag, 16);
        }
    }
}

TEST(OffsetFilter, DegeneratePathGivesOneCircle) {
    RecordingStream out;
    auto filter = MakeFilter(out, 5, 0.1);
    filter.BeginPath(10, 10);
    filter.Lineto(10.0005, 10, 0);  // within the small tolerance: dropped
    filter.EndPath(1, 0);
    EXPECT_TRUE(out.calls.empty());

    // Kept as input, but every offset piece of it is too small to send.
    filter.BeginPath(10, 10);
    filter.Curveto(10 - 0.0016, 10, 10 - 0.0017, 10 - 0.0027, 10.0001, 10 - 0.002, 0);
    EXPECT_TRUE(out.calls.empty());
    filter.EndPath(1, 0);
    EXPECT_EQ(out.count(StreamCall::kBeginPath), 1);
    EXPECT_EQ(out.count(StreamCall::kCurve), 4);
    EXPECT_EQ(out.count(StreamCall::kEndPath), 1);
    // Around the midpoint of the start and the farthest input point.
    LongRealPoint centre = {10.00005, 9.999};
    for (const auto& seg : out.segments())
        for (int i = 0; i <= 10; ++i) EXPECT_NEAR(PointDistance(testing::PointAt(seg, i / 10.0), centre), 5, 0.1);
}

TEST(OffsetFilter, QuarterCircleOffsetStaysWithinTolerance) {
    // A cubic close to a quarter circle of radius 50 centred at the origin.
    const double k = 0.5522847498 * 50;
    BezCurve source = BezCurve::FromPoints({50, 0}, {50, k}, {k, 50}, {0, 50});
    for (double r : {-20.0, 20.0, 45.0}) {
        RecordingStream out;
        auto filter = MakeFilter(out, r, 0.05);
        filter.BeginPath(50, 0);
        filter.Curveto(50, k, k, 50, 0, 50, 0);
        auto segments = out.segments();
        ASSERT_FALSE(segments.empty()) << r;
        for (const auto& seg : segments)
            for (int i = 0; i <= 16; ++i)
                EXPECT_NEAR(testing::DistanceToCurve(source, testing::PointAt(seg, i / 16.0)), std::fabs(r), 0.06)
                    << "radius " << r;
    }
}

TEST(OffsetFilter, InnerOffsetOfTightCurveIsCutAtCusps) {
    // A tight bump: its radius of curvature at the top is far below the offset on its inner side.
    RecordingStream out;
    auto filter = MakeFilter(out, 20, 0.05);
    filter.BeginPath(0, 0);
    filter.Curveto(0, 30, 10, 30, 10, 0, 16);
    bool sawReversed = false, sawForward = false;
    for (const auto& c : out.calls) {
        if (c.kind != StreamCall::kCurve && c.kind != StreamCall::kLine) continue;
        if (c.tag & kTagJoin) continue;
        (c.tag & kTagReversedSide ? sawReversed : sawForward) = true;
    }
    EXPECT_TRUE(sawReversed);
    EXPECT_TRUE(sawForward);
}

TEST(OffsetFilter, TurnOfThreeQuartersIsCutIntoAtLeastThreePieces) {
    // A cubic turning by about 270 degrees: starts heading +x, ends heading -y after going round.
    RecordingStream out;
    auto filter = MakeFilter(out, -2, 0.01);
    filter.BeginPath(0, 0);
    filter.Curveto(100, 0, 0, 100, 0, -20, 0);
    int pieces = 0;
    for (const auto& c : out.calls)
        if ((c.kind == StreamCall::kCurve || c.kind == StreamCall::kLine) && !(c.tag & kTagJoin)) ++pieces;
    EXPECT_GE(pieces, 3);
}

TEST(OffsetFilter, OpenPathEndUsesItsCap) {
    // A round trip along a line: the way back carries the path-end tag, so the turn is a cap, not a join.
    for (int cap : {0, 1, 2}) {
        RecordingStream out;
        auto filter = MakeFilter(out, 5, 0.1, /*join=*/0, cap, /*isArea=*/false);
        filter.BeginPath(0, 0);
        filter.Lineto(50, 0, 16);
        filter.Lineto(0, 0, 16 | kTagPathEnd);
        filter.EndPath(1, 16 | kTagPathEnd);
        int capLines = 0, capCurves = 0;
        for (const auto& c : out.calls) {
            if (!(c.tag & kTagJoin)) continue;
            if (c.kind == StreamCall::kLine) ++capLines;
            if (c.kind == StreamCall::kCurve) ++capCurves;
        }
        switch (cap) {
        case 0:
            EXPECT_EQ(capLines, 2) << "butt caps are straight lines";
            EXPECT_EQ(capCurves, 0);
            break;
        case 1:
            EXPECT_EQ(capLines, 0);
            EXPECT_EQ(capCurves, 4) << "two half circles of two quarters";
            break;
        case 2:
            EXPECT_EQ(capLines, 6) << "projecting caps go round two corners";
            EXPECT_EQ(capCurves, 0);
            break;
        }
    }
}

TEST(OffsetFilter, EveryOutputSegmentContinuesFromTheLast) {
    RecordingStream out;
    auto filter = MakeFilter(out, -7, 0.05);
    filter.BeginPath(0, 0);
    filter.Curveto(40, 60, 80, -60, 120, 0, 0);
    filter.Lineto(120, 50, 0);
    filter.Curveto(60, 90, 30, 10, 0, 0, 0);
    filter.EndPath(1, 0);
    ASSERT_EQ(out.count(StreamCall::kBeginPath), 1);
    auto segments = out.segments();
    ASSERT_FALSE(segments.empty());
    // The path closes on itself: its last end is its start.
    EXPECT_NEAR(PointDistance(segments.back().Point(3), segments.front().Point(0)), 0, 1e-9);
}

// Distance from p to the exact offset curve of source: B(t) + r (T.y, -T.x), reversed parts included.
double DistanceToTrueOffset(const BezCurve& source, double r, LongRealPoint p) {
    auto offsetAt = [&](double t) {
        Bez dx, dy;
        BezDerivative(&source.x, &dx);
        BezDerivative(&source.y, &dy);
        LongRealPoint d = {EvalBez(&dx, t), EvalBez(&dy, t)};
        double length = RealVectorLength(d);
        LongRealPoint T = length > 0 ? (1 / length) * d : LongRealPoint{1, 0};
        return testing::PointAt(source, t) + r * LongRealPoint{T.y, -T.x};
    };
    const int samples = 2000;
    double best = 1e300, bestT = 0;
    for (int i = 0; i <= samples; ++i) {
        double d = PointDistance(offsetAt(double(i) / samples), p);
        if (d < best) {
            best = d;
            bestT = double(i) / samples;
        }
    }
    for (double step = 1.0 / samples; step > 1e-12; step /= 2)
        for (double t : {bestT - step, bestT + step})
            if (t >= 0 && t <= 1 && PointDistance(offsetAt(t), p) < best) {
                best = PointDistance(offsetAt(t), p);
                bestT = t;
            }
    return best;
}

// For random cubics and radii, sampled points of the offset pieces lie within the tolerance of the true
// offset curve. The fit test judges a candidate by the spread of its radii of curvature and by one normal
// line per halving, so a long piece over strongly varying curvature may stray a little further: nearly all
// points keep the tolerance and none strays far. Joins bridge cusps and are left out.
TEST(OffsetFilter, RandomCubicsStayWithinTolerance) {
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> coordinate(-100, 100), radius(-30, 30);
    const double tolerance = 0.1;
    int points = 0, within = 0;
    for (int trial = 0; trial < 60; ++trial) {
        LongRealPoint p[4];
        for (auto& q : p) q = {coordinate(random), coordinate(random)};
        double r = radius(random);
        BezCurve source = BezCurve::FromPoints(p[0], p[1], p[2], p[3]);
        RecordingStream out;
        auto filter = MakeFilter(out, r, tolerance);
        filter.BeginPath(p[0].x, p[0].y);
        filter.Curveto(p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y, 0);
        auto segments = out.segments();
        ASSERT_FALSE(segments.empty());
        int index = 0;
        for (const auto& c : out.calls) {
            if (c.kind != StreamCall::kCurve && c.kind != StreamCall::kLine) continue;
            const BezCurve& seg = segments[index++];
            if (c.tag & kTagJoin) continue;
            for (int i = 0; i <= 8; ++i) {
                double d = DistanceToTrueOffset(source, r, testing::PointAt(seg, i / 8.0));
                EXPECT_LE(d, 4 * tolerance) << "trial " << trial << " radius " << r;
                ++points;
                within += d <= tolerance;
            }
        }
    }
    EXPECT_GE(within, points * 99 / 100) << within << " of " << points;
}

}  // namespace
}  // namespace offsetpath
