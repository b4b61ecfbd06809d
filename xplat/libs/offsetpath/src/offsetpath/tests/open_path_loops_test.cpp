#include <gtest/gtest.h>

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

constexpr double kNear = 0.02;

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
    EXPECT_NEAR(o.points.front().x, 0, kNear);
    EXPECT_NEAR(o.points.front().y, -5, kNear);
    EXPECT_NEAR(o.points.back().x, 95, kNear);
    EXPECT_NEAR(o.points.back().y, -100, kNear);
    // Nothing of the loop is left past the corner.
    EXPECT_LT(o.MaxX(), 95 + kNear);
    EXPECT_LT(o.MaxY(), -5 + kNear);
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
    EXPECT_NEAR(o.MinX(), 5, kNear);
    EXPECT_NEAR(o.MaxX(), 95, kNear);
    EXPECT_NEAR(o.MinY(), 5, kNear);
    EXPECT_NEAR(o.MaxY(), 95, kNear);
    EXPECT_NEAR(std::fabs(o.Area()), 90 * 90, 1.0);
}

}  // namespace
}  // namespace offsetpath
