#include "xplat/libs/planarmap/src/planarmap/pm/curve_cut.h"

#include "xplat/libs/planarmap/src/planarmap/pmapi/plnr_geometry.h"

namespace {

// A crossing whose rounded parameter is 0 or 1 may still lie off the line's end: its exact point counts.
RealPoint LinePoint(double t, const RealPoint& exact, unsigned useExact, const RealPoint& a, const RealPoint& b) {
  if (useExact) return exact;
  if (t == 0.0) return a;
  if (t == 1.0) return b;
  return RealPoint{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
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
  // Half the integral of x dy - y dx along the piece, worked out on the Bernstein basis: a fixed
  // combination of the cross products of its points.
  auto cross = [](double xa, double ya, double xb, double yb) { return xa * yb - xb * ya; };
  const double c01 = cross(c.x0, c.y0, c.x1, c.y1), c02 = cross(c.x0, c.y0, c.x2, c.y2);
  const double c03 = cross(c.x0, c.y0, c.x3, c.y3), c12 = cross(c.x1, c.y1, c.x2, c.y2);
  const double c13 = cross(c.x1, c.y1, c.x3, c.y3), c23 = cross(c.x2, c.y2, c.x3, c.y3);
  return (6 * (c01 + c23) + 3 * (c02 + c12 + c13) + c03) / 20;
}
