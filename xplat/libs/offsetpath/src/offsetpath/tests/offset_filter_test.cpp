#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "xplat/libs/offsetpath/src/offsetpath/geometry_failure.h"
#include "xplat/libs/offsetpath/src/offsetpath/offset_filter.h"
#include "xplat/libs/offsetpath/src/offsetpath/tests/offset_oracle.h"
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

// The farthest that any point of the filter's output (pieces and joins alike) lies from the source path.
// Offset pieces lie at the radius, round joins turn about a source vertex at the radius, and inner joins cut
// across nearer: nothing lies farther than the radius and the tolerance.
double FarthestFromSource(const RecordingStream& out, const std::vector<BezCurve>& source) {
    oracle::Outline outline{3, {float(source.front().Point(0).x), float(source.front().Point(0).y)}};
    for (const BezCurve& c : source)
        for (int i = 1; i <= 3; ++i) outline.xy.insert(outline.xy.end(), {float(c.Point(i).x), float(c.Point(i).y)});
    const oracle::Boundary boundary(oracle::flattenOutlines({outline}, 1e-3));
    double farthest = 0;
    for (const BezCurve& seg : out.segments()) {
        for (int i = 0; i <= 16; ++i) {
            const LongRealPoint p = testing::PointAt(seg, i / 16.0);
            farthest = std::max(farthest, boundary.distance({p.x, p.y}));
        }
    }
    return farthest;
}

// Offsets a closed path of cubics; the last one must end where the first starts.
double FarthestOutputFromClosedPath(const std::vector<BezCurve>& path, double radius, double tolerance) {
    RecordingStream out;
    auto filter = MakeFilter(out, radius, tolerance);
    filter.BeginPath(path.front().Point(0).x, path.front().Point(0).y);
    for (const BezCurve& c : path) {
        const LongRealPoint p1 = c.Point(1), p2 = c.Point(2), p3 = c.Point(3);
        filter.Curveto(p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, 0);
    }
    filter.EndPath(1, 0);
    return FarthestFromSource(out, path);
}

// Freehand outlines carry tiny back-and-forth spurs, far below the tolerance, where the stroke builder's fit
// hesitates. Offsetting one piece after such a spur bridged the gap to it and then found it too small to send:
// the side of the bridge was left behind, and the next bridge turned over into a loop as wide as the distance,
// which stood out of the true offset by up to 0.7 (a growth by 5 of a drawn stroke).
TEST(OffsetFilter, TinySpursBridgeWithinTheDistance) {
    auto straight = [](LongRealPoint a, LongRealPoint b) {
        return BezCurve::FromPoints(a, a + (1.0 / 3) * (b - a), a + (2.0 / 3) * (b - a), b);
    };
    // The spurs as the stroke builder fitted them, closed by the stroke's far side.
    {
        const std::vector<BezCurve> stroke{
            BezCurve::FromPoints({-73.38378, 72.28677}, {-73.39577, 72.28722}, {-73.40777, 72.28761}, {-73.41975, 72.28824}),
            BezCurve::FromPoints({-73.41975, 72.28824}, {-73.39152, 72.28764}, {-73.36320, 72.28683}, {-73.33496, 72.28614}),
            BezCurve::FromPoints({-73.33496, 72.28614}, {-73.28899, 72.28551}, {-73.24306, 72.28511}, {-73.19710, 72.28433}),
            BezCurve::FromPoints({-73.19710, 72.28433}, {-73.22130, 72.28433}, {-73.24549, 72.28439}, {-73.26968, 72.28452}),
            BezCurve::FromPoints({-73.26968, 72.28452}, {-71.34853, 72.23318}, {-69.42994, 71.98160}, {-67.60184, 71.37012}),
            straight({-67.60184, 71.37012}, {-69.66194, 73.40543}),
            straight({-69.66194, 73.40543}, {-73.38378, 72.28677})};
        for (double r : {5.0, 10.0, 1.0, -0.5})
            EXPECT_LE(FarthestOutputFromClosedPath(stroke, r, 0.1), std::fabs(r) + 0.1) << "radius " << r;
    }
    // Random strokes: gentle cubics with runs of spurs between them, out along one side and back along the other.
    std::mt19937 random(2024);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int trial = 0; trial < 60; ++trial) {
        std::vector<BezCurve> path;
        LongRealPoint at{100 * unit(random), 100 * unit(random)};
        const LongRealPoint start = at;
        double heading = 6.2831853 * unit(random);
        auto go = [&](double length, double bend) {
            const LongRealPoint d{std::cos(heading), std::sin(heading)};
            const LongRealPoint n{-d.y, d.x};
            const LongRealPoint end = at + length * d;
            path.push_back(BezCurve::FromPoints(at, at + (length / 3) * d + bend * n,
                                                at + (2 * length / 3) * d + bend * n, end));
            at = end;
        };
        for (int leg = 0; leg < 2; ++leg) {
            for (int k = 0; k < 5; ++k) {
                go(5 + 25 * unit(random), 4 * (unit(random) - 0.5));
                const int spurs = int(4 * unit(random));
                for (int s = 0; s < spurs; ++s) {
                    const double saved = heading;
                    heading += (s % 2 ? 3.14159265 : 0) + 0.1 * (unit(random) - 0.5);
                    go(0.005 + 0.15 * unit(random), 0.001 * (unit(random) - 0.5));
                    heading = saved;
                }
                heading += 0.6 * (unit(random) - 0.5);
            }
            // Across the stroke's end and back.
            heading += 1.5707963;
            go(1 + 8 * unit(random), 0);
            heading += 1.5707963;
        }
        path.push_back(straight(at, start));
        for (double r : {5.0, 1.0, -2.0}) {
            SCOPED_TRACE(::testing::Message() << "trial " << trial << " radius " << r);
            EXPECT_LE(FarthestOutputFromClosedPath(path, r, 0.1), std::fabs(r) + 0.1);
        }
    }
}

}  // namespace
}  // namespace offsetpath
