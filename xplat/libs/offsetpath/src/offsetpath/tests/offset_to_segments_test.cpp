/*
 * Feeds paths into TOffsetToSegments through BeginPath, Lineto, Curveto and EndPath, then either
 * reads the stored anchors back by index or replays them with FeedSegsToStrm into a
 * RecordingStream. A segment's flags sit on the anchor it leaves from, while its control points
 * are split between the two anchors it joins. The replay tests check the order of the recorded
 * calls, so a change in when a path is begun or closed shows up here as well as a change in
 * geometry.
 */
#include <gtest/gtest.h>

#include "xplat/libs/offsetpath/src/offsetpath/offset_to_segments.h"
#include "xplat/libs/offsetpath/src/offsetpath/tests/recording_stream.h"

namespace offsetpath {
namespace {

using testing::RecordingStream;
using testing::StreamCall;

TEST(OffsetToSegments, CapacityStartsAt16AndDoubles) {
    TOffsetToSegments store(true, false);
    store.BeginPath(0, 0);
    EXPECT_EQ(store.Capacity(), 16);
    // The start point already takes one place, so these 15 lines fill the 16 exactly and the next
    // line is the one that must grow the store.
    for (int i = 1; i < 16; ++i) store.Lineto(i, 0, 16);
    EXPECT_EQ(store.Capacity(), 16);
    store.Lineto(16, 0, 16);
    EXPECT_EQ(store.Len(), 17);
    EXPECT_EQ(store.Capacity(), 32);
    EXPECT_EQ(store[16].x, 16);
    EXPECT_EQ(store[3].x, 3);
}

TEST(OffsetToSegments, KeepsAnchorsControlsAndFlags) {
    TOffsetToSegments store(true, false);
    store.BeginPath(0, 0);
    store.Lineto(10, 0, 16 | 1);
    store.Curveto(12, 0, 14, 2, 14, 4, 32);
    EXPECT_EQ(store[0].flags, VNPathSegment::kStraight | VNPathSegment::kReversed);
    EXPECT_EQ(store[0].outX, 0);
    EXPECT_EQ(store[1].flags, 0);
    EXPECT_EQ(store[1].outX, 12);
    EXPECT_EQ(store[2].inX, 14);
    EXPECT_EQ(store[2].inY, 2);
    // No segment leaves the last anchor yet, so it carries kNewAnchor instead of a segment's
    // flags.
    EXPECT_EQ(store[2].flags, VNPathSegment::kNewAnchor);

    // With the first constructor argument false, the low tag bit that gave kReversed above leaves
    // no mark.
    TOffsetToSegments plain(false, false);
    plain.BeginPath(0, 0);
    plain.Lineto(10, 0, 1);
    EXPECT_EQ(plain[0].flags, VNPathSegment::kStraight);
}

TEST(OffsetToSegments, ClosingKeepsOrDropsTheRepeatedAnchor) {
    for (bool drop : {false, true}) {
        TOffsetToSegments store(true, drop);
        store.BeginPath(0, 0);
        store.Lineto(10, 0, 16);
        store.Curveto(10, 5, 5, 10, 0, 0, 16 | 1);
        store.EndPath(1, 0);
        EXPECT_TRUE(store.Closed());
        // The closing curve's second control, (5, 10), has to reach the first anchor whether or
        // not the repeated anchor is dropped.
        EXPECT_EQ(store[0].inX, 5);
        EXPECT_EQ(store[0].inY, 10);
        if (drop) {
            EXPECT_EQ(store.Len(), 2);
        } else {
            EXPECT_EQ(store.Len(), 3);
            EXPECT_EQ(store[2].flags, store[0].flags);
        }
    }
}

TEST(OffsetToSegments, NearlyStraightCubicIsSentAsALine) {
    TOffsetToSegments store(true, false);
    store.BeginPath(0, 0);
    // The chord's thirds are (10, 0) and (20, 0), and both controls are off by 0.5 in x and y. The
    // next curve's controls lie 5 above its chord, so it stays a curve.
    store.Curveto(10.5, 0.5, 20.5, -0.5, 30, 0, 16);  // controls within a unit of the thirds
    store.Curveto(40, 5, 50, 5, 60, 0, 16);           // a real curve
    RecordingStream out;
    store.FeedSegsToStrm(&out, store.Len(), false);
    ASSERT_EQ(out.calls.size(), 5u);
    EXPECT_EQ(out.calls[0].kind, StreamCall::kBeginFill);
    EXPECT_EQ(out.calls[1].kind, StreamCall::kBeginPath);
    EXPECT_EQ(out.calls[2].kind, StreamCall::kLine);
    EXPECT_EQ(out.calls[3].kind, StreamCall::kCurve);
    EXPECT_EQ(out.calls[4].kind, StreamCall::kEndFill);
}

TEST(OffsetToSegments, ClosedStoreEndsWithClose) {
    TOffsetToSegments store(true, false);
    store.BeginPath(0, 0);
    store.Lineto(10, 0, 16);
    store.Lineto(10, 10, 16);
    store.Lineto(0, 0, 16);
    store.EndPath(1, 0);
    RecordingStream out;
    store.FeedSegsToStrm(&out, store.Len(), false);
    ASSERT_EQ(out.count(StreamCall::kEndPath), 1);
    EXPECT_EQ(out.calls[out.calls.size() - 2].kind, StreamCall::kEndPath);
    EXPECT_EQ(out.calls[out.calls.size() - 2].closed, 1);
}

TEST(OffsetToSegments, SkippingReversedSegmentsSplitsAndLeavesOpen) {
    TOffsetToSegments store(true, false);
    store.BeginPath(0, 0);
    store.Lineto(10, 0, 16);
    store.Lineto(10, 10, 16 | 1);
    store.Lineto(0, 10, 16);
    store.Lineto(0, 0, 16);
    store.EndPath(1, 0);
    RecordingStream out;
    store.FeedSegsToStrm(&out, store.Len(), true);
    // The second of the four sides is left out: one line before the gap and two after it make two
    // paths and three lines, and with a gap there is nothing to close.
    EXPECT_EQ(out.count(StreamCall::kBeginPath), 2);
    EXPECT_EQ(out.count(StreamCall::kLine), 3);
    EXPECT_EQ(out.count(StreamCall::kEndPath), 0);
}

}  // namespace
}  // namespace offsetpath
