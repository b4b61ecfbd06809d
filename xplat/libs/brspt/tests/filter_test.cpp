/*
 * Checks the smoothing filters on point sequences: the neighbour-averaging passes, and the
 * low-pass filter that goes through a sine transform. The low-pass path is also tested in its
 * steps, where eigenvalues rate the roughness of the coefficients, the build step derives a cut
 * and a roll-off from their energies, and the apply step damps them. Up-sampling belongs to this
 * because the transform accepts only certain point counts. Open sequences must keep their two end
 * points throughout.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "xplat/libs/brspt/src/brs1_xy_filter.h"
#include "xplat/libs/brspt/tests/assertion_capture.h"

namespace {

const std::string filter_unit = ", file xplat/libs/brspt/src/brs1_xy_filter";

using points = std::vector<brs1_xy_point>;

brs1_xy_point mid(brs1_xy_point a, brs1_xy_point b) { return 0.5f * (a + b); }

// Evenly spaced points on a straight line, shifted off the origin so that a filter which wrongly
// pulls points towards (0, 0) shows a difference.
points line(int n, brs1_xy_point step = {1.5f, 0.5f}) {
    points p;
    for (int i = 0; i < n; ++i) p.push_back(static_cast<float>(i) * step + brs1_xy_point{2, -1});
    return p;
}

// Even steps in x with uneven heights. The quadratic term puts the two ends at different heights,
// so the chord between them is not horizontal.
points wobbly(int n) {
    points p;
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i);
        p.push_back({t, 3 * std::sin(t * 0.9f) + 0.5f * std::cos(t * 2.3f) + 0.1f * t * t});
    }
    return p;
}

void expect_near(const points& a, const points& b, float tolerance) {
    // ASSERT_EQ leaves only this helper when the sizes differ; it keeps the loop from reading past
    // the shorter sequence, but the calling test goes on.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_NEAR(a[i].x, b[i].x, tolerance) << i;
        EXPECT_NEAR(a[i].y, b[i].y, tolerance) << i;
    }
}

TEST(Brs1Filter, UpSampleLayouts) {
    const points p = line(6, {1, 1});
    // n points are stretched to m slots by putting midpoints into some of the gaps: 6 to 9 needs
    // three, and they go into gaps 0, 2 and 3. A lone point has no gap and is repeated instead.
    struct Case { int n, m; points expected; };
    const Case cases[] = {
        {1, 3, {p[0], p[0], p[0]}},
        {2, 2, {p[0], p[1]}},
        {2, 3, {p[0], mid(p[0], p[1]), p[1]}},
        {6, 9, {p[0], mid(p[0], p[1]), p[1], p[2], mid(p[2], p[3]), p[3], mid(p[3], p[4]), p[4], p[5]}},
        {0, 0, {}},
    };
    for (const auto& c : cases) {
        // In place, as the fitter does it: the input at the front of the output buffer.
        points buffer(std::max(c.m, c.n));
        std::copy(p.begin(), p.begin() + c.n, buffer.begin());
        // Input and output overlap, so the order of writing matters: going forward, the midpoint
        // stored in slot 1 would destroy p[1] before it is read.
        brs1_xy_filter::up_sample(buffer.data(), buffer.data() + c.n, buffer.data(), c.m);
        buffer.resize(c.m);
        EXPECT_EQ(buffer.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(buffer[i], c.expected[i]) << c.n << "->" << c.m << " " << i;

        // Into a separate buffer.
        points out(c.m);
        brs1_xy_filter::up_sample(p.data(), p.data() + c.n, out.data(), c.m);
        EXPECT_EQ(out.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(out[i], c.expected[i]);
    }
}

TEST(Brs1Filter, UpSampleFailures) {
    const points p = line(3);
    points out(8);
    // Five slots would need a midpoint in both gaps of the three points, and that is already
    // refused.
    EXPECT_EQ(brs1_condition_and_unit([&] { brs1_xy_filter::up_sample(p.data(), p.data() + 3, out.data(), 5); }),
              "0 < c && c < (l - f)" + filter_unit);
    // An empty input has nothing to repeat, so it can fill zero slots only.
    EXPECT_EQ(brs1_condition_and_unit([&] { brs1_xy_filter::up_sample(p.data(), p.data(), out.data(), 2); }),
              "m == 0" + filter_unit);
    // Fewer slots than points must not write in front of the output.
    points guarded(8, brs1_xy_point{-7, -7});
    EXPECT_EQ(brs1_condition_and_unit(
                  [&] { brs1_xy_filter::up_sample(p.data(), p.data() + 3, guarded.data() + 4, 2); }),
              "r == r0" + filter_unit);
    // The output begins at slot 4, which makes slots 0 to 3 the guard.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(guarded[i], (brs1_xy_point{-7, -7}));
}

TEST(Brs1Filter, StraightEvenSequencesAreInvariant) {
    // The sizes are one more than a power of two because the low-pass filter transforms 2 * (n -
    // 1) values and needs that to be a power of two.
    for (int n : {3, 5, 9, 17}) {
        const points original = line(n);
        points p = original;
        // Each inner point of such a line is already the midpoint of its neighbours, so averaging
        // has nothing to move. The last argument marks the sequence as open.
        brs1_xy_filter::gaussian_filter(p.data(), p.data() + n, 0.5f, true);
        expect_near(p, original, 1e-4f);
        p = original;
        brs1_xy_filter::lambda_mu_filter(p.data(), p.data() + n, 0.1f, 0.1f, 6, true);
        expect_near(p, original, 1e-4f);
        p = original;
        brs1_xy_filter::low_pass_filter(p.data(), p.data() + n, 0.5f, true);
        expect_near(p, original, 1e-4f);
    }
}

TEST(Brs1Filter, GaussianPassUsesOldNeighbours) {
    points p = {{0, 0}, {1, 2}, {2, 0}, {3, 2}};
    brs1_xy_filter::gaussian_filter(p.data(), p.data() + 4, 0.5f, true);
    // Point 1 moves halfway to its neighbours' midpoint (1, 0) and lands on (1, 1). Point 2 must
    // still see the old (1, 2): the midpoint is (2, 2) and the result (2, 1). With the new point 1
    // its height would come out as 0.75.
    expect_near(p, {{0, 0}, {1, 1}, {2, 1}, {3, 2}}, 1e-6f);

    // Closed: the ends are neighbours of each other.
    points q = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    brs1_xy_filter::gaussian_filter(q.data(), q.data() + 4, 1.0f, false);
    // At full weight each corner is replaced by the midpoint of its neighbours, which for a square
    // is the centre.
    expect_near(q, {{1, 1}, {1, 1}, {1, 1}, {1, 1}}, 1e-6f);
}

TEST(Brs1Filter, LambdaMuNeedsAFullPair) {
    const points original = wobbly(9);
    points p = original;
    brs1_xy_filter::lambda_mu_filter(p.data(), p.data() + p.size(), 0.1f, 0.1f, 1, true);
    // The passes work in pairs, one shrinking and one compensating. A count of 1 holds no pair, so
    // the points stay exactly as they were.
    expect_near(p, original, 0);
    brs1_xy_filter::lambda_mu_filter(p.data(), p.data() + p.size(), 0.1f, 0.1f, 2, true);
    EXPECT_NE(p[4], original[4]);
    EXPECT_EQ(p.front(), original.front());
    EXPECT_EQ(p.back(), original.back());
}

TEST(Brs1Filter, LowPassKeepsEndsAndWithZeroSmoothingEverything) {
    const points original = wobbly(17);
    points p = original;
    brs1_xy_filter::low_pass_filter(p.data(), p.data() + p.size(), 0, true);
    // Nothing is filtered out, but the points still pass through the transform and back, which
    // costs some rounding.
    expect_near(p, original, 1e-3f);
    for (float s : {0.1f, 0.5f, 0.9f, 1.0f}) {
        p = original;
        brs1_xy_filter::low_pass_filter(p.data(), p.data() + p.size(), s, true);
        EXPECT_EQ(p.front(), original.front()) << s;
        EXPECT_EQ(p.back(), original.back()) << s;
        // The summed movement shows that the filter did something; end points that stay put would
        // also be the result of a filter that does nothing.
        float moved = 0;
        for (size_t i = 0; i < p.size(); ++i) moved += brs1_length(p[i] - original[i]);
        EXPECT_GT(moved, 0.01f) << s;
    }
}

TEST(Brs1Filter, SineTransformRoundTrip) {
    const points original = wobbly(9);
    points p = original;
    brs1_xy_filter::fourier_transform(p.data(), p.data() + p.size(), true);
    // The two ends stay in their slots as plain points, and the inverse needs them there to
    // restore the chord.
    EXPECT_EQ(p.front(), original.front());
    EXPECT_EQ(p.back(), original.back());
    brs1_xy_filter::inverse_fourier_transform(p.data(), p.data() + p.size(), true);
    expect_near(p, original, 1e-4f);
}

TEST(Brs1Filter, SineTransformOfOneModeHasOneCoefficient) {
    // A half sine over the chord is the first basis vector: all energy lands in coefficient 1.
    const int n = 9;
    points p(n);
    for (int i = 0; i < n; ++i) p[i] = {static_cast<float>(i), std::sin(3.14159265f * i / (n - 1))};
    brs1_xy_filter::fourier_transform(p.data(), p.data() + n, true);
    // The basis is scaled to unit length, so the coefficient is sqrt(8 / 2) = 2 for nine points.
    EXPECT_NEAR(p[1].y, std::sqrt((n - 1) / 2.0f), 1e-4f);
    for (int i = 2; i < n - 1; ++i) EXPECT_NEAR(p[i].y, 0, 1e-4f) << i;
    // The x values lie exactly on the chord between the ends. The transform sees only the offsets
    // from that chord, so they contribute nothing.
    for (int i = 1; i < n - 1; ++i) EXPECT_NEAR(p[i].x, 0, 1e-4f) << i;
}

TEST(Brs1Filter, Preconditions) {
    points p = wobbly(9);
    struct Case { std::function<void()> action; std::string condition; };
    // The plain "false" conditions mark closed sequences, which these functions do not support.
    // Four open points give N = 2 * 3 = 6, and 6 & 5 = 4 is not zero. The null pointers are not
    // read, since the checks come first.
    const Case cases[] = {
        {[&] { brs1_xy_filter::low_pass_filter(p.data(), p.data() + 9, 0.5f, false); }, "false"},
        {[&] { brs1_xy_filter::fourier_transform(p.data(), p.data(), true); }, "0 < n"},
        {[&] { brs1_xy_filter::fourier_transform(p.data(), p.data() + 1, true); }, "1 < n"},
        {[&] { brs1_xy_filter::fourier_transform(p.data(), p.data() + 4, false); }, "false"},
        {[&] { brs1_xy_filter::laplacian_eigenvalues(nullptr, 0, true); }, "n > 0"},
        {[&] { brs1_xy_filter::low_pass_filter_build(p.data(), p.data() + 9, nullptr, 0.5f, false); }, "false"},
        // Only power-of-two transform lengths are possible (2 (n - 1) for n points).
        {[&] { brs1_xy_filter::fourier_transform(p.data(), p.data() + 4, true); }, "(N & (N - 1)) == 0"},
    };
    for (const auto& c : cases) EXPECT_EQ(brs1_condition_and_unit(c.action), c.condition + filter_unit);
}

TEST(Brs1Filter, LaplacianEigenvalues) {
    std::vector<float> e(5);
    brs1_xy_filter::laplacian_eigenvalues(e.data(), 5, true);
    // Inner entries follow 1 - cos(pi * i / 4). The last would be 2 by that formula but is 0,
    // because the slot holds a fixed end point and not a coefficient.
    const float expected_open[] = {0, 1 - std::cos(3.14159265f / 4), 1, 1 - std::cos(3 * 3.14159265f / 4), 0};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(e[i], expected_open[i], 1e-6f);
    brs1_xy_filter::laplacian_eigenvalues(e.data(), 4, false);
    // In a closed sequence the middle frequency occurs twice, as a sine and a cosine, so its value
    // 1 is listed twice before the 2.
    const float expected_closed[] = {0, 1, 1, 2};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(e[i], expected_closed[i], 1e-6f);
}

TEST(Brs1Filter, LowPassBuildAndApply) {
    // Coefficients 1..3 carry energies 4, 1, 1 (total 6). Keeping half (3) ends inside the first.
    const points c = {{0, 0}, {2, 0}, {0, 1}, {1, 0}, {0, 0}};
    std::vector<float> e(5);
    brs1_xy_filter::laplacian_eigenvalues(e.data(), 5, true);
    const auto cut = brs1_xy_filter::low_pass_filter_build(c.data(), c.data() + 5, e.data(), 0.5f, true);
    // The first coefficient alone carries 4, which is 1 more than the 3 to keep, so 3/4 of its
    // energy may stay: a gain of sqrt(0.75) = 0.866 on its value.
    const float r = std::sqrt(1 - (4 - 3) / 4.0f);
    const float rolloff = 10 / ((e[1] - e[0]) * (e[1] - e[0]));
    EXPECT_NEAR(cut.second, rolloff, 1e-3f);
    // The damping in decibels grows with the square of the distance above the cut. Solving that
    // for the gain r at e[1] places the cut at 0.293 - 0.104 = 0.189, slightly below e[1].
    EXPECT_NEAR(cut.first, e[1] - std::sqrt(-20 * std::log10(r) / rolloff), 1e-5f);

    // Nothing to cut: everything stays.
    const auto keep = brs1_xy_filter::low_pass_filter_build(c.data(), c.data() + 5, e.data(), 0, true);
    // A cut at 2, the largest value 1 - cos can take, together with a roll-off of 0 damps nothing.
    EXPECT_EQ(keep, (std::pair<float, float>(2, 0)));

    points applied = c;
    brs1_xy_filter::low_pass_filter_apply(applied.data(), applied.data() + 5, e.data(), cut);
    // The end slots have eigenvalue 0, which lies below the cut, so they pass through unchanged.
    EXPECT_EQ(applied[0], c[0]);
    EXPECT_EQ(applied[4], c[4]);
    EXPECT_NEAR(applied[1].x, 2 * r, 1e-4f);  // reduced to r at the cut coefficient
    // At eigenvalue 1 the damping is already about 77 decibels, so little more than a
    // ten-thousandth is left.
    EXPECT_LT(std::fabs(applied[2].y), 0.01f);
    EXPECT_LT(std::fabs(applied[3].x), 1e-6f);
}

}  // namespace
