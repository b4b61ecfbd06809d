#include "xplat/libs/planarmap/src/planarmap/pm/curve_cut.h"

#include "xplat/libs/planarmap/src/planarmap/pmapi/plnr_geometry.h"

namespace {

RealPoint LinePoint(double t, const RealPoint& exact, unsigned useExact, const RealPoint& a, const RealPoint& b) {
  if (useExact && t != 0.0 && t != 1.0) return exact;
  if (t == 0.0) return a;
  if (t == 1.0) return b;
  return useExact ? exact : RealPoint{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

}  // namespace

bool CutPoints(TPlnrGeometry* geometry, const CurveCut& cut, CBezCubicCrvR& out) {
  int sx = 0, sy = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0;
  geometry->GetCurveStart(cut.curve, sx, sy);
  const bool line = geometry->GetCurvePoints(cut.curve, x1, y1, x2, y2, x3, y3) != 0;
  if (line) {
    const RealPoint a{double(sx), double(sy)}, b{double(x3), double(y3)};
    const RealPoint p0 = LinePoint(cut.ta, cut.pa, cut.useA, a, b);
    const RealPoint p3 = LinePoint(cut.tb, cut.pb, cut.useB, a, b);
    out = CBezCubicCrvR{p0.x, p0.y, p0.x, p0.y, p3.x, p3.y, p3.x, p3.y};
    return true;
  }
  const CBezCubicCrv bez{sx, sy, x1, y1, x2, y2, x3, y3};
  bez.SubCurve(out, cut.ta, cut.pa, cut.useA, cut.tb, cut.pb, cut.useB);
  return false;
}

bool IsSinglePoint(const CBezCubicCrvR& c) {
  return c.x0 == c.x1 && c.x1 == c.x2 && c.x2 == c.x3 && c.y0 == c.y1 && c.y1 == c.y2 && c.y2 == c.y3;
}
