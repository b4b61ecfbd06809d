// Test support: single closed lattice polygons of the kind that break an exact planarizer when a
// path meets itself (vertices on the polygon's own sides at any slope, repeated vertices, edges of
// no length, sides running back along themselves), and an area oracle that knows nothing of the
// planar map: the area where the polygon's winding number passes a fill rule, worked out band by
// band between the heights at which sides start, end or cross.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace lattice_polygon {

struct P {
  double x, y;
};

using Polygon = std::vector<P>;

// The fill rules of the in/out pass: 1 non-zero, 2 even-odd, 3 positive, 4 negative winding.
inline bool Inside(int rule, int winding) {
  switch (rule) {
    case 1: return winding != 0;
    case 2: return (winding & 1) != 0;
    case 3: return winding > 0;
    default: return winding < 0;
  }
}

// Between two neighbouring heights of the set below, every side crosses the band from bottom to
// top or not at all, and no two cross inside it, so the inside length is linear in y and its value
// half-way up times the band's height is the band's exact area.
// Only the part between heights lo and hi counts.
inline double WindingAreaBetween(const Polygon& poly, int rule, double lo, double hi) {
  const size_t n = poly.size();
  std::vector<double> ys{lo, hi};
  for (const P& p : poly) ys.push_back(p.y);
  for (size_t i = 0; i < n; ++i) {
    const P a = poly[i], b = poly[(i + 1) % n];
    for (size_t j = i + 1; j < n; ++j) {
      const P c = poly[j], d = poly[(j + 1) % n];
      const double rx = b.x - a.x, ry = b.y - a.y, sx = d.x - c.x, sy = d.y - c.y;
      const double den = rx * sy - ry * sx;
      if (den == 0) continue;
      const double t = ((c.x - a.x) * sy - (c.y - a.y) * sx) / den;
      const double u = ((c.x - a.x) * ry - (c.y - a.y) * rx) / den;
      if (t > 0 && t < 1 && u > 0 && u < 1) ys.push_back(a.y + t * ry);
    }
  }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  double area = 0;
  std::vector<std::pair<double, int>> crossings;
  for (size_t k = 0; k + 1 < ys.size(); ++k) {
    const double y = (ys[k] + ys[k + 1]) / 2, h = ys[k + 1] - ys[k];
    if (y < lo || y > hi) continue;
    crossings.clear();
    for (size_t i = 0; i < n; ++i) {
      const P a = poly[i], b = poly[(i + 1) % n];
      if ((a.y < y) == (b.y < y)) continue;
      // Counter-clockwise is positive: left to right, a side going up leaves the inside.
      crossings.push_back({a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x), a.y < b.y ? -1 : 1});
    }
    std::sort(crossings.begin(), crossings.end());
    int winding = 0;
    for (size_t m = 0; m + 1 < crossings.size(); ++m) {
      winding += crossings[m].second;
      if (Inside(rule, winding)) area += (crossings[m + 1].first - crossings[m].first) * h;
    }
  }
  return area;
}

inline double WindingArea(const Polygon& poly, int rule) { return WindingAreaBetween(poly, rule, -1e300, 1e300); }

// The winding number of the polygon round p (p off every side).
inline int WindingAt(const Polygon& poly, P p) {
  int w = 0;
  for (size_t i = 0; i < poly.size(); ++i) {
    const P a = poly[i], b = poly[(i + 1) % poly.size()];
    const double cross = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
    if (a.y <= p.y && b.y > p.y && cross > 0) ++w;
    if (a.y > p.y && b.y <= p.y && cross < 0) --w;
  }
  return w;
}

inline double DistanceToSides(const Polygon& poly, P p) {
  double best = 1e300;
  for (size_t i = 0; i < poly.size(); ++i) {
    const P a = poly[i], b = poly[(i + 1) % poly.size()];
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    best = std::min(best, std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y));
  }
  return best;
}

// A random polygon of 5 to 8 vertices on the lattice 0..100. Most vertices are made to meet the
// polygon itself: an earlier vertex again (the one just before gives an edge of no length), a
// lattice point on an earlier side or on its line beyond it (a side running back along another),
// a point that puts the new side through an earlier vertex, or one level with an earlier vertex.
inline Polygon RandomLatticePolygon(std::mt19937& rng) {
  std::uniform_int_distribution<int> coord(0, 100), count(5, 8), percent(0, 99);
  auto pick = [&](size_t size) { return std::uniform_int_distribution<size_t>(0, size - 1)(rng); };
  auto onGrid = [](P p) { return p.x >= 0 && p.x <= 100 && p.y >= 0 && p.y <= 100; };
  Polygon poly;
  const int n = count(rng);
  while (int(poly.size()) < n) {
    const int roll = percent(rng);
    P p{double(coord(rng)), double(coord(rng))};
    if (poly.size() >= 2 && roll < 45) {
      // A lattice point on the line of an earlier side: a step of the side's smallest lattice
      // vector from its start, mostly within the side.
      const size_t i = pick(poly.size() - 1);
      const P a = poly[i], b = poly[i + 1];
      const int dx = int(b.x - a.x), dy = int(b.y - a.y);
      const int g = std::gcd(std::abs(dx), std::abs(dy));
      if (g > 0) {
        const int k = roll < 35 ? std::uniform_int_distribution<int>(0, g)(rng)
                                : std::uniform_int_distribution<int>(-g, 2 * g)(rng);
        const P q{a.x + double(k * (dx / g)), a.y + double(k * (dy / g))};
        if (onGrid(q)) p = q;
      }
    } else if (!poly.empty() && roll < 60) {
      p = poly[pick(poly.size())];
    } else if (poly.size() >= 2 && roll < 72) {
      // The new side from the last vertex runs through an earlier vertex and on beyond it.
      const P from = poly.back(), via = poly[pick(poly.size() - 1)];
      const int dx = int(via.x - from.x), dy = int(via.y - from.y);
      const int g = std::gcd(std::abs(dx), std::abs(dy));
      if (g > 0) {
        const int k = std::uniform_int_distribution<int>(g, 3 * g)(rng);
        const P q{from.x + double(k * (dx / g)), from.y + double(k * (dy / g))};
        if (onGrid(q)) p = q;
      }
    } else if (!poly.empty() && roll < 84) {
      const P other = poly[pick(poly.size())];
      (roll & 1 ? p.x : p.y) = roll & 1 ? other.x : other.y;
    }
    poly.push_back(p);
  }
  return poly;
}

// The same polygon moved off the integers: x and y scaled and shifted by amounts with no short
// binary expansion, so that vertices on sides stay on them only as nearly as rounding allows.
inline Polygon OffTheIntegers(const Polygon& poly) {
  Polygon out;
  for (const P& p : poly) out.push_back({p.x * 0.7 + 0.3, p.y * 0.7 + 0.1});
  return out;
}

// The polygon as the planar map sees it: every coordinate rounded, half away from zero, onto a
// grid of `scale` steps a unit.
inline Polygon OnGrid(const Polygon& poly, double scale) {
  Polygon out;
  for (const P& p : poly) out.push_back({std::round(p.x * scale) / scale, std::round(p.y * scale) / scale});
  return out;
}

inline std::string Describe(const Polygon& poly) {
  std::ostringstream s;
  for (const P& p : poly) s << "(" << p.x << "," << p.y << ") ";
  return s.str();
}

// Seeds for a suite: a fixed count in CI, DORVO_LATTICE_POLYGONS=n for a long hunt.
inline unsigned PolygonCount(unsigned normal) {
  const char* more = std::getenv("DORVO_LATTICE_POLYGONS");
  return more ? unsigned(std::strtoul(more, nullptr, 10)) : normal;
}

inline bool LongHunt() { return std::getenv("DORVO_LATTICE_POLYGONS") != nullptr; }

// The first seed: 1, or DORVO_LATTICE_POLYGONS_FIRST, so that a long hunt can be split across processes.
inline unsigned FirstSeed() {
  const char* first = std::getenv("DORVO_LATTICE_POLYGONS_FIRST");
  return first ? unsigned(std::strtoul(first, nullptr, 10)) : 1;
}

}  // namespace lattice_polygon
