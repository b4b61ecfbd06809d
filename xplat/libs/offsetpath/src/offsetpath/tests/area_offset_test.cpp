/*
 * Runs the area offset from end to end: squares enter through the object's entry stream, and the
 * client callbacks gather outlines and call counts in an OffsetResult. The tests compare these
 * with areas and counts worked out by hand in the squares' own units.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "xplat/libs/offsetpath/src/offsetpath/api/offset_callbacks.h"
#include "xplat/libs/offsetpath/src/offsetpath/geometry_stream.h"
#include "xplat/libs/offsetpath/src/offsetpath/offset_area.h"
#include "xplat/libs/offsetpath/src/offsetpath/offset_object.h"
#include "xplat/libs/offsetpath/src/offsetpath/offset_params.h"
#include "xplat/libs/offsetpath/src/offsetpath/tests/offset_result.h"

namespace offsetpath {
namespace {

using testing::OffsetResult;

// The flag reverses the order of the corners, so a square can wind against the one around it.
struct Square {
    float x0, y0, x1, y1;
    bool clockwise = false;
};

// Runs an area offset of the squares the way the facade does, with the given winding rule.
OffsetResult RunAreaOffset(const std::vector<Square>& squares, float offset, int windingRule = 2) {
    OffsetParams params(kOffsetArea, offset, 0, kCapRound, kJoinRound, 0, static_cast<VNMOffsetWNRule>(windingRule),
                        0, 0, 0, 0.1f, nullptr, 0, 1.0, false, 0.1f, false);
    OffsetResult result;
    // Starts inside out so that the first square sets all four sides. Without squares it would
    // stay that way, hence the reset to zero below.
    float box[4] = {1e9f, 1e9f, -1e9f, -1e9f};
    for (const Square& s : squares) {
        box[0] = std::min(box[0], s.x0);
        box[1] = std::min(box[1], s.y0);
        box[2] = std::max(box[2], s.x1);
        box[3] = std::max(box[3], s.y1);
    }
    if (squares.empty()) box[0] = box[1] = box[2] = box[3] = 0;
    auto object = TOffsetObject::MakeOffsetObj(offsetAlloc, offsetFree, nullptr, 0, params, 2, box,
                                               &OffsetResult::Segment, &OffsetResult::EndFill, &result);
    // The early return keeps a failed creation a test failure instead of a null dereference.
    EXPECT_NE(object, nullptr);
    if (!object) return result;
    const double scale = object->Scale();
    const double cx = object->XOffset(), cy = object->YOffset();
    // Moves the input into the object's scaled space. The result stream maps back to client units,
    // so the expected values need no scaling.
    auto X = [&](float x) { return (x - cx) * scale; };
    auto Y = [&](float y) { return (y - cy) * scale; };
    std::unique_ptr<TGeometryStream> entry = object->GetAreaOffsetFilter();
    entry->BeginFill();
    // Steps of 16 give each segment a tag of its own and leave the low four bits clear; the first
    // line gets 32.
    long tag = 16;
    for (const Square& s : squares) {
        entry->BeginPath(X(s.x0), Y(s.y0));
        if (s.clockwise) {
            entry->Lineto(X(s.x0), Y(s.y1), tag += 16);
            entry->Lineto(X(s.x1), Y(s.y1), tag += 16);
            entry->Lineto(X(s.x1), Y(s.y0), tag += 16);
        } else {
            entry->Lineto(X(s.x1), Y(s.y0), tag += 16);
            entry->Lineto(X(s.x1), Y(s.y1), tag += 16);
            entry->Lineto(X(s.x0), Y(s.y1), tag += 16);
        }
    }
    // Only the last square is ended explicitly; the earlier ones are ended by the next BeginPath.
    // Three lines are sent per square, and the fourth side comes from closing the path.
    entry->EndPath(1, tag);
    entry->EndFill();
    return result;
}

// Winding rule indices: 2 is even-odd (the facade's), 3 non-zero, 4 positive.
TEST(AreaOffset, OffsetZeroMergesOverlappingOutlinesIntoOneRegion) {
    // Two areas of 100 less the shared 5 by 5 corner: 200 - 25 = 175.
    OffsetResult r = RunAreaOffset({{0, 0, 10, 10}, {5, 5, 15, 15}}, 0, 3);
    ASSERT_EQ(r.outlines.size(), 1u);
    EXPECT_NEAR(std::fabs(r.outlines[0].area()), 175, 0.01);
}

TEST(AreaOffset, OffsetZeroUnderEvenOddDropsTheOverlap) {
    // The shared 25 is lost from both squares, leaving two L shapes of 75 each.
    OffsetResult r = RunAreaOffset({{0, 0, 10, 10}, {5, 5, 15, 15}}, 0, 2);
    ASSERT_EQ(r.outlines.size(), 2u);
    EXPECT_NEAR(std::fabs(r.outlines[0].area()) + std::fabs(r.outlines[1].area()), 150, 0.01);
}

TEST(AreaOffset, OffsetZeroKeepsSeparateOutlinesSeparate) {
    OffsetResult r = RunAreaOffset({{0, 0, 10, 10}, {20, 0, 30, 10}}, 0);
    EXPECT_EQ(r.outlines.size(), 2u);
}

TEST(AreaOffset, AllInsideOfTheOffsetIsOneRegionAndSoOneFill) {
    OffsetResult r = RunAreaOffset({{0, 0, 10, 10}, {20, 0, 30, 10}}, 1);
    EXPECT_EQ(r.outlines.size(), 2u);
    EXPECT_EQ(r.fills, 1);
    EXPECT_EQ(r.closes, 2);
}

TEST(AreaOffset, EvenOddNestedSquaresMakeARing) {
    OffsetResult r = RunAreaOffset({{0, 0, 30, 30}, {10, 10, 20, 20}}, 0, 2);
    ASSERT_EQ(r.outlines.size(), 2u);
    // The areas are signed, so a hole running the other way subtracts: 900 - 100 = 800. Equal
    // directions would give 1000.
    EXPECT_NEAR(std::fabs(r.totalArea()), 800, 0.01) << "outer and hole run opposite ways";
    EXPECT_NEAR(std::fabs(r.outlines[0].area()) + std::fabs(r.outlines[1].area()), 900 + 100, 0.01);
}

TEST(AreaOffset, PositiveWindingNestedSquaresOfOneOrientationMakeTheOuterSquare) {
    // The inner square has winding 2 and the outer 1. Both are positive, so no boundary remains
    // between them.
    OffsetResult r = RunAreaOffset({{0, 0, 30, 30}, {10, 10, 20, 20}}, 0, 4);
    ASSERT_EQ(r.outlines.size(), 1u);
    EXPECT_NEAR(std::fabs(r.outlines[0].area()), 900, 0.01);
}

TEST(AreaOffset, GrowingTwoNearbySquaresMergesThem) {
    // 2 units apart, each grown by 1.5: they overlap and come back as one outline
    OffsetResult r = RunAreaOffset({{0, 0, 10, 10}, {12, 0, 22, 10}}, 1.5f);
    ASSERT_EQ(r.outlines.size(), 1u);
    EXPECT_EQ(r.fills, 1);
}

TEST(AreaOffset, RingGrownStaysARingWithASmallerHole) {
    OffsetResult r = RunAreaOffset({{0, 0, 30, 30}, {10, 10, 20, 20, true}}, 1);
    ASSERT_EQ(r.outlines.size(), 2u);
    double a = std::fabs(r.outlines[0].area()), b = std::fabs(r.outlines[1].area());
    double outer = std::max(a, b), hole = std::min(a, b);
    // Each side grows by 1 at both ends, from 30 to 32. Every rounded corner loses 1 - pi/4
    // against a sharp one, 4 - pi or about 0.86 in all, which is more than the tolerance of 0.5,
    // so sharp corners would fail.
    EXPECT_NEAR(outer, 32 * 32 - (4 - M_PI), 0.5);
    // The hole closes in by 1 from each side, from 10 to 8, and its corners stay sharp.
    EXPECT_NEAR(hole, 8 * 8, 0.5);
}

TEST(AreaOffset, ShrinkingASquare) {
    OffsetResult r = RunAreaOffset({{0, 0, 10, 10}}, -1);
    ASSERT_EQ(r.outlines.size(), 1u);
    // Each side loses 1 at both ends: 8 * 8 = 64.
    EXPECT_NEAR(std::fabs(r.outlines[0].area()), 64, 0.1);
}

TEST(AreaOffset, ShrinkingAwayAThinBarLeavesNothing) {
    // The bar is 1 high and would lose 2, so nothing is left.
    OffsetResult r = RunAreaOffset({{0, 0, 10, 1}}, -1);
    EXPECT_TRUE(r.outlines.empty());
}

TEST(AreaOffset, RegionWithABoundaryOfAtMostOneUnitDisappears) {
    // Grown by 0.05, the boundary is 4 * 0.1 plus a full round of radius 0.05, about 0.71 and so
    // below 1. The 0.5 square comes to about 2.31 and stays.
    OffsetResult tiny = RunAreaOffset({{0, 0, 0.1f, 0.1f}}, 0.05f);
    EXPECT_TRUE(tiny.outlines.empty());
    OffsetResult small = RunAreaOffset({{0, 0, 0.5f, 0.5f}}, 0.05f);
    EXPECT_EQ(small.outlines.size(), 1u);
}

TEST(AreaOffset, EmptyInputSendsNoSegmentButEndsOneFillAtOffsetZero) {
    // At offset 0 an empty fill still reports its end once. For the grown case only the absence of
    // segments is checked, not the number of fills.
    OffsetResult zero = RunAreaOffset({}, 0);
    EXPECT_EQ(zero.segments, 0);
    EXPECT_EQ(zero.fills, 1);
    OffsetResult grown = RunAreaOffset({}, 2);
    EXPECT_EQ(grown.segments, 0);
}

}  // namespace
}  // namespace offsetpath
