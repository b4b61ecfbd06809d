/*
 * Sends paths through the stream classes into stored path objects and checks what is kept, how
 * paths are closed and tagged, and how they are read or replayed. Most tests build a Store, draw
 * on its stream, and call Take to get an object whose paths form a linked list and whose segments
 * form a ring. Later tests cover the result stream that maps coordinates back for a callback, the
 * progress helpers, and the integer store used with a planarizer. Tags are mostly multiples of 16,
 * so that each segment can be told apart after it has been stored.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "xplat/libs/offsetpath/src/offsetpath/path_store.h"
#include "xplat/libs/offsetpath/src/offsetpath/stream_to_callback.h"
#include "xplat/libs/offsetpath/src/offsetpath/stream_to_dbl_user_geom.h"
#include "xplat/libs/offsetpath/src/offsetpath/tests/recording_stream.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/user_geometry.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"

namespace offsetpath {
namespace {

using testing::RecordingStream;
using testing::StreamCall;

// The stream is built on the adapter's address, so adapter must stay declared first: members are
// constructed in that order and destroyed in reverse. Note that the stream takes degenerate before
// the two flags, unlike this constructor.
struct Store {
    explicit Store(bool closeOpen = true, bool markClosed = true, float degenerate = 0)
        : stream(&adapter, degenerate, closeOpen, markClosed) {}
    // Passes ownership of the finished object to the caller. It may be called again, and then
    // gives a further object with a higher zNum.
    std::unique_ptr<TUserObjD> Take() { return stream.GetObj(2, nullptr, nullptr); }

    TDblGeomProcs adapter;
    TStrmToDblUserGeom stream;
};

// The pointers are borrowed from the object and are good only while it lives.
std::vector<const TUserPathD*> Paths(const TUserObjD& object) {
    std::vector<const TUserPathD*> out;
    for (const TUserPathD* p = object.firstPath; p; p = p->next) out.push_back(p);
    return out;
}

TEST(PathStore, LineToTheCurrentPointIsDropped) {
    Store s;
    s.stream.BeginPath(0, 0);
    s.stream.Lineto(10, 0, 16);
    s.stream.Lineto(10, 0, 32);
    s.stream.Lineto(10, 10, 48);
    auto obj = s.Take();
    ASSERT_EQ(Paths(*obj).size(), 1u);
    // two segments, and the closing line back to the start
    EXPECT_EQ(obj->firstPath->CountSegs(), 3);
}

// The one line has no length and is dropped, which leaves the path without segments, and such a
// path must not show up in the object.
TEST(PathStore, ZeroLengthSubpathLeavesNothingWithoutDegenerateLength) {
    Store s;
    s.stream.BeginPath(5, 5);
    s.stream.Lineto(5, 5, 16);
    auto obj = s.Take();
    EXPECT_EQ(obj->firstPath, nullptr);
}

TEST(PathStore, ZeroLengthSubpathBecomesOneSegmentAlongXWithDegenerateLength) {
    Store s(false, true, 0.25f);
    s.stream.BeginPath(5, 5);
    s.stream.Lineto(5, 5, 16);
    s.stream.EndPath(0, 0);
    auto obj = s.Take();
    ASSERT_NE(obj->firstPath, nullptr);
    const TUserPathD* path = obj->firstPath;
    ASSERT_EQ(path->CountSegs(), 1);
    EXPECT_FALSE(path->last->IsCurve());
    // The dot at x = 5 is stretched by the degenerate length 0.25. It keeps its y and takes the
    // tag of the line that was dropped.
    EXPECT_DOUBLE_EQ(path->last->x, 5.25);
    EXPECT_DOUBLE_EQ(path->last->y, 5);
    EXPECT_EQ(path->last->tag, 16);
}

TEST(PathStore, DotRememberedForAnAbandonedStartDoesNotMoveToTheNextPath) {
    Store s(false, true, 0.25f);
    s.stream.BeginPath(5, 5);
    s.stream.Lineto(5, 5, 16);
    s.stream.BeginPath(100, 100);  // the empty path is reused for the new start
    s.stream.EndPath(0, 0);
    auto obj = s.Take();
    // Had the dot survived the second BeginPath, a segment from (100, 100) to (100.25, 100) would
    // be found here.
    EXPECT_EQ(obj->firstPath, nullptr);
}

TEST(PathStore, StraightCurveIsStoredAsALine) {
    Store s;
    s.stream.BeginPath(0, 0);
    // Both controls coincide with the ends, so the curve runs along its chord. The next curve also
    // has a control on its start, but its other one, (12, 5), is off the chord, so it must stay a
    // curve.
    s.stream.Curveto(0, 0, 10, 0, 10, 0, 16);
    s.stream.Curveto(10, 0, 12, 5, 10, 10, 32);
    auto obj = s.Take();
    const TUserPathD* path = obj->firstPath;
    ASSERT_NE(path, nullptr);
    EXPECT_FALSE(path->First()->IsCurve());
    EXPECT_TRUE(path->First()->next->IsCurve());
}

struct CloseCase {
    const char* name;
    int endKind;  // 0 BeginPath ends it, 1 EndPath(1, t), 2 EndPath(0, t)
    int expectedTag;
};

class ClosingTag : public ::testing::TestWithParam<CloseCase> {};

// Two lines are drawn, so the third segment is the closing line that the store adds from (10, 10)
// to (0, 0). Its tag is 0 when BeginPath or a closed EndPath ends the path; the tag given to
// EndPath is used when the path was ended as open.
TEST_P(ClosingTag, OpenPathIsClosedWithTheRightTag) {
    const CloseCase& c = GetParam();
    Store s;
    s.stream.BeginPath(0, 0);
    s.stream.Lineto(10, 0, 16);
    s.stream.Lineto(10, 10, 32);
    if (c.endKind == 0) s.stream.BeginPath(50, 50);
    if (c.endKind == 1) s.stream.EndPath(1, 64);
    if (c.endKind == 2) s.stream.EndPath(0, 64);
    auto obj = s.Take();
    const TUserPathD* path = obj->firstPath;
    ASSERT_NE(path, nullptr);
    ASSERT_EQ(path->CountSegs(), 3);
    EXPECT_TRUE(path->closed);
    EXPECT_EQ(path->last->x, 0);
    EXPECT_EQ(path->last->y, 0);
    EXPECT_EQ(path->last->tag, c.expectedTag);
}

INSTANTIATE_TEST_SUITE_P(PathStore, ClosingTag,
                         ::testing::Values(CloseCase{"BeginPath", 0, 0}, CloseCase{"ClosedEnd", 1, 0},
                                           CloseCase{"OpenEnd", 2, 64}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PathStore, ClosedEndWithCapBitMarksTheFirstSegment) {
    Store s(false, true);
    s.stream.BeginPath(0, 0);
    s.stream.Lineto(10, 0, 16);
    s.stream.Lineto(0, 0, 32);
    // The path is ended as open, yet its last line came back to the start, so it is marked closed.
    // The cap bit then lands on the first segment, whose own tag was 16.
    s.stream.EndPath(0, 16 | kTagPathEnd);
    auto obj = s.Take();
    ASSERT_NE(obj->firstPath, nullptr);
    EXPECT_TRUE(obj->firstPath->closed);
    EXPECT_EQ(obj->firstPath->First()->tag, 16 | kTagPathEnd);
}

// With both flags off, a path cut short by the next BeginPath stays open, while EndPath(1, 0)
// still closes its path.
TEST(PathStore, OpenPathWithoutClosingStaysOpenUnlessEndedExplicitly) {
    Store s(false, false);
    s.stream.BeginPath(0, 0);
    s.stream.Lineto(10, 0, 16);
    s.stream.BeginPath(20, 0);
    s.stream.Lineto(30, 0, 32);
    s.stream.EndPath(1, 0);
    auto obj = s.Take();
    auto paths = Paths(*obj);
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_FALSE(paths[0]->closed);
    EXPECT_TRUE(paths[1]->closed);
}

TEST(PathStore, SegmentAfterAFinishedPathContinuesFromItsEnd) {
    Store s(false, false);
    s.stream.BeginPath(0, 0);
    s.stream.Lineto(10, 0, 16);
    s.stream.EndPath(0, 0);
    s.stream.Lineto(10, 10, 32);  // implicit move to (10, 0)
    auto obj = s.Take();
    auto paths = Paths(*obj);
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[1]->startX, 10);
    EXPECT_EQ(paths[1]->startY, 0);
}

// No path was ever begun here, so there is no earlier end point from which to make the implicit
// move.
TEST(PathStore, SegmentWithoutAPathFailsAnAssertion) {
    Store s;
    EXPECT_THROW(s.stream.Lineto(1, 1, 16), CSSException);
}

TEST(PathStore, BuilderRefusesAReaderOfAnotherKind) {
    TUserGeomProcs other;
    EXPECT_THROW(TUserGeometryD(&other, 0, true, true), CSSException);
}

// Halves go up and not away from zero: 2.5 gives 3 but -2.5 gives -2, and 2.4999 gives 2.
// GetCurvePoints returns 1 for a line, and only its end point, e and f, is looked at.
TEST(PathStore, ReaderRoundsHalfUp) {
    Store s;
    s.stream.BeginPath(2.5, -2.5);
    s.stream.Lineto(-2.5, 2.4999, 16);
    s.stream.Lineto(7.5, 7.5, 32);
    auto obj = s.Take();
    int x = 0, y = 0;
    s.adapter.GetStartPoint(obj->firstPath, x, y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, -2);
    int a, b, c, d, e, f;
    EXPECT_EQ(s.adapter.GetCurvePoints(obj->firstPath->First(), a, b, c, d, e, f), 1);
    EXPECT_EQ(e, -2);
    EXPECT_EQ(f, 2);
    // the first segment starts where the ring's last one ends: the closing line's end, the start
    s.adapter.GetCurveStart(obj->firstPath->First(), x, y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, -2);
}

// An object stays tied to the reader it was built with: a second reader of the same class must
// refuse it, even though it could make sense of the layout.
TEST(PathStore, ReaderRefusesAnotherReadersObject) {
    Store s;
    TDblGeomProcs other;
    s.stream.BeginPath(0, 0);
    s.stream.Lineto(1, 0, 16);
    s.stream.Lineto(1, 1, 32);
    auto obj = s.Take();
    EXPECT_NO_THROW(s.adapter.GetObjFillType(obj.get()));
    EXPECT_THROW(other.GetObjFillType(obj.get()), CSSException);
}

TEST(PathStore, ObjectsGetIncreasingZNumbers) {
    Store s;
    auto first = s.Take();
    auto second = s.Take();
    EXPECT_LT(first->zNum, second->zNum);
}

TEST(PathStore, ReplayOfAClosedPathEndsItWithTheFirstTag) {
    Store s;
    s.stream.BeginPath(0, 0);
    s.stream.Lineto(10, 0, 16);
    s.stream.Curveto(12, 3, 12, 7, 10, 10, 32);
    s.stream.EndPath(1, 0);
    auto obj = s.Take();
    RecordingStream out;
    PlayObjToStream(obj.get(), &out);
    ASSERT_EQ(out.calls.size(), 6u);
    EXPECT_EQ(out.calls[0].kind, StreamCall::kBeginPath);
    EXPECT_EQ(out.calls[1].kind, StreamCall::kLine);
    EXPECT_EQ(out.calls[2].kind, StreamCall::kCurve);
    EXPECT_EQ(out.calls[3].kind, StreamCall::kLine);  // the closing line, tag 0
    EXPECT_EQ(out.calls[3].tag, 0);
    EXPECT_EQ(out.calls[4].kind, StreamCall::kEndPath);
    EXPECT_EQ(out.calls[4].closed, 1);
    // The end call carries the tag of the first segment, 16, and not the 0 that was passed to
    // EndPath.
    EXPECT_EQ(out.calls[4].tag, 16);
    EXPECT_EQ(out.calls[5].kind, StreamCall::kEndFill);

    // With the last argument true, one of the two lines is gone from the replay and a single end
    // call still closes the path.
    RecordingStream tagged;
    PlayPathToStream(obj->firstPath, &tagged, true);
    EXPECT_EQ(tagged.count(StreamCall::kLine), 1);
    EXPECT_EQ(tagged.count(StreamCall::kEndPath), 1);
}

// Walking back from (0, 0), the last line comes first and leads to (10, 10) with its own tag 48.
// The curve swaps its controls, (12, 7) before (12, 3), and ends where it used to start, at (10,
// 0).
TEST(PathStore, ReverseReplayRunsTheSegmentsBackwards) {
    Store s;
    s.stream.BeginPath(0, 0);
    s.stream.Lineto(10, 0, 16);
    s.stream.Curveto(12, 3, 12, 7, 10, 10, 32);
    s.stream.Lineto(0, 0, 48);
    auto obj = s.Take();
    RecordingStream out;
    PlayObjToStreamInReverse(obj.get(), &out);
    ASSERT_EQ(out.calls.size(), 5u);
    EXPECT_EQ(out.calls[1].kind, StreamCall::kLine);
    EXPECT_EQ(out.calls[1].p[0].x, 10);
    EXPECT_EQ(out.calls[1].p[0].y, 10);
    EXPECT_EQ(out.calls[1].tag, 48);
    ASSERT_EQ(out.calls[2].kind, StreamCall::kCurve);
    EXPECT_EQ(out.calls[2].p[0].y, 7);
    EXPECT_EQ(out.calls[2].p[1].y, 3);
    EXPECT_EQ(out.calls[2].p[2].x, 10);
    EXPECT_EQ(out.calls[2].p[2].y, 0);
    EXPECT_EQ(out.calls[3].p[0].x, 0);
    EXPECT_EQ(out.calls[4].kind, StreamCall::kEndFill);
}

// Both paths end at (10, 5), which is what allows the joining. The curve of b is turned round to
// run from there to b's start at (20, 0), and b is left empty because its segments have gone over
// to a.
TEST(PathStore, AppendInReverseContinuesBackToTheOtherStart) {
    TUserPathD a(0, 0), b(20, 0);
    a.Lineto(10, 5, 16);
    b.Curveto(18, 2, 12, 4, 10, 5, 32);
    a.AppendInReverse(b);
    EXPECT_TRUE(b.Empty());
    ASSERT_EQ(a.CountSegs(), 2);
    LongRealPoint pts[4];
    ASSERT_EQ(a.GetFullSegment(pts), 4);
    EXPECT_EQ(pts[0].x, 10);
    EXPECT_EQ(pts[1].x, 12);
    EXPECT_EQ(pts[2].x, 18);
    EXPECT_EQ(pts[3].x, 20);
    EXPECT_EQ(pts[3].y, 0);

    TUserPathD c(0, 0);
    c.Lineto(1, 1, 0);
    TUserPathD d(5, 5);
    d.Lineto(2, 2, 0);
    // The ends (1, 1) and (2, 2) do not meet, so the paths must not be joined.
    EXPECT_THROW(c.AppendInReverse(d), CSSException);
}

TEST(PathStore, FullSegmentAndLengthEstimate) {
    TUserPathD p(0, 0);
    // GetFullSegment describes the path's last segment with its start point included: 2 points for
    // a line, 4 for a curve. On a path without segments it throws.
    LongRealPoint pts[4];
    EXPECT_THROW(p.GetFullSegment(pts), CSSException);
    p.Lineto(3, 4, 16);
    ASSERT_EQ(p.GetFullSegment(pts), 2);
    EXPECT_EQ(pts[0].x, 0);
    EXPECT_EQ(pts[1].y, 4);
    p.Curveto(3, 8, 6, 8, 6, 4, 32);
    // The line counts its true length, 5. The curve counts the length of its control polygon, 4 +
    // 3 + 4, which can't be less than the curve's own length.
    EXPECT_DOUBLE_EQ(p.EstimatePathLen(), 5 + 4 + 3 + 4);
}

// Receives the result through plain function pointers, with the object itself passed as data. One
// call is kept as seven floats, the last being the point type.
struct Callback {
    static int Segment(float a, float b, float c, float d, float e, float f, VNMPointType type, void* data) {
        static_cast<Callback*>(data)->calls.push_back({a, b, c, d, e, f, float(type)});
        return 0;
    }
    static int End(void* data) {
        ++static_cast<Callback*>(data)->fills;
        return 0;
    }
    std::vector<std::vector<float>> calls;
    int fills = 0;
};

TEST(ResultStream, MapsBackAndDropsAPathThatIsOnlyAPoint) {
    Callback cb;
    // Coordinates are halved and then shifted by (100, -100), so (4, 0) arrives as (102, -100) and
    // (0, 4) as (100, -98).
    TStreamToCallBack out(0.5, 100, -100, &Callback::Segment, &Callback::End, &cb);
    out.BeginFill();
    out.BeginPath(2, 2);
    out.Lineto(2, 2, 0);
    out.Curveto(2, 2, 2, 2, 2, 2, 0);
    out.EndPath(1, 0);  // nothing was sent, so no close either
    EXPECT_TRUE(cb.calls.empty());
    out.BeginPath(0, 0);
    out.Lineto(4, 0, 16);
    out.Curveto(4, 2, 2, 4, 0, 4, 32);
    out.EndPath(1, 0);
    out.EndFill();
    ASSERT_EQ(cb.calls.size(), 4u);
    // The expected types run 0 for the move, 1 for the line, 2 for the curve and 3 for the close,
    // which repeats the start point. Places that a type doesn't need are 0.
    EXPECT_EQ(cb.calls[0], (std::vector<float>{100, -100, 0, 0, 0, 0, 0}));
    EXPECT_EQ(cb.calls[1], (std::vector<float>{102, -100, 0, 0, 0, 0, 1}));
    EXPECT_EQ(cb.calls[2], (std::vector<float>{102, -99, 101, -98, 100, -98, 2}));
    EXPECT_EQ(cb.calls[3], (std::vector<float>{100, -100, 0, 0, 0, 0, 3}));
    EXPECT_EQ(cb.fills, 1);
}

TEST(Progress, SubTaskStepsFollowTheDivisorRule) {
    struct Case {
        long steps, divisor, total;
    };
    // The figures fit a divisor of steps / 50 rounded to nearest but at least 1: 74 / 50 = 1.48
    // gives 1, and 75 / 50 = 1.5 gives 2. The total is then steps over divisor, with 37.5 coming
    // out as 38.
    for (Case c : {Case{0, 1, 0}, Case{74, 1, 74}, Case{75, 2, 38}, Case{1000, 20, 50}, Case{100000, 2000, 50}}) {
        SubTaskSteps s = SubTaskStepsFor(c.steps);
        EXPECT_EQ(s.divisor, c.divisor) << c.steps;
        EXPECT_EQ(s.total, c.total) << c.steps;
    }
}

// The subtasks are numbered from 0 in the order they are added, and a fifth is refused. With a
// null parent, Update still works and returns 0.
TEST(Progress, AtMostFourSubTasks) {
    TeeProgress tee(nullptr);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(tee.AddSubTask(0.25f), i);
    EXPECT_THROW(tee.AddSubTask(0.1f), CSSException);
    EXPECT_EQ(tee.Update(), 0);
}

}  // namespace
}  // namespace offsetpath

#include "xplat/libs/offsetpath/src/offsetpath/stream_to_user_geom.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/planarizer.h"

namespace offsetpath {
namespace {

void* HeapAlloc(unsigned long size, void*) { return std::malloc(size); }
void HeapFree(void* p, void*) { std::free(p); }

TEST(IntegerStore, CoordinatesReachThePlanarMapRoundedHalfUp) {
    TPlanarizer* planarizer = MakePlanarizer(nullptr, 0, HeapAlloc, HeapFree, nullptr, 0, 2048, nullptr, nullptr);
    ASSERT_NE(planarizer, nullptr);
    {
        // The inner scope ends the stream's life before the planarizer it was built on is deleted.
        TStrmToUserGeom stream(planarizer);
        stream.BeginPath(2.5, -2.5);
        stream.Lineto(10.49, -2.5, 16);
        stream.Curveto(12, 0, 12, 4, 10.5, 5.5, 32);
        stream.EndPath(0, 48);
        stream.EndFill();
        PlnrObjectStrg* object = stream.Geometry()->GetObj(1, nullptr, nullptr);
        ASSERT_NE(object, nullptr);
        auto* obj = static_cast<TUserObj*>(object);
        ASSERT_NE(obj->firstPath, nullptr);
        EXPECT_EQ(obj->firstPath->startX, 3);
        EXPECT_EQ(obj->firstPath->startY, -2);
        // The segments form a ring, so the one after the last is the first.
        const TUserSeg* first = obj->firstPath->last->next;
        int x, y;
        first->EndPoint(x, y);
        EXPECT_EQ(x, 10);
        EXPECT_EQ(y, -2);
        first->next->EndPoint(x, y);
        // Halves go up here too: (10.5, 5.5) gives (11, 6), while the 10.49 of the line before
        // gives 10.
        EXPECT_EQ(x, 11);
        EXPECT_EQ(y, 6);
    }
    planarizer->DeleteMe();
}

}  // namespace
}  // namespace offsetpath
