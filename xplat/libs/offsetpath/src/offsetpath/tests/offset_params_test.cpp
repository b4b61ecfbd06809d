/*
 * Pins down how OffsetParams derives its working values from the constructor's arguments and how
 * Scale later changes them. Make fills in the arguments that the tests do not vary, so each test
 * sets just the style, distances, flag, scale or tolerance it is about. The last test checks the
 * mapping from winding rules to fill rules on its own.
 */
#include <gtest/gtest.h>

#include "xplat/libs/offsetpath/src/offsetpath/offset_params.h"

namespace offsetpath {
namespace {

OffsetParams Make(TGMOffsetPathStyle style, float offset1, float offset2, unsigned flag, double scale = 1.0,
                  float areaTolerance = 0) {
    return OffsetParams(style, offset1, offset2, kCapRound, kJoinRound, 4.0f, VNMOffsetWNRule(1), 0.5f, -3.0f, flag,
                        0.25f, nullptr, 0, scale, false, areaTolerance, true);
}

TEST(OffsetParams, ConstructionScalesLengths) {
    OffsetParams p = Make(kOffsetArea, 2.5f, 1.0f, 0, 4.0);
    EXPECT_FLOAT_EQ(p.offset1, 10.0f);
    EXPECT_FLOAT_EQ(p.offset2, 4.0f);
    EXPECT_FLOAT_EQ(p.joinRadius, 12.0f);  // |joinRadius| times the scale
    // 0.25 * 4 = 1 stays below 2: construction does not apply the lower limit that Scale does.
    EXPECT_FLOAT_EQ(p.flatness, 1.0f);
    EXPECT_FLOAT_EQ(p.unitLength, 4.0f);
    // The miter limit and the join minimum keep the values passed in, unlike the lengths above.
    EXPECT_FLOAT_EQ(p.miterLimit, 4.0f);
    EXPECT_FLOAT_EQ(p.joinMinimum, 0.5f);
    EXPECT_EQ(p.unionMode, 2);
    EXPECT_EQ(p.secondUnionMode, 2);
    EXPECT_EQ(p.status, 0);
    EXPECT_EQ(p.dash.count, 0u);
    EXPECT_EQ(p.dash.lengths, nullptr);
    EXPECT_EQ(p.dash.cap, kCapRound);
    EXPECT_TRUE(p.filterFlag);
    EXPECT_FALSE(p.dropTaggedRegions);
}

// For strokes with the flag set, the fraction rises in steps with the distance: 50 still gives
// 0.1, and 50.0001 already 0.2. The second distance counts too, and its sign does not. A nonzero
// area tolerance replaces 0.1 for the area style but not for open paths. Without the flag the
// result is 2.0 whatever the rest.
TEST(OffsetParams, TaggedFraction) {
    struct Case {
        TGMOffsetPathStyle style;
        float offset1, offset2;
        unsigned flag;
        float areaTolerance;
        float expected;
    };
    const Case cases[] = {
        {kOffsetStroke, 50, 0, 1, 0, 0.1f},      {kOffsetStroke, 50.0001f, 0, 1, 0, 0.2f},
        {kOffsetStroke, 300, 0, 1, 0, 0.275f},   {kOffsetStroke, 300.5f, 0, 1, 0, 0.450000018f},
        {kOffsetStroke, 0, -120, 1, 0, 0.275f},  {kOffsetArea, 500, 0, 1, 0, 0.1f},
        {kOffsetArea, 5, 0, 1, 0.3f, 0.3f},      {kOffsetOpenPath, 5, 0, 1, 0.3f, 0.1f},
        {kOffsetStroke, 500, 0, 0, 0, 2.0f},     {kOffsetArea, 5, 0, 0, 0.3f, 2.0f},
    };
    for (const auto& c : cases) {
        OffsetParams p = Make(c.style, c.offset1, c.offset2, c.flag, 1.0, c.areaTolerance);
        EXPECT_EQ(p.taggedFraction, c.expected) << c.style << " " << c.offset1 << " " << c.flag;
        EXPECT_EQ(p.dropTaggedRegions, c.flag != 0);
    }
}

TEST(OffsetParams, NonNegative) {
    EXPECT_TRUE(Make(kOffsetArea, 1, 0, 0).nonNegative);
    EXPECT_TRUE(Make(kOffsetStroke, 1, 2, 0).nonNegative);
    EXPECT_FALSE(Make(kOffsetArea, -1, 0, 0).nonNegative);
    EXPECT_FALSE(Make(kOffsetStroke, 1, -2, 0).nonNegative);
    // The open path style gives false even when both distances are positive.
    EXPECT_FALSE(Make(kOffsetOpenPath, 1, 1, 0).nonNegative);
}

TEST(OffsetParams, RescaleIsRelativeAndKeepsFlatnessAtLeastTwo) {
    float dashes[2] = {3, 1};
    OffsetParams p = Make(kOffsetArea, 2, 1, 0);
    p.dash.count = 2;
    // The lengths are held by pointer, so Scale rewrites the caller's array in place.
    p.dash.lengths = dashes;
    p.dash.phase = 0.5f;
    p.Scale(10);
    EXPECT_DOUBLE_EQ(p.scale, 10);
    EXPECT_FLOAT_EQ(p.offset1, 20);
    EXPECT_FLOAT_EQ(p.offset2, 10);
    EXPECT_FLOAT_EQ(p.joinRadius, 30);
    EXPECT_FLOAT_EQ(p.unitLength, 10);
    EXPECT_FLOAT_EQ(p.flatness, 2.5f);
    EXPECT_FLOAT_EQ(dashes[0], 30);
    EXPECT_FLOAT_EQ(dashes[1], 10);
    EXPECT_FLOAT_EQ(p.dash.phase, 5);

    // The copy shares the dash array with p, so any ratio other than 1 here would scale those
    // lengths a second time.
    OffsetParams again = p;
    again.Scale(10);  // ratio 1: nothing changes
    EXPECT_EQ(again.offset1, p.offset1);
    EXPECT_EQ(again.flatness, p.flatness);
    EXPECT_FLOAT_EQ(dashes[0], 30);

    // The ratio is 1 / 10: offset1 goes from 20 back to 2, while flatness, 2.5 * 0.1 = 0.25, is
    // raised to 2.
    p.Scale(1);  // flatness would drop to 0.25
    EXPECT_FLOAT_EQ(p.flatness, 2.0f);
    EXPECT_FLOAT_EQ(p.offset1, 2);
}

TEST(OffsetParams, WindingRuleToFillRule) {
    const int expected[8] = {2, 2, 2, 1, 3, 4, 2, 2};
    for (int rule = 0; rule < 8; ++rule) EXPECT_EQ(WindingRuleToFillRule(VNMOffsetWNRule(rule)), expected[rule]) << rule;
}

}  // namespace
}  // namespace offsetpath
