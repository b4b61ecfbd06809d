#pragma once

#include <cstdint>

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
  // point at that parameter is used.
  void SubCurve(CBezCubicCrvR& out, double a, const RealPoint& pa, unsigned useA, double b, const RealPoint& pb,
                unsigned useB) const;

  void ReverseCurve();
};

// The halved difference table of one coordinate of a curve:
// p(t) = p0 + 6·d1·t + 12·e1·t² + 8·f·t³, derivative / 6 = d1 + 4t·(e1 + f·t).
struct CDiff3Context {
  enum Mono { kConstant = 0, kNonDecreasing = 1, kNonIncreasing = 2, kTurning = 3 };

  int32_t d1 = 0, d2 = 0, d3 = 0;
  int32_t e1 = 0, e2 = 0;
  int32_t f = 0;

  void Init(const CBezCubicCrv& curve, unsigned useY);
  // p(t) - p0, truncated.
  int EvalAt(double t) const;
  double OneSixthDeriv(double t) const;
  int FastMonoCheck() const;
  // Parameters strictly inside (0, 1) where the derivative vanishes, in increasing order.
  int ExtremalT(double t[2]) const;
  int LogFlatnessStepE(int e) const;
};
