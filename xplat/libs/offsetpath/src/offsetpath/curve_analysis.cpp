/*
 * Measures cubic curves and judges whether one is the offset of another. SetupCurvePolys must run
 * before anything else uses a CurvePolys; the cross product and the curvature extrema are then
 * computed on first demand and marked in its cache bits. Fragments carry their own control points
 * but share the polys of the whole curve and keep its parameter values. The fit tests compare
 * ranges of curvature radii first, and split both curves and recurse only when those ranges cannot
 * settle the matter.
 */
#include "xplat/libs/offsetpath/src/offsetpath/curve_analysis.h"

#include <algorithm>
#include <cmath>

#include "xplat/libs/offsetpath/src/offsetpath/geometry_failure.h"

namespace offsetpath {

BezCurve BezCurve::FromPoints(LongRealPoint p0, LongRealPoint p1, LongRealPoint p2, LongRealPoint p3) {
    BezCurve c;
    c.x.degree = c.y.degree = 3;
    LongRealPoint p[4] = {p0, p1, p2, p3};
    for (int i = 0; i < 4; ++i) {
        c.x.coef[i] = p[i].x;
        c.y.coef[i] = p[i].y;
    }
    return c;
}

// A null curve rebuilds everything from the curve already attached. Only the pointer is stored, so
// the curve must outlive its use through polys.
void SetupCurvePolys(const BezCurve* curve, CurvePolys* polys) {
    if (curve) polys->curve = curve;
    const BezCurve* c = polys->curve;
    BezDerivative(&c->x, &polys->dx);
    BezDerivative(&c->y, &polys->dy);
    BezDerivative(&polys->dx, &polys->ddx);
    BezDerivative(&polys->dy, &polys->ddy);
    BezToPoly(&c->x, &polys->px);
    BezToPoly(&c->y, &polys->py);
    BezToPoly(&polys->dx, &polys->pdx);
    BezToPoly(&polys->dy, &polys->pdy);
    // The threshold follows the size of the derivative, so scaling a curve up or down does not
    // change which points count as standstills.
    polys->standstillSpeed = 1e-10 * std::max(PolySize(&polys->pdx), PolySize(&polys->pdy));
    // Clears bit 1 (cross product) and bit 2 (curvature extrema), since both would still describe
    // the former control points.
    polys->cache &= ~3u;
}

void SetupFragment(CurvePolys* polys, double t0, double t1, CurveFragment* out) {
    out->polys = polys;
    out->t0 = t0;
    out->t1 = t1;
    // NAN means the end curvature has not been computed yet; EndCurvature fills it in when first
    // asked.
    out->k0 = out->k1 = NAN;
    if (t0 == 0 && t1 == 1) {
        out->curve = *polys->curve;
    } else {
        ReparameterizeBez(&polys->curve->x, t0, t1, &out->curve.x);
        ReparameterizeBez(&polys->curve->y, t0, t1, &out->curve.y);
    }
}

void SubdivideFrag(const CurveFragment* f, CurveFragment* first, CurveFragment* second, double t) {
    // The cut t is a parameter of the whole curve, while SubdivideBez wants one within the
    // fragment: cutting 0.5 to 1 at 0.75 gives 0.5. An empty fragment would divide by zero.
    double local = (t - f->t0) / (f->t1 - f->t0);
    BezCurve a, b;
    SubdivideBez(&f->curve.x, &a.x, &b.x, local);
    SubdivideBez(&f->curve.y, &a.y, &b.y, local);
    CurvePolys* polys = f->polys;
    double t0 = f->t0, t1 = f->t1;
    first->polys = second->polys = polys;
    first->t0 = t0;
    first->t1 = t;
    second->t0 = t;
    second->t1 = t1;
    first->curve = a;
    second->curve = b;
    // The outer ends keep what is known of their curvature. The cut is unknown to both halves, and
    // the recursive tests copy it from the first to the second once it has been computed.
    first->k0 = f->k0;
    first->k1 = NAN;
    second->k0 = NAN;
    second->k1 = f->k1;
}

bool DegenerateCurve(const BezCurve* curve, LongRealPoint* mid, double tol) {
    LongRealPoint m = 0.5 * (curve->Point(0) + curve->Point(3));
    if (mid) *mid = m;
    // Three points suffice, because the last is as far from the midpoint as the first. With all
    // four control points within tol, the whole curve is too, as it stays inside their convex
    // hull.
    for (int i = 0; i < 3; ++i)
        if (PointDistance(curve->Point(i), m) > tol) return false;
    return true;
}

bool DegenerateFragment(CurvePolys* polys, double t0, double t1, LongRealPoint* mid, double tol) {
    CurveFragment f;
    SetupFragment(polys, t0, t1, &f);
    return DegenerateCurve(&f.curve, mid, tol);
}

const Polynomial* GetCrossPoly(CurvePolys* polys) {
    if (!(polys->cache & 1)) {
        LongRealPoint a[3];
        // These are the control points of the velocity. Velocity cross acceleration looks cubic,
        // but its top term cancels and leaves a quadratic; at t = 0, for example, it is a0 x 2(a1
        // - a0) = 2 a0 x a1.
        for (int i = 0; i < 3; ++i) a[i] = {polys->dx.coef[i], polys->dy.coef[i]};
        Bez cross;
        cross.degree = 2;
        cross.coef[0] = 2 * CrossProd(a[0], a[1]);
        cross.coef[1] = CrossProd(a[0], a[2]);
        cross.coef[2] = 2 * CrossProd(a[1], a[2]);
        BezToPoly(&cross, &polys->cross);
        polys->cache |= 1;
    }
    return &polys->cross;
}

LongRealPoint CurvePoint(const CurvePolys* polys, double t) {
    return {EvalPoly(&polys->px, t), EvalPoly(&polys->py, t)};
}

namespace {

constexpr double kMaxCurvature = 1e10;

LongRealPoint Velocity(const CurvePolys* polys, double t) {
    return {EvalPoly(&polys->pdx, t), EvalPoly(&polys->pdy, t)};
}

}  // namespace

double GetCurvature(CurvePolys* polys, double t) {
    LongRealPoint v = Velocity(polys, t);
    double speed = RealVectorLength(v);
    double cube = speed * speed * speed;
    // Near a standstill the quotient means nothing, so the limit is returned, and always as
    // positive. GetCurvatureAndSign settles the sign where it matters.
    if (cube < 1e-25) return kMaxCurvature;
    double k = EvalPoly(GetCrossPoly(polys), t) / cube;
    return std::clamp(k, -kMaxCurvature, kMaxCurvature);
}

double GetCurvatureAndSign(CurvePolys* polys, double t, double tOther, bool& positive) {
    double k = GetCurvature(polys, t);
    if (std::fabs(k) >= kMaxCurvature) {
        // At the limit the sign is unreliable, so it is taken halfway towards tOther, which says
        // on which side of t the curve of interest lies.
        double between = GetCurvature(polys, (t + tOther) / 2);
        positive = between >= 0;
        return positive ? kMaxCurvature : -kMaxCurvature;
    }
    positive = k >= 0;
    return k;
}

int GetCvtrMinMaxList(CurvePolys* polys, double t0, double t1, double** list) {
    if (!(polys->cache & 2)) {
        // d/dt of cross / speed^3 has this numerator (over speed^5).
        const Polynomial* cross = GetCrossPoly(polys);
        Polynomial crossDerivative, ddx, ddy, speed2, tmp, dot, left, right;
        PolyDerivative(cross, &crossDerivative);
        PolyDerivative(&polys->pdx, &ddx);
        PolyDerivative(&polys->pdy, &ddy);
        MulPoly(&polys->pdx, &polys->pdx, &speed2);
        MulPoly(&polys->pdy, &polys->pdy, &tmp);
        AddPoly(&speed2, &tmp, &speed2);
        MulPoly(&polys->pdx, &ddx, &dot);
        MulPoly(&polys->pdy, &ddy, &tmp);
        AddPoly(&dot, &tmp, &dot);
        MulPoly(&speed2, &crossDerivative, &left);
        MulPoly(&dot, cross, &right);
        AddScaledPoly(&left, &right, -3.0, &polys->curvatureDerivative);
        double found[8];
        int n = PolynomialZeroCrossings(&polys->curvatureDerivative, 0, 1, 1e-12, false, found);
        // The numerator has degree five at most, from a quartic times a linear and a cubic times a
        // quadratic, so there can be no more than five extrema.
        polys->extremaCount = std::min(n, 5);
        std::copy(found, found + polys->extremaCount, polys->extrema);
        for (int i = 0; i < polys->extremaCount; ++i) polys->extremaCurvature[i] = GetCurvature(polys, found[i]);
        polys->cache |= 2;
    }
    // The extrema are found once for 0 to 1, and each range takes a slice, which relies on
    // ascending order. With extrema 0.1, 0.3, 0.5 and 0.9, the range 0.25 to 0.5 gets two,
    // starting at index 1.
    int first = 0;
    while (first < polys->extremaCount && polys->extrema[first] < t0) ++first;
    int last = first;
    while (last < polys->extremaCount && polys->extrema[last] <= t1) ++last;
    *list = polys->extrema + first;
    // The list points into polys itself, so it lasts only until the extrema are computed again for
    // another curve. RadiiRange uses its position there to find the matching curvatures.
    return last - first;
}

void GetGeometricTangent(CurvePolys* polys, double t, double tOther, LongRealPoint* out) {
    LongRealPoint v = Velocity(polys, t);
    double speed = RealVectorLength(v);
    if (speed <= polys->standstillSpeed) {
        LongRealPoint a = {EvalBez(&polys->ddx, t), EvalBez(&polys->ddy, t)};
        // Close to a standstill the velocity is about the acceleration times the parameter step,
        // so it points against the acceleration when the curve is approached from lower
        // parameters.
        if (tOther < t) a = -a;
        if (std::fabs(a.x) <= 2e-10 * BezSize(&polys->ddx) && std::fabs(a.y) <= 2e-10 * BezSize(&polys->ddy)) {
            const BezCurve* c = polys->curve;
            // Without a usable acceleration the chord gives the direction; a curve whose ends also
            // coincide has none, and the call throws.
            a = c->Point(3) - c->Point(0);
            if (RealVectorLength(a) <= 2e-10) throw TGMGeometryFailure();
        }
        v = a;
        speed = RealVectorLength(v);
        if (speed == 0) throw TGMGeometryFailure();
    }
    *out = (1.0 / speed) * v;
}

int GetTangentPoints(CurvePolys* polys, double t0, double t1, const LongRealPoint* direction, double* out) {
    Polynomial p;
    // Zeros of velocity cross direction are the places where the tangent is parallel to the
    // direction, in either sense.
    ScalePoly(&polys->pdx, direction->y, &p);
    AddScaledPoly(&p, &polys->pdy, -direction->x, &p);
    return PolynomialZeroCrossings(&p, t0, t1, 1e-8, true, out);
}

namespace {

// The curvature at t as the radii range takes it; `known` holds it from an earlier look at the same point.
double EndCurvature(CurvePolys* polys, double t, double tOther, double& known) {
    if (!std::isnan(known)) return known;
    bool positive;
    const double k = GetCurvatureAndSign(polys, t, tOther, positive);
    // A curvature at the limit is not remembered, because its sign was taken from this side of the
    // point and the neighbouring fragment may see the other one.
    if (std::fabs(k) < kMaxCurvature) known = k;
    return k;
}

void RadiiRange(CurvePolys* polys, double t0, double t1, double& k0, double& k1, double* rmin, double* rmax) {
    // Room for the two ends and up to five extrema.
    double curvatures[7];
    int n = 0;
    curvatures[n++] = EndCurvature(polys, t0, t1, k0);
    curvatures[n++] = EndCurvature(polys, t1, t0, k1);
    double* extrema;
    const int count = GetCvtrMinMaxList(polys, t0, t1, &extrema);
    const double* extremaCurvature = polys->extremaCurvature + (extrema - polys->extrema);
    for (int i = 0; i < count && n < 7; ++i) curvatures[n++] = extremaCurvature[i];
    double largest = curvatures[0], smallest = curvatures[0];
    for (int i = 1; i < n; ++i) {
        if (std::fabs(curvatures[i]) > std::fabs(largest)) largest = curvatures[i];
        if (std::fabs(curvatures[i]) < std::fabs(smallest)) smallest = curvatures[i];
    }
    bool referencePositive = largest >= 0;
    // Opposite signs mean the curvature passes through zero, where the curve is straight.
    // Curvatures 0.5 and -0.1 thus give the radii 2 and 1e10, on the side of the stronger bend.
    if ((smallest >= 0) != referencePositive) smallest = 0;
    auto radius = [&](double k) {
        if (std::fabs(k) < 1e-10) return referencePositive ? 1e10 : -1e10;
        return 1.0 / k;
    };
    // Ordered by value: for a curve turning clockwise both are negative and the tighter one is the larger.
    double tight = radius(largest), loose = radius(smallest);
    *rmin = std::min(tight, loose);
    *rmax = std::max(tight, loose);
}

}  // namespace

void GetRadiiRange(CurvePolys* polys, double t0, double t1, double* rmin, double* rmax) {
    double k0 = NAN, k1 = NAN;
    RadiiRange(polys, t0, t1, k0, k1, rmin, rmax);
}

// Unlike the overload above, this one keeps the end curvatures in the fragment, so later calls and
// split halves can reuse them.
void GetRadiiRange(CurveFragment* f, double* rmin, double* rmax) {
    RadiiRange(f->polys, f->t0, f->t1, f->k0, f->k1, rmin, rmax);
}

// The height of a circular arc over its chord, with the sign of R: radius 5 and chord 6 give 5 *
// (1 - sqrt(1 - 0.36)) = 1.
double CircleDeviation(double R, double chord) {
    double h = chord / 2;
    double absR = std::fabs(R);
    // Beyond a half circle the deviation is the half chord, still signed like R: the fit test compares
    // signed deviations, and an unsigned one would let a curve bending the wrong way pass.
    if (h >= absR) return R < 0 ? -h : h;
    double s = h / absR;
    // For flat arcs the root is so close to 1 that the subtraction would lose most digits, so the
    // first two terms of its series are used.
    if (s < 0.01) return R * (s * s / 2 + s * s * s * s / 8);
    return R * (1 - std::sqrt(1 - s * s));
}

namespace {

LongRealPoint FirstPoint(const CurveFragment* f) { return f->curve.Point(0); }
LongRealPoint LastPoint(const CurveFragment* f) { return f->curve.Point(3); }

}  // namespace

bool CheckAgainstDegenerate(CurveFragment* F, double d, const LongRealPoint* point, double tol) {
    double rmin, rmax;
    GetRadiiRange(F, &rmin, &rmax);
    double chord = PointDistance(FirstPoint(F), LastPoint(F));
    // The offset of a point is an arc of radius |d| around it, so F passes at once if its flattest
    // and tightest arcs over this chord both rise about as high as that one.
    double target = CircleDeviation(std::fabs(d), chord);
    if (std::fabs(target - CircleDeviation(rmax, chord)) <= tol && std::fabs(target - CircleDeviation(rmin, chord)) <= tol)
        return true;
    double mid = (F->t0 + F->t1) / 2;
    CurveFragment first, second;
    SubdivideFrag(F, &first, &second, mid);
    // Otherwise the point where F is cut must itself lie |d| from the centre, and each half is
    // then tested over its own, usually shorter, chord.
    if (std::fabs(PointDistance(FirstPoint(&second), *point) - std::fabs(d)) > tol) return false;
    if (!CheckAgainstDegenerate(&first, d, point, tol)) return false;
    second.k0 = first.k1;
    return CheckAgainstDegenerate(&second, d, point, tol);
}

bool CheckFit(CurveFragment* A, double d, CurveFragment* B, double tol) {
    LongRealPoint mid;
    // A curve shrunk to a point has no usable radii, so the other one is tested as an arc around
    // that point, with a tenth of the tolerance allowed for the shrinking.
    if (DegenerateCurve(&A->curve, &mid, tol / 10)) return CheckAgainstDegenerate(B, d, &mid, tol);
    if (DegenerateCurve(&B->curve, &mid, tol / 10)) return CheckAgainstDegenerate(A, d, &mid, tol);

    double rAmin, rAmax, rBmin, rBmax;
    GetRadiiRange(A, &rAmin, &rAmax);
    GetRadiiRange(B, &rBmin, &rBmax);
    double chord = PointDistance(FirstPoint(B), LastPoint(B));
    // Offsetting by d turns a radius r into r + d, so the shifted radii of A should match those of
    // B over the same chord.
    double a1 = CircleDeviation(rAmin + d, chord), a2 = CircleDeviation(rAmax + d, chord);
    double hiA = a1, loA = a2;
    // For clockwise bends the deviations are negative. Negating and swapping them keeps hi as the
    // larger height, so both directions share one comparison.
    if (a1 + a2 < 0) {
        hiA = -a2;
        loA = -a1;
    }
    double b1 = CircleDeviation(rBmin, chord), b2 = CircleDeviation(rBmax, chord);
    double hiB = b1, loB = b2;
    if (b1 < 0) {
        hiB = -b2;
        loB = -b1;
    }
    // Passes when even the extremes of the two ranges agree. With A's radii 10 to 12, d = 2, B's
    // radii 12 to 14 and chord 6, both ranges run from about 0.325 to 0.381, so a tolerance of 0.1
    // accepts them.
    if (hiB - loA <= tol && hiA - loB <= tol) return true;

    // Compare the two curves where the normal of A at its middle crosses B.
    double tA = (A->t0 + A->t1) / 2;
    CurveFragment a1Half, a2Half;
    SubdivideFrag(A, &a1Half, &a2Half, tA);
    LongRealPoint T;
    GetGeometricTangent(A->polys, tA, A->t0, &T);
    LongRealPoint P = FirstPoint(&a2Half);
    Polynomial along;
    ScalePoly(&B->polys->px, T.x, &along);
    AddScaledPoly(&along, &B->polys->py, T.y, &along);
    // The polynomial is now (B(t) - P) . T, which is zero where B crosses the line through P at
    // right angles to A.
    along.coef[0] -= DotProd(P, T);
    bool ok = true;
    double tB = PolyRootFinder2(&along, B->t0, B->t1, 1e-8, &ok);
    if (!ok) return true;
    CurveFragment b1Half, b2Half;
    SubdivideFrag(B, &b1Half, &b2Half, tB);
    // The matched points must be |d| apart. Only then are the halves on either side of them
    // compared, each pair with its own radii and chord.
    if (std::fabs(PointDistance(FirstPoint(&b2Half), P) - std::fabs(d)) > tol) return false;
    if (!CheckFit(&a1Half, d, &b1Half, tol)) return false;
    // The first halves may have computed the curvature at the cut, so the second halves take it
    // over; a value still NAN is simply computed later.
    a2Half.k0 = a1Half.k1;
    b2Half.k0 = b1Half.k1;
    return CheckFit(&a2Half, d, &b2Half, tol);
}

namespace {

// Evaluates straight from the control points, so a candidate needs no CurvePolys.
LongRealPoint BezierPoint(const BezCurve& c, double t) {
    const double u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, m = 3 * u * t * t, d = t * t * t;
    return {a * c.x.coef[0] + b * c.x.coef[1] + m * c.x.coef[2] + d * c.x.coef[3],
            a * c.y.coef[0] + b * c.y.coef[1] + m * c.y.coef[2] + d * c.y.coef[3]};
}

double SquaredSegmentDistance(LongRealPoint p, LongRealPoint a, LongRealPoint b) {
    const LongRealPoint ab = b - a, ap = p - a;
    const double length2 = DotProd(ab, ab);
    // Clamping keeps the nearest point on the segment rather than on its extended line; a segment
    // of zero length is measured from its single point.
    const double t = length2 > 0 ? std::clamp(DotProd(ap, ab) / length2, 0.0, 1.0) : 0.0;
    const LongRealPoint off = ap - t * ab;
    return DotProd(off, off);
}

// Whether p comes within sqrt(tol2) of the polyline. Its chords are tried outward from the point `near`,
// next to which a point of a good fit lies, so that a pass usually costs one or two chords and a miss no more
// than the whole line.
bool NearPolyline(LongRealPoint p, const LongRealPoint* line, int count, int near, double tol2) {
    for (int step = 0; step < count; ++step) {
        // Starting at chord 3, the order is 3, 2, 4, 1, 5, 0 and so on, and the loop ends early
        // once both sides have run out.
        const int after = near + step, before = near - 1 - step;
        if (after >= count - 1 && before < 0) break;
        if (after < count - 1 && SquaredSegmentDistance(p, line[after], line[after + 1]) <= tol2) return true;
        if (before >= 0 && SquaredSegmentDistance(p, line[before], line[before + 1]) <= tol2) return true;
    }
    return false;
}

}  // namespace

bool CloseToExactOffset(CurvePolys* source, double t0, double t1, double r, const BezCurve& candidate, double tol) {
    // Polylines of both curves, dense enough that their chords stray far less than the tolerance for pieces
    // that pass the fit tests; each curve's points are measured against the other's polyline.
    constexpr int kPoints = 17;
    LongRealPoint exact[kPoints], fitted[kPoints];
    for (int i = 0; i < kPoints; ++i) {
        const double t = t0 + (t1 - t0) * i / (kPoints - 1);
        LongRealPoint tangent;
        // The second parameter must differ from t to tell from which side a standstill is
        // approached, so the last sample, where t is t1, looks back to t0.
        GetGeometricTangent(source, t, i + 1 < kPoints ? t1 : t0, &tangent);
        // The normal is the tangent turned clockwise with y pointing up: moving along +x with r =
        // 2, the offset point lies 2 lower in y.
        exact[i] = CurvePoint(source, t) + r * LongRealPoint{tangent.y, -tangent.x};
        fitted[i] = BezierPoint(candidate, double(i) / (kPoints - 1));
    }
    const double tol2 = tol * tol;
    // Only the inner samples with odd numbers are measured; the others, including both ends, serve
    // just as corners of the polylines. Measuring both ways also catches a stretch of one curve
    // that the other never comes near.
    for (int i = 1; i + 1 < kPoints; i += 2) {
        if (!NearPolyline(exact[i], fitted, kPoints, i, tol2)) return false;
        if (!NearPolyline(fitted[i], exact, kPoints, i, tol2)) return false;
    }
    return true;
}

}  // namespace offsetpath
