#include "xplat/libs/planarmap/src/planarmap/pm/boundary_spurs.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "xplat/libs/planarmap/src/planarmap/pm/y_run.h"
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

// Cut parameters are rounded to a fixed step; the same point of two coinciding curves may come a
// few steps apart.
constexpr double kSameParameter = 8.0 / kTOne;

bool Near(RealPoint a, RealPoint b) { return std::fabs(a.x - b.x) <= kSamePoint && std::fabs(a.y - b.y) <= kSamePoint; }

// Where p lies along the cut's entered line, as the line's parameter.
double LineParameter(const Track& line, RealPoint p) {
  const RealPoint s{double(line.bez.x0), double(line.bez.y0)};
  const RealPoint d{double(line.bez.x3) - s.x, double(line.bez.y3) - s.y};
  const double t = Dot(Minus(p, s), d) / Dot(d, d);
  return t <= 0 ? 0.0 : t >= 1 ? 1.0 : t;
}

// A cut with the points of its entered curve, read once.
struct Item {
  CurveCut cut;
  Track track;
};

CBezCubicCrvR Points(const Item& item) {
  CBezCubicCrvR c;
  CutPoints(item.cut, item.track.line, item.track.bez, c);
  return c;
}

RealPoint Start(const CBezCubicCrvR& c) { return {c.x0, c.y0}; }
RealPoint End(const CBezCubicCrvR& c) { return {c.x3, c.y3}; }

Item WithCut(const Item& item, const CurveCut& cut) { return Item{cut, item.track}; }

class SpurRemover {
 public:
  explicit SpurRemover(TPlnrGeometry* geometry) : fGeometry(geometry) {}

  std::vector<CurveCut> Run(const std::vector<CurveCut>& loop) const {
    std::vector<Item> kept;
    kept.reserve(loop.size());
    for (const CurveCut& cut : loop) {
      const Item item{cut, TrackOf(fGeometry, cut.curve)};
      if (!IsSinglePoint(item)) Push(kept, item);
    }
    // The loop closes: its last cut runs on into its first. A join there becomes the closing cut.
    while (kept.size() >= 2) {
      std::optional<Item> merged;
      if (!Combine(kept.back(), kept.front(), merged)) break;
      kept.pop_back();
      kept.erase(kept.begin());
      if (merged) Push(kept, *merged);
    }
    std::vector<CurveCut> out;
    if (IsSpeck(kept) || IsFlat(kept)) return out;
    out.reserve(kept.size());
    for (const Item& item : kept) out.push_back(item.cut);
    return out;
  }

 private:
  // Combines x and the cut y that follows it. False when they stay two cuts; otherwise `out`
  // holds what replaces them (nothing when they cancel).
  bool Combine(const Item& x, const Item& y, std::optional<Item>& out) const {
    out.reset();
    if (x.cut.curve == y.cut.curve && x.cut.forward == y.cut.forward && x.cut.tb == y.cut.ta) {
      CurveCut joined = x.cut;
      joined.tb = y.cut.tb;
      joined.pb = y.cut.pb;
      joined.useB = y.cut.useB;
      out = WithCut(x, joined);
      return true;
    }
    if (x.track.line && y.track.line) return CombineLines(x, y, out);
    if (x.track.line || y.track.line) return false;
    return CombineCurves(x, y, out);
  }

  void Push(std::vector<Item>& kept, const Item& item) const {
    std::optional<Item> current = item;
    while (current && !kept.empty()) {
      std::optional<Item> merged;
      if (!Combine(kept.back(), *current, merged)) break;
      kept.pop_back();
      current = merged;
    }
    if (current) kept.push_back(*current);
  }

  // A line is a point when its ends are. A piece of a curve is one when its parameters are equal,
  // or when it runs from a vertex back to the same vertex within one grid unit: two coinciding
  // curves found crossing close by leave such tiny bubbles between them.
  static bool IsSinglePoint(const Item& item) {
    const CurveCut& cut = item.cut;
    // Parameters are rounded to a fixed step, so two crossings of a long side a fraction of a grid
    // step apart share one; their exact points still tell them apart.
    if (cut.ta == cut.tb) return !(cut.useA || cut.useB) || ::IsSinglePoint(Points(item));
    if (item.track.line) return ::IsSinglePoint(Points(item));
    if (!(cut.useA && cut.useB && Near(cut.pa, cut.pb))) return false;
    return IsSpeck({item});
  }

  // A loop below one grid unit all round encloses no area worth a region; a thin loop that is
  // longer in either direction does.
  static bool IsSpeck(const std::vector<Item>& loop) {
    if (loop.empty()) return false;
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    bool first = true;
    for (const Item& item : loop) {
      const CBezCubicCrvR c = Points(item);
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

  // A loop whose points, controls included, all lie on one line encloses nothing: each piece stays
  // within the hull of its controls. Such loops are left by curves that run out along a line and
  // back, which the joins above do not take for spurs.
  static bool IsFlat(const std::vector<Item>& loop) {
    // Straight cuts along one line always turn back somewhere, and the joins take those out.
    if (std::none_of(loop.begin(), loop.end(), [](const Item& item) { return !item.track.line; })) return false;
    // The line through the loop's first point and its first point a grid step or more away; a loop
    // without such a point is a speck. Most loops leave that line within a piece or two.
    const CBezCubicCrvR first = Points(loop.front());
    const RealPoint a = Start(first);
    RealPoint u{0, 0};
    double length = 0;
    for (const Item& item : loop) {
      const CBezCubicCrvR c = Points(item);
      for (const RealPoint p : {RealPoint{c.x0, c.y0}, RealPoint{c.x1, c.y1}, RealPoint{c.x2, c.y2}, RealPoint{c.x3, c.y3}}) {
        const RealPoint d = Minus(p, a);
        if (length == 0) {
          if (Dot(d, d) >= 1.0) u = d, length = std::sqrt(Dot(d, d));
          continue;
        }
        if (std::fabs(Cross(u, d)) > kSamePoint * length) return false;
      }
    }
    if (length == 0) return false;
    // The points passed over while looking for the line must lie on it too.
    for (const Item& item : loop) {
      const CBezCubicCrvR c = Points(item);
      for (const RealPoint p : {RealPoint{c.x0, c.y0}, RealPoint{c.x1, c.y1}, RealPoint{c.x2, c.y2}, RealPoint{c.x3, c.y3}})
        if (std::fabs(Cross(u, Minus(p, a))) > kSamePoint * length) return false;
    }
    return true;
  }

  // Two straight cuts on one line, the second heading back: what is left is the overhang.
  static bool CombineLines(const Item& x, const Item& y, std::optional<Item>& out) {
    const CBezCubicCrvR px = Points(x), py = Points(y);
    const RealPoint a = Start(px), b = End(px), c = End(py);
    if (!Near(b, Start(py))) return false;
    const RealPoint u = Minus(b, a), v = Minus(c, b);
    // Heading back, with c on the line through a and b.
    if (Dot(u, v) >= 0) return false;
    const double lu = std::sqrt(Dot(u, u)), lv = std::sqrt(Dot(v, v));
    if (std::fabs(Cross(u, v)) > kSamePoint * lu) return false;
    if (Near(c, a)) return true;
    if (lv < lu) {
      CurveCut trimmed = x.cut;
      trimmed.tb = LineParameter(x.track, c);
      trimmed.pb = c;
      trimmed.useB = 1;
      out = WithCut(x, trimmed);
    } else {
      CurveCut trimmed = y.cut;
      trimmed.ta = LineParameter(y.track, a);
      trimmed.pa = a;
      trimmed.useA = 1;
      out = WithCut(y, trimmed);
    }
    return true;
  }

  // Two cuts of one Bezier (or of two entered Beziers with the same control points, either way
  // round), the second heading back along the first.
  static bool CombineCurves(const Item& x, const Item& y, std::optional<Item>& out) {
    bool reversed = false;
    if (x.cut.curve != y.cut.curve && !(x.track.bez == y.track.bez)) {
      if (!(x.track.bez == Reversed(y.track.bez))) return false;
      reversed = true;
    }
    // y's parameters on x's curve. Where the two were cut at one vertex their rounded parameters
    // may differ a little, so the ends are compared as points.
    auto onX = [reversed](double t) { return reversed ? 1.0 - t : t; };
    const double ya = onX(y.cut.ta), yb = onX(y.cut.tb);
    const double dx = x.cut.tb - x.cut.ta, dy = yb - ya;
    if (dx == 0 || dy == 0 || (dx > 0) == (dy > 0)) return false;
    const CBezCubicCrvR px = Points(x), py = Points(y);
    if (!Near(End(px), Start(py))) return false;
    // A curve that crosses itself meets itself there at two parameters, heading anywhere: y only
    // heads back along x when it leaves the shared point at x's end parameter.
    if (std::fabs(ya - x.cut.tb) > kSameParameter) return false;
    if (yb == x.cut.ta || Near(Start(px), End(py))) return true;
    if ((yb - x.cut.ta) * dx > 0) {
      CurveCut trimmed = x.cut;
      trimmed.tb = yb;
      trimmed.pb = y.cut.pb;
      trimmed.useB = y.cut.useB;
      out = WithCut(x, trimmed);
    } else {
      CurveCut trimmed = y.cut;
      trimmed.ta = onX(x.cut.ta);
      trimmed.pa = x.cut.pa;
      trimmed.useA = x.cut.useA;
      out = WithCut(y, trimmed);
    }
    return true;
  }

  TPlnrGeometry* fGeometry;
};

}  // namespace

std::vector<CurveCut> WithoutSpurs(const std::vector<CurveCut>& loop, TPlnrGeometry* geometry) {
  return SpurRemover(geometry).Run(loop);
}
