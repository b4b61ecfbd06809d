/*
 * Reports a run's cut points in input units and reshapes the inner control values of a trimmed
 * cubic until the piece no longer turns back. ForceMonotonic picks the axis and clamps each inner
 * value at its own end. Only when the two then stand in reverse order does InteriorMinMaxCheck
 * decide whether they must move.
 */
#include "xplat/libs/planarmap/src/planarmap/pm/y_run.h"

#include <cmath>

namespace {

int RealPointOf(const TYRunSplit* split, bool xFlag, bool yFlag, RealPoint& p, unsigned& xExtremum,
                unsigned& yExtremum) {
  if (!split) return 0;
  p.x = split->point.x * 0.00390625;
  p.y = split->point.y * 0.00390625;
  xExtremum = xFlag ? 1 : 0;
  yExtremum = yFlag ? 1 : 0;
  return 1;
}

}  // namespace

int TYRun::GetRealBegPoint(RealPoint& p, unsigned& xExtremum, unsigned& yExtremum) const {
  return RealPointOf(BegSplit(), fFlags & kBegXExtremum, fFlags & kBegYExtremum, p, xExtremum, yExtremum);
}

int TYRun::GetRealEndPoint(RealPoint& p, unsigned& xExtremum, unsigned& yExtremum) const {
  return RealPointOf(EndSplit(), fFlags & kEndXExtremum, fFlags & kEndYExtremum, p, xExtremum, yExtremum);
}

void InteriorMinMaxCheck(int32_t a, int32_t& p, int32_t& q, int32_t b) {
  bool exchanged = false;
  if (a > b) {
    int32_t t = a;
    a = b;
    b = t;
    t = p;
    p = q;
    q = t;
    exchanged = true;
  }
  auto restore = [&] {
    if (exchanged) {
      const int32_t t = p;
      p = q;
      q = t;
    }
  };
  const double D = double(b) - a;
  if (D == 0) return restore();
  const double e = (double(q) - p) / D;
  if (e >= 0) return restore();
  const double f = (double(p) - a) / D;
  const double g = (double(b) - q) / D;
  // A negative e still gives a monotone piece while e * e <= f * g: a 0, p 100, q 0, b 100 gives 1
  // <= 1 and stays.
  if (e * e - f * g <= 0) return restore();
  constexpr double kFourThirds = 4.0 / 3.0;
  const double h = f + g - kFourThirds;
  const double s = f - g;
  const double L = s * s + 3 * h * h;
  if (L <= 1.3333333333333333) return restore();
  // Scales f and g back onto the ellipse L = 4/3, the edge of the monotone region.
  const double k = std::sqrt(kFourThirds / L);
  const double rawT = D * (h * k + kFourThirds) / 2;
  // Rounds towards the ellipse's centre: a 0, p 200, q 0, b 100 gives T 98, U 18, so p 116, q 20.
  const double T = h < 0 ? std::ceil(rawT) : std::floor(rawT);
  const double U = std::floor(D * s * k / 2);
  p = int32_t(a + T + U);
  q = int32_t(b - T + U);
  restore();
}

void ForceMonotonic(CBezCubicCrv& c) {
  const bool alongY = c.y0 != c.y3;
  int32_t& p = alongY ? c.y1 : c.x1;
  int32_t& q = alongY ? c.y2 : c.x2;
  const int32_t a = alongY ? c.y0 : c.x0;
  const int32_t b = alongY ? c.y3 : c.x3;
  if (a < b) {
    if (p < a) p = a;
    if (q > b) q = b;
    if (q < p) InteriorMinMaxCheck(a, p, q, b);
  } else if (a > b) {
    if (p > a) p = a;
    if (q < b) q = b;
    if (q > p) InteriorMinMaxCheck(a, p, q, b);
  }
}
