/*
 * Feeds a 10 by 10 square through TOffsetArea and measures the one outline that reaches
 * OffsetResult through its segment and end-fill callbacks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "xplat/libs/offsetpath/src/offsetpath/api/offset_callbacks.h"
#include "xplat/libs/offsetpath/src/offsetpath/offset_area.h"
#include "xplat/libs/offsetpath/src/offsetpath/offset_object.h"
#include "xplat/libs/offsetpath/src/offsetpath/tests/offset_result.h"

namespace offsetpath {
namespace {

// Without merging and clean-up the job is the offset filter alone: a square grown by 1 gets its sides moved
// out and round joins at the corners.
TEST(AreaOffset, RawOffsetOfASquareHasRoundCorners) {
    OffsetParams params(kOffsetArea, 1, 0, kCapRound, kJoinRound, 0, static_cast<VNMOffsetWNRule>(2), 0, 0, 0, 0.1f,
                        nullptr, 1, 1.0, false, 0.1f, false);
    testing::OffsetResult result;
    const float box[4] = {0, 0, 10, 10};
    auto object = TOffsetObject::MakeOffsetObj(offsetAlloc, offsetFree, nullptr, 0, params, 2, box,
                                               &testing::OffsetResult::Segment, &testing::OffsetResult::EndFill, &result);
    ASSERT_NE(object, nullptr);
    auto* intrnl = dynamic_cast<TOffsetObjIntrnl*>(object.get());
    ASSERT_NE(intrnl, nullptr);
    TOffsetArea area(intrnl);
    area.SetRunOnEndFill(true);
    const double s = object->Scale();
    area.BeginFill();
    // Input coordinates are relative to the box centre and multiplied by the scale, so corner (0,
    // 0) goes in as (-5s, -5s); results are checked in the box's own units.
    area.BeginPath(-5 * s, -5 * s);
    area.Lineto(5 * s, -5 * s, 16);
    area.Lineto(5 * s, 5 * s, 32);
    area.Lineto(-5 * s, 5 * s, 48);
    // Only three sides were drawn; closing the path supplies the fourth.
    area.EndPath(1, 64);
    area.EndFill();
    ASSERT_EQ(result.outlines.size(), 1u);
    const testing::Outline& o = result.outlines[0];
    EXPECT_GE(o.curves, 4);
    float x0 = 1e9f, x1 = -1e9f;
    // Points are stored as x, y pairs, so a step of 2 visits the x values alone.
    for (size_t i = 0; i < o.points.size(); i += 2) {
        x0 = std::min(x0, o.points[i]);
        x1 = std::max(x1, o.points[i]);
    }
    EXPECT_NEAR(x0, -1, 1e-3);
    EXPECT_NEAR(x1, 11, 1e-3);
    // Each corner of the 12 by 12 square loses 1 - pi/4 to its round join, leaving about 143.14;
    // fabs makes the check independent of direction.
    EXPECT_NEAR(std::fabs(o.area()), 144 - (4 - M_PI), 0.05);
}

}  // namespace
}  // namespace offsetpath
