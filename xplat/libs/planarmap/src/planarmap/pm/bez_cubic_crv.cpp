/*
 * Evaluates, halves and cuts cubic Beziers with 32-bit grid control points, one coordinate at a
 * time. The grid versions fill a CDiff3Context per axis with Init, read offsets and tangents from
 * it and truncate back to the grid. The SubCurve overloads with real output apply the same tangent
 * formula in doubles and never round to the grid. ExtremalT works on a context that Init has
 * already filled, and finds where that axis turns.
 */
#include "xplat/libs/planarmap/src/planarmap/pm/bez_cubic_crv.h"

#include <cmath>
#include <cstdlib>

namespace {

// Grid values may lie anywhere in 32 bits; sums and differences are formed in 64 bits so that they
// never overflow, and then narrowed.
int32_t Narrow(int64_t v) { return int32_t(v); }

// Rounds toward zero, unlike the arithmetic shift in HalfDifference, which rounds down: -3 and 0
// average to -1, not -2.
int32_t Average(int32_t a, int32_t b) { return Narrow((int64_t(a) + b) / 2); }  // truncating

int32_t Trunc(double v) { return int32_t(std::trunc(v)); }

int Sign(int32_t v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

}  // namespace

// Solves d1 + 4t·(e1 + f·t) = 0. Control values 0, 8, -8, 0 give d = 4, -8, 4, e1 = -6, f = 6 and
// D = 48, hence roots near 0.211 and 0.789.
int CDiff3Context::ExtremalT(double t[2]) const {
  // Multiplying signs rather than values keeps the product from overflowing.
  const bool endsOpposite = Sign(d1) * Sign(d3) < 0;
  if (f == 0) {
    if (e1 == 0 || !endsOpposite) return 0;
    // With f zero the derivative runs linearly from d1 to d3. Controls 0, 4, 4, 0 give d1 = 2 and
    // d3 = -2, so the root is 0.5.
    const double root = -double(d1) / (double(d3) - double(d1));
    if (root > 0 && root < 1) {
      t[0] = root;
      return 1;
    }
    return 0;
  }
  const double D = double(d2) * d2 - double(d1) * d3;
  // A double root is not reported, because the derivative touches zero there without changing
  // sign: controls 0, 8, 0, 8 give D = 0 and the coordinate keeps rising through t = 1/2.
  if (D <= 0) return 0;
  if (!endsOpposite) {
    bool turns = false;
    // Ends that do not differ in sign allow an interior turn only if the derivative has its own
    // peak or dip inside, which e1 and e2 of opposite sign show, and starts or ends on the far
    // side of zero from it.
    if (e1 > 0 && e2 < 0) turns = d1 < 0 || d3 < 0;
    else if (e1 < 0 && e2 > 0) turns = d1 > 0 || d3 > 0;
    if (!turns) return 0;
  }
  const double root = std::sqrt(D);
  const double denominator = 4.0 * f;
  double r1 = (-2.0 * e1 - root) / denominator;
  double r2 = (root - 2.0 * e1) / denominator;
  // A negative f makes r1 the larger root; the swap restores the increasing order callers are
  // promised.
  if (denominator < 0) {
    const double swap = r1;
    r1 = r2;
    r2 = swap;
  }
  int count = 0;
  if (r1 > 0 && r1 < 1) t[count++] = r1;
  if (r2 > 0 && r2 < 1) t[count++] = r2;
  return count;
}

void CBezCubicCrv::EvalAt(double t, IPoint& p) const {
  CDiff3Context x, y;
  x.Init(*this, 0);
  y.Init(*this, 1);
  // The table's halvings drop low bits, so t = 1 need not give the end point exactly: controls 0,
  // 1, 1, 1 evaluate to 0 there.
  p.x = Narrow(int64_t(x0) + x.EvalAt(t));
  p.y = Narrow(int64_t(y0) + y.EvalAt(t));
}

void CBezCubicCrv::MidPoint(IPoint& p) const {
  auto mid = [](int32_t a, int32_t b, int32_t c, int32_t d) {
    // The averages must nest exactly as in Subdivide, or this point would no longer equal the
    // joint of its two halves.
    const int32_t u = Average(a, b), v = Average(b, c), w = Average(c, d);
    return Average(Average(u, v), Average(v, w));
  };
  p.x = mid(x0, x1, x2, x3);
  p.y = mid(y0, y1, y2, y3);
}

void CBezCubicCrv::Subdivide(CBezCubicCrv& head, CBezCubicCrv& tail) const {
  // Controls 0, 3, 6, 9 split into 0, 1, 2, 3 and 3, 5, 7, 9.
  auto split = [](int32_t p0, int32_t p1, int32_t p2, int32_t p3, int32_t h[4], int32_t t[4]) {
    const int32_t u = Average(p0, p1), v = Average(p1, p2), w = Average(p2, p3);
    const int32_t uv = Average(u, v), vw = Average(v, w);
    const int32_t m = Average(uv, vw);
    h[0] = p0, h[1] = u, h[2] = uv, h[3] = m;
    t[0] = m, t[1] = vw, t[2] = w, t[3] = p3;
  };
  int32_t hx[4], tx[4], hy[4], ty[4];
  split(x0, x1, x2, x3, hx, tx);
  split(y0, y1, y2, y3, hy, ty);
  // Both axes are split before either output is written, so head or tail may be the curve itself.
  head = {hx[0], hy[0], hx[1], hy[1], hx[2], hy[2], hx[3], hy[3]};
  tail = {tx[0], ty[0], tx[1], ty[1], tx[2], ty[2], tx[3], ty[3]};
}

void CBezCubicCrv::HeadCurve(CBezCubicCrv& out, double t, const IPoint& pt, unsigned keepX, unsigned keepY) const {
  CDiff3Context dx, dy;
  dx.Init(*this, 0);
  dy.Init(*this, 1);
  CBezCubicCrv r;
  r.x0 = x0;
  r.y0 = y0;
  r.x1 = Narrow(int64_t(x0) + Trunc((double(x1) - x0) * t));
  r.y1 = Narrow(int64_t(y0) + Trunc((double(y1) - y0) * t));
  // A Bezier's end control lies a third of the end tangent away, scaled by the piece's length in
  // t; a third of the derivative is twice OneSixthDeriv, hence the factor 2.
  r.x2 = keepX ? pt.x : Narrow(int64_t(pt.x) - Trunc(2.0 * t * dx.OneSixthDeriv(t)));
  r.y2 = keepY ? pt.y : Narrow(int64_t(pt.y) - Trunc(2.0 * t * dy.OneSixthDeriv(t)));
  r.x3 = pt.x;
  r.y3 = pt.y;
  out = r;
}

void CBezCubicCrv::TailCurve(CBezCubicCrv& out, double t, const IPoint& pt, unsigned keepX, unsigned keepY) const {
  CDiff3Context dx, dy;
  dx.Init(*this, 0);
  dy.Init(*this, 1);
  CBezCubicCrv r;
  r.x0 = pt.x;
  r.y0 = pt.y;
  r.x1 = keepX ? pt.x : Narrow(int64_t(pt.x) + Trunc(2.0 * (1.0 - t) * dx.OneSixthDeriv(t)));
  r.y1 = keepY ? pt.y : Narrow(int64_t(pt.y) + Trunc(2.0 * (1.0 - t) * dy.OneSixthDeriv(t)));
  // The outer control slides along the curve's last leg, so at t = 0 it is the original x2.
  r.x2 = Narrow(int64_t(x3) - Trunc((1.0 - t) * (double(x3) - x2)));
  r.y2 = Narrow(int64_t(y3) - Trunc((1.0 - t) * (double(y3) - y2)));
  r.x3 = x3;
  r.y3 = y3;
  out = r;
}

void CBezCubicCrv::SubCurve(CBezCubicCrv& out, double a, const IPoint& pa, unsigned keepXa, unsigned keepYa, double b,
                            const IPoint& pb, unsigned keepXb, unsigned keepYb) const {
  CDiff3Context dx, dy;
  dx.Init(*this, 0);
  dy.Init(*this, 1);
  // Negative when a > b, which turns the tangents round and yields the piece running backwards.
  const double span = 2.0 * (b - a);
  CBezCubicCrv r;
  r.x0 = pa.x;
  r.y0 = pa.y;
  r.x1 = keepXa ? pa.x : Narrow(int64_t(pa.x) + Trunc(span * dx.OneSixthDeriv(a)));
  r.y1 = keepYa ? pa.y : Narrow(int64_t(pa.y) + Trunc(span * dy.OneSixthDeriv(a)));
  r.x2 = keepXb ? pb.x : Narrow(int64_t(pb.x) - Trunc(span * dx.OneSixthDeriv(b)));
  r.y2 = keepYb ? pb.y : Narrow(int64_t(pb.y) - Trunc(span * dy.OneSixthDeriv(b)));
  r.x3 = pb.x;
  r.y3 = pb.y;
  out = r;
}

namespace {

// The derivative / 6 of one coordinate in doubles, from the real control values.
double RealOneSixthDeriv(double p0, double p1, double p2, double p3, double t) {
  // Halving in doubles keeps the fractions that the integer table shifts away.
  const double d1 = (p1 - p0) * 0.5, d2 = (p2 - p1) * 0.5, d3 = (p3 - p2) * 0.5;
  const double e1 = (d2 - d1) * 0.5, e2 = (d3 - d2) * 0.5;
  const double f = (e2 - e1) * 0.5;
  return d1 + 4.0 * t * (e1 + f * t);
}

double RealEval(double p0, double p1, double p2, double p3, double t) {
  const double s = 1.0 - t;
  return s * s * s * p0 + 3.0 * s * s * t * p1 + 3.0 * s * t * t * p2 + t * t * t * p3;
}

// The comparison is exact on purpose: a parameter merely close to 0 or 1 counts as interior.
bool IsEnd(double t) { return t == 0.0 || t == 1.0; }

// The inner control points of the piece from a to b whose ends r already holds.
void RealControls(CBezCubicCrvR& r, const double X[4], const double Y[4], double a, unsigned keepXa, unsigned keepYa,
                  double b, unsigned keepXb, unsigned keepYb) {
  const double span = 2.0 * (b - a);
  r.x1 = keepXa ? r.x0 : r.x0 + span * RealOneSixthDeriv(X[0], X[1], X[2], X[3], a);
  r.y1 = keepYa ? r.y0 : r.y0 + span * RealOneSixthDeriv(Y[0], Y[1], Y[2], Y[3], a);
  r.x2 = keepXb ? r.x3 : r.x3 - span * RealOneSixthDeriv(X[0], X[1], X[2], X[3], b);
  r.y2 = keepYb ? r.y3 : r.y3 - span * RealOneSixthDeriv(Y[0], Y[1], Y[2], Y[3], b);
}

}  // namespace

void CBezCubicCrv::SubCurve(CBezCubicCrvR& out, double a, const RealPoint& pa, unsigned keepXa, unsigned keepYa,
                            double b, const RealPoint& pb, unsigned keepXb, unsigned keepYb) const {
  const double X[4] = {double(x0), double(x1), double(x2), double(x3)};
  const double Y[4] = {double(y0), double(y1), double(y2), double(y3)};
  RealPoint startPoint = pa, endPoint = pb;
  if (IsEnd(a)) startPoint = a == 0.0 ? RealPoint{X[0], Y[0]} : RealPoint{X[3], Y[3]};
  if (IsEnd(b)) endPoint = b == 0.0 ? RealPoint{X[0], Y[0]} : RealPoint{X[3], Y[3]};
  CBezCubicCrvR r;
  r.x0 = startPoint.x;
  r.y0 = startPoint.y;
  r.x3 = endPoint.x;
  r.y3 = endPoint.y;
  // Both ends are curve ends, so the controls are copied, swapped for a backward run, without any
  // arithmetic; the keep flags play no part here.
  if (IsEnd(a) && IsEnd(b)) {
    if (a == b) {
      r.x1 = r.x2 = r.x0;
      r.y1 = r.y2 = r.y0;
    } else if (a == 0.0) {
      r.x1 = X[1], r.y1 = Y[1], r.x2 = X[2], r.y2 = Y[2];
    } else {
      r.x1 = X[2], r.y1 = Y[2], r.x2 = X[1], r.y2 = Y[1];
    }
    out = r;
    return;
  }
  RealControls(r, X, Y, a, keepXa, keepYa, b, keepXb, keepYb);
  out = r;
}

void CBezCubicCrv::SubCurve(CBezCubicCrvR& out, double a, const RealPoint& pa, unsigned useA, double b,
                            const RealPoint& pb, unsigned useB) const {
  const double X[4] = {double(x0), double(x1), double(x2), double(x3)};
  const double Y[4] = {double(y0), double(y1), double(y2), double(y3)};
  const RealPoint startPoint = useA ? pa : RealPoint{RealEval(X[0], X[1], X[2], X[3], a), RealEval(Y[0], Y[1], Y[2], Y[3], a)};
  const RealPoint endPoint = useB ? pb : RealPoint{RealEval(X[0], X[1], X[2], X[3], b), RealEval(Y[0], Y[1], Y[2], Y[3], b)};
  // The overload called here replaces the points at 0 and 1 with the curve's own, so it serves
  // only when no supplied point sits at such a parameter.
  if (!(useA && IsEnd(a)) && !(useB && IsEnd(b))) {
    SubCurve(out, a, startPoint, 0, 0, b, endPoint, 0, 0);
    return;
  }
  // A crossing a fraction of a parameter step from the curve's end rounds to the end, yet lies
  // where it lies: its own point stays.
  CBezCubicCrvR r;
  r.x0 = startPoint.x;
  r.y0 = startPoint.y;
  r.x3 = endPoint.x;
  r.y3 = endPoint.y;
  // The controls are offsets from the ends in r, so they shift along with a supplied point.
  RealControls(r, X, Y, a, 0, 0, b, 0, 0);
  out = r;
}

// Point t of the old curve becomes point 1 - t; the coordinates are only reordered, so reversing
// twice restores the curve exactly.
void CBezCubicCrv::ReverseCurve() {
  CBezCubicCrv r{x3, y3, x2, y2, x1, y1, x0, y0};
  *this = r;
}
