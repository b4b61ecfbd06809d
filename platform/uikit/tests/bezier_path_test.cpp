/*
 * Checks rounded-rectangle outlines by asking the finished path for its bounding box and whether
 * chosen points lie inside it, so no test depends on how the curves are split into elements. One
 * test goes through the corner masks; the other covers oversized and zero radii and a null
 * rectangle.
 */
#include <gtest/gtest.h>

#include "platform/uikit/bezier_path.h"

namespace {

bool inside(const cg::Path& p, cg::Point pt) { return p.containsPoint(pt, cg::FillRule::Winding); }

void expectBounds(const cg::Path& p, const cg::Rect& r) {
    const cg::Rect b = p.pathBoundingBox();
    EXPECT_NEAR(b.minX(), r.minX(), 1e-9);
    EXPECT_NEAR(b.minY(), r.minY(), 1e-9);
    EXPECT_NEAR(b.maxX(), r.maxX(), 1e-9);
    EXPECT_NEAR(b.maxY(), r.maxY(), 1e-9);
}

TEST(BezierPath, OnlyTheChosenCornersAreRounded) {
    const cg::Rect r(10, 20, 100, 60);
    const struct {
        unsigned bit;
        // Each point lies 1 in from both sides. For the top left the arc's centre is (30, 40), so
        // {11, 21} is 19·√2 ≈ 26.9 away, beyond the radius of 20.
        cg::Point nearCorner;  // cut off by a radius of 20
    } corners[] = {
        {ui::RectCornerTopLeft, {11, 21}},
        {ui::RectCornerTopRight, {109, 21}},
        {ui::RectCornerBottomLeft, {11, 79}},
        {ui::RectCornerBottomRight, {109, 79}},
    };
    for (unsigned set = 0; set < 16; ++set) {
        const cg::Path path = ui::bezierPathWithRoundedRect(r, set, {20, 20});
        expectBounds(path, r);
        for (const auto& c : corners)
            EXPECT_EQ(inside(path, c.nearCorner), (set & c.bit) == 0) << "set " << set << " bit " << c.bit;
        EXPECT_TRUE(inside(path, {60, 50}));
        EXPECT_TRUE(inside(path, {60, 21})) << "the edges between corners stay straight";
    }
    EXPECT_EQ(ui::bezierPathWithRoundedRect(r, ui::RectCornerAllCorners, {20, 20}),
              ui::bezierPathWithRoundedRect(r, 0xF, {20, 20}));
}

TEST(BezierPath, RadiiAreCappedAtHalfTheSides) {
    // A 40-point-high bar with a radius of 100 becomes a pill: semicircles of radius 20 at both ends.
    const cg::Rect r(0, 0, 200, 40);
    const cg::Path pill = ui::bezierPathWithRoundedRect(r, ui::RectCornerAllCorners, {100, 100});
    expectBounds(pill, r);
    EXPECT_TRUE(inside(pill, {1, 20}));
    // The arc's centre is (20, 20): {3, 3} is about 24 away and falls outside, while {1, 20} is 19
    // away and stays inside.
    EXPECT_FALSE(inside(pill, {3, 3}));
    EXPECT_TRUE(inside(pill, {100, 1}));
    // No radius, and an empty rectangle, give plain outlines.
    EXPECT_TRUE(inside(ui::bezierPathWithRoundedRect(r, ui::RectCornerAllCorners, {0, 0}), {0.5, 0.5}));
    EXPECT_TRUE(ui::bezierPathWithRoundedRect(cg::Rect::null(), ui::RectCornerAllCorners, {5, 5}).isEmpty());
}

}  // namespace
