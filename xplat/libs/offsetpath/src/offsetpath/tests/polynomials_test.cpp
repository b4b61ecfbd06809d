/*
 * Checks the arithmetic on small polynomials and Bézier functions: products, derivatives, bounds,
 * subdivision, root search, zero crossings and forward differences. A Polynomial holds its
 * coefficients from the lowest power up, a Bez holds Bernstein coefficients, and BezToPoly goes
 * from the second form to the first. Most checks evaluate both sides at a few parameters or
 * compare with roots known in closed form. The zero crossing tests build on the rest, since they
 * use EvalPoly, UpperAbsBound and PolyRootFinder2 to judge the answers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>
#include <string>

#include "xplat/libs/offsetpath/src/offsetpath/geometry_failure.h"
#include "xplat/libs/offsetpath/src/offsetpath/polynomials.h"

namespace offsetpath {
namespace {

// The degree comes from the number of coefficients and not from their values, so {1, 0} makes a
// polynomial of degree 1 with no slope.
Polynomial Poly(std::initializer_list<double> coefficients) {
    Polynomial p;
    p.degree = static_cast<int>(coefficients.size()) - 1;
    int i = 0;
    for (double c : coefficients) p.coef[i++] = c;
    return p;
}

Bez Cubic(double a, double b, double c, double d) {
    Bez bez;
    bez.degree = 3;
    bez.coef[0] = a;
    bez.coef[1] = b;
    bez.coef[2] = c;
    bez.coef[3] = d;
    return bez;
}

TEST(Polynomials, ProductsAndTheirLimit) {
    // Degrees 3 and 2 give a product of degree 5, which still fits. Two cubics would need degree
    // 6, which is refused by a throw.
    Polynomial cubic = Poly({1, 2, 3, 4}), quadratic = Poly({1, -1, 2}), out;
    MulPoly(&cubic, &quadratic, &out);
    EXPECT_EQ(out.degree, 5);
    for (double t : {-1.5, 0.3, 2.0}) EXPECT_NEAR(EvalPoly(&out, t), EvalPoly(&cubic, t) * EvalPoly(&quadratic, t), 1e-9);
    EXPECT_THROW(MulPoly(&cubic, &cubic, &out), TGMGeometryFailure);
    // The output may be an input.
    Polynomial a = Poly({1, 1});
    MulPoly(&a, &a, &a);
    EXPECT_EQ(a.degree, 2);
    EXPECT_DOUBLE_EQ(a.coef[0], 1);
    EXPECT_DOUBLE_EQ(a.coef[1], 2);
    EXPECT_DOUBLE_EQ(a.coef[2], 1);
}

TEST(Polynomials, FailuresCarryAPlainMessage) {
    Polynomial cubic = Poly({1, 2, 3, 4}), out;
    try {
        MulPoly(&cubic, &cubic, &out);
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), "The outline could not be offset.");
    }
}

TEST(Polynomials, EvaluationShortcutsAgreeWithHorner) {
    Polynomial p = Poly({0.1, -0.7, 0.3, 1.9});
    EXPECT_EQ(EvalPoly(&p, 0), 0.1);
    EXPECT_NEAR(EvalPoly(&p, 1), 0.1 - 0.7 + 0.3 + 1.9, 1e-15);
    EXPECT_NEAR(EvalPoly(&p, 1), ((1.9 * 1 + 0.3) * 1 - 0.7) * 1 + 0.1, 1e-15);
    // The size is the sum of the absolute coefficients: 0.1 + 0.7 + 0.3 + 1.9.
    EXPECT_DOUBLE_EQ(PolySize(&p), 3.0);
}

TEST(Polynomials, DerivativeSumAndScale) {
    Polynomial p = Poly({5, 3, -2, 1}), d;
    PolyDerivative(&p, &d);
    EXPECT_EQ(d.degree, 2);
    EXPECT_DOUBLE_EQ(d.coef[0], 3);
    EXPECT_DOUBLE_EQ(d.coef[1], -4);
    EXPECT_DOUBLE_EQ(d.coef[2], 3);
    // The coefficient just above the new degree must read 0 as well. A constant's derivative keeps
    // degree 0 with the coefficient 0.
    EXPECT_DOUBLE_EQ(d.coef[3], 0);
    Polynomial constant = Poly({7});
    PolyDerivative(&constant, &d);
    EXPECT_EQ(d.degree, 0);
    EXPECT_DOUBLE_EQ(d.coef[0], 0);

    Polynomial a = Poly({1, 2}), b = Poly({1, 1, 1}), out;
    // Computes a + 2b: 1 + 2, 2 + 2 and 0 + 2. The shorter input counts as having zeros above its
    // degree.
    AddScaledPoly(&a, &b, 2, &out);
    EXPECT_EQ(out.degree, 2);
    EXPECT_DOUBLE_EQ(out.coef[0], 3);
    EXPECT_DOUBLE_EQ(out.coef[1], 4);
    EXPECT_DOUBLE_EQ(out.coef[2], 2);
    AddPoly(&a, &b, &out);
    EXPECT_DOUBLE_EQ(out.coef[1], 3);
    ScalePoly(&a, -3, &out);
    EXPECT_DOUBLE_EQ(out.coef[1], -6);
}

TEST(Polynomials, UpperAbsBound) {
    Polynomial p = Poly({1, -2, 1});  // (t - 1)^2
    // An interval given with its upper end first is refused.
    EXPECT_THROW(UpperAbsBound(&p, 1, 0), TGMGeometryFailure);
    // On [0, 2]: positive terms 1 + 4 = 5, negative terms 4.
    EXPECT_DOUBLE_EQ(UpperAbsBound(&p, 0, 2), 5);
    // On [-1, 0]: every term is positive for negative t: 1 + 2 + 1.
    EXPECT_DOUBLE_EQ(UpperAbsBound(&p, -1, 0), 4);
    // The bound may be larger than the true maximum, but it must never be smaller. This interval
    // has both signs of t in it.
    for (double t = -1; t <= 2; t += 0.25) EXPECT_LE(std::fabs(EvalPoly(&p, t)), UpperAbsBound(&p, -1, 2));
}

TEST(Polynomials, BernsteinForms) {
    Bez b = Cubic(0, 1, 3, 2);
    Polynomial p;
    BezToPoly(&b, &p);
    for (double t : {0.0, 0.2, 0.5, 0.9, 1.0}) EXPECT_NEAR(EvalPoly(&p, t), EvalBez(&b, t), 1e-12);
    Bez d;
    BezDerivative(&b, &d);
    EXPECT_EQ(d.degree, 2);
    // Three times the differences of neighbouring coefficients: 3(1 - 0), 3(3 - 1) and 3(2 - 3).
    // BezSize takes the largest absolute coefficient, 6, and not the sum as PolySize does.
    EXPECT_DOUBLE_EQ(d.coef[0], 3);
    EXPECT_DOUBLE_EQ(d.coef[1], 6);
    EXPECT_DOUBLE_EQ(d.coef[2], -3);
    EXPECT_DOUBLE_EQ(BezSize(&d), 6);

    Bez left, right;
    SubdivideBez(&b, &left, &right, 0.3);
    // Each half has its own parameter from 0 to 1. The middle of the left one is 0.5 * 0.3 = 0.15
    // on the whole, that of the right one 0.3 + 0.5 * 0.7 = 0.65.
    EXPECT_NEAR(EvalBez(&left, 0.5), EvalBez(&b, 0.15), 1e-12);
    EXPECT_NEAR(EvalBez(&right, 0.5), EvalBez(&b, 0.65), 1e-12);

    Bez same;
    ReparameterizeBez(&b, 0, 1, &same);
    // The full range must give back the same coefficients exactly, without rounding.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(same.coef[i], b.coef[i]);
    Bez piece;
    ReparameterizeBez(&b, 0.2, 0.7, &piece);
    for (double s : {0.0, 0.4, 1.0}) EXPECT_NEAR(EvalBez(&piece, s), EvalBez(&b, 0.2 + 0.5 * s), 1e-12);

    Bez tooHigh;
    tooHigh.degree = 4;
    EXPECT_THROW(EvalBez(&tooHigh, 0.5), TGMGeometryFailure);
    EXPECT_THROW(BezToPoly(&tooHigh, &p), TGMGeometryFailure);
}

// Has its one real root at the cube root of 0.2, about 0.585. AlwaysPositive below never falls
// under 1 and so offers no bracket, while Zero serves as a derivative and as a function that
// vanishes everywhere.
double Shifted(double x) { return x * x * x - 0.2; }
double ShiftedDerivative(double x) { return 3 * x * x; }
double AlwaysPositive(double x) { return 1 + x * x; }
double Zero(double) { return 0; }

TEST(Polynomials, RootFinder) {
    bool ok = true;
    double root = RootFinder(Shifted, ShiftedDerivative, 0, 1, 1e-14, 0, &ok);
    EXPECT_TRUE(ok);
    EXPECT_NEAR(root, std::cbrt(0.2), 1e-9);
    // Reversed bracket.
    root = RootFinder(Shifted, ShiftedDerivative, 1, 0, 1e-14, 0, &ok);
    EXPECT_NEAR(root, std::cbrt(0.2), 1e-9);

    // No bracket: ok cleared, the answer lies 10 % beyond the end nearer zero.
    ok = true;
    // The values at the ends are 2 and 10, so 1 is the end nearer zero, and the answer is 1.1 -
    // 0.3 = 0.8, outside the interval by a tenth of its width. The mirrored case further down
    // gives -0.8.
    EXPECT_DOUBLE_EQ(RootFinder(AlwaysPositive, Zero, 1, 3, 1e-9, 0, &ok), 1.1 * 1 - 0.1 * 3);
    EXPECT_FALSE(ok);
    ok = true;
    EXPECT_DOUBLE_EQ(RootFinder(AlwaysPositive, Zero, -3, -1, 1e-9, 0, &ok), 1.1 * -1 - 0.1 * -3);
    EXPECT_FALSE(ok);

    // A zero at an end is returned as it is.
    ok = true;
    EXPECT_EQ(RootFinder(Zero, Zero, 0.25, 1, 1e-9, 0, &ok), 0.25);
    EXPECT_TRUE(ok);
}

TEST(Polynomials, PolyRootFinder) {
    Polynomial p = Poly({-0.3, 0, 1});  // t^2 - 0.3
    bool ok = true;
    EXPECT_NEAR(PolyRootFinder2(&p, 0, 1, 1e-12, &ok), std::sqrt(0.3), 1e-9);
    EXPECT_TRUE(ok);
    // At 0.7 the value is 0.19 and at 1 it is 0.7. Both are positive, so there is no bracket and
    // ok must be cleared.
    PolyRootFinder2(&p, 0.7, 1, 1e-12, &ok);
    EXPECT_FALSE(ok);
}

TEST(Polynomials, ZeroCrossings) {
    double out[8];
    Polynomial touching = Poly({0.25, -1, 1});  // (t - 0.5)^2
    // The curve touches zero at 0.5 without changing sign, and that is not a crossing.
    EXPECT_EQ(PolynomialZeroCrossings(&touching, 0, 1, 1e-9, false, out), 0);

    Polynomial two = Poly({0.1875, -1, 1});  // (t - 0.25)(t - 0.75)
    ASSERT_EQ(PolynomialZeroCrossings(&two, 0, 1, 1e-12, false, out), 2);
    EXPECT_NEAR(out[0], 0.25, 1e-9);
    EXPECT_NEAR(out[1], 0.75, 1e-9);

    Polynomial three = Poly({-0.048, 0.62, -2.1, 2});  // 2 (t - 0.1)(t - 0.4)(t - 0.6)... within [0, 1]
    // The number of roots is not asserted. What is checked is that the values found are roots and
    // come in strictly rising order.
    int n = PolynomialZeroCrossings(&three, 0, 1, 1e-12, false, out);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(EvalPoly(&three, out[i]), 0, 1e-9);
    for (int i = 1; i < n; ++i) EXPECT_LT(out[i - 1], out[i]);

    Polynomial line = Poly({-0.5, 1});
    ASSERT_EQ(PolynomialZeroCrossings(&line, 0, 1, 1e-9, false, out), 1);
    EXPECT_DOUBLE_EQ(out[0], 0.5);
    EXPECT_EQ(PolynomialZeroCrossings(&line, 0.6, 1, 1e-9, false, out), 0);
    // The degree says 1 but the slope is 0, so solving for the root as for a line would divide by
    // zero.
    Polynomial flat = Poly({1, 0});
    EXPECT_EQ(PolynomialZeroCrossings(&flat, 0, 1, 1e-9, false, out), 0);

    // With ends, a value within the tolerance of zero at an end counts.
    Polynomial atStart = Poly({0, 1, 1});
    // The root at 0 lies on the end of the interval with no change of sign inside it, so it counts
    // only when ends are asked for. The double root at 1 below is found in the same way, and both
    // are returned as the exact end.
    EXPECT_EQ(PolynomialZeroCrossings(&atStart, 0, 1, 1e-9, false, out), 0);
    ASSERT_EQ(PolynomialZeroCrossings(&atStart, 0, 1, 1e-9, true, out), 1);
    EXPECT_EQ(out[0], 0);
    Polynomial atEnd = Poly({1, -2, 1});  // (t - 1)^2
    ASSERT_EQ(PolynomialZeroCrossings(&atEnd, 0, 1, 1e-9, true, out), 1);
    EXPECT_EQ(out[0], 1);

    // A tolerance of 0 is refused.
    EXPECT_THROW(PolynomialZeroCrossings(&two, 0, 1, 0, false, out), TGMGeometryFailure);
}

// A quadratic's crossings are solved in closed form; they must be the crossings that the bracketing search
// finds on the same monotone pieces, as good by its own measure (|p| within the bound times the tolerance).
// Random quadratics of the kinds the offset filter meets: tangent directions and cross products of cubics of
// any size, nearly straight ones (tiny t^2 term), double roots nearby, roots at and beyond the ends.
TEST(Polynomials, QuadraticCrossingsMatchTheBracketingSearch) {
    std::mt19937 random(31);
    std::uniform_real_distribution<double> unit(0, 1);
    int compared = 0;
    for (int trial = 0; trial < 20000; ++trial) {
        // The scale runs from 1e-3 to 1e6. The roots fall between -0.2 and 1.2, so some lie
        // outside the interval, and in every third trial the second is at most 1e-7 from the
        // first.
        const double scale = std::pow(10.0, -3 + 9 * unit(random));
        const double r0 = -0.2 + 1.4 * unit(random);
        double r1 = trial % 3 == 0 ? r0 + 1e-7 * unit(random) : -0.2 + 1.4 * unit(random);
        double a = scale, b = -scale * (r0 + r1), c = scale * r0 * r1;
        if (trial % 5 == 0) {  // nearly straight: the roots' product form would lose the far root
            a = scale * std::pow(10.0, -12 + 10 * unit(random)) * (unit(random) < 0.5 ? -1 : 1);
            b = scale * (unit(random) < 0.5 ? -1 : 1);
            // With a tiny t^2 term, this places one root close to r0 and the other far away.
            c = -b * r0;
        }
        if (unit(random) < 0.5) a = -a, b = -b, c = -c;
        const Polynomial p = Poly({c, b, a});
        // The lower end stays below 0.5 and the upper one never goes under it, so the interval
        // can't turn round.
        const double lo = unit(random) < 0.7 ? 0 : 0.5 * unit(random);
        const double hi = unit(random) < 0.7 ? 1 : 0.5 + 0.5 * unit(random);
        for (double tol : {1e-8, 1e-12}) {
            for (bool ends : {false, true}) {
                double found[8];
                const int n = PolynomialZeroCrossings(&p, lo, hi, tol, ends, found);
                // The bracketing search on the pieces either side of the vertex.
                double bounds[3] = {lo, hi, hi};
                int pieces = 1;
                const double vertex = -b / (2 * a);
                if (vertex > lo && vertex < hi) bounds[1] = vertex, pieces = 2;
                double expected[4];
                int m = 0;
                for (int i = 0; i < pieces; ++i) {
                    const double x0 = bounds[i], x1 = bounds[i + 1];
                    const double g = EvalPoly(&p, x0), o = EvalPoly(&p, x1);
                    if (ends && std::fabs(g) < tol) {
                        expected[m++] = x0;
                    } else if (ends && i + 1 == pieces && std::fabs(o) < tol) {
                        expected[m++] = x1;
                    } else if ((g < 0 && o > 0) || (g > 0 && o < 0)) {
                        bool ok = true;
                        // When the two end values differ by no more than the tolerance, the root
                        // is set by a straight line between them: g = 1 and o = -3 would put it a
                        // quarter of the way along.
                        expected[m++] = std::fabs(o - g) > tol ? PolyRootFinder2(&p, x0, x1, tol, &ok)
                                                               : x0 + (x1 - x0) * g / (g - o);
                        ASSERT_TRUE(ok);
                    }
                }
                ASSERT_EQ(n, m) << "trial " << trial;
                const double measure = UpperAbsBound(&p, lo, hi) * tol;
                for (int i = 0; i < n; ++i) {
                    EXPECT_GE(found[i], lo);
                    EXPECT_LE(found[i], hi);
                    EXPECT_LE(std::fabs(EvalPoly(&p, found[i])), std::max(tol, measure)) << "trial " << trial;
                    // Both lie where |p| is within the search's measure; on a monotone piece that is a short
                    // stretch unless the slope there nearly vanishes.
                    const double slope = std::fabs(2 * a * found[i] + b);
                    // Two points on a stretch of this slope, both with |p| within the measure, are
                    // at most about twice the measure over the slope apart. The floor of 1e-300
                    // avoids a division by zero at a double root.
                    const double reach = 2 * measure / std::max(slope, 1e-300);
                    EXPECT_LE(std::fabs(found[i] - expected[i]), std::max(reach, 1e-12)) << "trial " << trial;
                    ++compared;
                }
            }
        }
    }
    // Guards against passing with nothing compared: the loops above check roots only where some
    // were found.
    EXPECT_GT(compared, 40000);
}

TEST(Polynomials, ForwardDifferences) {
    CBezCubicCrv curve = {0, 0, 30, 0, 60, 30, 90, 90};
    // The 3 stands for three halvings of the parameter range, which gives the 2^3 = 8 steps whose
    // lengths are asked for below.
    CFDCubicCrv fd(curve, 3);
    double lengths[8];
    fd.GenerateVecLengths(8, lengths);
    // The steps of 8 equal parameter intervals.
    auto point = [&](double t) {
        double s = 1 - t;
        // The Bernstein sum without its zero terms: the first control point is (0, 0), and the
        // second has y = 0, so y starts with the third point's 30.
        double x = 3 * s * s * t * 30 + 3 * s * t * t * 60 + t * t * t * 90;
        double y = 3 * s * t * t * 30 + t * t * t * 90;
        return std::pair<double, double>(x, y);
    };
    for (int i = 0; i < 8; ++i) {
        auto [x0, y0] = point(i / 8.0);
        auto [x1, y1] = point((i + 1) / 8.0);
        EXPECT_NEAR(lengths[i], std::hypot(x1 - x0, y1 - y0), 1e-9) << i;
    }
    int p[4] = {1, 2, 3, 4};
    double out[4];
    // With 0 halvings a single step covers the whole curve, from the value 1 at its start to 4 at
    // its end.
    BezierToFDBasis(p, 0, out);
    EXPECT_DOUBLE_EQ(out[0], 1);
    EXPECT_DOUBLE_EQ(out[1], 3);  // the whole step: p3 - p0
}

}  // namespace
}  // namespace offsetpath
