// The check of a fitted offset piece against points of the exact offset decides exactly as measuring every
// sampled point against every chord of the other curve's polyline would: the search that stops at the first
// chord near enough must neither miss a near chord far along the line nor pass a point that no chord reaches.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "xplat/libs/offsetpath/src/offsetpath/curve_analysis.h"
#include "xplat/libs/offsetpath/src/offsetpath/geometry_failure.h"

namespace offsetpath {
namespace {

constexpr int kSamples = 17;

struct Pt {
    double x, y;
};

double ChordDistance(Pt p, Pt a, Pt b) {
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

double PolylineDistance(Pt p, const Pt* line) {
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i + 1 < kSamples; ++i) best = std::min(best, ChordDistance(p, line[i], line[i + 1]));
    return best;
}

// The largest distance of an odd sample of either curve from the other curve's whole polyline: the check
// passes exactly when this is within the tolerance.
double WorstGap(CurvePolys* source, double t0, double t1, double r, const BezCurve& candidate) {
    Pt exact[kSamples], fitted[kSamples];
    for (int i = 0; i < kSamples; ++i) {
        const double t = t0 + (t1 - t0) * i / (kSamples - 1);
        LongRealPoint tangent;
        GetGeometricTangent(source, t, i + 1 < kSamples ? t1 : t0, &tangent);
        const LongRealPoint p = CurvePoint(source, t);
        exact[i] = {p.x + r * tangent.y, p.y - r * tangent.x};
        const double s = double(i) / (kSamples - 1), u = 1 - s;
        const double w[4] = {u * u * u, 3 * u * u * s, 3 * u * s * s, s * s * s};
        fitted[i] = {0, 0};
        for (int k = 0; k < 4; ++k) {
            fitted[i].x += w[k] * candidate.x.coef[k];
            fitted[i].y += w[k] * candidate.y.coef[k];
        }
    }
    double worst = 0;
    for (int i = 1; i + 1 < kSamples; i += 2)
        worst = std::max({worst, PolylineDistance(exact[i], fitted), PolylineDistance(fitted[i], exact)});
    return worst;
}

// Random source cubics (loops, cusps in the offset, near-lines), offsets on both sides, and candidates from
// near fits to wild ones: jittered, far off, and run backwards, where the chord near a point lies at the
// other end of the line.
TEST(ExactOffsetCheck, DecidesAsEveryChordMeasured) {
    std::mt19937 random(2718);
    std::uniform_real_distribution<double> coordinate(-100, 100), unit(0, 1);
    int passes = 0, failures = 0, backwards = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        BezCurve source;
        LongRealPoint p[4];
        for (LongRealPoint& q : p) q = {coordinate(random), coordinate(random)};
        source = BezCurve::FromPoints(p[0], p[1], p[2], p[3]);
        CurvePolys polys;
        SetupCurvePolys(&source, &polys);
        const double t0 = 0.6 * unit(random), t1 = t0 + (1 - t0) * (0.05 + 0.95 * unit(random));
        const double r = (unit(random) < 0.5 ? -1 : 1) * std::pow(10.0, -2 + 3 * unit(random));

        CurveFragment piece;
        SetupFragment(&polys, t0, t1, &piece);
        LongRealPoint T0, T1;
        try {
            GetGeometricTangent(&polys, t0, t1, &T0);
            GetGeometricTangent(&polys, t1, t0, &T1);
        } catch (const TGMGeometryFailure&) {
            continue;
        }
        // Ends on the exact offset, handles of the source piece's, then spoilt by a random amount.
        const LongRealPoint Q0 = piece.curve.Point(0) + r * LongRealPoint{T0.y, -T0.x};
        const LongRealPoint Q3 = piece.curve.Point(3) + r * LongRealPoint{T1.y, -T1.x};
        const double jitter = std::fabs(r) * std::pow(10.0, -4 + 4 * unit(random));
        auto spoil = [&](LongRealPoint q) {
            return q + LongRealPoint{jitter * (2 * unit(random) - 1), jitter * (2 * unit(random) - 1)};
        };
        LongRealPoint Q1 = spoil(Q0 + (piece.curve.Point(1) - piece.curve.Point(0)));
        LongRealPoint Q2 = spoil(Q3 + (piece.curve.Point(2) - piece.curve.Point(3)));
        BezCurve candidate = BezCurve::FromPoints(spoil(Q0), Q1, Q2, spoil(Q3));
        if (trial % 4 == 0) {
            candidate = BezCurve::FromPoints(candidate.Point(3), candidate.Point(2), candidate.Point(1),
                                             candidate.Point(0));
            ++backwards;
        }

        const double gap = WorstGap(&polys, t0, t1, r, candidate);
        ASSERT_TRUE(std::isfinite(gap));
        // Just above and just below the worst gap, and a tolerance drawn at random.
        const double tolerance = std::pow(10.0, -4 + 5 * unit(random));
        for (double tol : {gap * (1 + 1e-7), gap * (1 - 1e-7), tolerance}) {
            if (!(tol > 0)) continue;
            const bool expected = gap <= tol;
            EXPECT_EQ(CloseToExactOffset(&polys, t0, t1, r, candidate, tol), expected)
                << "trial " << trial << " tol " << tol << " gap " << gap;
            (expected ? passes : failures)++;
        }
    }
    // Both verdicts and the backward candidates were really tried.
    EXPECT_GT(passes, 3000);
    EXPECT_GT(failures, 3000);
    EXPECT_GT(backwards, 500);
}

}  // namespace
}  // namespace offsetpath
