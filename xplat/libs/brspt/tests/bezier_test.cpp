/*
 * Exercises the fitting of piecewise Bezier curves to sample sequences and the sampling of the
 * finished curves. Raw points become samples, which are prepared, searched for corners, optionally
 * smoothed and then fitted; some tests run the whole path through the constructor, others call
 * single stages in that same order. Fits are judged by properties such as end points, joint
 * tangents and distance to the samples, while small cases have exact control points. Violated
 * preconditions are recognised by the text of the assertion they raise.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "xplat/libs/brspt/src/brs1_xy_bezier.h"
#include "xplat/libs/brspt/tests/assertion_capture.h"

namespace {

// Ending of the expected assertion texts. It stops before the line number, which
// brs1_condition_and_unit cuts off, so moving code inside the unit does not disturb the
// comparisons.
const std::string bezier_unit = ", file xplat/libs/brspt/src/brs1_xy_bezier";

using samples = std::vector<brs1_lcd_xy_point>;

// Wraps bare points as samples with zero length, no cut mark and zero tangents. Tests that call
// single stages therefore run prepare_samples first to get the running lengths filled in.
samples from_points(const std::vector<brs1_xy_point>& points) {
    samples s;
    for (const auto& p : points) s.push_back({0, brs1_cut_none, {}, {}, p});
    return s;
}

// 21 samples one unit apart, turning left by 90 degrees at the eleventh.
samples l_shape() {
    std::vector<brs1_xy_point> p;
    for (int i = 0; i <= 10; ++i) p.push_back({static_cast<float>(i), 0});
    // Starts at 1 because (10, 0) is already the last point of the first arm; the corner is thus a
    // single sample at index 10.
    for (int i = 1; i <= 10; ++i) p.push_back({10, static_cast<float>(i)});
    return from_points(p);
}

void expect_point(brs1_xy_point actual, brs1_xy_point expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// Largest distance from any sample to a dense sampling of the curve.
float max_deviation(const brs1_xy_bezier& curve, const samples& s) {
    // The curve is turned into short chords, and each sample is measured against the nearest
    // chord, not the nearest chord end, so the spacing of the chords adds little to the result.
    std::vector<brs1_lb_xy_point> dense;
    curve.sample_points(0, 0.05f, dense);
    float worst = 0;
    for (const auto& sample : s) {
        // With fewer than two curve points there is no chord, and the distance stays infinite, so
        // a tolerance check on it fails instead of passing unnoticed.
        float nearest = INFINITY;
        for (size_t i = 0; i + 1 < dense.size(); ++i) {
            const brs1_xy_point a = dense[i].p, b = dense[i + 1].p;
            const brs1_xy_point ab = b - a;
            const float len2 = brs1_dot(ab, ab);
            // Clamping keeps the foot of the perpendicular on the chord. A chord without length
            // would divide by zero, so its start point is used instead.
            const float t = len2 > 0 ? std::clamp(brs1_dot(sample.p - a, ab) / len2, 0.0f, 1.0f) : 0;
            nearest = std::min(nearest, brs1_length(sample.p - (a + t * ab)));
        }
        worst = std::max(worst, nearest);
    }
    return worst;
}

TEST(Brs1Bezier, ControlPointCounts) {
    // A chain of segments of degree d shares its joints and so has k * d + 1 points: 7 points make
    // two cubics, while 5 leave a remainder of (5 - 1) % 3 = 1. Seven points of degree 6 would
    // divide evenly and fail only because of the upper limit on the degree.
    struct Case { size_t count; int d; bool valid; };
    const Case cases[] = {
        {1, 0, true}, {2, 0, false}, {4, 3, true}, {7, 3, true}, {1, 3, true}, {5, 3, false},
        {0, 3, false}, {0, 1, false}, {3, 1, true}, {6, 5, true}, {7, 6, false}, {1, -1, false},
    };
    for (const auto& c : cases) {
        const std::vector<brs1_xy_point> p(c.count, brs1_xy_point{1, 2});
        const std::string message = brs1_condition_and_unit([&] { brs1_xy_bezier(p, c.d); });
        EXPECT_EQ(message.empty(), c.valid) << c.count << " " << c.d;
        if (!c.valid) {
            EXPECT_EQ(message,
                      "(d == 0 ? p.size() == 1 : (p.size() - 1) % d == 0) && 0 <= d && d <= _max_d" + bezier_unit);
        }
    }
}

TEST(Brs1Bezier, FittingPreconditions) {
    const samples s = l_shape();
    const std::string condition =
        "!s.empty() && 0 <= d && d <= _max_d && 0 < pt && -1 <= ct && ct <= 1 && 0 <= st && 0 <= fn" + bezier_unit;
    // Each case breaks one term of the condition. The NaN tolerance is caught because the
    // condition is written as 0 < pt, and comparisons with NaN are false.
    struct Case { samples s; int d; float pt, ct, st; int fn; };
    const Case cases[] = {
        {{}, 3, 1, 0.5f, 0, 0}, {s, 6, 1, 0.5f, 0, 0}, {s, -1, 1, 0.5f, 0, 0}, {s, 3, 0, 0.5f, 0, 0},
        {s, 3, 1, 1.5f, 0, 0},  {s, 3, 1, -2, 0, 0},   {s, 3, 1, 0.5f, -1, 0}, {s, 3, 1, 0.5f, 0, -1},
        {s, 3, NAN, 0.5f, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(brs1_condition_and_unit([&] { brs1_xy_bezier(c.s, c.d, c.pt, c.ct, c.st, c.fn); }), condition);
    EXPECT_EQ(brs1_condition_and_unit([&] {
                  std::vector<brs1_lb_xy_point> out;
                  brs1_xy_bezier({{0, 0}}, 0).sample_points(-1, 0, out);
              }),
              "0 <= ft && 0 <= lt" + bezier_unit);
}

TEST(Brs1Bezier, ThreeCollinearSamplesGiveTheStraightCubic) {
    const brs1_xy_bezier curve(from_points({{0, 0}, {1, 2}, {2, 4}}), 3, 0.5f, 0.5f, 0, 0);
    ASSERT_EQ(curve.points().size(), 4u);
    // A straight cubic has its inner control points at the thirds of the chord: (0, 0), (2/3,
    // 4/3), (4/3, 8/3), (2, 4).
    for (int i = 0; i <= 3; ++i) expect_point(curve.points()[i], {2 * i / 3.0f, 4 * i / 3.0f});
}

TEST(Brs1Bezier, SingleSampleGivesOnePoint) {
    const brs1_xy_bezier curve(from_points({{3, 4}}), 3, 1, 0.5f, 0, 2);
    // One point is a valid result for degree 3 as well, so callers may not assume that a fitted
    // curve has a full segment.
    ASSERT_EQ(curve.points().size(), 1u);
    EXPECT_EQ(curve.points()[0], (brs1_xy_point{3, 4}));
    std::vector<brs1_lb_xy_point> out;
    curve.sample_points(0.1f, 0.1f, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].l, 0);
    EXPECT_EQ(out[0].b, 0);
    EXPECT_EQ(out[0].p, (brs1_xy_point{3, 4}));
}

TEST(Brs1Bezier, RepeatedSamplesDisappear) {
    samples s = from_points({{0, 0}, {0, 0}, {1, 0}, {1, 0}, {1, 0}, {2, 0}});
    brs1_xy_bezier::prepare_samples(s);
    // The six samples hold three distinct positions, (0, 0), (1, 0) and (2, 0), with a total
    // length of 2.
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[2].l, 2);
}

TEST(Brs1Bezier, LShapeCornerIsMarkedAndKept) {
    samples s = l_shape();
    brs1_xy_bezier::prepare_samples(s);
    brs1_xy_bezier::find_corners(s, 0.5f, 0.5f);
    for (size_t i = 0; i < s.size(); ++i) EXPECT_EQ(s[i].c, i == 10 ? brs1_cut_corner : brs1_cut_none) << i;

    const brs1_xy_bezier curve(l_shape(), 3, 0.5f, 0.5f, 0, 0);
    const auto& p = curve.points();
    // Two cubics that meet at the corner: 2 * 3 + 1 = 7 points, with the corner at index 3.
    ASSERT_EQ(p.size(), 7u);
    expect_point(p[0], {0, 0});
    expect_point(p[3], {10, 0});
    expect_point(p[6], {10, 10});
    const brs1_xy_point in = p[3] - p[2], out = p[4] - p[3];
    // Either side of the corner keeps the direction of its own arm, so the tangent is not shared
    // across it as it is at an ordinary joint.
    EXPECT_NEAR(brs1_xy_point::curvature(in, {1, 0}), 1, 1e-4f);
    EXPECT_NEAR(brs1_xy_point::curvature(out, {0, 1}), 1, 1e-4f);
}

TEST(Brs1Bezier, NoCornerSearchWithThresholdMinusOne) {
    samples s = l_shape();
    // A cosine cannot fall below -1, so with this threshold no turn qualifies as a corner.
    const brs1_xy_bezier curve(s, 3, 0.5f, -1, 0, 0);
    // Without a corner the fit stays within the tolerance by splitting, and the corner sample is
    // not necessarily an end point.
    EXPECT_LE(max_deviation(curve, s), 0.5f + 1e-3f);
}

TEST(Brs1Bezier, CornerNeedsAWideEnoughTurn) {
    // A 45 degree bend stays unmarked with ct = 0.5 (it needs more than 60 degrees).
    std::vector<brs1_xy_point> p;
    for (int i = 0; i <= 10; ++i) p.push_back({static_cast<float>(i), 0});
    for (int i = 1; i <= 10; ++i) p.push_back({10 + i * std::sqrt(0.5f), i * std::sqrt(0.5f)});
    samples s = from_points(p);
    brs1_xy_bezier::prepare_samples(s);
    brs1_xy_bezier::find_corners(s, 0.5f, 0.5f);
    for (const auto& sample : s) EXPECT_EQ(sample.c, brs1_cut_none);
    // The cosine of the bend is 0.707: above 0.5, so the first search leaves it alone, and below
    // 0.8, so this one marks it. The bend sits at index 10, where the two loops meet.
    brs1_xy_bezier::find_corners(s, 0.5f, 0.8f);  // any turn of more than about 37 degrees
    EXPECT_EQ(s[10].c, brs1_cut_corner);
}

TEST(Brs1Bezier, FitStaysWithinTolerance) {
    std::vector<brs1_xy_point> p;
    for (int i = 0; i < 300; ++i) {
        const float t = static_cast<float>(i) * 0.05f;
        p.push_back({20 * std::cos(t) + 3 * t, 20 * std::sin(1.3f * t)});
    }
    const samples s = from_points(p);
    for (float pt : {0.25f, 1.0f, 4.0f}) {
        const brs1_xy_bezier curve(s, 3, pt, -1, 0, 0);
        EXPECT_EQ((curve.points().size() - 1) % 3, 0u);
        // The distance is measured to chords of the curve and not to the curve itself, hence the 5
        // percent of slack.
        EXPECT_LE(max_deviation(curve, s), pt * 1.05f) << pt;
        expect_point(curve.points().front(), p.front());
        expect_point(curve.points().back(), p.back());
    }
}

TEST(Brs1Bezier, JointsShareTheirTangent) {
    std::vector<brs1_xy_point> p;
    for (int i = 0; i < 120; ++i) {
        const float t = static_cast<float>(i) * 0.1f;
        p.push_back({10 * t, 15 * std::sin(t)});
    }
    const brs1_xy_bezier curve(from_points(p), 3, 0.2f, -1, 0, 0);
    const auto& c = curve.points();
    // Rules out a single cubic, which has 4 points and no inner joint; the loop below would then
    // check nothing.
    ASSERT_GT(c.size(), 4u);
    // Visits the inner joints only: the bound leaves out the last end point, which has no
    // following control point. A cosine of 1 means the legs before and after the joint point the
    // same way, though their lengths may differ.
    for (size_t k = 3; k + 3 < c.size(); k += 3)
        EXPECT_NEAR(brs1_xy_point::curvature(c[k] - c[k - 1], c[k + 1] - c[k]), 1, 1e-3f) << k;
}

TEST(Brs1Bezier, LongStrokesArePiecedAndSmoothingRuns) {
    std::vector<brs1_xy_point> p;
    for (int i = 0; i < 500; ++i) {
        const float t = static_cast<float>(i);
        p.push_back({t, 0.3f * std::sin(t * 1.7f)});
    }
    const samples s = from_points(p);
    // Pieces of at most 200 samples mean at least three of them for 500 samples, and three cubics
    // that share their ends have 3 * 3 + 1 = 10 points.
    const brs1_xy_bezier plain(s, 3, 1, 0.5f, 0, 4);
    const brs1_xy_bezier smooth(s, 3, 1, 0.5f, 0.5f, 4);
    // More than one piece of at most 200 samples.
    EXPECT_GE(plain.points().size(), 10u);
    EXPECT_EQ((smooth.points().size() - 1) % 3, 0u);
    expect_point(smooth.points().front(), p.front());
    expect_point(smooth.points().back(), p.back(), 1e-2f);
}

TEST(Brs1Bezier, SmoothingUpSamplesEachRun) {
    samples s = from_points({{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}, {5, 1}});
    // Set before prepare_samples, which has to carry the mark along. The corner belongs to both
    // runs, so the result has 5 + 3 - 1 = 7 samples and the corner moves from index 3 to index 4.
    s[3].c = brs1_cut_corner;  // runs of 4 and 3 samples: 4 -> 5 points, 3 stays 3
    brs1_xy_bezier::prepare_samples(s);
    brs1_xy_bezier::smooth_samples(s, 0.5f);
    ASSERT_EQ(s.size(), 7u);
    EXPECT_EQ(s[0].p, (brs1_xy_point{0, 0}));
    EXPECT_EQ(s[4].p, (brs1_xy_point{3, 1}));
    EXPECT_EQ(s[4].c, brs1_cut_corner);
    EXPECT_EQ(s[6].p, (brs1_xy_point{5, 1}));
    // The lengths must rise strictly after smoothing too, because inserted points would otherwise
    // keep lengths that no longer match their positions.
    for (size_t i = 1; i < s.size(); ++i) EXPECT_GT(s[i].l, s[i - 1].l);

    // A single sample leaves no run with two ends, so smoothing refuses it.
    samples one = from_points({{1, 1}});
    EXPECT_EQ(brs1_condition_and_unit([&] { brs1_xy_bezier::smooth_samples(one, 0.5f); }), "f < l - 1" + bezier_unit);
}

TEST(Brs1Bezier, SegmentWithoutLengthCannotCarrySpreadSamples) {
    // A degree-0 segment has no length to map the samples onto.
    EXPECT_EQ(brs1_condition_and_unit(
                  [] { brs1_xy_bezier(from_points({{0, 0}, {10, 0}, {20, 0}}), 0, 0.5f, -1, 0, 0); }),
              "fsp != lsp" + bezier_unit);
}

TEST(Brs1Bezier, FitKeepsGivenMarksAndTangents) {
    // An outline hands its joints and tangents to the fit: the joint becomes a segment end.
    std::vector<brs1_xy_point> p;
    for (int i = 0; i <= 8; ++i) p.push_back({static_cast<float>(i), 0});
    samples s = from_points(p);
    // The samples lie on a line and the tolerance is 10, so nothing in the data calls for a split.
    // The mark alone makes two cubics, 7 points, with the joint at index 3.
    s[4].c = brs1_cut_joint;
    // The given tangent wins over the horizontal direction of the samples, so the first control
    // leg leaves at 45 degrees.
    s[0].d_out = {1, 1};
    const brs1_xy_bezier curve(s, 3, 10, -1, 0, 0);
    ASSERT_EQ(curve.points().size(), 7u);
    expect_point(curve.points()[3], {4, 0});
    EXPECT_NEAR(brs1_xy_point::curvature(curve.points()[1] - curve.points()[0], {1, 1}), 1, 1e-4f);
}

TEST(Brs1Bezier, SamplePointsWithoutTolerancesGivesSegmentEnds) {
    const brs1_xy_bezier curve({{0, 0}, {1, 1}, {2, 1}, {3, 0}, {4, -1}, {5, -1}, {6, 0}}, 3);
    std::vector<brs1_lb_xy_point> out;
    // Zero switches both tolerances off, leaving one step for each segment. The lengths are then
    // those of the chords, 3 and 6, although the curve between the ends is longer.
    curve.sample_points(0, 0, out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].p, (brs1_xy_point{0, 0}));
    EXPECT_EQ(out[1].p, (brs1_xy_point{3, 0}));
    EXPECT_EQ(out[2].p, (brs1_xy_point{6, 0}));
    EXPECT_FLOAT_EQ(out[1].b, 1);
    EXPECT_FLOAT_EQ(out[2].b, 2);
    EXPECT_FLOAT_EQ(out[1].l, 3);
    EXPECT_FLOAT_EQ(out[2].l, 6);
}

TEST(Brs1Bezier, SamplePointsSizes) {
    // Traced: 6 * 14.14 / 0.5 * 0.125 = 21.2, whose root is 4.6, so 5 steps. The factor 6 is d *
    // (d - 1) for a cubic.
    const std::vector<brs1_xy_point> q = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
    // Second differences (10, -10) and (0, -10): Dx = 10, Dy = 10.
    EXPECT_EQ(brs1_xy_bezier::flatness_size(q.data(), q.data() + 4, 0.5f),
              static_cast<int>(std::ceil(std::sqrt(6 * std::sqrt(200.0f) / 0.5f * 0.125f))));
    // Without a tolerance, or with only two control points and so no second difference, a single
    // step is enough.
    EXPECT_EQ(brs1_xy_bezier::flatness_size(q.data(), q.data() + 4, 0), 1);
    EXPECT_EQ(brs1_xy_bezier::flatness_size(q.data(), q.data() + 2, 0.5f), 1);
    // First differences: Ex = 10, Ey = 10.
    EXPECT_EQ(brs1_xy_bezier::length_size(q.data(), q.data() + 4, 2),
              static_cast<int>(std::ceil(3 * std::sqrt(200.0f) / 2)));
    EXPECT_EQ(brs1_xy_bezier::length_size(q.data(), q.data() + 1, 2), 1);

    const brs1_xy_bezier curve(q, 3);
    std::vector<brs1_lb_xy_point> out;
    curve.sample_points(0, 2, out);
    // The length bound is 3 * 14.14 / 2 = 21.2, so 22 steps and 23 samples, spaced evenly in the
    // parameter and not in distance.
    const int n = brs1_xy_bezier::length_size(q.data(), q.data() + 4, 2);
    ASSERT_EQ(out.size(), static_cast<size_t>(n + 1));
    for (int i = 0; i <= n; ++i) EXPECT_FLOAT_EQ(out[i].b, static_cast<float>(i) / n);
    for (size_t i = 1; i < out.size(); ++i)
        EXPECT_NEAR(out[i].l - out[i - 1].l, brs1_length(out[i].p - out[i - 1].p), 1e-4f);
}

TEST(Brs1Bezier, RaiseDegreeAndEvaluate) {
    // The array has spare room, since raising the degree writes the longer control polygon in
    // place.
    brs1_xy_point q[6] = {{0, 0}, {3, 6}, {6, 0}};
    brs1_xy_bezier::raise_degree(q, 2, 3);
    // Each new inner point is a weighted mean of two old ones: (0, 0) / 3 + 2 * (3, 6) / 3 = (2,
    // 4). The curve itself is unchanged, so its middle is still (0 + 2 * 3 + 6) / 4 = 3 in x.
    expect_point(q[1], {2, 4});
    expect_point(q[2], {4, 4});
    expect_point(brs1_xy_bezier::evaluate(q, q + 4, 0.5f), {3, 3});
    // Three times the first control leg, 3 * (2, 4) = (6, 12); the result is not normalised.
    expect_point(brs1_xy_bezier::derivative(q, q + 4, 0), {6, 12});
    expect_point(brs1_xy_bezier::derivative(q, q + 4, 0.5f), {6, 0});
}

TEST(Brs1Bezier, TangentEstimateFollowsTheSamples) {
    samples s = l_shape();
    brs1_xy_bezier::prepare_samples(s);
    const brs1_xy_point t = brs1_xy_bezier::estimate_tangent(s, 0, s.size() - 1, 4, 0.5f);
    EXPECT_NEAR(brs1_xy_point::curvature(t, {1, 0}), 1, 1e-4f);
    // Start and end coincide, so there is no direction to take and the result is the zero vector.
    EXPECT_EQ(brs1_xy_bezier::estimate_tangent(s, 4, 4, 4, 0.5f), (brs1_xy_point{}));
}

}  // namespace
