/*
 * Tests the orientation predicate and the cubic segment functions on points whose results are
 * exact in float, so values are compared with plain equality.
 */
#include <gtest/gtest.h>

#include "xplat/libs/sketch/v1/src/geom/bezier2f.h"
#include "xplat/libs/sketch/v1/src/geom/predicates.h"

namespace geom {
namespace {

using P = Bezier2f::Point;

TEST(Predicates, CcwSignAndCollinear) {
    const Predicates pred;
    const float a[2] = {0, 0}, b[2] = {1, 0}, c[2] = {0, 1}, d[2] = {2, 0};
    // Here (0-0)*(0-1) - (0-1)*(1-0) = 1; swapping the first two points flips the sign.
    EXPECT_GT(pred.ccw(a, b, c), 0);
    EXPECT_LT(pred.ccw(b, a, c), 0);
    EXPECT_EQ(pred.ccw(a, b, d), 0);
    EXPECT_EQ(pred.ccw(a, b, c), 1.0f);  // twice the triangle's area
}

TEST(Bezier2f, Bounds) {
    const P p[4] = {P(0.0, 0.0), P(-1.0, 5.0), P(4.0, -2.0), P(3.0, 1.0)};
    float lo, hi;
    Bezier2f::bound_x(p, lo, hi);
    // The range is that of the control points: the curve itself does not reach x = -1, which only
    // p1 has.
    EXPECT_EQ(lo, -1);
    EXPECT_EQ(hi, 4);
    Bezier2f::bound_y(p, lo, hi);
    EXPECT_EQ(lo, -2);
    EXPECT_EQ(hi, 5);
}

TEST(Bezier2f, IsLinear) {
    struct Case {
        P p[4];
        float tolerance;
        bool linear;
    } cases[] = {
        {{P(0.0, 0.0), P(1.0, 0.0), P(2.0, 0.0), P(3.0, 0.0)}, 0, true},
        {{P(0.0, 0.0), P(1.0, 1.0), P(2.0, 2.0), P(3.0, 3.0)}, 0, true},
        {{P(0.0, 0.0), P(1.0, 1.0), P(2.0, 0.0), P(3.0, 0.0)}, 2.9f, false},  // cross = 3
        {{P(0.0, 0.0), P(1.0, 1.0), P(2.0, 0.0), P(3.0, 0.0)}, 3, true},
        {{P(0.0, 0.0), P(1.0, 0.0), P(2.0, 1.0), P(3.0, 0.0)}, 2.9f, false},  // second test fails
        {{P(1.0, 1.0), P(5.0, -3.0), P(9.0, 7.0), P(1.0, 1.0)}, 0, true},     // p0 == p3
    };
    // A cross product of 3 passes at tolerance 3, as the comparison is inclusive. The last case
    // has a zero-length chord, so both products are 0 whatever the inner points are.
    for (const Case& c : cases) EXPECT_EQ(Bezier2f::is_linear(c.p, c.tolerance), c.linear);
}

TEST(Bezier2f, SplitOfEvenlySpacedLineStaysEven) {
    const P p[4] = {P(0.0, 0.0), P(3.0, 3.0), P(6.0, 6.0), P(9.0, 9.0)};
    P left[4], right[4];
    Bezier2f::split(p, left, right);
    const P l[4] = {P(0.0, 0.0), P(1.5, 1.5), P(3.0, 3.0), P(4.5, 4.5)};
    const P r[4] = {P(4.5, 4.5), P(6.0, 6.0), P(7.5, 7.5), P(9.0, 9.0)};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(left[i], l[i]);
        EXPECT_EQ(right[i], r[i]);
    }
}

TEST(Bezier2f, SplitIntoItsOwnStorage) {
    P p[4] = {P(0.0, 0.0), P(0.0, 4.0), P(4.0, 4.0), P(4.0, 0.0)};
    P right[4];
    Bezier2f::split(p, p, right);
    EXPECT_EQ(p[0], P(0.0, 0.0));
    // The midpoint is (p0 + 3*p1 + 3*p2 + p3) / 8: x = (0 + 0 + 12 + 4) / 8 = 2 and y = (0 + 12 +
    // 12 + 0) / 8 = 3.
    EXPECT_EQ(p[3], P(2.0, 3.0));
    EXPECT_EQ(right[3], P(4.0, 0.0));
}

}  // namespace
}  // namespace geom
