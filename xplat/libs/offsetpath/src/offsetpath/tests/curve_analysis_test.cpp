#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "xplat/libs/offsetpath/src/offsetpath/curve_analysis.h"
#include "xplat/libs/offsetpath/src/offsetpath/geometry_failure.h"

namespace offsetpath {
namespace {

struct Analysed {
    explicit Analysed(BezCurve c) : curve(c) { SetupCurvePolys(&curve, &polys); }
    BezCurve curve;
    CurvePolys polys;
};

constexpr double kKappa = 0.5522847498307936;  // handle fraction of a quarter circle

BezCurve QuarterCircle(double R) {
    return BezCurve::FromPoints({R, 0}, {R, kKappa * R}, {kKappa * R, R}, {0, R});
}

TEST(CurveAnalysis, StraightSegment) {
    Analysed line(BezCurve::FromPoints({0, 0}, {0, 0}, {10, 0}, {10, 0}));
    const Polynomial* cross = GetCrossPoly(&line.polys);
    for (int i = 0; i <= cross->degree; ++i) EXPECT_EQ(cross->coef[i], 0);
    double* extrema;
    EXPECT_EQ(GetCvtrMinMaxList(&line.polys, 0, 1, &extrema), 0);
    double rmin, rmax;
    GetRadiiRange(&line.polys, 0.2, 0.8, &rmin, &rmax);
    EXPECT_EQ(std::fabs(rmin), 1e10);
    EXPECT_EQ(std::fabs(rmax), 1e10);

    // A parallel line at distance 3 passes the fit test at once.
    Analysed offset(BezCurve::FromPoints({0, -3}, {0, -3}, {10, -3}, {10, -3}));
    CurveFragment a, b;
    SetupFragment(&line.polys, 0, 1, &a);
    SetupFragment(&offset.polys, 0, 1, &b);
    EXPECT_TRUE(CheckFit(&a, 3, &b, 0.01));
}

TEST(CurveAnalysis, CurvatureOfACircle) {
    // The cubic is within 0.03 % of the circle; its curvature strays by a few percent.
    Analysed arc(QuarterCircle(10));
    for (double t : {0.0, 0.3, 0.5, 1.0}) EXPECT_NEAR(GetCurvature(&arc.polys, t), 0.1, 0.003) << t;
    double rmin, rmax;
    GetRadiiRange(&arc.polys, 0, 1, &rmin, &rmax);
    EXPECT_NEAR(rmin, 10, 0.3);
    EXPECT_NEAR(rmax, 10, 0.3);
    EXPECT_LE(rmin, rmax);
    // Clockwise: negative curvature.
    Analysed back(BezCurve::FromPoints({0, 10}, {kKappa * 10, 10}, {10, kKappa * 10}, {10, 0}));
    EXPECT_NEAR(GetCurvature(&back.polys, 0.5), -0.1, 0.003);
}

TEST(CurveAnalysis, CurvatureWhereTheSpeedVanishes) {
    // A cusp at t = 0.5: the curve stops and returns.
    Analysed cusp(BezCurve::FromPoints({0, 0}, {1, 1}, {0, 1}, {1, 0}));
    LongRealPoint v;
    double t = 0.5;
    v = {EvalPoly(&cusp.polys.pdx, t), EvalPoly(&cusp.polys.pdy, t)};
    ASSERT_LT(RealVectorLength(v), 1e-12);
    EXPECT_EQ(GetCurvature(&cusp.polys, t), 1e10);
    bool positive = true;
    double k = GetCurvatureAndSign(&cusp.polys, t, 0.2, positive);
    double between = GetCurvature(&cusp.polys, 0.35);
    EXPECT_EQ(positive, between >= 0);
    EXPECT_EQ(k, positive ? 1e10 : -1e10);
}

TEST(CurveAnalysis, GeometricTangentFallsBackToHigherDerivatives) {
    Analysed line(BezCurve::FromPoints({0, 0}, {0, 0}, {10, 0}, {10, 0}));
    LongRealPoint t;
    GetGeometricTangent(&line.polys, 0, 1, &t);  // zero speed: the second derivative leads
    EXPECT_NEAR(t.x, 1, 1e-12);
    GetGeometricTangent(&line.polys, 1, 0, &t);  // at the end, the second derivative reversed
    EXPECT_NEAR(t.x, 1, 1e-12);
    EXPECT_NEAR(t.y, 0, 1e-12);

    Analysed point(BezCurve::FromPoints({5, 5}, {5, 5}, {5, 5}, {5, 5}));
    EXPECT_THROW(GetGeometricTangent(&point.polys, 0.5, 1, &t), TGMGeometryFailure);
}

TEST(CurveAnalysis, TangentPoints) {
    Analysed arc(QuarterCircle(10));  // tangent turns from +y to -x
    double out[4];
    LongRealPoint diagonal = {-1, 1};
    ASSERT_EQ(GetTangentPoints(&arc.polys, 0, 1, &diagonal, out), 1);
    EXPECT_NEAR(out[0], 0.5, 1e-9);
    // Parallel at t0 itself counts.
    LongRealPoint up = {0, 1};
    ASSERT_GE(GetTangentPoints(&arc.polys, 0, 1, &up, out), 1);
    EXPECT_EQ(out[0], 0);
}

TEST(CurveAnalysis, CurvatureExtremaAreCachedPerSegment) {
    Analysed s(BezCurve::FromPoints({0, 0}, {10, 20}, {20, -20}, {30, 0}));
    double* extrema;
    int all = GetCvtrMinMaxList(&s.polys, 0, 1, &extrema);
    EXPECT_GE(all, 2);
    for (int i = 0; i < all; ++i) {
        double h = 1e-5, t = extrema[i];
        double left = std::fabs(GetCurvature(&s.polys, t - h)), here = std::fabs(GetCurvature(&s.polys, t)),
               right = std::fabs(GetCurvature(&s.polys, t + h));
        // An extremum of the curvature (or its zero crossing between two of them is excluded).
        EXPECT_TRUE((here >= left && here >= right) || (here <= left && here <= right)) << t;
    }
    double* inner;
    int some = GetCvtrMinMaxList(&s.polys, 0.5, 1, &inner);
    EXPECT_LE(some, all);
    for (int i = 0; i < some; ++i) EXPECT_GE(inner[i], 0.5);
}

TEST(CurveAnalysis, CircleDeviation) {
    EXPECT_DOUBLE_EQ(CircleDeviation(10, 30), 15);  // chord / 2 beyond the radius
    EXPECT_DOUBLE_EQ(CircleDeviation(-10, 20), -10);  // signed like R
    double s = 0.05 / 100;
    EXPECT_DOUBLE_EQ(CircleDeviation(100, 0.1), 100 * (s * s / 2 + s * s * s * s / 8));  // the series
    EXPECT_DOUBLE_EQ(CircleDeviation(-100, 0.1), -100 * (s * s / 2 + s * s * s * s / 8));
    EXPECT_NEAR(CircleDeviation(10, 10), 10 * (1 - std::sqrt(0.75)), 1e-12);  // the sagitta
}

TEST(CurveAnalysis, DegeneracyIsJudgedAgainstTheChordMidpoint) {
    BezCurve small = BezCurve::FromPoints({0, 0}, {0.004, 0.003}, {0.002, 0}, {0.004, 0});
    LongRealPoint mid;
    EXPECT_TRUE(DegenerateCurve(&small, &mid, 0.005));
    EXPECT_DOUBLE_EQ(mid.x, 0.002);
    EXPECT_FALSE(DegenerateCurve(&small, nullptr, 0.002));
    Analysed big(QuarterCircle(10));
    EXPECT_TRUE(DegenerateFragment(&big.polys, 0.5, 0.5001, nullptr, 0.01));
    EXPECT_FALSE(DegenerateFragment(&big.polys, 0.5, 0.6, nullptr, 0.01));
}

TEST(CurveAnalysis, FragmentsAndSubdivision) {
    Analysed arc(QuarterCircle(10));
    CurveFragment whole, piece, first, second;
    SetupFragment(&arc.polys, 0, 1, &whole);
    EXPECT_EQ(whole.curve.Point(1).y, arc.curve.Point(1).y);
    SetupFragment(&arc.polys, 0.2, 0.8, &piece);
    LongRealPoint start = CurvePoint(&arc.polys, 0.2);
    EXPECT_NEAR(piece.curve.Point(0).x, start.x, 1e-12);
    SubdivideFrag(&piece, &first, &second, 0.5);
    EXPECT_EQ(first.t0, 0.2);
    EXPECT_EQ(first.t1, 0.5);
    EXPECT_EQ(second.t1, 0.8);
    LongRealPoint middle = CurvePoint(&arc.polys, 0.5);
    EXPECT_NEAR(second.curve.Point(0).x, middle.x, 1e-12);
    EXPECT_NEAR(first.curve.Point(3).y, middle.y, 1e-12);
}

TEST(CurveAnalysis, FitTestAcceptsTheTrueOffsetOfACircle) {
    Analysed arc(QuarterCircle(10));
    Analysed grown(QuarterCircle(15));  // offset by -5 (to the left of counter-clockwise travel)
    CurveFragment a, b;
    SetupFragment(&arc.polys, 0, 1, &a);
    SetupFragment(&grown.polys, 0, 1, &b);
    EXPECT_TRUE(CheckFit(&a, -5, &b, 0.01));
}

TEST(CurveAnalysis, FitTestRejectsACandidateThatMissesInTheMiddle) {
    Analysed arc(QuarterCircle(10));
    // Exact ends and end tangents of the radius-15 offset, but handles far too short.
    Analysed flat(BezCurve::FromPoints({15, 0}, {15, 2}, {2, 15}, {0, 15}));
    CurveFragment a, b;
    SetupFragment(&arc.polys, 0, 1, &a);
    SetupFragment(&flat.polys, 0, 1, &b);
    EXPECT_FALSE(CheckFit(&a, -5, &b, 0.01));
}

// The same judgement for a curve turning clockwise: radii come ordered by value, deviations keep their sign.
TEST(CurveAnalysis, FitTestJudgesClockwiseCurvesAlike) {
    auto clockwise = [](double R, double handle) {
        return BezCurve::FromPoints({0, R}, {handle, R}, {R, handle}, {R, 0});
    };
    Analysed arc(clockwise(10, kKappa * 10));
    double rmin, rmax;
    GetRadiiRange(&arc.polys, 0, 1, &rmin, &rmax);
    EXPECT_LT(rmax, 0);
    EXPECT_LE(rmin, rmax);

    Analysed grown(clockwise(15, kKappa * 15));  // the left side of clockwise travel is the outside
    Analysed flat(clockwise(15, 2));
    CurveFragment a, b;
    SetupFragment(&arc.polys, 0, 1, &a);
    SetupFragment(&grown.polys, 0, 1, &b);
    EXPECT_TRUE(CheckFit(&a, -5, &b, 0.01));
    SetupFragment(&flat.polys, 0, 1, &b);
    EXPECT_FALSE(CheckFit(&a, -5, &b, 0.01));
    // A long, nearly flat arc whose chord is wider than its radius of offset.
    Analysed wide(BezCurve::FromPoints({0, 0}, {30, 12}, {70, 12}, {100, 0}));
    Analysed wideOffset(BezCurve::FromPoints({0, 2}, {30, 14}, {70, 14}, {100, 2}));
    SetupFragment(&wide.polys, 0, 1, &a);
    SetupFragment(&wideOffset.polys, 0, 1, &b);
    EXPECT_FALSE(CheckFit(&a, -2, &b, 0.01));  // a translation is not an offset
}

TEST(CurveAnalysis, FitAgainstADegenerateSource) {
    // A source that is only a point: its offset is a circle arc of radius |d| around it.
    Analysed point(BezCurve::FromPoints({0, 0}, {0.0001, 0}, {0.0001, 0.0001}, {0, 0.0001}));
    Analysed arc(QuarterCircle(5));
    CurveFragment a, b;
    SetupFragment(&point.polys, 0, 1, &a);
    SetupFragment(&arc.polys, 0, 1, &b);
    EXPECT_TRUE(CheckFit(&a, 5, &b, 0.01));
    Analysed wrong(QuarterCircle(6));
    SetupFragment(&wrong.polys, 0, 1, &b);
    EXPECT_FALSE(CheckFit(&a, 5, &b, 0.01));
}

TEST(CurveAnalysis, RadiiRangeOfHalvedFragmentsMatchesAFreshLook) {
    // Halves inherit their parent's end curvatures and the left half's far end becomes the right half's near
    // one; the range must come out exactly as if every end were measured anew. Lattice control points give
    // cusps, standstills and straight pieces; the others arbitrary bends.
    std::mt19937 rng(84);
    std::uniform_int_distribution<int> lattice(0, 4);
    std::uniform_real_distribution<double> real(-50, 50);
    for (int trial = 0; trial < 400; ++trial) {
        LongRealPoint p[4];
        for (LongRealPoint& q : p) {
            q = trial % 2 ? LongRealPoint{real(rng), real(rng)}
                          : LongRealPoint{double(lattice(rng)), double(lattice(rng))};
        }
        Analysed seg(BezCurve::FromPoints(p[0], p[1], p[2], p[3]));
        CurveFragment whole;
        SetupFragment(&seg.polys, 0, 1, &whole);
        // Walks down the left halves, then across each level's right half.
        CurveFragment f = whole;
        for (int depth = 0; depth < 6; ++depth) {
            double rmin, rmax, freshMin, freshMax;
            GetRadiiRange(&f, &rmin, &rmax);
            GetRadiiRange(&seg.polys, f.t0, f.t1, &freshMin, &freshMax);
            ASSERT_EQ(rmin, freshMin) << trial << " " << depth;
            ASSERT_EQ(rmax, freshMax) << trial << " " << depth;
            CurveFragment first, second;
            SubdivideFrag(&f, &first, &second, (f.t0 + f.t1) / 2);
            GetRadiiRange(&first, &rmin, &rmax);
            second.k0 = first.k1;
            GetRadiiRange(&second, &rmin, &rmax);
            GetRadiiRange(&seg.polys, second.t0, second.t1, &freshMin, &freshMax);
            ASSERT_EQ(rmin, freshMin) << trial << " " << depth;
            ASSERT_EQ(rmax, freshMax) << trial << " " << depth;
            f = depth % 2 ? first : second;
        }
    }
}

TEST(CurveAnalysis, VectorHelpers) {
    EXPECT_DOUBLE_EQ(RealVectorLength({3, 4}), 5);
    EXPECT_DOUBLE_EQ(PointDistance({1, 1}, {4, 5}), 5);
    EXPECT_DOUBLE_EQ(CrossProd({1, 0}, {0, 1}), 1);
    EXPECT_DOUBLE_EQ(DotProd({1, 2}, {3, 4}), 11);
}

}  // namespace
}  // namespace offsetpath
