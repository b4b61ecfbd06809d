#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_utils.h"

struct IPoint {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const IPoint&, const IPoint&) = default;
};

struct RealPoint {
  double x = 0;
  double y = 0;
};

// A cubic Bezier with real control points.
struct CBezCubicCrvR {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0;
};

// A cubic Bezier on the integer grid: start, first control, second control, end.
struct CBezCubicCrv {
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0;

  friend bool operator==(const CBezCubicCrv&, const CBezCubicCrv&) = default;

  // Halvings after which the curve lies within 2^e of its chord; at least 0.
  int LogFlatnessStepE(int e) const;
  void EvalAt(double t, IPoint& p) const;
  // De Casteljau at t = 1/2 with every average truncated.
  void MidPoint(IPoint& p) const;
  // Halves the curve; head and tail share the midpoint exactly.
  void Subdivide(CBezCubicCrv& head, CBezCubicCrv& tail) const;

  // The pieces from 0 to t, from t to 1 and from a to b, between end points the caller supplies
  // (the curve's points at those parameters). A keep flag makes the neighbouring control point take
  // the end point's coordinate, which keeps the piece monotone where the cut is an extremum.
  void HeadCurve(CBezCubicCrv& out, double t, const IPoint& pt, unsigned keepX, unsigned keepY) const;
  void TailCurve(CBezCubicCrv& out, double t, const IPoint& pt, unsigned keepX, unsigned keepY) const;
  void SubCurve(CBezCubicCrv& out, double a, const IPoint& pa, unsigned keepXa, unsigned keepYa, double b,
                const IPoint& pb, unsigned keepXb, unsigned keepYb) const;

  // The piece from a to b in real coordinates. A parameter of exactly 0 or 1 takes the curve's own
  // end point instead of the supplied one.
  void SubCurve(CBezCubicCrvR& out, double a, const RealPoint& pa, unsigned keepXa, unsigned keepYa, double b,
                const RealPoint& pb, unsigned keepXb, unsigned keepYb) const;
  // The same where a flag per end tells whether the supplied point (non-zero) or the curve's own
  // point at that parameter is used; a supplied point is used at 0 and 1 too.
  void SubCurve(CBezCubicCrvR& out, double a, const RealPoint& pa, unsigned useA, double b, const RealPoint& pb,
                unsigned useB) const;

  void ReverseCurve();
};

// The halved difference table of one coordinate of a curve:
// p(t) = p0 + 6·d1·t + 12·e1·t² + 8·f·t³, derivative / 6 = d1 + 4t·(e1 + f·t).
// The flattening builds one for every curve piece it looks at, so the small members are inline.
struct CDiff3Context {
  enum Mono { kConstant = 0, kNonDecreasing = 1, kNonIncreasing = 2, kTurning = 3 };

  int32_t d1 = 0, d2 = 0, d3 = 0;
  int32_t e1 = 0, e2 = 0;
  int32_t f = 0;

  void Init(const CBezCubicCrv& curve, unsigned useY);
  // p(t) - p0, truncated.
  int EvalAt(double t) const { return int32_t(std::trunc((6.0 * d1 + (12.0 * e1 + 8.0 * f * t) * t) * t)); }
  double OneSixthDeriv(double t) const { return d1 + 4.0 * t * (e1 + f * t); }
  int FastMonoCheck() const;
  // Parameters strictly inside (0, 1) where the derivative vanishes, in increasing order.
  int ExtremalT(double t[2]) const;
  int LogFlatnessStepE(int e) const;

 private:
  // Grid values may lie anywhere in 32 bits; differences are formed in 64 bits so that they never
  // overflow, halved with an arithmetic shift and narrowed.
  static int32_t HalfDifference(int32_t a, int32_t b) { return int32_t((int64_t(a) - b) >> 1); }
  void InitFrom(int32_t p0, int32_t p1, int32_t p2, int32_t p3) {
    d1 = HalfDifference(p1, p0);
    d2 = HalfDifference(p2, p1);
    d3 = HalfDifference(p3, p2);
    e1 = HalfDifference(d2, d1);
    e2 = HalfDifference(d3, d2);
    f = HalfDifference(e2, e1);
  }
};

inline void CDiff3Context::Init(const CBezCubicCrv& curve, unsigned useY) {
  if (useY) InitFrom(curve.y0, curve.y1, curve.y2, curve.y3);
  else InitFrom(curve.x0, curve.x1, curve.x2, curve.x3);
}

inline int CDiff3Context::FastMonoCheck() const {
  const bool anyNegative = d1 < 0 || d2 < 0 || d3 < 0;
  const bool anyPositive = d1 > 0 || d2 > 0 || d3 > 0;
  if (!anyNegative && !anyPositive) return kConstant;
  if (!anyNegative) return kNonDecreasing;
  if (!anyPositive) return kNonIncreasing;
  return kTurning;
}

inline int CDiff3Context::LogFlatnessStepE(int e) const {
  const uint32_t a1 = uint32_t(std::llabs(int64_t(e1)));
  const uint32_t a2 = uint32_t(std::llabs(int64_t(e2)));
  const uint32_t m = a1 > a2 ? a1 : a2;
  // 3·m overflows a signed 32-bit value from 715827883 on; the unsigned form then takes over.
  if (m > 715827882u) return (SSUtils::CeilLog2Uns(m + m / 2) - e + 4) / 2;
  return (SSUtils::CeilLog2(int(3 * m)) - e + 3) / 2;
}

inline int CBezCubicCrv::LogFlatnessStepE(int e) const {
  CDiff3Context x, y;
  x.Init(*this, 0);
  y.Init(*this, 1);
  return SSUtils::Max(x.LogFlatnessStepE(e), y.LogFlatnessStepE(e), 0);
}
