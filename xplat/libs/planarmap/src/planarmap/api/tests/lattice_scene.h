// Test support: scenes of closed paths with their points on a coarse lattice, entered through the
// facade, and an oracle that knows nothing of the planar map: a winding count of the entered paths
// at sample points and the exact covered area of each colour, against which the regions of a visit
// are checked.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "xplat/libs/planarmap/src/planarmap/api/planar_map.h"
#include "xplat/libs/planarmap/src/planarmap/api/tests/recording_consumer.h"

namespace planar_testing {

// One segment of a contour: a line to p[3], or a cubic with controls p[1], p[2] to p[3]. p[0] is the
// point it starts from.
struct Segment {
  bool line = true;
  Pt p[4];
};

struct Path {
  std::vector<std::vector<Segment>> contours;
  uintptr_t colour = 0;
};

using Scene = std::vector<Path>;

inline Path PolygonPath(const std::vector<Pt>& points, uintptr_t colour) {
  Path path;
  path.colour = colour;
  std::vector<Segment> contour;
  for (size_t i = 0; i < points.size(); ++i) {
    const Pt a = points[i], b = points[(i + 1) % points.size()];
    contour.push_back({true, {a, a, b, b}});
  }
  path.contours.push_back(contour);
  return path;
}

inline void EnterPath(planarmap::IPlanarMap& map, const Path& path) {
  map.beginPath();
  for (const auto& contour : path.contours) {
    map.moveTo(float(contour[0].p[0].x), float(contour[0].p[0].y));
    for (size_t i = 0; i < contour.size(); ++i) {
      const Segment& s = contour[i];
      // The closing line is left to close().
      if (s.line && i + 1 == contour.size()) break;
      if (s.line) map.lineTo(float(s.p[3].x), float(s.p[3].y));
      else map.curveTo(float(s.p[1].x), float(s.p[1].y), float(s.p[2].x), float(s.p[2].y), float(s.p[3].x),
                       float(s.p[3].y));
    }
    map.close();
  }
  map.endPath(Color(path.colour));
}

// A contour as straight pieces: lines as they are, cubics cut into `steps` chords.
inline std::vector<Pt> Chords(const std::vector<Segment>& contour, int steps) {
  std::vector<Pt> out;
  for (const Segment& s : contour) {
    if (s.line) {
      out.push_back(s.p[0]);
      continue;
    }
    const Piece piece{false, false, false, {s.p[0], s.p[1], s.p[2], s.p[3]}};
    for (int i = 0; i < steps; ++i) out.push_back(piece.At(double(i) / steps));
  }
  return out;
}

struct Edge2 {
  Pt a, b;
};

// The scene as the oracle sees it: every path as straight edges, with its colour.
struct Oracle {
  struct Flat {
    std::vector<Edge2> edges;
    uintptr_t colour;
    double x0, y0, x1, y1;
  };
  std::vector<Flat> paths;
  bool curved = false;

  Oracle(const Scene& scene, int steps) {
    for (const Path& path : scene) {
      Flat flat{{}, path.colour, 1e300, 1e300, -1e300, -1e300};
      for (const auto& contour : path.contours) {
        for (const Segment& s : contour) curved = curved || !s.line;
        const std::vector<Pt> pts = Chords(contour, steps);
        for (size_t i = 0; i < pts.size(); ++i) {
          flat.edges.push_back({pts[i], pts[(i + 1) % pts.size()]});
          flat.x0 = std::min(flat.x0, pts[i].x), flat.x1 = std::max(flat.x1, pts[i].x);
          flat.y0 = std::min(flat.y0, pts[i].y), flat.y1 = std::max(flat.y1, pts[i].y);
        }
      }
      paths.push_back(flat);
    }
  }

  static int WindingOf(const std::vector<Edge2>& edges, Pt p) {
    int w = 0;
    for (const Edge2& e : edges) {
      const Pt& a = e.a;
      const Pt& b = e.b;
      const double cross = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
      if (a.y <= p.y && b.y > p.y && cross > 0) ++w;
      if (a.y > p.y && b.y <= p.y && cross < 0) --w;
    }
    return w;
  }

  bool Covers(const Flat& f, Pt p) const {
    return p.x >= f.x0 && p.x <= f.x1 && p.y >= f.y0 && p.y <= f.y1 && WindingOf(f.edges, p) != 0;
  }

  // The colour at p: the union of the colours of the paths winding round it.
  uintptr_t ColourAt(Pt p) const {
    uintptr_t c = 0;
    for (const Flat& f : paths)
      if (Covers(f, p)) c |= f.colour;
    return c;
  }

  // The colour at p where colours are RGBA painted over each other, each path over those before it.
  uint32_t PaintAt(Pt p) const {
    uint32_t c = 0;
    for (const Flat& f : paths)
      if (Covers(f, p)) c = planarmap::OpacityColorOps::composite(c, uint32_t(f.colour));
    return c;
  }

  bool NearAnEdge(Pt p, double margin) const {
    for (const Flat& f : paths) {
      if (p.x < f.x0 - margin || p.x > f.x1 + margin || p.y < f.y0 - margin || p.y > f.y1 + margin) continue;
      for (const Edge2& e : f.edges) {
        const double dx = e.b.x - e.a.x, dy = e.b.y - e.a.y;
        const double len2 = dx * dx + dy * dy;
        double t = len2 > 0 ? ((p.x - e.a.x) * dx + (p.y - e.a.y) * dy) / len2 : 0;
        t = std::fmax(0, std::fmin(1, t));
        if (std::hypot(e.a.x + t * dx - p.x, e.a.y + t * dy - p.y) < margin) return true;
      }
    }
    return false;
  }

  // The area where any path with one of the bits winds: between consecutive heights at which
  // edges start, end or cross, the covered length along a scan line is linear in y, so its value
  // half-way up each band times the band's height is exact.
  double CoveredArea(uintptr_t bit) const {
    std::vector<const Flat*> chosen;
    std::vector<double> ys;
    std::vector<const Edge2*> all;
    for (const Flat& f : paths) {
      if (!(f.colour & bit)) continue;
      chosen.push_back(&f);
      for (const Edge2& e : f.edges) {
        ys.push_back(e.a.y);
        all.push_back(&e);
      }
    }
    for (size_t i = 0; i < all.size(); ++i) {
      for (size_t j = i + 1; j < all.size(); ++j) {
        const Edge2 &e = *all[i], &g = *all[j];
        const double rx = e.b.x - e.a.x, ry = e.b.y - e.a.y, sx = g.b.x - g.a.x, sy = g.b.y - g.a.y;
        const double d = rx * sy - ry * sx;
        if (d == 0) continue;
        const double t = ((g.a.x - e.a.x) * sy - (g.a.y - e.a.y) * sx) / d;
        const double u = ((g.a.x - e.a.x) * ry - (g.a.y - e.a.y) * rx) / d;
        if (t > 0 && t < 1 && u > 0 && u < 1) ys.push_back(e.a.y + t * ry);
      }
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    double area = 0;
    std::vector<std::pair<double, int>> marks;
    for (size_t k = 0; k + 1 < ys.size(); ++k) {
      const double y = (ys[k] + ys[k + 1]) / 2, h = ys[k + 1] - ys[k];
      marks.clear();
      for (size_t pi = 0; pi < chosen.size(); ++pi) {
        for (const Edge2& e : chosen[pi]->edges) {
          if ((e.a.y <= y) == (e.b.y <= y)) continue;
          const double x = e.a.x + (y - e.a.y) / (e.b.y - e.a.y) * (e.b.x - e.a.x);
          marks.push_back({x, int(pi) * 2 + (e.a.y < e.b.y ? 1 : 0)});
        }
      }
      std::sort(marks.begin(), marks.end());
      std::vector<int> winding(chosen.size(), 0);
      int covering = 0;
      for (size_t m = 0; m < marks.size(); ++m) {
        const int pi = marks[m].second / 2;
        const bool before = winding[pi] != 0;
        winding[pi] += marks[m].second % 2 ? 1 : -1;
        const bool after = winding[pi] != 0;
        if (covering > 0 && m > 0) area += (marks[m].first - marks[m - 1].first) * h;
        covering += int(after) - int(before);
      }
    }
    return area;
  }
};

// The exact signed area a piece adds to its loop (Green's theorem; three Gauss points integrate
// the quintic exactly).
inline double PieceArea(const Piece& piece) {
  static const double kNodes[3] = {0.5 - 0.5 * std::sqrt(0.6), 0.5, 0.5 + 0.5 * std::sqrt(0.6)};
  static const double kWeights[3] = {5.0 / 18, 8.0 / 18, 5.0 / 18};
  double a = 0;
  for (int i = 0; i < 3; ++i) {
    const double t = kNodes[i], u = 1 - t;
    const Pt p = piece.At(t);
    const double dx = 3 * (u * u * (piece.p[1].x - piece.p[0].x) + 2 * u * t * (piece.p[2].x - piece.p[1].x) +
                           t * t * (piece.p[3].x - piece.p[2].x));
    const double dy = 3 * (u * u * (piece.p[1].y - piece.p[0].y) + 2 * u * t * (piece.p[2].y - piece.p[1].y) +
                           t * t * (piece.p[3].y - piece.p[2].y));
    a += kWeights[i] * (p.x * dy - p.y * dx);
  }
  return a / 2;
}

// How far rounding a region's points to floats may move its measured area: each point moves by up
// to half a float step at the region's magnitude, which shifts the area by at most that much times
// the boundary's length (control polygons bound the curves' lengths).
inline double FloatNoise(const Region& region) {
  double length = 0, magnitude = 1;
  for (const Piece& piece : region.pieces) {
    for (int k = 0; k < 4; ++k) {
      magnitude = std::max({magnitude, std::fabs(piece.p[k].x), std::fabs(piece.p[k].y)});
      if (k > 0) length += std::hypot(piece.p[k].x - piece.p[k - 1].x, piece.p[k].y - piece.p[k - 1].y);
    }
  }
  return length * magnitude * std::ldexp(1.0, -24);
}

// Painted colours are rounded to bytes after every composite, and the map composites its layers
// in an order of its own: a channel may come out a step or two away.
inline bool SameColour(uintptr_t found, uintptr_t expected, bool paint) {
  if (!paint) return found == expected;
  for (int shift = 0; shift < 32; shift += 8) {
    const int a = int((found >> shift) & 0xFF), b = int((expected >> shift) & 0xFF);
    if (std::abs(a - b) > 3) return false;
  }
  return true;
}

struct SceneReport {
  bool failed = false;
  int errorCode = 0;
  std::vector<std::string> faults;

  bool Sound() const { return !failed && faults.empty(); }
  std::string Text() const {
    std::ostringstream s;
    if (failed) s << "planarizer failed with " << errorCode << "; ";
    for (size_t i = 0; i < faults.size() && i < 6; ++i) s << faults[i] << "; ";
    if (faults.size() > 6) s << faults.size() - 6 << " more";
    return s.str();
  }
};

inline std::string Describe(const Scene& scene) {
  std::ostringstream s;
  for (const Path& path : scene) {
    s << "colour " << path.colour << ":";
    for (const auto& contour : path.contours) {
      s << " [";
      for (const Segment& seg : contour) {
        if (!seg.line) s << " c(" << seg.p[1].x << "," << seg.p[1].y << " " << seg.p[2].x << "," << seg.p[2].y << ")";
        s << " (" << seg.p[0].x << "," << seg.p[0].y << ")";
      }
      s << " ]";
    }
    s << "\n";
  }
  return s.str();
}

// Flattens the scene through the facade as the drawing core does (a boolean world, clear regions
// dropped) and checks the regions against the oracle: every loop closed bit for bit, every region
// measuring more than the rounding of its points can explain, every colour's area equal to the
// covered area, and at sample points away from all edges exactly one region of the right colour
// (none outside every path).
// With paint set, the colours are RGBA painted over each other (the paint bucket's world): each
// region's colour is checked at the sample points, and the regions' areas add up to the area the
// paths cover together. The oracle sees every cubic as `chords` chords.
inline SceneReport CheckLatticeScene(const Scene& scene, float halfExtent, unsigned seed, int samples = 200,
                                     bool paint = false, int chords = 48) {
  SceneReport report;
  planarmap::IPlanarWorld world(paint ? planarmap::ColorOpsFactory::opacity() : planarmap::ColorOpsFactory::boolean(),
                                halfExtent);
  std::vector<Region> regions;
  {
    planarmap::IPlanarMap map(world);
    for (const Path& path : scene) EnterPath(map, path);
    Recorder recorder;
    map.visit(recorder, false);
    regions = recorder.regions;
  }
  if (world.failed()) {
    report.failed = true;
    report.errorCode = world.errorCode();
    return report;
  }
  auto fault = [&](const std::string& text) { report.faults.push_back(text); };

  std::vector<std::vector<std::vector<Pt>>> polys(regions.size());
  std::vector<double> areas(regions.size(), 0.0);
  for (size_t i = 0; i < regions.size(); ++i) {
    const Region& region = regions[i];
    if (!region.ended) fault("region not ended");
    Loop loop;
    for (const Piece& piece : region.pieces) {
      if (loop.empty() && !piece.first) fault("loop without a first piece");
      loop.push_back(piece);
      if (!piece.last) continue;
      const Pt end = loop.back().p[3], start = loop.front().p[0];
      if (end.x != start.x || end.y != start.y) {
        std::ostringstream s;
        s << "loop of colour " << region.colour << " ends at (" << end.x << "," << end.y << "), not at its start ("
          << start.x << "," << start.y << ")";
        fault(s.str());
      }
      for (size_t k = 0; k + 1 < loop.size(); ++k) {
        if (loop[k].p[3].x != loop[k + 1].p[0].x || loop[k].p[3].y != loop[k + 1].p[0].y)
          fault("pieces of a loop do not meet");
      }
      for (const Piece& p : loop) areas[i] += PieceArea(p);
      polys[i].push_back(planar_testing::Polygon(loop, 64));
      loop.clear();
    }
    if (!loop.empty()) fault("pieces after the closing piece");
    // A region measures more than nothing, and a straight-sided one more than rounding explains,
    // however small it is; a sliver between coinciding edges measures no more than that. Curves
    // that touch bound real lenses thinner than a float step, so a curved region need only be
    // positive.
    bool straight = true;
    for (const Piece& piece : region.pieces) straight = straight && piece.line;
    if (!(areas[i] > (straight ? FloatNoise(region) : 0.0))) {
      std::ostringstream s;
      s << "region of colour " << region.colour << " has area " << areas[i];
      fault(s.str());
    }
  }

  const Oracle oracle(scene, chords);
  // Cubics are measured on their chords, which cut a little off or add a little to every arc;
  // regions come back in floats.
  const double slack = oracle.curved ? 1.0 : 2e-3;
  const double relativeSlack = oracle.curved ? 0.01 : 1e-6;
  uintptr_t bits = 0;
  for (const Path& path : scene) bits |= path.colour;
  if (paint) {
    const double expected = oracle.CoveredArea(~uintptr_t(0));
    double got = 0;
    for (double area : areas) got += area;
    if (std::fabs(got - expected) > slack + relativeSlack * expected) {
      std::ostringstream s;
      s << "the regions cover " << got << " instead of " << expected;
      fault(s.str());
    }
    bits = 0;
  }
  for (uintptr_t bit = 1; bit && bit <= bits; bit <<= 1) {
    if (!(bits & bit)) continue;
    const double expected = oracle.CoveredArea(bit);
    double got = 0;
    for (size_t i = 0; i < regions.size(); ++i)
      if (regions[i].colour & bit) got += areas[i];
    if (std::fabs(got - expected) > slack + relativeSlack * expected) {
      std::ostringstream s;
      s << "colour " << bit << " covers " << got << " instead of " << expected;
      fault(s.str());
    }
  }

  std::mt19937 rng(seed);
  double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
  for (const auto& f : oracle.paths) x0 = std::min(x0, f.x0), x1 = std::max(x1, f.x1), y0 = std::min(y0, f.y0), y1 = std::max(y1, f.y1);
  std::uniform_real_distribution<double> xs(x0 - 2, x1 + 2), ys(y0 - 2, y1 + 2);
  int wrong = 0;
  for (int n = 0, tries = 0; n < samples && tries < samples * 20; ++tries) {
    const Pt p{xs(rng), ys(rng)};
    if (oracle.NearAnEdge(p, oracle.curved ? 0.1 : 0.01)) continue;
    ++n;
    const uintptr_t expected = paint ? oracle.PaintAt(p) : oracle.ColourAt(p);
    int hits = 0;
    uintptr_t found = 0;
    for (size_t i = 0; i < regions.size(); ++i) {
      int w = 0;
      for (const auto& poly : polys[i]) w += Winding(poly, p);
      if (w != 0) ++hits, found = regions[i].colour;
    }
    if (hits != (expected ? 1 : 0) || (expected && !SameColour(found, expected, paint))) {
      if (++wrong <= 3) {
        std::ostringstream s;
        s << "at (" << p.x << "," << p.y << ") " << hits << " regions, colour " << found << " instead of " << expected;
        fault(s.str());
      }
    }
  }
  if (wrong > 3) fault(std::to_string(wrong) + " wrong sample points in all");
  return report;
}

}  // namespace planar_testing
