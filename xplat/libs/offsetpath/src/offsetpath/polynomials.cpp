/*
 * Does arithmetic on low-degree polynomials and Bezier coordinates, finds where a polynomial
 * changes sign, and steps a cubic by forward differences. The arithmetic builds its result in a
 * local and copies it out last, so an output may be one of the inputs. The zero search recurses on
 * the derivative: its crossings cut the interval into monotone pieces, and each piece with a sign
 * change yields one root, by formula, interpolation or bracketing search. The bracketing search
 * calls plain functions, so the polynomial reaches it through per-thread slots that are set before
 * and restored after.
 */
#include "xplat/libs/offsetpath/src/offsetpath/polynomials.h"

#include <algorithm>
#include <cmath>

#include "xplat/libs/offsetpath/src/offsetpath/geometry_failure.h"

namespace offsetpath {

void PolyDerivative(const Polynomial* in, Polynomial* out) {
    Polynomial d;
    d.degree = in->degree > 0 ? in->degree - 1 : 0;
    // The second limit keeps coef[i + 1] inside the seven slots. For 3 + 2t + 5t^2 the result is 2
    // + 10t.
    for (int i = 0; i + 1 <= in->degree && i < 6; ++i) d.coef[i] = (i + 1) * in->coef[i + 1];
    *out = d;
}

double PolySize(const Polynomial* p) {
    double sum = 0;
    for (int i = 0; i <= p->degree; ++i) sum += std::fabs(p->coef[i]);
    return sum;
}

void AddScaledPoly(const Polynomial* a, const Polynomial* b, double s, Polynomial* out) {
    Polynomial r;
    // The degree is not lowered when leading terms cancel, so the top coefficient of a sum may be
    // 0.
    r.degree = std::max(a->degree, b->degree);
    for (int i = 0; i <= r.degree; ++i)
        r.coef[i] = (i <= a->degree ? a->coef[i] : 0) + s * (i <= b->degree ? b->coef[i] : 0);
    *out = r;
}

void AddPoly(const Polynomial* a, const Polynomial* b, Polynomial* out) { AddScaledPoly(a, b, 1.0, out); }

void ScalePoly(const Polynomial* in, double s, Polynomial* out) {
    Polynomial r;
    r.degree = in->degree;
    for (int i = 0; i <= in->degree; ++i) r.coef[i] = s * in->coef[i];
    *out = r;
}

void MulPoly(const Polynomial* a, const Polynomial* b, Polynomial* out) {
    if (a->degree + b->degree > 5) throw TGMGeometryFailure();
    Polynomial r;
    r.degree = a->degree + b->degree;
    for (int i = 0; i <= a->degree; ++i)
        for (int j = 0; j <= b->degree; ++j) r.coef[i + j] += a->coef[i] * b->coef[j];
    *out = r;
}

// Bounds |p(t)| on [lo, hi] without searching for extremes. Terms are grouped by sign, and each
// group grows in size away from 0, so its value at the interval's end bounds it. For 1 - 3t + 2t^2
// on [0, 2] the groups reach 6 and 9, and the bound is 9.
double UpperAbsBound(const Polynomial* p, double lo, double hi) {
    if (lo > hi) throw TGMGeometryFailure();
    double d = 0, e = 0, f = 0, g = 0;
    if (lo < 0) {
        // Terms negative for negative t and the rest, each evaluated at lo.
        Polynomial neg, rest;
        neg.degree = rest.degree = p->degree;
        for (int i = 0; i <= p->degree; ++i) {
            double c = p->coef[i];
            // For negative t an even power keeps the sign of its coefficient and an odd power
            // flips it.
            bool negativeForNegativeT = (i % 2 == 0) ? c <= 0 : c > 0;
            (negativeForNegativeT ? neg : rest).coef[i] = c;
        }
        d = -EvalPoly(&neg, lo);
        e = EvalPoly(&rest, lo);
    }
    if (hi > 0) {
        Polynomial neg, pos;
        neg.degree = pos.degree = p->degree;
        for (int i = 0; i <= p->degree; ++i) (p->coef[i] < 0 ? neg : pos).coef[i] = p->coef[i];
        f = -EvalPoly(&neg, hi);
        g = EvalPoly(&pos, hi);
    }
    // p is the difference of two non-negative groups, so its size cannot exceed the larger one.
    return std::max(std::max(d, e), std::max(f, g));
}

void BezDerivative(const Bez* in, Bez* out) {
    Bez r;
    int n = in->degree;
    r.degree = n > 0 ? n - 1 : 0;
    for (int i = 0; i < n; ++i) r.coef[i] = n * (in->coef[i + 1] - in->coef[i]);
    *out = r;
}

double EvalBez(const Bez* b, double t) {
    if (b->degree < 0 || b->degree > 3) throw TGMGeometryFailure();
    double c[4];
    std::copy(b->coef, b->coef + 4, c);
    // De Casteljau's scheme in place: going upward, c[i + 1] still holds the previous level when
    // c[i] needs it. Controls 0, 1, 4 at t = 0.5 give 0.5, 2.5, then 1.5.
    for (int level = b->degree; level > 0; --level)
        for (int i = 0; i < level; ++i) c[i] = c[i] + t * (c[i + 1] - c[i]);
    return c[0];
}

double BezSize(const Bez* b) {
    double m = 0;
    for (int i = 0; i <= b->degree; ++i) m = std::max(m, std::fabs(b->coef[i]));
    return m;
}

void BezToPoly(const Bez* b, Polynomial* out) {
    Polynomial r;
    const double* c = b->coef;
    r.degree = b->degree;
    // Expands the Bernstein form by degree. Controls 0, 1, 4 become 2t + 2t^2, which is 1.5 at t =
    // 0.5, as EvalBez gives.
    switch (b->degree) {
    case 0:
        r.coef[0] = c[0];
        break;
    case 1:
        r.coef[0] = c[0];
        r.coef[1] = c[1] - c[0];
        break;
    case 2:
        r.coef[0] = c[0];
        r.coef[1] = 2 * (c[1] - c[0]);
        r.coef[2] = c[0] - 2 * c[1] + c[2];
        break;
    case 3:
        r.coef[0] = c[0];
        r.coef[1] = 3 * (c[1] - c[0]);
        r.coef[2] = 3 * (c[0] - 2 * c[1] + c[2]);
        r.coef[3] = c[3] - 3 * c[2] + 3 * c[1] - c[0];
        break;
    default:
        throw TGMGeometryFailure();
    }
    *out = r;
}

void SubdivideBez(const Bez* in, Bez* left, Bez* right, double t) {
    int n = in->degree;
    double c[4];
    std::copy(in->coef, in->coef + 4, c);
    Bez l, r;
    l.degree = r.degree = n;
    l.coef[0] = c[0];
    r.coef[n] = c[n];
    // After each level the first value belongs to the left half and the last to the right.
    // Controls 0, 1, 4 at 0.5 split into 0, 0.5, 1.5 and 1.5, 2.5, 4.
    for (int level = 1; level <= n; ++level) {
        for (int i = 0; i <= n - level; ++i) c[i] = c[i] + t * (c[i + 1] - c[i]);
        l.coef[level] = c[0];
        r.coef[n - level] = c[n - level];
    }
    *left = l;
    *right = r;
}

void ReparameterizeBez(const Bez* in, double t0, double t1, Bez* out) {
    Bez piece = *in, rest;
    if (t1 < 1) SubdivideBez(&piece, &piece, &rest, t1);
    // The piece now spans [0, t1], so t0 is rescaled to it: for 0.25 to 0.5 the second cut is at
    // 0.5.
    if (t0 > 0) SubdivideBez(&piece, &rest, &piece, t0 / t1);
    *out = piece;
}

// Finds a root between a and b by alternating bisection with a guarded Newton step. Without a sign
// change it returns a point a tenth of the interval beyond the end with the smaller value: for 0
// and 10, either 11 or -1.
double RootFinder(RealFunction f, RealFunction df, double a, double b, double ftol, double xtol, bool* ok) {
    double fa = f(a), fb = f(b);
    if (fa == 0) return a;
    if (fb == 0) return b;
    if ((fa > 0) == (fb > 0)) {
        *ok = false;
        return std::fabs(fb) < std::fabs(fa) ? 1.1 * b - 0.1 * a : 1.1 * a - 0.1 * b;
    }
    // An end already within ftol makes a straight-line estimate good enough; values -1 and 3 put
    // it a quarter of the way along.
    if (std::fabs(fa) <= ftol || std::fabs(fb) <= ftol) return a + (b - a) * fa / (fa - fb);

    // lo keeps the sign of f(a), hi the sign of f(b); lo may lie above hi.
    double lo = a, hi = b, flo = fa, fhi = fb;
    // The new point replaces the end of its own sign, so the bracket keeps its sign change. Exact
    // zeros must be returned before this call, since 0 would be filed as negative.
    auto replace = [&](double x, double fx) {
        if ((fx > 0) == (flo > 0)) { lo = x; flo = fx; } else { hi = x; fhi = fx; }
    };
    for (int iteration = 0;; ++iteration) {
        if (iteration >= 16000) throw TGMGeometryFailure();
        double oldLo = std::fabs(flo), oldHi = std::fabs(fhi);
        double mid = (lo + hi) / 2, fm = f(mid);
        if (fm == 0) return mid;
        replace(mid, fm);
        if (std::fabs(fm) <= ftol) break;

        // One Newton step from the better end, pointed into the bracket.
        bool fromLo = std::fabs(flo) < std::fabs(fhi);
        double x = fromLo ? lo : hi, fx = fromLo ? flo : fhi, other = fromLo ? hi : lo;
        // The slope sets only the length of the step; the direction comes from the other end. A
        // zero slope leaves this pass with bisection alone.
        double slope = std::fabs(df(x));
        if (slope > 0) {
            double step = std::fabs(fx) / slope;
            double nx = other > x ? x + step : x - step;
            double inner0 = std::min(lo, hi), inner1 = std::max(lo, hi);
            if (nx > inner0 && nx < inner1) {
                double fn = f(nx);
                if (fn == 0) return nx;
                replace(nx, fn);
                if (std::fabs(fn) <= ftol || nx == x) break;
            }
        }
        // Neither end's value got smaller in this pass, so further passes are not worth making.
        if (std::fabs(flo) >= oldLo && std::fabs(fhi) >= oldHi) break;
        if (std::fabs(hi - lo) <= xtol) break;
    }
    // The end values have opposite signs, so the divisor is not 0 and the estimate lies within the
    // bracket.
    return lo + (hi - lo) * flo / (flo - fhi);
}

namespace {

// RootFinder takes plain functions, so the polynomial travels through these slots, one set per thread.
thread_local const Polynomial* gRootPoly = nullptr;
thread_local Polynomial gRootPolyDerivative;

double SlotPoly(double t) { return EvalPoly(gRootPoly, t); }
double SlotPolyDerivative(double t) { return EvalPoly(&gRootPolyDerivative, t); }

}  // namespace

double PolyRootFinder2(const Polynomial* p, double a, double b, double tol, bool* ok) {
    Polynomial copy = *p;
    // The previous slots are saved so that a search begun inside another on the same thread does
    // not disturb it.
    const Polynomial* savedPoly = gRootPoly;
    Polynomial savedDerivative = gRootPolyDerivative;
    gRootPoly = &copy;
    PolyDerivative(&copy, &gRootPolyDerivative);
    // Makes tol relative to the size of p on the interval. The ends are sorted because
    // UpperAbsBound throws on a reversed interval, while a may exceed b here.
    double ftol = UpperAbsBound(&copy, std::min(a, b), std::max(a, b)) * tol;
    try {
        double root = RootFinder(SlotPoly, SlotPolyDerivative, a, b, ftol, 0.0, ok);
        gRootPoly = savedPoly;
        gRootPolyDerivative = savedDerivative;
        return root;
    } catch (...) {
        // Without this, gRootPoly would keep pointing at the local copy after it is gone.
        gRootPoly = savedPoly;
        gRootPolyDerivative = savedDerivative;
        throw;
    }
}

namespace {

// The root of a quadratic on a piece [x0, x1] where it is monotone and changes sign, by the formula that
// loses no digits to cancellation; a fraction of the cost of the bracketing search. False when rounding puts
// neither root on the piece.
bool MonotoneQuadraticRoot(const Polynomial* p, double x0, double x1, double* root) {
    const double a = p->coef[2], b = p->coef[1], c = p->coef[0];
    const double discriminant = b * b - 4 * a * c;
    // Written as a negation so that a NaN discriminant is rejected too.
    if (!(discriminant >= 0)) return false;
    // b and the root are added with equal signs. For t^2 - 5t + 6, q is 3, and the roots are q / a
    // = 3 and c / q = 2. With a = 0, c / q is still the root of the linear rest.
    const double q = -0.5 * (b + std::copysign(std::sqrt(discriminant), b));
    const double lo = std::min(x0, x1), hi = std::max(x0, x1);
    if (a != 0 && q / a >= lo && q / a <= hi) {
        *root = q / a;
        return true;
    }
    if (q != 0 && c / q >= lo && c / q <= hi) {
        *root = c / q;
        return true;
    }
    return false;
}

}  // namespace

// Writes at most as many values as the degree, so out needs that much room. A constant has no
// crossings, even when it is 0 everywhere.
int PolynomialZeroCrossings(const Polynomial* p, double lo, double hi, double tol, bool ends, double* out) {
    if (!(tol > 0)) throw TGMGeometryFailure();
    if (p->degree <= 0) return 0;
    if (p->degree == 1) {
        double a0 = p->coef[0], a1 = p->coef[1];
        if (a1 == 0) return 0;
        // A strict sign change is required here, so a zero exactly at lo or hi is not reported for
        // a line, whatever ends says.
        double vlo = EvalPoly(p, lo), vhi = EvalPoly(p, hi);
        if ((vlo < 0 && vhi > 0) || (vlo > 0 && vhi < 0)) {
            out[0] = -a0 / a1;
            return 1;
        }
        return 0;
    }
    Polynomial derivative;
    PolyDerivative(p, &derivative);
    double cuts[8];
    // Passes ends as false to get just the turning points. For t^2 - 4t + 3 on [0, 4] the cut is
    // 2, the bounds have values 3, -1, 3, and the two pieces give roots 1 and 3.
    int cutCount = PolynomialZeroCrossings(&derivative, lo, hi, tol, false, cuts);
    double bounds[10];
    int boundCount = 0;
    bounds[boundCount++] = lo;
    for (int i = 0; i < cutCount; ++i) bounds[boundCount++] = cuts[i];
    bounds[boundCount++] = hi;

    int found = 0;
    for (int i = 0; i + 1 < boundCount; ++i) {
        double x0 = bounds[i], x1 = bounds[i + 1];
        double g = EvalPoly(p, x0), o = EvalPoly(p, x1);
        bool lastPiece = i + 2 == boundCount;
        if (ends && std::fabs(g) < tol) {
            out[found++] = x0;
            continue;
        }
        // Only the last piece tests its right end; an inner bound is tested as the left end of the
        // next piece.
        if (ends && lastPiece && std::fabs(o) < tol) {
            out[found++] = x1;
            continue;
        }
        if ((g < 0 && o > 0) || (g > 0 && o < 0)) {
            // When the values differ by no more than tol, interpolation replaces the search.
            if (std::fabs(o - g) > tol) {
                double root;
                if (p->degree != 2 || !MonotoneQuadraticRoot(p, x0, x1, &root)) {
                    bool ok = true;
                    root = PolyRootFinder2(p, x0, x1, tol, &ok);
                    if (!ok) throw TGMGeometryFailure();
                }
                out[found++] = root;
            } else {
                out[found++] = x0 + (x1 - x0) * g / (g - o);
            }
        }
    }
    return found;
}

// Takes one coordinate's four control values and a step of 2^-n, and gives the value and its first
// three differences. Controls 0, 0, 0, 8 with n = 1 describe 8t^3 and give 0, 1, 6, 6.
void BezierToFDBasis(const int* p, int n, double* out) {
    double h = std::ldexp(1.0, -n);
    double p0 = p[0], p1 = p[1], p2 = p[2], p3 = p[3];
    double f = 3 * h * h * (p0 - 2 * p1 + p2);
    double g = h * h * h * (p3 + 3 * p1 - p0 - 3 * p2);
    out[0] = p0;
    out[1] = 3 * h * (p1 - p0) + f + g;
    out[2] = 2 * f + 6 * g;
    out[3] = 6 * g;
}

CFDCubicCrv::CFDCubicCrv(const CBezCubicCrv& curve, int n) {
    int xs[4] = {curve.x0, curve.x1, curve.x2, curve.x3};
    int ys[4] = {curve.y0, curve.y1, curve.y2, curve.y3};
    BezierToFDBasis(xs, n, state_);
    BezierToFDBasis(ys, n, state_ + 4);
}

void CFDCubicCrv::GenerateVecLengths(int count, double* out) {
    for (int i = 0; i < count; ++i) {
        out[i] = std::hypot(state_[1], state_[5]);
        // The first difference must take the second before that one changes. From 1, 6, 6 the
        // steps run 1, 7, 19. The state persists, so a later call continues from here.
        for (int c = 0; c < 8; c += 4) {
            state_[c + 1] += state_[c + 2];
            state_[c + 2] += state_[c + 3];
        }
    }
}

}  // namespace offsetpath
