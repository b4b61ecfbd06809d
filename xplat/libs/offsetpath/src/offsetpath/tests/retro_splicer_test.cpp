#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "xplat/libs/offsetpath/src/offsetpath/offset_filter.h"
#include "xplat/libs/offsetpath/src/offsetpath/offset_object.h"
#include "xplat/libs/offsetpath/src/offsetpath/tests/offset_job.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/planarizer.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/plnr_map.h"
#include "xplat/libs/offsetpath/src/offsetpath/offset_params.h"
#include "xplat/libs/offsetpath/src/offsetpath/retro_splicer.h"
#include "xplat/libs/offsetpath/src/offsetpath/tests/recording_stream.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"

namespace offsetpath {
namespace {

using testing::RecordingStream;
using testing::StreamCall;

struct Box {
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
    void Add(LongRealPoint p) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
};

// The box of everything drawn, curves sampled.
Box DrawnBox(const RecordingStream& out) {
    Box box;
    for (const BezCurve& c : out.segments()) {
        for (int i = 0; i <= 32; ++i) box.Add(testing::PointAt(c, i / 32.0));
    }
    return box;
}

// Signed area enclosed by the recorded segments (curves sampled densely).
double Area(const RecordingStream& out) {
    double area = 0;
    for (const BezCurve& c : out.segments()) {
        LongRealPoint a = c.Point(0);
        for (int i = 1; i <= 64; ++i) {
            LongRealPoint b = testing::PointAt(c, i / 64.0);
            area += CrossProd(a, b) / 2;
            a = b;
        }
    }
    return area;
}

// One side of a straight open path from (0, 0) to (100, 0), spliced straight into a stream.
struct Side {
    RecordingStream out;
    TOffsetFilter filter;
    TRetroSplicer splicer;

    Side(double radius, double otherWidth, int cap)
        : filter(nullptr, radius, 0.1, false, true, kJoinRound, cap, 4, 0, 0, 1.0, true, false),
          splicer(nullptr, &filter, otherWidth, cap, nullptr, &out) {
        filter.SetNext(&splicer);
    }
    void Run(const std::vector<LongRealPoint>& points) {
        filter.BeginPath(points[0].x, points[0].y);
        for (size_t i = 1; i < points.size(); ++i) filter.Lineto(points[i].x, points[i].y, 16);
        splicer.EmitChunk(true, splicer.LastTag(), splicer.Side() < 0);
    }
};

struct CapCase {
    const char* name;
    double radius;
    double otherWidth;
    int cap;
    Box box;
    double area;  // magnitude
};

class SplicerCaps : public ::testing::TestWithParam<CapCase> {};

TEST_P(SplicerCaps, CapsSpanTheStroke) {
    const CapCase& c = GetParam();
    Side side(c.radius, c.otherWidth, c.cap);
    side.Run({{0, 0}, {100, 0}});
    // One closed loop.
    EXPECT_EQ(side.out.count(StreamCall::kBeginPath), 1);
    std::vector<BezCurve> segments = side.out.segments();
    ASSERT_FALSE(segments.empty());
    EXPECT_NEAR(PointDistance(segments.front().Point(0), segments.back().Point(3)), 0, 1e-9);
    Box box = DrawnBox(side.out);
    EXPECT_NEAR(box.x0, c.box.x0, 0.05);
    EXPECT_NEAR(box.x1, c.box.x1, 0.05);
    EXPECT_NEAR(box.y0, c.box.y0, 0.05);
    EXPECT_NEAR(box.y1, c.box.y1, 0.05);
    EXPECT_NEAR(std::fabs(Area(side.out)), c.area, c.area * 0.002);
}

// A positive radius moves the path to the right of its direction of travel: down, for a path along +x.
INSTANTIATE_TEST_SUITE_P(
    Caps, SplicerCaps,
    ::testing::Values(
        // The wider side draws the cap over the whole stroke: 10 beyond the ends, 20 across. The loop goes back
        // along the path, so the other side's band is outside it.
        CapCase{"squareOtherSideAsWide", 10, 10, kCapSquare, {-10, 110, -10, 10}, 120 * 20 - 100 * 10},
        CapCase{"squareOtherSideNothing", 10, 0, kCapSquare, {-5, 105, -10, 0}, 110 * 10},
        // The narrower side leaves the cap to the other: straight lines back to the path.
        CapCase{"squareOtherSideWider", 10, 15, kCapSquare, {0, 100, -10, 0}, 100 * 10},
        CapCase{"butt", 10, 10, kCapButt, {0, 100, -10, 0}, 100 * 10},
        CapCase{"round", 10, 10, kCapRound, {-10, 110, -10, 10}, 100 * 10 + M_PI * 100},
        CapCase{"negativeRadius", -10, 0, kCapSquare, {-5, 105, 0, 10}, 110 * 10}),
    [](const ::testing::TestParamInfo<CapCase>& info) { return info.param.name; });

TEST(RetroSplicer, LoopsOfBothSignsRunTheSameWay) {
    Side right(10, 0, kCapButt), left(-10, 0, kCapButt);
    right.Run({{0, 0}, {100, 0}});
    left.Run({{0, 0}, {100, 0}});
    EXPECT_GT(Area(right.out) * Area(left.out), 0);
}

TEST(RetroSplicer, CornerIsOneLoopWithItsJoin) {
    Side side(10, 0, kCapButt);
    side.Run({{0, 0}, {100, 0}, {100, 100}});  // a left turn: the right side is the outer one
    EXPECT_EQ(side.out.count(StreamCall::kBeginPath), 1);
    // The outer band of a right-angle turn: two 100 by 10 strips less their overlap plus a quarter disc.
    EXPECT_NEAR(std::fabs(Area(side.out)), 2 * 1000 + M_PI * 100 / 4, 5);
}

TEST(RetroSplicer, SideChangeClosesTheChunkWithButtEnds) {
    RecordingStream out;
    TOffsetFilter filter(nullptr, 10, 0.1, false, true, kJoinRound, kCapSquare, 4, 0, 0, 1.0, true, false);
    TRetroSplicer splicer(nullptr, &filter, 10, kCapSquare, nullptr, &out);
    // Drive the splicer as the filter would: source point (0, 0) to (100, 0), offset on both sides of it.
    filter.setLastSource({0, 0}, 2);
    splicer.BeginPath(0, -10);
    splicer.Lineto(50, -10, 16);
    EXPECT_TRUE(splicer.ChunkOpen());
    EXPECT_EQ(splicer.Side(), 1);
    // A reversed piece: the chunk of the positive side is closed and played out; a reversed chunk needs a map.
    EXPECT_THROW(
        {
            splicer.Lineto(60, -10, 16 | 1);
            splicer.EmitChunk(true, splicer.LastTag(), splicer.Side() < 0);
        },
        CSSException);
    EXPECT_EQ(out.count(StreamCall::kBeginPath), 1);
    // Its end is butt: nothing sticks out past x = 50.
    EXPECT_LE(DrawnBox(out).x1, 50 + 1e-9);
    EXPECT_NEAR(DrawnBox(out).x0, -10, 1e-9);  // the path's start has the real cap
}

TEST(RetroSplicer, ReversedChunksGoIntoTheMapAndTheRestToTheStream) {
    OffsetParams params = testing::JobParams(kOffsetStroke, 10, 0, kCapButt);
    testing::OffsetJob job(params, 0, -100, 100, 0);
    auto* object = static_cast<TOffsetObjIntrnl*>(job.object.get());
    RecordingStream out;
    TSplicedLoops loops;
    TPlnrMap* map = object->AllocPM();
    {
        std::unique_ptr<TOffsetFilter> filter = GetOffsetFilter(params, nullptr, false);
        TRetroSplicer splicer(object, filter.get(), 0, kCapButt, map, &out, &loops);
        filter->SetNext(&splicer);
        // A right turn: the right side is the inner one, where the join runs on the reversed side.
        filter->BeginPath(job.X(0), job.Y(0));
        filter->Lineto(job.X(100), job.Y(0), 16);
        filter->Lineto(job.X(100), job.Y(-100), 16);
        splicer.EmitChunk(true, splicer.LastTag(), splicer.Side() < 0);
    }
    EXPECT_FALSE(loops.objects.empty());
    EXPECT_EQ(loops.objects.size(), loops.paths.size());
    EXPECT_GE(out.count(StreamCall::kBeginPath), 1);
    EXPECT_EQ(PlnrGetErrorStatus(object->Planarizer()), 0);
    // The reversed loops are closed paths of the offset object's store, filled, non-zero.
    for (const auto& wrapper : loops.objects) {
        EXPECT_EQ(wrapper->fillRule, 1);
        EXPECT_EQ(wrapper->insideColor, kOffsetColorFilled);
        ASSERT_NE(wrapper->firstPath, nullptr);
        EXPECT_TRUE(wrapper->firstPath->closed);
    }
    map->Delete();
}

}  // namespace
}  // namespace offsetpath
