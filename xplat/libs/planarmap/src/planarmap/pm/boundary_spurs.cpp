#include "xplat/libs/planarmap/src/planarmap/pm/boundary_spurs.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "xplat/libs/planarmap/src/planarmap/pmapi/plnr_geometry.h"

namespace {

struct Track {
  bool line = false;
  CBezCubicCrv bez;
};

Track TrackOf(TPlnrGeometry* geometry, PlnrCurveStrg* curve) {
  Track t;
  geometry->GetCurveStart(curve, t.bez.x0, t.bez.y0);
  t.line = geometry->GetCurvePoints(curve, t.bez.x1, t.bez.y1, t.bez.x2, t.bez.y2, t.bez.x3, t.bez.y3) != 0;
  return t;
}

CBezCubicCrv Reversed(CBezCubicCrv c) {
  c.ReverseCurve();
  return c;
}

double Dot(RealPoint u, RealPoint v) { return u.x * v.x + u.y * v.y; }
double Cross(RealPoint u, RealPoint v) { return u.x * v.y - u.y * v.x; }
RealPoint Minus(RealPoint a, RealPoint b) { return {a.x - b.x, a.y - b.y}; }

// Vertices are rationals rounded to doubles, or curve points at rounded parameters: points this
// close (in grid units) are one vertex, and a point this close to a line lies on it.
constexpr double kSamePoint = 1e-2;

bool Near(RealPoint a, RealPoint b) { return std::fabs(a.x - b.x) <= kSamePoint && std::fabs(a.y - b.y) <= kSamePoint; }

// Where p lies along the cut's entered line, as the line's parameter.
double LineParameter(const Track& line, RealPoint p) {
  const RealPoint s{double(line.bez.x0), double(line.bez.y0)};
  const RealPoint d{double(line.bez.x3) - s.x, double(line.bez.y3) - s.y};
  const double t = Dot(Minus(p, s), d) / Dot(d, d);
  return t <= 0 ? 0.0 : t >= 1 ? 1.0 : t;
}

class SpurRemover {
 public:
  explicit SpurRemover(TPlnrGeometry* geometry) : fGeometry(geometry) {}

  // Combines x and the cut y that follows it. False when they stay two cuts; otherwise `out`
  // holds what replaces them (nothing when they cancel).
  bool Combine(const CurveCut& x, const CurveCut& y, std::optional<CurveCut>& out) const {
    out.reset();
    if (x.curve == y.curve && x.forward == y.forward && x.tb == y.ta) {
      CurveCut joined = x;
      joined.tb = y.tb;
      joined.pb = y.pb;
      joined.useB = y.useB;
      out = joined;
      return true;
    }
    const Track tx = TrackOf(fGeometry, x.curve);
    const Track ty = TrackOf(fGeometry, y.curve);
    if (tx.line && ty.line) return CombineLines(x, y, tx, ty, out);
    if (tx.line || ty.line) return false;
    return CombineCurves(x, y, tx, ty, out);
  }

  std::vector<CurveCut> Run(const std::vector<CurveCut>& loop) const {
    std::vector<CurveCut> kept;
    for (const CurveCut& cut : loop) {
      if (!IsSinglePoint(cut)) Push(kept, cut);
    }
    // The loop closes: its last cut runs on into its first. A join there becomes the closing cut.
    while (kept.size() >= 2) {
      std::optional<CurveCut> merged;
      if (!Combine(kept.back(), kept.front(), merged)) break;
      kept.pop_back();
      kept.erase(kept.begin());
      if (merged) Push(kept, *merged);
    }
    if (IsSpeck(kept)) kept.clear();
    return kept;
  }

 private:
  void Push(std::vector<CurveCut>& kept, const CurveCut& cut) const {
    std::optional<CurveCut> current = cut;
    while (current && !kept.empty()) {
      std::optional<CurveCut> merged;
      if (!Combine(kept.back(), *current, merged)) break;
      kept.pop_back();
      current = merged;
    }
    if (current) kept.push_back(*current);
  }

  // A line is a point when its ends are. A piece of a curve is one when its parameters are equal,
  // or when it runs from a vertex back to the same vertex within one grid unit: two coinciding
  // curves found crossing close by leave such tiny bubbles between them.
  bool IsSinglePoint(const CurveCut& cut) const {
    if (cut.ta == cut.tb) return true;
    const bool line = TrackOf(fGeometry, cut.curve).line;
    if (!line && !(cut.useA && cut.useB && Near(cut.pa, cut.pb))) return false;
    CBezCubicCrvR c;
    CutPoints(fGeometry, cut, c);
    if (line) return ::IsSinglePoint(c);
    return IsSpeck({cut});
  }

  // A loop below one grid unit all round encloses no area worth a region; a thin loop that is
  // longer in either direction does.
  bool IsSpeck(const std::vector<CurveCut>& loop) const {
    if (loop.empty()) return false;
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    bool first = true;
    for (const CurveCut& cut : loop) {
      CBezCubicCrvR c;
      CutPoints(fGeometry, cut, c);
      for (const RealPoint p : {RealPoint{c.x0, c.y0}, RealPoint{c.x1, c.y1}, RealPoint{c.x2, c.y2}, RealPoint{c.x3, c.y3}}) {
        if (first) {
          x0 = x1 = p.x;
          y0 = y1 = p.y;
          first = false;
        }
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
      }
      if (x1 - x0 >= 1.0 || y1 - y0 >= 1.0) return false;
    }
    return true;
  }

  // Two straight cuts on one line, the second heading back: what is left is the overhang.
  bool CombineLines(const CurveCut& x, const CurveCut& y, const Track& tx, const Track& ty,
                    std::optional<CurveCut>& out) const {
    CBezCubicCrvR px, py;
    CutPoints(fGeometry, x, px);
    CutPoints(fGeometry, y, py);
    const RealPoint a{px.x0, px.y0}, b{px.x3, px.y3}, c{py.x3, py.y3};
    if (!Near(b, RealPoint{py.x0, py.y0})) return false;
    const RealPoint u = Minus(b, a), v = Minus(c, b);
    const double lu = std::sqrt(Dot(u, u)), lv = std::sqrt(Dot(v, v));
    // Heading back, with c on the line through a and b.
    if (Dot(u, v) >= 0 || std::fabs(Cross(u, v)) > kSamePoint * lu) return false;
    if (Near(c, a)) return true;
    if (lv < lu) {
      CurveCut trimmed = x;
      trimmed.tb = LineParameter(tx, c);
      trimmed.pb = c;
      trimmed.useB = 1;
      out = trimmed;
    } else {
      CurveCut trimmed = y;
      trimmed.ta = LineParameter(ty, a);
      trimmed.pa = a;
      trimmed.useA = 1;
      out = trimmed;
    }
    return true;
  }

  // Two cuts of one Bezier (or of two entered Beziers with the same control points, either way
  // round), the second heading back along the first.
  bool CombineCurves(const CurveCut& x, const CurveCut& y, const Track& tx, const Track& ty,
                     std::optional<CurveCut>& out) const {
    bool reversed = false;
    if (x.curve != y.curve && !(tx.bez == ty.bez)) {
      if (!(tx.bez == Reversed(ty.bez))) return false;
      reversed = true;
    }
    // y's parameters on x's curve. Where the two were cut at one vertex their rounded parameters
    // may differ a little, so the ends are compared as points.
    auto onX = [reversed](double t) { return reversed ? 1.0 - t : t; };
    const double ya = onX(y.ta), yb = onX(y.tb);
    const double dx = x.tb - x.ta, dy = yb - ya;
    if (dx == 0 || dy == 0 || (dx > 0) == (dy > 0)) return false;
    CBezCubicCrvR px, py;
    CutPoints(fGeometry, x, px);
    CutPoints(fGeometry, y, py);
    if (!Near(RealPoint{px.x3, px.y3}, RealPoint{py.x0, py.y0})) return false;
    if (yb == x.ta || Near(RealPoint{px.x0, px.y0}, RealPoint{py.x3, py.y3})) return true;
    if ((yb - x.ta) * dx > 0) {
      CurveCut trimmed = x;
      trimmed.tb = yb;
      trimmed.pb = y.pb;
      trimmed.useB = y.useB;
      out = trimmed;
    } else {
      CurveCut trimmed = y;
      trimmed.ta = onX(x.ta);
      trimmed.pa = x.pa;
      trimmed.useA = x.useA;
      out = trimmed;
    }
    return true;
  }

  TPlnrGeometry* fGeometry;
};

}  // namespace

std::vector<CurveCut> WithoutSpurs(const std::vector<CurveCut>& loop, TPlnrGeometry* geometry) {
  return SpurRemover(geometry).Run(loop);
}
