/*
 * Checks path offsetting at two levels. The first three tests push points through a whole
 * OffsetJob: the filter taken from the job's object receives the path, and the outlines gathered
 * in job.result are compared with hand-worked values. The rest borrow just the object from a job,
 * drive TOffsetOpenPath or TPathOffsetPostProcess directly, and read the calls that reach a
 * RecordingStream.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "xplat/libs/offsetpath/src/offsetpath/offset_object.h"
#include "xplat/libs/offsetpath/src/offsetpath/offset_open_path.h"
#include "xplat/libs/offsetpath/src/offsetpath/path_offset_post_process.h"
#include "xplat/libs/offsetpath/src/offsetpath/tests/offset_job.h"
#include "xplat/libs/offsetpath/src/offsetpath/tests/recording_stream.h"

namespace offsetpath {
namespace {

using testing::JobParams;
using testing::JobResult;
using testing::OffsetJob;
using testing::OpenPathParams;
using testing::RecordingStream;
using testing::StreamCall;

// Small beside the distance of 5 it is used with, so a side left in place or moved the wrong way
// cannot pass.
constexpr double kNear = 0.02;

TEST(OpenPathOffset, StraightPathMovesSideways) {
    OffsetParams params = OpenPathParams(5);
    OffsetJob job(params, 0, 0, 100, 50);
    auto stream = job.object->GetPathOffsetFilter();
    ASSERT_NE(stream, nullptr);
    job.Run(stream.get(), {{{0, 0}, {100, 0}, {100, 50}}}, {false});

    const JobResult& r = job.result;
    ASSERT_EQ(r.outlines.size(), 1u);
    const testing::JobOutline& o = r.outlines[0];
    EXPECT_FALSE(o.closed);  // an open path stays open: no closing segment
    // Positive distances go to the right of the direction of travel; the corner is the outer one, rounded.
    EXPECT_NEAR(o.points.front().x, 0, kNear);
    EXPECT_NEAR(o.points.front().y, -5, kNear);
    EXPECT_NEAR(o.points.back().x, 105, kNear);
    EXPECT_NEAR(o.points.back().y, 50, kNear);
    // A round join of radius 5 about (100, 0) reaches just x = 105 and y = -5, so a corner bulging
    // past the two moved legs would fail.
    EXPECT_NEAR(o.MaxX(), 105, kNear);
    EXPECT_NEAR(o.MinY(), -5, kNear);
}

// The expected area is 10000 for the square, 2000 for four strips of 100 by 5 and about 78.5 for
// four quarter circles, together about 12078.5. Its absolute value is compared, so the direction
// of the result is left open.
TEST(OpenPathOffset, ClosedPathIsOffsetAsClosed) {
    OffsetParams params = OpenPathParams(5);
    OffsetJob job(params, 0, 0, 100, 100);
    auto stream = job.object->GetPathOffsetFilter();
    // Counter-clockwise with y up: the right side is the outside. The store closes the fourth side.
    job.Run(stream.get(), {{{0, 0}, {100, 0}, {100, 100}, {0, 100}}}, {true});

    const JobResult& r = job.result;
    ASSERT_EQ(r.outlines.size(), 1u);
    const testing::JobOutline& o = r.outlines[0];
    EXPECT_TRUE(o.closed);
    EXPECT_NEAR(o.MinX(), -5, kNear);
    EXPECT_NEAR(o.MaxX(), 105, kNear);
    EXPECT_NEAR(o.MinY(), -5, kNear);
    EXPECT_NEAR(o.MaxY(), 105, kNear);
    // Four sides and four round corners, the store's closing side offset once.
    EXPECT_NEAR(std::fabs(o.Area()), 100 * 100 + 4 * 100 * 5 + M_PI * 25, 1.0);
}

struct SmallOffsetCase {
    const char* name;
    float offset;
    bool moved;
};

class SmallOffsets : public ::testing::TestWithParam<SmallOffsetCase> {};

TEST_P(SmallOffsets, DistanceBelowTheFlatnessRunsAsZero) {
    const SmallOffsetCase& c = GetParam();
    OffsetParams params = OpenPathParams(c.offset);
    OffsetJob job(params, 0, 0, 100, 0);
    // Read after the job is built but before the filter is fetched and run, so the later
    // comparison covers just those two steps.
    const float offsetBefore = params.offset1;
    auto stream = job.object->GetPathOffsetFilter();
    job.Run(stream.get(), {{{0, 0}, {100, 0}}}, {false});
    // The parameters passed in are not changed.
    EXPECT_EQ(params.offset1, offsetBefore);

    const JobResult& r = job.result;
    ASSERT_EQ(r.outlines.size(), 1u);
    const double y = r.outlines[0].points.front().y;
    // The input lies on y = 0, so y is the sideways shift. An ignored distance must give exactly
    // 0, while a kept one may go either way.
    if (c.moved) EXPECT_GT(std::fabs(y), 1e-4);
    else EXPECT_EQ(y, 0);
}

// The job's scale makes the flatness at least 2 offset-space units, 2 / scale in input space (the scale is
// about 40000 for this job, so the flatness is 0.05 here).
INSTANTIATE_TEST_SUITE_P(Offsets, SmallOffsets,
                         ::testing::Values(SmallOffsetCase{"belowFlatness", 0.04f, false},
                                           SmallOffsetCase{"negativeBelowFlatness", -0.04f, false},
                                           SmallOffsetCase{"aboveFlatness", 0.06f, true}),
                         [](const ::testing::TestParamInfo<SmallOffsetCase>& info) { return info.param.name; });

TEST(OpenPathOffset, InputIsRoundedToTheGrid) {
    // With a distance of 0 the recorded points show the rounding alone.
    OffsetParams params = OpenPathParams(0);
    OffsetJob job(params, -10, -10, 10, 10);
    // Ownership stays with job.object, so the job must outlive the stream; the declaration order
    // ensures it.
    auto* object = static_cast<TOffsetObjIntrnl*>(job.object.get());
    TOffsetOpenPath stream(object);
    stream.BeginPath(2.5, -2.5);
    stream.Lineto(1000.4, -2.5, 16);
    stream.EndFill();
    RecordingStream out;
    stream.Process(&params, &out);
    ASSERT_GE(out.calls.size(), 3u);
    EXPECT_EQ(out.calls[1].kind, StreamCall::kBeginPath);
    // Halves round upwards, not away from zero: 2.5 becomes 3, but -2.5 becomes -2.
    EXPECT_EQ(out.calls[1].p[0].x, 3);
    EXPECT_EQ(out.calls[1].p[0].y, -2);
    EXPECT_EQ(out.calls[2].p[0].x, 1000);
}

TEST(PathOffsetPostProcess, PathWithoutReversedPiecesIsSentAsReceivedAfterRounding) {
    OffsetParams params = OpenPathParams(5);
    OffsetJob job(params, 0, 0, 100, 100);
    auto* object = static_cast<TOffsetObjIntrnl*>(job.object.get());
    RecordingStream out;
    TPathOffsetPostProcess post(object, &out);
    post.BeginPath(0.4, 0.6);
    post.Lineto(100.2, 0, 2);
    post.Curveto(150, 0, 200, 50, 200.5, 100, 2);
    post.EndFill();
    // The begin, line and curve sit at indexes 1 to 3, with one further call before them and one
    // after.
    ASSERT_EQ(out.calls.size(), 5u);
    EXPECT_EQ(out.calls[1].p[0].x, 0);
    EXPECT_EQ(out.calls[1].p[0].y, 1);
    EXPECT_EQ(out.calls[2].kind, StreamCall::kLine);
    EXPECT_EQ(out.calls[2].p[0].x, 100);
    EXPECT_EQ(out.calls[3].kind, StreamCall::kCurve);
    EXPECT_EQ(out.calls[3].p[2].x, 201);
    EXPECT_EQ(out.count(StreamCall::kEndPath), 0);
}

TEST(PathOffsetPostProcess, FailureStatusIgnoresLaterPaths) {
    OffsetParams params = OpenPathParams(5);
    OffsetJob job(params, 0, 0, 100, 100);
    auto* object = static_cast<TOffsetObjIntrnl*>(job.object.get());
    RecordingStream out;
    TPathOffsetPostProcess post(object, &out);
    // Set after post was built and never handed to it, so the test passes only if the status is
    // read from the caller's params when the path arrives.
    params.status = 2;
    post.BeginPath(0, 0);
    post.Lineto(100, 0, 2);
    post.EndFill();
    EXPECT_TRUE(out.calls.empty());
}

}  // namespace
}  // namespace offsetpath
