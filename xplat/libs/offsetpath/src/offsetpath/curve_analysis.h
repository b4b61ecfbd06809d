#pragma once
// How the offset filter looks at a cubic: its derivative polynomials, curvature, tangent directions,
// curvature extrema and degeneracy, and the geometric test that accepts a candidate offset cubic only when it
// stays within the tolerance of the true offset. Everything lives on the stack.

#include <cmath>

#include "xplat/libs/offsetpath/src/offsetpath/polynomials.h"

namespace offsetpath {

struct LongRealPoint {
    double x = 0, y = 0;
};

inline LongRealPoint operator+(LongRealPoint a, LongRealPoint b) { return {a.x + b.x, a.y + b.y}; }
inline LongRealPoint operator-(LongRealPoint a, LongRealPoint b) { return {a.x - b.x, a.y - b.y}; }
inline LongRealPoint operator-(LongRealPoint a) { return {-a.x, -a.y}; }
inline LongRealPoint operator*(double s, LongRealPoint a) { return {s * a.x, s * a.y}; }
inline bool operator==(LongRealPoint a, LongRealPoint b) { return a.x == b.x && a.y == b.y; }

// Offset-space coordinates stay far from where the squares could overflow or vanish, and the library's hypot,
// exact to the last bit, costs many times the square root. Inline: the fit tests call these at every step of
// their subdivisions.
inline double RealVectorLength(LongRealPoint v) { return std::sqrt(v.x * v.x + v.y * v.y); }
inline double PointDistance(LongRealPoint a, LongRealPoint b) { return RealVectorLength(a - b); }
inline double CrossProd(LongRealPoint a, LongRealPoint b) { return a.x * b.y - a.y * b.x; }  // a.x b.y - a.y b.x
inline double DotProd(LongRealPoint a, LongRealPoint b) { return a.x * b.x + a.y * b.y; }

// A cubic Bezier: x and y in Bernstein form, degree 3.
struct BezCurve {
    Bez x, y;

    static BezCurve FromPoints(LongRealPoint p0, LongRealPoint p1, LongRealPoint p2, LongRealPoint p3);
    LongRealPoint Point(int i) const { return {x.coef[i], y.coef[i]}; }
};

// The derived polynomials of one cubic; the cross polynomial and the curvature extrema are computed on first
// use and kept until the next SetupCurvePolys.
struct CurvePolys {
    unsigned char cache = 0;  // bit 0: cross valid; bit 1: curvature extrema valid
    const BezCurve* curve = nullptr;
    Bez dx, dy;    // x', y' (degree 2)
    Bez ddx, ddy;  // x'', y'' (degree 1)
    Polynomial px, py;
    Polynomial pdx, pdy;
    Polynomial cross;
    Polynomial curvatureDerivative;
    double extrema[5] = {0, 0, 0, 0, 0};
    double extremaCurvature[5] = {0, 0, 0, 0, 0};  // the curvature at each extremum, found with them
    int extremaCount = 0;
    // At or below this speed the curve counts as standing still and its tangent comes from higher
    // derivatives; fixed by the derivative's size, so worked out once rather than at every tangent.
    double standstillSpeed = 0;
};

// A piece [t0, t1] of a segment with its own Bezier.
struct CurveFragment {
    CurvePolys* polys = nullptr;
    double t0 = 0, t1 = 1;
    BezCurve curve;
    // The curvature at t0 and t1 once known (NaN before): the fit test halves fragments again and again, and
    // neighbouring halves share an end. Only finite, non-saturated values are kept, whose sign does not depend
    // on the side the fragment lies on.
    double k0 = NAN, k1 = NAN;
};

void SetupCurvePolys(const BezCurve* curve, CurvePolys* polys);
void SetupFragment(CurvePolys* polys, double t0, double t1, CurveFragment* out);
void SubdivideFrag(const CurveFragment* f, CurveFragment* first, CurveFragment* second, double t);
bool DegenerateCurve(const BezCurve* curve, LongRealPoint* mid, double tol);
bool DegenerateFragment(CurvePolys* polys, double t0, double t1, LongRealPoint* mid, double tol);
const Polynomial* GetCrossPoly(CurvePolys* polys);
double GetCurvature(CurvePolys* polys, double t);
double GetCurvatureAndSign(CurvePolys* polys, double t, double tOther, bool& positive);
int GetCvtrMinMaxList(CurvePolys* polys, double t0, double t1, double** list);
void GetGeometricTangent(CurvePolys* polys, double t, double tOther, LongRealPoint* out);
int GetTangentPoints(CurvePolys* polys, double t0, double t1, const LongRealPoint* direction, double* out);
void GetRadiiRange(CurvePolys* polys, double t0, double t1, double* rmin, double* rmax);
// The same for a fragment, reusing and recording its end curvatures.
void GetRadiiRange(CurveFragment* f, double* rmin, double* rmax);
double CircleDeviation(double R, double chord);
bool CheckFit(CurveFragment* A, double d, CurveFragment* B, double tol);
bool CheckAgainstDegenerate(CurveFragment* F, double d, const LongRealPoint* point, double tol);
// Whether the candidate runs within tol of the exact offset of the segment's piece [t0, t1], the points
// P(t) + r (T.y, -T.x) for its unit tangent T, both ways. Measured on points of both, so it holds also where
// the offset turns too sharply for the circle estimates of CheckFit: next to a cusp.
bool CloseToExactOffset(CurvePolys* source, double t0, double t1, double r, const BezCurve& candidate, double tol);

// The point of the segment at t, from its power forms.
LongRealPoint CurvePoint(const CurvePolys* polys, double t);

}  // namespace offsetpath
