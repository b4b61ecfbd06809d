#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "xplat/libs/offsetpath/src/offsetpath/offset_params.h"
#include "xplat/libs/offsetpath/src/offsetpath/tests/offset_job.h"

namespace offsetpath {
namespace {

using testing::JobParams;
using testing::JobResult;
using testing::OffsetJob;
using testing::OpenPathParams;

constexpr double kLoopNear = 0.02;

TEST(OpenPathOffsetLoops, InnerCornerLoopIsRemoved) {
    OffsetParams params = OpenPathParams(5);
    OffsetJob job(params, 0, -100, 100, 0);
    auto stream = job.object->GetPathOffsetFilter();
    // A right turn: the right side is the inner one, where the raw offset makes a small loop.
    job.Run(stream.get(), {{{0, 0}, {100, 0}, {100, -100}}}, {false});

    const JobResult& r = job.result;
    ASSERT_EQ(r.outlines.size(), 1u);
    const testing::JobOutline& o = r.outlines[0];
    EXPECT_FALSE(o.closed);
    EXPECT_NEAR(o.points.front().x, 0, kLoopNear);
    EXPECT_NEAR(o.points.front().y, -5, kLoopNear);
    EXPECT_NEAR(o.points.back().x, 95, kLoopNear);
    EXPECT_NEAR(o.points.back().y, -100, kLoopNear);
    // Nothing of the loop is left past the corner.
    EXPECT_LT(o.MaxX(), 95 + kLoopNear);
    EXPECT_LT(o.MaxY(), -5 + kLoopNear);
}

TEST(OpenPathOffsetLoops, ClosedSquareShrinksToASharpSquare) {
    OffsetParams params = OpenPathParams(5);
    // Bevelled joins: the loops at the inner corners are straight, and the one at the path's start wraps
    // round its end.
    params.join = kJoinBevel;
    OffsetJob job(params, 0, 0, 100, 100);
    auto stream = job.object->GetPathOffsetFilter();
    // Clockwise with y up: the right side is the inside.
    job.Run(stream.get(), {{{0, 0}, {0, 100}, {100, 100}, {100, 0}}}, {true});

    const JobResult& r = job.result;
    ASSERT_EQ(r.outlines.size(), 1u);
    const testing::JobOutline& o = r.outlines[0];
    EXPECT_TRUE(o.closed);
    EXPECT_NEAR(o.MinX(), 5, kLoopNear);
    EXPECT_NEAR(o.MaxX(), 95, kLoopNear);
    EXPECT_NEAR(o.MinY(), 5, kLoopNear);
    EXPECT_NEAR(o.MaxY(), 95, kLoopNear);
    EXPECT_NEAR(std::fabs(o.Area()), 90 * 90, 1.0);
}

// A U of width 100 offset on its inner side with round joins: each inner corner makes a loop, and
// at half the width the two arms' offsets run along the same line in opposite directions. The
// planar map that finds the loops once put points on that line on the wrong side of it and gave
// up on the path (an internal error); the offset must go through, from one arm's end to the
// other's, inside the U.
TEST(OpenPathOffsetLoops, UShapeInnerOffsetUpToHalfItsWidth) {
    struct Case {
        float offset;
        bool reversed;  // drawn from the left arm, so that the inner side is the left one
    };
    for (Case c : {Case{25, false}, Case{25, true}, Case{49, false}, Case{50, false}, Case{50, true}}) {
        SCOPED_TRACE(::testing::Message() << c.offset << (c.reversed ? " reversed" : ""));
        OffsetParams params = OpenPathParams(c.reversed ? -c.offset : c.offset);
        OffsetJob job(params, 0, 0, 100, 100);
        auto stream = job.object->GetPathOffsetFilter();
        std::vector<LongRealPoint> u = {{100, 100}, {100, 0}, {0, 0}, {0, 100}};
        if (c.reversed) std::reverse(u.begin(), u.end());
        job.Run(stream.get(), {u}, {false});

        EXPECT_EQ(params.status, 0);  // the job works on these very parameters
        const JobResult& r = job.result;
        ASSERT_EQ(r.outlines.size(), 1u);
        const testing::JobOutline& o = r.outlines[0];
        EXPECT_FALSE(o.closed);
        const double startX = c.reversed ? c.offset : 100 - c.offset, endX = 100 - startX;
        EXPECT_NEAR(o.points.front().x, startX, kLoopNear);
        EXPECT_NEAR(o.points.front().y, 100, kLoopNear);
        EXPECT_NEAR(o.points.back().x, endX, kLoopNear);
        EXPECT_NEAR(o.points.back().y, 100, kLoopNear);
        EXPECT_GT(o.MinX(), -kLoopNear);
        EXPECT_LT(o.MaxX(), 100 + kLoopNear);
        EXPECT_GT(o.MinY(), -kLoopNear);
        if (c.offset < 50) {
            // Below half the width the loops go and the offset is the narrower U.
            EXPECT_NEAR(o.MinX(), c.offset, kLoopNear);
            EXPECT_NEAR(o.MaxX(), 100 - c.offset, kLoopNear);
            EXPECT_NEAR(o.MinY(), c.offset, kLoopNear);
        }
    }
}

}  // namespace
}  // namespace offsetpath
