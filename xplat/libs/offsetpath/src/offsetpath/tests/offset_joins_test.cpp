#include <gtest/gtest.h>

#include <cmath>

#include "xplat/libs/offsetpath/src/offsetpath/offset_filter.h"
#include "xplat/libs/offsetpath/src/offsetpath/tests/recording_stream.h"

namespace offsetpath {
namespace {

using testing::RecordingStream;
using testing::StreamCall;

constexpr double kPi = 3.14159265358979323846;

struct JoinFixture {
    JoinFixture(int join, double radius, double tolerance, double miterLimit = 4, double joinMinimum = 0,
                double joinRadius = 0, bool isArea = true)
        : filter(&out, radius, tolerance, false, isArea, join, 1, miterLimit, joinMinimum, joinRadius, 1.0, true,
                 false) {
        filter.setLastOutputRadius(radius);
    }
    RecordingStream out;
    TOffsetFilter filter;
};

// Every point of the recorded arcs at distance r from the centre.
void ExpectOnCircle(const RecordingStream& out, LongRealPoint centre, double r, double tolerance) {
    for (const auto& seg : out.segments())
        for (int i = 0; i <= 16; ++i)
            EXPECT_NEAR(PointDistance(testing::PointAt(seg, i / 16.0), centre), r, tolerance);
}

TEST(OffsetJoins, QuarterTurnAtRadiusTenIsOneCubic) {
    // A corner at the origin: in along +x, out along +y; the outer side of a left turn is the right side.
    JoinFixture f(1, 10, 0.1);
    LongRealPoint p1 = {0, -10}, p2 = {10, 0};
    f.out.BeginPath(p1.x, p1.y);
    bool turned = f.filter.EmitFillet(&p1, {1, 0}, false, &p2, {0, 1}, false, false, false);
    EXPECT_FALSE(turned);
    ASSERT_EQ(f.out.count(StreamCall::kCurve), 1);
    const StreamCall& c = f.out.calls.back();
    double handle = 4.0 / 3.0 * 10 * std::tan(kPi / 8);
    EXPECT_NEAR(PointDistance(c.p[0], p1), handle, 1e-6);
    EXPECT_NEAR(PointDistance(c.p[1], p2), handle, 1e-6);
    EXPECT_NEAR(c.p[2].x, p2.x, 1e-12);
    EXPECT_TRUE(c.tag & kTagJoin);
    EXPECT_FALSE(c.tag & kTagReversedSide);
    ExpectOnCircle(f.out, {0, 0}, 10, 0.1);
}

TEST(OffsetJoins, LargeRadiusIsSplitIntoSeveralCubics) {
    JoinFixture f(1, 1000, 0.1);
    LongRealPoint p1 = {0, -1000}, p2 = {1000, 0};
    f.out.BeginPath(p1.x, p1.y);
    f.filter.EmitFillet(&p1, {1, 0}, false, &p2, {0, 1}, false, false, false);
    EXPECT_GE(f.out.count(StreamCall::kCurve), 2);
    ExpectOnCircle(f.out, {0, 0}, 1000, 0.1);
}

TEST(OffsetJoins, MiterWithinAndBeyondTheLimit) {
    JoinFixture f(0, 10, 0.1, /*miterLimit=*/4);
    LongRealPoint out[2];
    LongRealPoint p1 = {0, 0}, t1 = {1, 0}, p2 = {10, -10}, t2 = {0, -1};
    ASSERT_EQ(f.filter.ComputeMiterPts(0, 0, &p1, &t1, &p2, &t2, 10, 4, 0, out), 1);
    EXPECT_NEAR(out[0].x, 10, 1e-9);  // |r| from p1 along t1
    EXPECT_NEAR(out[0].y, 0, 1e-9);

    // A 170 degree turn exceeds the limit; with clip 0 the join is a bevel.
    double a = 170 * kPi / 180;
    LongRealPoint t2b = {std::cos(a), std::sin(a)};
    EXPECT_EQ(f.filter.ComputeMiterPts(0, std::cos(a), &p1, &t1, &p2, &t2b, 10, 4, 0, out), 0);

    // Through a whole join: bevel sends only the line to p2.
    JoinFixture bevel(0, 10, 0.1, 4);
    LongRealPoint q1 = {0, -10}, q2 = {1, 0};
    bevel.out.BeginPath(q1.x, q1.y);
    bevel.filter.EmitLineJoins(std::sin(a), std::cos(a), &q1, &t1, &q2, &t2b, 10, false, false, false);
    ASSERT_EQ(bevel.out.calls.size(), 2u);
    EXPECT_EQ(bevel.out.calls[1].kind, StreamCall::kLine);
    EXPECT_EQ(bevel.out.calls[1].p[0].x, q2.x);
}

TEST(OffsetJoins, ClippedMiterGivesTwoPoints) {
    JoinFixture f(0, 10, 0.1);
    double a = 150 * kPi / 180;
    LongRealPoint p1 = {0, 0}, t1 = {1, 0}, p2 = {5, 5}, t2 = {std::cos(a), std::sin(a)};
    LongRealPoint out[2];
    // Over the limit of 1.5, clipped at 0.8 of the way.
    ASSERT_EQ(f.filter.ComputeMiterPts(0, std::cos(a), &p1, &t1, &p2, &t2, 10, 1.5, 0.8, out), 2);
    double ch = std::cos(a / 2), sh = std::sin(a / 2);
    double d = 10 * (0.8 - ch) / sh;
    EXPECT_NEAR(out[0].x, d, 1e-9);
    EXPECT_NEAR(out[1].x, p2.x - d * t2.x, 1e-9);
    EXPECT_NEAR(out[1].y, p2.y - d * t2.y, 1e-9);
}

TEST(OffsetJoins, Caps) {
    // An end of an open path: the way back turns by 180 degrees around the end point (10, 0).
    const LongRealPoint p1 = {10, -5}, t1 = {1, 0}, p2 = {10, 5}, t2 = {-1, 0};
    struct Case {
        int cap;
        int lines, curves;
    };
    for (const Case& c : {Case{0, 1, 0}, Case{1, 0, 2}, Case{2, 3, 0}}) {
        RecordingStream out;
        TOffsetFilter filter(&out, 5, 0.1, false, false, 1, c.cap, 4, 0, 0, 1.0, true, false);
        filter.setSegmentFlags(16 | kTagPathEnd);
        out.BeginPath(p1.x, p1.y);
        filter.EmitLineJoins(0, -1, &p1, &t1, &p2, &t2, 5, false, false, false);
        EXPECT_EQ(out.count(StreamCall::kLine), c.lines) << c.cap;
        EXPECT_EQ(out.count(StreamCall::kCurve), c.curves) << c.cap;
        if (c.cap == 2) {
            EXPECT_NEAR(out.calls[1].p[0].x, 15, 1e-9);  // p1 + |r| t1
            EXPECT_NEAR(out.calls[1].p[0].y, -5, 1e-9);
            EXPECT_NEAR(out.calls[2].p[0].x, 15, 1e-9);  // p2 - |r| t2
            EXPECT_NEAR(out.calls[2].p[0].y, 5, 1e-9);
        }
        if (c.cap == 1) ExpectOnCircle(out, {10, 0}, 5, 0.1);
        EXPECT_EQ(out.calls.back().kind == StreamCall::kLine ? out.calls.back().p[0].y : out.calls.back().p[2].y, 5);
        for (const auto& call : out.calls) {
            if (call.kind != StreamCall::kBeginPath) {
                EXPECT_EQ(call.tag, 16 | kTagPathEnd | kTagJoin);
            }
        }
    }
}

TEST(OffsetJoins, InnerBridgeGoesThroughTheSourceVertex) {
    // An area offset's inner corner: the bridge runs to the vertex and on, leaving a loop for later stages.
    RecordingStream out;
    TOffsetFilter filter(&out, 5, 0.1, false, /*isArea=*/true, 1, 1, 4, 0, 0, 1.0, /*nonNegative=*/true, false);
    filter.setLastOutputRadius(5);
    filter.setLastSource({0, 0}, 1);
    // A left turn offset to the right: the pieces overlap at the corner.
    LongRealPoint p1 = {5, -5}, p2 = {5, 5};
    out.BeginPath(p1.x, p1.y);
    bool turned = filter.EmitFillet(&p1, {1, 0}, false, &p2, {0, 1}, false, false, false);
    EXPECT_FALSE(turned);
    // Rounded: not inner (the right side of a left turn is its outer side).
    EXPECT_EQ(out.count(StreamCall::kCurve), 1);

    // A right turn about (0, 0) offset to the right: the inner side. Where the pieces overlap, as they do at a
    // true corner, the bridge runs to the vertex and on; where the next piece starts ahead of the last one's
    // end, a way out to the vertex and back would cut a slit into the offset, and the bridge goes straight.
    struct Case {
        LongRealPoint q1, q2;
        bool throughVertex;
    };
    const Case cases[] = {{{0, -5}, {-5, 0}, true}, {{-5, -5}, {5, -5}, false}, {{-5, -5}, {-4.9, -5.1}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "from " << c.q1.x << "," << c.q1.y << " to " << c.q2.x << "," << c.q2.y);
        RecordingStream inner;
        TOffsetFilter innerFilter(&inner, 5, 0.1, false, true, 1, 1, 4, 0, 0, 1.0, true, false);
        innerFilter.setLastOutputRadius(5);
        innerFilter.setLastSource({0, 0}, 1);
        inner.BeginPath(c.q1.x, c.q1.y);
        EXPECT_TRUE(innerFilter.EmitFillet(&c.q1, {1, 0}, false, &c.q2, {0, -1}, false, false, false));
        ASSERT_EQ(inner.calls.size(), c.throughVertex ? 3u : 2u);
        for (size_t k = 1; k < inner.calls.size(); ++k) {
            EXPECT_EQ(inner.calls[k].kind, StreamCall::kLine);
            EXPECT_TRUE(inner.calls[k].tag & kTagReversedSide);
            EXPECT_TRUE(inner.calls[k].tag & kTagJoin);
        }
        if (c.throughVertex) {
            EXPECT_EQ(inner.calls[1].p[0].x, 0);
            EXPECT_EQ(inner.calls[1].p[0].y, 0);
        }
        EXPECT_EQ(inner.calls.back().p[0].x, c.q2.x);
        EXPECT_EQ(inner.calls.back().p[0].y, c.q2.y);
    }
}

// Where the source all but doubles back, the side it turns to is down to rounding: an area offset goes round the
// vertex whichever way the tangents lean, growing or shrinking, and its cap reaches the point ahead of the vertex.
// A sharp inner turn farther from a reversal still goes through the vertex.
TEST(OffsetJoins, NearReversalIsGoneRound) {
    struct Case {
        double r, degreesShortOfReversal;
        bool round;
    };
    const Case cases[] = {{5, 0.1, true},  {5, -0.1, true},  {5, 2, true},    {5, -2, true},    {5, -9, true},
                          {-5, 0.1, true}, {-5, -0.1, true}, {-5, 2, true},   {-5, -2, true},   {10, 1e-6, true},
                          {5, -12, false}, {-5, 12, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "radius " << c.r << ", " << c.degreesShortOfReversal << " degrees short");
        JoinFixture f(1, c.r, 0.01);
        f.filter.setLastSource({0, 0}, 1);
        // In along +x to the vertex at the origin, out nearly along -x; a positive angle turns left.
        const double a = (180 - c.degreesShortOfReversal) * kPi / 180;
        const LongRealPoint t1 = {1, 0}, t2 = {std::cos(a), std::sin(a)};
        const LongRealPoint p1 = c.r * LongRealPoint{t1.y, -t1.x}, p2 = c.r * LongRealPoint{t2.y, -t2.x};
        f.out.BeginPath(p1.x, p1.y);
        const bool turned = f.filter.EmitFillet(&p1, t1, false, &p2, t2, false, false, false);
        EXPECT_EQ(turned, !c.round);
        if (!c.round) {
            EXPECT_EQ(f.out.count(StreamCall::kCurve), 0);
            continue;
        }
        EXPECT_EQ(f.out.count(StreamCall::kLine), 0);
        ExpectOnCircle(f.out, {0, 0}, std::fabs(c.r), 0.01);
        double nearestToTip = 1e300;
        for (const auto& seg : f.out.segments())
            for (int i = 0; i <= 64; ++i)
                nearestToTip = std::min(nearestToTip, PointDistance(testing::PointAt(seg, i / 64.0), {std::fabs(c.r), 0}));
        EXPECT_LT(nearestToTip, 0.05);
        EXPECT_EQ(f.out.segments().back().Point(3).x, p2.x);
        EXPECT_EQ(f.out.segments().back().Point(3).y, p2.y);
    }
}

TEST(OffsetJoins, JoinRadiusRoundsTheCornerWithASmallerArc) {
    JoinFixture f(1, 10, 0.01, 4, 0, /*joinRadius=*/2);
    LongRealPoint p1 = {0, -10}, p2 = {10, 0};
    f.out.BeginPath(p1.x, p1.y);
    f.filter.EmitFillet(&p1, {1, 0}, false, &p2, {0, 1}, false, false, false);
    // On along the piece to (8, -10), a quarter arc of radius 2 around the corner (8, -8) of the offset
    // shrunk by 2, and on to p2.
    ASSERT_EQ(f.out.calls.size(), 4u);
    EXPECT_EQ(f.out.calls[1].kind, StreamCall::kLine);
    EXPECT_NEAR(f.out.calls[1].p[0].x, 8, 1e-12);
    EXPECT_NEAR(f.out.calls[1].p[0].y, -10, 1e-12);
    EXPECT_EQ(f.out.calls[2].kind, StreamCall::kCurve);
    EXPECT_NEAR(f.out.calls[2].p[2].x, 10, 1e-12);
    EXPECT_NEAR(f.out.calls[2].p[2].y, -8, 1e-12);
    auto segments = f.out.segments();
    for (int i = 0; i <= 16; ++i)
        EXPECT_NEAR(PointDistance(testing::PointAt(segments[1], i / 16.0), {8, -8}), 2, 0.01);
    EXPECT_EQ(f.out.calls[3].kind, StreamCall::kLine);
    EXPECT_DOUBLE_EQ(f.out.calls[3].p[0].x, p2.x);
    EXPECT_DOUBLE_EQ(f.out.calls[3].p[0].y, p2.y);
}

TEST(OffsetJoins, SingleCircle) {
    RecordingStream out;
    TOffsetFilter filter(&out, 3, 0.01, false, true, 1, 1, 4, 0, 0, 1.0, true, false);
    filter.EmitSingleCircle({2, 1}, 3);
    EXPECT_EQ(out.count(StreamCall::kBeginPath), 1);
    EXPECT_GE(out.count(StreamCall::kCurve), 4);
    EXPECT_EQ(out.calls[0].p[0].x, -1);
    ExpectOnCircle(out, {2, 1}, 3, 0.01);
    auto segments = out.segments();
    EXPECT_NEAR(PointDistance(segments.back().Point(3), segments.front().Point(0)), 0, 1e-12);
}

}  // namespace
}  // namespace offsetpath
