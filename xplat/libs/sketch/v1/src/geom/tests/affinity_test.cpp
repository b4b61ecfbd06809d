/*
 * Tests the affine transform together with the matrix, box and vector types it is built on. A
 * small set of invertible sample maps drives the identity, inverse and composition checks. Worked
 * cases cover box mapping, and the edge cases include a singular matrix, NaN and the empty box.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "xplat/libs/sketch/v1/src/geom/affinity.h"

namespace geom {
namespace {

using A = Affinity<float>;
using P = Vector<2, float>;

// The determinants are 1, 6, 1 and 0.9375, so each sample has an inverse.
const A kSamples[] = {
    A(1, 0, 0, 1, 0, 0),
    A(2, 0, 0, 3, 5, -7),
    A(0, -1, 1, 0, 10, 20),          // 90-degree rotation plus a translation
    A(0.5f, 0.25f, -0.75f, 1.5f, -3, 4),
};

TEST(Affinity, IdentityIsNeutralOnBothSides) {
    for (const A& a : kSamples) {
        EXPECT_EQ(A::identity() * a, a);
        EXPECT_EQ(a * A::identity(), a);
    }
}

TEST(Affinity, InverseComposesToIdentity) {
    for (const A& a : kSamples) {
        const A r = a * a.inverse();
        EXPECT_NEAR(r.m00, 1, 1e-6);
        EXPECT_NEAR(r.m01, 0, 1e-6);
        EXPECT_NEAR(r.m10, 0, 1e-6);
        EXPECT_NEAR(r.m11, 1, 1e-6);
        EXPECT_NEAR(r.tx, 0, 1e-5);
        EXPECT_NEAR(r.ty, 0, 1e-5);
    }
}

TEST(Affinity, CompositionAppliesTheRightOperandFirst) {
    const A scale = A::scaling(2, 2);
    const A shift = A::translation(10, 0);
    const P p(1.0, 1.0);
    // scale * shift: shift first, then scale.
    EXPECT_EQ((scale * shift).apply(p), scale.apply(shift.apply(p)));
    // The shift gives (11, 1), then doubling gives (22, 2). In the other order (1, 1) doubles to
    // (2, 2) and shifts to (12, 2).
    EXPECT_EQ((scale * shift).apply(p), P(22.0, 2.0));
    EXPECT_EQ((shift * scale).apply(p), P(12.0, 2.0));
    for (const A& s : kSamples)
        for (const A& o : kSamples) {
            const P expected = s.apply(o.apply(P(3.0, -2.0)));
            const P got = (s * o).apply(P(3.0, -2.0));
            EXPECT_NEAR(got[0], expected[0], 1e-4);
            EXPECT_NEAR(got[1], expected[1], 1e-4);
        }
}

TEST(Affinity, SingularInverseGivesNonFiniteValues) {
    const A singular(1, 2, 2, 4, 0, 0);
    const A inv = singular.inverse();
    // The determinant is 1*4 - 2*2 = 0, so its reciprocal is infinite, and so is 4 times it.
    EXPECT_FALSE(std::isfinite(inv.m00));
}

TEST(Affinity, NaNEqualsNothing) {
    A a;
    a.tx = NAN;
    EXPECT_FALSE(a == a);
}

TEST(Affinity, DefaultIsIdentity) { EXPECT_EQ(A(), A::identity()); }

TEST(Affinity, BoxUnderQuarterTurnSwapsWidthAndHeight) {
    const A quarter(0, -1, 1, 0, 0, 0);
    const Box<float> b(0, 4, 0, 2);
    const Box<float> r = quarter.transform(b);
    // The map is x' = -y, y' = x, so y in 0..2 becomes x in -2..0, and x in 0..4 becomes y in
    // 0..4.
    EXPECT_EQ(r, Box<float>(-2, 0, 0, 4));
    EXPECT_EQ(r.width(), b.height());
    EXPECT_EQ(r.height(), b.width());
    const Box<float> shifted = A(0, -1, 1, 0, 10, 20).transform(b);
    EXPECT_EQ(shifted, Box<float>(8, 10, 20, 24));
}

TEST(Affinity, BoxUnderIdentityIsUnchanged) {
    const Box<float> b(-1, 3, 2, 5);
    EXPECT_EQ(A::identity().transform(b), b);
}

TEST(Affinity, EmptyBoxIsMappedCornerByCorner) {
    const Box<float> r = A::identity().transform(Box<float>::empty());
    // The empty box has its sides reversed; taking the min and max of its corners puts them in
    // order, which turns it into the whole plane.
    EXPECT_EQ(r, Box<float>::plane());
    // Doubling FLT_MAX overflows to infinity.
    const Box<float> scaled = A::scaling(2, 2).transform(Box<float>::empty());
    EXPECT_TRUE(std::isinf(scaled.x0));
    EXPECT_TRUE(std::isinf(scaled.x1));
}

TEST(Matrix, MulIsRowByColumn) {
    const Matrix<2, float> a(1, 2, 3, 4), b(5, 6, 7, 8);
    Matrix<2, float> r;
    a.mul(b, r);
    // The top left is 1*5 + 2*7 = 19. The outer parentheses keep the macro from splitting the
    // template arguments at their comma.
    EXPECT_EQ(r, (Matrix<2, float>(19, 22, 43, 50)));
    Matrix<2, float> m = a;
    m.mul(b, m);  // the result may be an operand
    EXPECT_EQ(m, r);
}

TEST(Box, EmptyAndPlaneConventions) {
    const Box<float> e;
    EXPECT_EQ(e.x0, FLT_MAX);
    EXPECT_EQ(e.x1, -FLT_MAX);
    EXPECT_TRUE(e.isEmpty());
    EXPECT_FALSE(Box<float>::plane().isEmpty());
    Box<float> b;
    // The first point sets both sides of the empty box, and the second widens it to x -1..1, y
    // 2..5.
    b.add(P(1.0, 2.0));
    b.add(-1, 5);
    EXPECT_EQ(b, Box<float>(-1, 1, 2, 5));
    EXPECT_TRUE(Box<float>(2, 1, 0, 1).isEmpty());
}

TEST(Vector, BuiltFromDoubles) {
    const Vector<4, float> red(1.0, 0.0, 0.0, 0.5);
    EXPECT_EQ(red[0], 1.0f);
    EXPECT_EQ(red[3], 0.5f);
    Vector<2, float> p;
    p[1] = 3;
    EXPECT_EQ(p, P(0.0, 3.0));
}

}  // namespace
}  // namespace geom
