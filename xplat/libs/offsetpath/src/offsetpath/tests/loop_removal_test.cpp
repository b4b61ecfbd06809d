#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "xplat/libs/offsetpath/src/offsetpath/geometry_failure.h"
#include "xplat/libs/offsetpath/src/offsetpath/loop_removal.h"
#include "xplat/libs/offsetpath/src/offsetpath/tests/recording_stream.h"

namespace offsetpath {
namespace {

using testing::RecordingStream;
using testing::StreamCall;

struct Vertex {
    double x, y;
    bool reversed;  // the segment that leaves this vertex runs on the reversed side
};

// The geometry below is drawn small and scaled up: on the planar map's grid, cuts of small segments round
// visibly.
constexpr double K = 100;

// A polyline store as the post-process fills it (reversed flags kept, closing anchor kept).
TOffsetToSegments MakeStore(const std::vector<Vertex>& vertices, bool closed) {
    TOffsetToSegments store(true, false);
    store.BeginPath(K * vertices[0].x, K * vertices[0].y);
    for (size_t i = 1; i < vertices.size(); ++i) {
        store.Lineto(K * vertices[i].x, K * vertices[i].y, 16 * long(i) | (vertices[i - 1].reversed ? 1 : 0));
    }
    if (closed) store.EndPath(1, 0);
    return store;
}

std::vector<LongRealPoint> Points(TOffsetToSegments& store, int count) {
    std::vector<LongRealPoint> points;
    for (int i = 0; i < count; ++i) points.push_back({store[i].x / K, store[i].y / K});
    return points;
}

void ExpectPoints(const std::vector<LongRealPoint>& got, const std::vector<LongRealPoint>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-6) << "anchor " << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-6) << "anchor " << i;
    }
}

// An open path with one loop from (10, 0) on its first segment round to (10, 0) on its fourth. The closing
// segment a planar map adds crosses the fourth segment too.
std::vector<Vertex> OneLoop(bool loopReversed, bool crossingReversed, double endX) {
    return {{0, 0, false},       {20, 0, loopReversed}, {20, 10, loopReversed},
            {10, 10, crossingReversed}, {10, -10, false}, {endX, -10, false}};
}

std::vector<CrossingVisit> Scaled(std::vector<CrossingVisit> visits) {
    for (CrossingVisit& v : visits) {
        v.x *= K;
        v.y *= K;
    }
    return visits;
}

std::vector<CrossingVisit> OneLoopVisits() {
    return Scaled({{1, 0.5f, 4, 0.5f, 10, 0}, {4, 0.5f, 1, 0.5f, 10, 0}, {4, 0.875f, 0, 0.7f, 10, -7.5},
                   {0, 0.7f, 4, 0.875f, 10, -7.5}});
}

TEST(LoopRemoval, ShortLoopOverReversedSegmentsIsCutOut) {
    TOffsetToSegments store = MakeStore(OneLoop(true, false, 40), false);
    int n = RmvLoops(&store, OneLoopVisits(), false, 2.0);
    ExpectPoints(Points(store, n), {{0, 0}, {10, 0}, {10, -10}, {40, -10}});

    RecordingStream out;
    store.FeedSegsToStrm(&out, n, false);
    // The cut pieces keep their straight shape (within the grid's rounding of a cut).
    std::vector<BezCurve> segments = out.segments();
    ASSERT_EQ(segments.size(), 3u);
    for (const BezCurve& c : segments) {
        LongRealPoint a = c.Point(0), b = c.Point(3);
        for (double t : {0.25, 0.5, 0.75}) {
            LongRealPoint p = testing::PointAt(c, t);
            double offLine = std::fabs(CrossProd(b - a, p - a)) / PointDistance(a, b);
            EXPECT_LT(offLine, 2.0);
        }
    }
    EXPECT_EQ(out.count(StreamCall::kEndPath), 0);
}

struct LoopCase {
    const char* name;
    bool loopReversed;
    bool crossingReversed;
    double endX;     // the path's length decides what half of it is
    double maxLoop;  // only bounds loops that start on reversed segments
    bool removed;
};

class LoopTable : public ::testing::TestWithParam<LoopCase> {};

TEST_P(LoopTable, KeepsOrRemovesTheLoop) {
    const LoopCase& c = GetParam();
    TOffsetToSegments store = MakeStore(OneLoop(c.loopReversed, c.crossingReversed, c.endX), false);
    int n = RmvLoops(&store, OneLoopVisits(), false, K * c.maxLoop);
    EXPECT_EQ(n, c.removed ? 4 : 6);
}

INSTANTIATE_TEST_SUITE_P(
    Loops, LoopTable,
    ::testing::Values(
        // A loop without any reversed segment is left alone.
        LoopCase{"untouched", false, false, 40, 100, false},
        // A loop longer than half the path is never removed.
        LoopCase{"longerThanHalf", true, false, 12, 100, false},
        LoopCase{"exactlyHalf", true, false, 30, 100, true},
        // A loop that starts on a reversed segment must also be short.
        LoopCase{"reversedStartLongerThanMaxLoop", true, true, 40, 30, false},
        LoopCase{"reversedStartShortEnough", true, true, 40, 50, true}),
    [](const ::testing::TestParamInfo<LoopCase>& info) { return info.param.name; });

TEST(LoopRemoval, TwoLoopsInARowKeepTheMiddleOfTheSharedSegment) {
    // The first loop ends at (10, 0) and the second begins at (10, -5), both on the fourth segment.
    std::vector<Vertex> path = {{0, 0, false},    {20, 0, true},   {20, 10, true}, {10, 10, false},
                                {10, -10, true}, {5, -10, true}, {5, -5, false}, {60, -5, false}};
    TOffsetToSegments store = MakeStore(path, false);
    std::vector<CrossingVisit> visits = Scaled(
        {{1, 0.5f, 4, 0.5f, 10, 0}, {4, 0.5f, 1, 0.5f, 10, 0}, {4, 0.75f, 7, 0.2f, 10, -5}, {7, 0.2f, 4, 0.75f, 10, -5}});
    int n = RmvLoops(&store, visits, false, 2.0);
    ExpectPoints(Points(store, n), {{0, 0}, {10, 0}, {10, -5}, {60, -5}});
}

TEST(LoopRemoval, LoopWrappingPastTheEndOfAClosedPathIsRemoved) {
    // The loop runs from (10, 0) on the fifth segment through the path's start back to (10, 0) on the second.
    std::vector<Vertex> path = {{5, 20, true},    {10, 20, false}, {10, -50, false}, {100, -50, false},
                                {100, 0, false}, {0, 0, true},    {5, 20, true}};
    TOffsetToSegments store = MakeStore(path, true);
    const float t1 = 20.0f / 70.0f;
    std::vector<CrossingVisit> visits = Scaled({{5, 0.9f, 2, t1, 10, 0}, {2, t1, 5, 0.9f, 10, 0}});
    int n = RmvLoops(&store, visits, true, 2.0);
    ExpectPoints(Points(store, n), {{10, 0}, {10, -50}, {100, -50}, {100, 0}, {10, 0}});
    EXPECT_EQ(n, 5);

    RecordingStream out;
    store.FeedSegsToStrm(&out, n, false);
    EXPECT_EQ(out.count(StreamCall::kLine), 4);
    ASSERT_EQ(out.count(StreamCall::kEndPath), 1);
    EXPECT_EQ(out.calls[out.calls.size() - 2].closed, 1);
}

TEST(LoopRemoval, NoCrossingLeavesThePath) {
    TOffsetToSegments store = MakeStore(OneLoop(true, false, 40), false);
    EXPECT_EQ(RmvLoops(&store, {}, false, 2.0), 6);
    // Crossings only with the closing segment cancel out.
    EXPECT_EQ(RmvLoops(&store, Scaled({{4, 0.875f, 0, 0.7f, 10, -7.5}, {0, 0.7f, 4, 0.875f, 10, -7.5}}), false, 2.0), 6);
}

TEST(LoopRemoval, InconsistentCrossingsThrow) {
    TOffsetToSegments store = MakeStore(OneLoop(true, false, 40), false);
    // An odd count on an open path.
    EXPECT_THROW(RmvLoops(&store, {{1, 0.5f, 4, 0.5f, 10, 0}}, false, 2.0), TGMGeometryFailure);
    // A negative count.
    EXPECT_THROW(RmvLoops(&store, {{0, 0.5f, 4, 0.5f, 10, 0}}, false, 2.0), TGMGeometryFailure);
}

TEST(LoopRemoval, ParamToLengthInterpolatesTheTable) {
    DoubleArray table;
    table.SetLen(32);
    for (int i = 0; i < 32; ++i) table[i] = i + 1;  // one unit per step
    EXPECT_FLOAT_EQ(ParamToLength(0, table, 32), 0);
    EXPECT_FLOAT_EQ(ParamToLength(-1, table, 32), 0);
    EXPECT_FLOAT_EQ(ParamToLength(1.0f / 32, table, 32), 0.5f);
    EXPECT_FLOAT_EQ(ParamToLength(1.5f, table, 32), 24);
    EXPECT_FLOAT_EQ(ParamToLength(2, table, 32), 32);
    EXPECT_THROW(ParamToLength(2.1f, table, 32), TGMGeometryFailure);
    EXPECT_THROW(table[32], TGMGeometryFailure);
}

TEST(LoopRemoval, ParamIsRetroOnReversedSegments) {
    TOffsetToSegments store = MakeStore({{0, 0, true}, {10, 0, true}, {20, 0, false}, {0, 0, true}}, false);
    VNPathSegment* a = store.Anchors();
    int n = store.Len();
    EXPECT_TRUE(IsParamRetro(a, n, 0, 0.5f));
    EXPECT_FALSE(IsParamRetro(a, n, 2, 0.5f));
    EXPECT_TRUE(IsParamRetro(a, n, 0, 1.0f));   // segments 0 and 1
    EXPECT_FALSE(IsParamRetro(a, n, 1, 1.0f));  // segments 1 and 2
    EXPECT_FALSE(IsParamRetro(a, n, 0, 0.0f));  // segment 0 and the last one (2)
    EXPECT_TRUE(IsParamRetro(a, n, 1, 0.0f));
    EXPECT_THROW(IsParamRetro(a, n, 3, 1.0f), TGMGeometryFailure);
}

TEST(LoopRemoval, ClippingShiftsByTheSegmentCount) {
    CrvIntersection a{1, 3, 0, 0, 0, 0, 0};
    EXPECT_TRUE(TestClippedBy(a, {2, 5, 0, 0, 0, 0, 0}, 10));
    EXPECT_TRUE(TestClippedBy(a, {0, 2, 0, 0, 0, 0, 0}, 10));
    EXPECT_FALSE(TestClippedBy(a, {0, 5, 0, 0, 0, 0, 0}, 10));  // b holds a, a does not clip it
    EXPECT_TRUE(TestClippedBy({8, 12, 0, 0, 0, 0, 0}, {0.5f, 5, 0, 0, 0, 0, 0}, 10));  // 0.5 is 10.5
    EXPECT_TRUE(TestClippedBy({8, 12, 0, 0, 0, 0, 0}, {5, 11, 0, 0, 0, 0, 0}, 10));
}

}  // namespace
}  // namespace offsetpath
