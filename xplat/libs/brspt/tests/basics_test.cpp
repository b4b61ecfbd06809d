/*
 * Checks the building blocks that the curve, filter and outline code rests on: the assertion type
 * and its text, point and matrix arithmetic, the linear solver and the Fourier transform. The
 * tests are independent of one another and compare against small results worked out by hand or
 * against a direct sum. In the solver tests the order matters: decompose factors the matrix and
 * fills the pivots, and backsubstitute then needs both to turn the right-hand side into the
 * solution.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <exception>
#include <type_traits>
#include <vector>

#include "xplat/libs/brspt/src/brs1_assertion.h"
#include "xplat/libs/brspt/src/brs1_fourier_transform.h"
#include "xplat/libs/brspt/src/brs1_linear_solve.h"
#include "xplat/libs/brspt/src/brs1_xy_point.h"

namespace {

const float pi = 3.14159265f;

TEST(Brs1Assertion, MessageNamesConditionUnitAndLine) {
    const brs1_assertion a("0 <= ft && 0 <= lt", "xplat/libs/brspt/src/brs1_xy_bezier", 277);
    EXPECT_EQ(a.message(), "0 <= ft && 0 <= lt, file xplat/libs/brspt/src/brs1_xy_bezier, line 277");
}

TEST(Brs1Assertion, IsNotAStandardException) {
    static_assert(!std::is_base_of_v<std::exception, brs1_assertion>);
    static_assert(std::is_base_of_v<brs1_exception<std::string>, brs1_assertion>);
    bool caught = false;
    try {
        // The inner handler would catch the assertion if it derived from std::exception. Because
        // it does not, the throw passes through to the outer handler, so code that catches only
        // std::exception lets these assertions escape.
        try {
            brs1_assertion::throw_assertion(brs1_assertion("false", "unit", 1));
        } catch (const std::exception&) {
            FAIL() << "caught as std::exception";
        }
    } catch (const brs1_exception<std::string>& e) {
        caught = true;
        EXPECT_EQ(e.message(), "false, file unit, line 1");
    }
    EXPECT_TRUE(caught);
}

// The curvature value is the cosine of the turn from a to b, and the angle is signed,
// counter-clockwise positive: from (1, 0) to (1, -1) gives sqrt(0.5) and -pi / 4. A zero vector
// counts as cosine 0 instead of dividing by zero.
TEST(Brs1Point, CurvatureAndAngle) {
    struct Case { brs1_xy_point a, b; float curvature, angle; };
    const Case cases[] = {
        {{1, 0}, {0, 0}, 0, pi / 2},  // no direction: cosine 0
        {{1, 0}, {0, 1}, 0, pi / 2},
        {{0, 1}, {1, 0}, 0, -pi / 2},
        {{2, 0}, {3, 0}, 1, 0},
        {{1, 0}, {-1, 0}, -1, pi},
        {{1, 0}, {1, -1}, std::sqrt(0.5f), -pi / 4},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(brs1_xy_point::curvature(c.a, c.b), c.curvature, 1e-6f);
        EXPECT_NEAR(brs1_xy_point::angle(c.a, c.b), c.angle, 1e-6f);
    }
}

TEST(Brs1Point, ArcLengthsStartAtTheGivenValue) {
    std::vector<brs1_lcd_xy_point> s(3);
    s[0].p = {0, 0};
    s[1].p = {3, 4};
    s[2].p = {3, 5};
    // The steps measure 5 (a 3-4-5 triangle) and 1, so a start of 2 runs on to 7 and 8.
    brs1_lcd_xy_point_assign_l(s.data(), s.data() + s.size(), 2);
    EXPECT_EQ(s[0].l, 2);
    EXPECT_EQ(s[1].l, 7);
    EXPECT_EQ(s[2].l, 8);
}

TEST(Brs1Point, MatrixAppliesLinearPartAndTranslation) {
    const brs1_xy_matrix m{2, 1, -1, 3, 10, 20};
    // The first two numbers are the image of the x axis and the next two that of the y axis: (1,
    // 1) maps to (2 - 1, 1 + 3) = (1, 4), and adding (10, 20) gives (11, 24).
    EXPECT_EQ(m.apply({1, 1}), (brs1_xy_point{11, 24}));
    EXPECT_EQ(m.apply_linear({1, 1}), (brs1_xy_point{1, 4}));
    // The linear parts differ here, yet the comparison holds, since it looks at the translation
    // alone.
    EXPECT_TRUE(brs1_xy_matrix_translate_equal(m, brs1_xy_matrix{5, 0, 0, 5, 10, 20}));
    EXPECT_FALSE(brs1_xy_matrix_translate_equal(m, brs1_xy_matrix{2, 1, -1, 3, 10, 21}));
}

TEST(Brs1LinearSolve, ZeroRowIsSingularAndLeavesPivotsUnset) {
    brs1_linear_solve::rows_type a = {{1, 2}, {0, 0}};
    std::vector<float> scale;
    // The 7s are markers: a failed decomposition must leave them as they are.
    std::vector<int> pivots = {7, 7};
    EXPECT_FALSE(brs1_linear_solve::decompose(a, scale, pivots, 2));
    EXPECT_EQ(pivots, (std::vector<int>{7, 7}));
}

TEST(Brs1LinearSolve, ExchangesRowsForAZeroPivot) {
    brs1_linear_solve::rows_type a = {{0, 1}, {1, 0}};
    std::vector<float> scale;
    std::vector<int> pivots;
    ASSERT_TRUE(brs1_linear_solve::decompose(a, scale, pivots, 2));
    // The first column has its only nonzero entry in row 1, so that row is exchanged into place 0.
    // Back substitution has to repeat the exchange on b, which it overwrites with the solution.
    EXPECT_EQ(pivots[0], 1);
    std::vector<float> b = {3, 5};  // y = 3, x = 5
    brs1_linear_solve::backsubstitute(a, b, pivots, 2);
    EXPECT_FLOAT_EQ(b[0], 5);
    EXPECT_FLOAT_EQ(b[1], 3);
}

TEST(Brs1LinearSolve, SolvesAGeneralSystem) {
    const brs1_linear_solve::rows_type original = {{2, 1, -1}, {-3, -1, 2}, {-2, 1, 2}};
    brs1_linear_solve::rows_type a = original;
    std::vector<float> scale;
    std::vector<int> pivots;
    ASSERT_TRUE(brs1_linear_solve::decompose(a, scale, pivots, 3));
    // The solution is (2, 3, -1); the first row gives 2 * 2 + 3 + 1 = 8.
    std::vector<float> b = {8, -11, -3};
    brs1_linear_solve::backsubstitute(a, b, pivots, 3);
    EXPECT_NEAR(b[0], 2, 1e-5f);
    EXPECT_NEAR(b[1], 3, 1e-5f);
    EXPECT_NEAR(b[2], -1, 1e-5f);
}

TEST(Brs1FourierTransform, OneAndTwoValues) {
    std::vector<std::complex<float>> one = {{1, 0}};
    brs1_fourier_transform::transform(one.data(), one.data() + 1);
    EXPECT_EQ(one[0], std::complex<float>(1, 0));

    std::vector<std::complex<float>> two = {{1, 0}, {1, 0}};
    brs1_fourier_transform::transform(two.data(), two.data() + 2);
    EXPECT_NEAR(two[0].real(), std::sqrt(2.0f), 1e-6f);
    EXPECT_NEAR(two[0].imag(), 0, 1e-6f);
    EXPECT_NEAR(std::abs(two[1]), 0, 1e-6f);
}

TEST(Brs1FourierTransform, MatchesTheDefinitionWithPositiveExponent) {
    const int n = 8;
    std::vector<std::complex<float>> x(n);
    for (int i = 0; i < n; ++i) x[i] = {std::sin(0.7f * i) + 0.1f * i, std::cos(1.3f * i)};
    // The transform works in place, so the input is kept in x for the direct sum.
    std::vector<std::complex<float>> y = x;
    brs1_fourier_transform::transform(y.data(), y.data() + n);
    for (int k = 0; k < n; ++k) {
        std::complex<double> sum;
        for (int j = 0; j < n; ++j)
            sum += std::complex<double>(x[j]) * std::polar(1.0, 2 * M_PI * j * k / n);
        // The factor 1 / sqrt(n) is part of the definition used here, which is why two ones give
        // sqrt(2) and not 2 in the test above.
        sum /= std::sqrt(double(n));
        EXPECT_NEAR(y[k].real(), sum.real(), 1e-5) << k;
        EXPECT_NEAR(y[k].imag(), sum.imag(), 1e-5) << k;
    }
}

}  // namespace
