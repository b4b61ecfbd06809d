/*
 * Checks the plane geometry against numbers worked out by hand: first rectangles, with the special
 * null and infinite ones, then affine transforms. Each test builds its own values and shares no
 * state with the others, so they can run in any order. Results expected to be exact are compared
 * as doubles, while rotations and the inverse, whose arithmetic rounds, get a tolerance of 1e-12.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/graphics/affine_transform.h"
#include "platform/graphics/geometry.h"

namespace cg {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Compares the raw fields rather than minX() or width(), which already standardize, so a result
// left with a negative size fails here.
void expectRect(const Rect& r, double x, double y, double w, double h) {
    EXPECT_DOUBLE_EQ(r.origin.x, x);
    EXPECT_DOUBLE_EQ(r.origin.y, y);
    EXPECT_DOUBLE_EQ(r.size.width, w);
    EXPECT_DOUBLE_EQ(r.size.height, h);
}

TEST(RectTest, NullAndInfiniteRects) {
    EXPECT_TRUE(Rect::null().isNull());
    EXPECT_TRUE(Rect::null().isEmpty());
    EXPECT_FALSE(Rect::null().contains(Point{0, 0}));
    EXPECT_TRUE(Rect::infinite().isInfinite());
    EXPECT_FALSE(Rect::infinite().isNull());
    EXPECT_TRUE(Rect::infinite().contains(Point{1e300, -1e300}));
    EXPECT_TRUE(Rect(0, 0, 0, 5).isEmpty());
    EXPECT_FALSE(Rect(0, 0, 0, 5).isNull());
}

TEST(RectTest, StandardizingNegativeSizes) {
    Rect r(10, 20, -4, -6);
    expectRect(r.standardized(), 6, 14, 4, 6);
    EXPECT_DOUBLE_EQ(r.minX(), 6);
    EXPECT_DOUBLE_EQ(r.maxX(), 10);
    EXPECT_DOUBLE_EQ(r.midY(), 17);
    EXPECT_DOUBLE_EQ(r.width(), 4);
    EXPECT_TRUE(r.equalToRect(Rect(6, 14, 4, 6)));
}

TEST(RectTest, UnionTreatsNullAsNothing) {
    expectRect(Rect(0, 0, 1, 1).unionWith(Rect(5, -2, 1, 1)), 0, -2, 6, 3);
    expectRect(Rect::null().unionWith(Rect(1, 2, 3, 4)), 1, 2, 3, 4);
    expectRect(Rect(1, 2, 3, 4).unionWith(Rect::null()), 1, 2, 3, 4);
    EXPECT_TRUE(Rect::null().unionWith(Rect::null()).isNull());
    EXPECT_TRUE(Rect(0, 0, 1, 1).unionWith(Rect::infinite()).isInfinite());
}

TEST(RectTest, Intersection) {
    struct Case {
        Rect a, b;
        bool null;
        Rect expected;
    } cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, false, {5, 5, 5, 5}},
        {{0, 0, 10, 10}, {20, 0, 5, 5}, true, {}},
        {{0, 0, 10, 10}, {10, 0, 5, 5}, false, {10, 0, 0, 5}},  // sharing an edge
        {{0, 0, 10, 10}, Rect::null(), true, {}},
        {{0, 0, 10, 10}, Rect::infinite(), false, {0, 0, 10, 10}},
        {{10, 10, -10, -10}, {2, 2, 2, 2}, false, {2, 2, 2, 2}},
    };
    for (const Case& c : cases) {
        Rect r = c.a.intersection(c.b);
        EXPECT_EQ(r.isNull(), c.null);
        // The {} in the null rows is only a filler, so it is not compared.
        if (!c.null) {
            EXPECT_TRUE(r.equalToRect(c.expected));
        }
    }
    // Touching edges give an empty but non-null intersection in the table above, yet do not count
    // as intersecting.
    EXPECT_FALSE(Rect(0, 0, 10, 10).intersects(Rect(10, 0, 5, 5)));
    EXPECT_TRUE(Rect(0, 0, 10, 10).intersects(Rect(9, 0, 5, 5)));
}

TEST(RectTest, InsetOffsetIntegral) {
    expectRect(Rect(0, 0, 10, 10).insetBy(2, 3), 2, 3, 6, 4);
    expectRect(Rect(0, 0, 10, 10).insetBy(-1, -1), -1, -1, 12, 12);
    // Taking 6 from both sides of a width of 10 would leave -2, which must give the null
    // rectangle, not a negative size.
    EXPECT_TRUE(Rect(0, 0, 10, 10).insetBy(6, 0).isNull());
    expectRect(Rect(1, 1, 2, 2).offsetBy(3, -1), 4, 0, 2, 2);
    // Rounds outwards: x runs from 0.5 to 1.7 and becomes 0 to 2, y runs from -0.5 to 0.6 and
    // becomes -1 to 1.
    expectRect(Rect(0.5, -0.5, 1.2, 1.1).integral(), 0, -1, 2, 2);
    expectRect(Rect(1, 2, 3, 4).integral(), 1, 2, 3, 4);
    EXPECT_TRUE(Rect::null().integral().isNull());
}

TEST(RectTest, ContainmentIsHalfOpen) {
    Rect r(0, 0, 10, 10);
    EXPECT_TRUE(r.contains(Point{0, 0}));
    EXPECT_TRUE(r.contains(Point{9.99, 9.99}));
    EXPECT_FALSE(r.contains(Point{10, 5}));
    EXPECT_FALSE(r.contains(Point{5, 10}));
    // A rectangle may reach the far edges, here at 10, although a point on them is outside.
    EXPECT_TRUE(r.contains(Rect(2, 2, 8, 8)));
    EXPECT_FALSE(r.contains(Rect(2, 2, 9, 8)));
}

TEST(AffineTransformTest, ConcatAppliesTheFirstTransformFirst) {
    AffineTransform t = concat(AffineTransform::makeScale(2, 3), AffineTransform::makeTranslation(10, 20));
    // Scaled to (2, 3), then moved to (12, 23).
    Point p = apply(t, Point{1, 1});
    EXPECT_DOUBLE_EQ(p.x, 12);
    EXPECT_DOUBLE_EQ(p.y, 23);
    // translate(t, ...) puts the translation before t.
    AffineTransform u = translate(AffineTransform::makeScale(2, 3), 10, 20);
    // Moved to (11, 21) first, then scaled to (22, 63).
    Point q = apply(u, Point{1, 1});
    EXPECT_DOUBLE_EQ(q.x, 22);
    EXPECT_DOUBLE_EQ(q.y, 63);
}

TEST(AffineTransformTest, RotationTurnsXTowardsY) {
    Point p = apply(AffineTransform::makeRotation(kPi / 2), Point{1, 0});
    EXPECT_NEAR(p.x, 0, 1e-12);
    EXPECT_NEAR(p.y, 1, 1e-12);
    // The rotation comes before the move: (1, 0) turns to (0, 1) and lands on (5, 1).
    Point q = apply(rotate(AffineTransform::makeTranslation(5, 0), kPi / 2), Point{1, 0});
    EXPECT_NEAR(q.x, 5, 1e-12);
    EXPECT_NEAR(q.y, 1, 1e-12);
}

TEST(AffineTransformTest, InvertRoundTripsAndKeepsSingularTransforms) {
    AffineTransform t{2, 1, -1, 3, 5, -7};
    AffineTransform i = invert(t);
    Point p = apply(i, apply(t, Point{3, 4}));
    EXPECT_NEAR(p.x, 3, 1e-12);
    EXPECT_NEAR(p.y, 4, 1e-12);
    // The determinant is 1 × 4 - 2 × 2 = 0, so there is no inverse and invert() hands the input
    // back.
    AffineTransform singular{1, 2, 2, 4, 1, 1};
    EXPECT_FALSE(singular.isInvertible());
    EXPECT_EQ(invert(singular), singular);
}

TEST(AffineTransformTest, SizesIgnoreTranslationAndRectsTakeTheCornersBounds) {
    AffineTransform t{0, 1, -1, 0, 100, 100};  // a quarter turn, then a move
    Size s = apply(t, Size{4, 2});
    EXPECT_DOUBLE_EQ(s.width, -2);
    EXPECT_DOUBLE_EQ(s.height, 4);
    Rect r = apply(t, Rect(0, 0, 4, 2));
    // The corners land on x 98 or 100 and y 100 or 104; their bounds have a positive size, unlike
    // the size transformed alone.
    expectRect(r, 98, 100, 2, 4);
    EXPECT_TRUE(apply(t, Rect::null()).isNull());
}

}  // namespace
}  // namespace cg
