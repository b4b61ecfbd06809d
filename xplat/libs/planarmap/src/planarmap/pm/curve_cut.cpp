#include "xplat/libs/planarmap/src/planarmap/pm/curve_cut.h"

#include <cmath>

#include "xplat/libs/planarmap/src/planarmap/pmapi/plnr_geometry.h"

namespace {

RealPoint LinePoint(double t, const RealPoint& exact, unsigned useExact, const RealPoint& a, const RealPoint& b) {
  if (useExact && t != 0.0 && t != 1.0) return exact;
  if (t == 0.0) return a;
  if (t == 1.0) return b;
  return useExact ? exact : RealPoint{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

}  // namespace

void CutPoints(const CurveCut& cut, bool line, const CBezCubicCrv& curve, CBezCubicCrvR& out) {
  if (line) {
    const RealPoint a{double(curve.x0), double(curve.y0)}, b{double(curve.x3), double(curve.y3)};
    const RealPoint p0 = LinePoint(cut.ta, cut.pa, cut.useA, a, b);
    const RealPoint p3 = LinePoint(cut.tb, cut.pb, cut.useB, a, b);
    out = CBezCubicCrvR{p0.x, p0.y, p0.x, p0.y, p3.x, p3.y, p3.x, p3.y};
    return;
  }
  curve.SubCurve(out, cut.ta, cut.pa, cut.useA, cut.tb, cut.pb, cut.useB);
}

bool CutPoints(TPlnrGeometry* geometry, const CurveCut& cut, CBezCubicCrvR& out) {
  CBezCubicCrv curve;
  geometry->GetCurveStart(cut.curve, curve.x0, curve.y0);
  const bool line = geometry->GetCurvePoints(cut.curve, curve.x1, curve.y1, curve.x2, curve.y2, curve.x3, curve.y3) != 0;
  CutPoints(cut, line, curve, out);
  return line;
}

bool IsSinglePoint(const CBezCubicCrvR& c) {
  return c.x0 == c.x1 && c.x1 == c.x2 && c.x2 == c.x3 && c.y0 == c.y1 && c.y1 == c.y2 && c.y2 == c.y3;
}

double LoopAreaTerm(const CBezCubicCrvR& c) {
  // Half the integral of x dy - y dx along the piece: a quintic in the parameter, which three
  // Gauss-Legendre nodes integrate exactly.
  static const double kSpread = 0.5 * std::sqrt(0.6);
  static const double kNodes[3] = {0.5 - kSpread, 0.5, 0.5 + kSpread};
  static const double kWeights[3] = {5.0 / 18, 8.0 / 18, 5.0 / 18};
  double sum = 0;
  for (int i = 0; i < 3; ++i) {
    const double t = kNodes[i], u = 1 - t;
    const double a = u * u * u, b = 3 * u * u * t, d = 3 * u * t * t, e = t * t * t;
    const double x = a * c.x0 + b * c.x1 + d * c.x2 + e * c.x3;
    const double y = a * c.y0 + b * c.y1 + d * c.y2 + e * c.y3;
    const double dx = 3 * (u * u * (c.x1 - c.x0) + 2 * u * t * (c.x2 - c.x1) + t * t * (c.x3 - c.x2));
    const double dy = 3 * (u * u * (c.y1 - c.y0) + 2 * u * t * (c.y2 - c.y1) + t * t * (c.y3 - c.y2));
    sum += kWeights[i] * (x * dy - y * dx);
  }
  return sum / 2;
}
