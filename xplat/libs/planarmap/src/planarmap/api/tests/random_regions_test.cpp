#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "xplat/libs/planarmap/src/planarmap/api/planar_map.h"
#include "xplat/libs/planarmap/src/planarmap/api/tests/recording_consumer.h"

namespace {

using planarmap::ColorOpsFactory;
using planarmap::IPlanarMap;
using planarmap::IPlanarWorld;

using namespace planar_testing;

// A star-shaped outline around a centre, so that it never crosses itself: either a polygon or a
// ring of cubic arcs. Points are kept as floats, exactly as entered.
struct Shape {
  bool curved = false;
  std::vector<Piece> pieces;  // lines carry their controls on their ends
  uintptr_t bit = 0;
  std::vector<Pt> outline;

  void Enter(IPlanarMap& map) const {
    map.beginPath();
    map.moveTo(float(pieces[0].p[0].x), float(pieces[0].p[0].y));
    for (const Piece& piece : pieces) {
      if (piece.line) map.lineTo(float(piece.p[3].x), float(piece.p[3].y));
      else
        map.curveTo(float(piece.p[1].x), float(piece.p[1].y), float(piece.p[2].x), float(piece.p[2].y),
                    float(piece.p[3].x), float(piece.p[3].y));
    }
    map.close();
    map.endPath(Color(bit));
  }
};

Shape RandomShape(std::mt19937& rng, uintptr_t bit, bool curvesAllowed) {
  std::uniform_real_distribution<double> centre(-55, 55), radius(15, 40), jitter(0.75, 1.0);
  std::uniform_int_distribution<int> count(3, 7);
  Shape s;
  s.bit = bit;
  s.curved = std::uniform_int_distribution<int>(0, 2)(rng) != 0 && curvesAllowed;
  const double cx = std::round(centre(rng)), cy = std::round(centre(rng)), r = radius(rng);
  const int n = count(rng);
  const double start = std::uniform_real_distribution<double>(0, 2 * M_PI)(rng);
  std::vector<Pt> corners;
  std::vector<double> radii;
  for (int i = 0; i < n; ++i) {
    const double a = start + 2 * M_PI * i / n;
    radii.push_back(r * jitter(rng));
    corners.push_back({float(cx + radii.back() * std::cos(a)), float(cy + radii.back() * std::sin(a))});
  }
  for (int i = 0; i < n; ++i) {
    const Pt a = corners[i], b = corners[(i + 1) % n];
    Piece piece{false, false, !s.curved, {a, a, b, b}};
    if (s.curved) {
      // Tangential controls as for a circle arc, bulging a little outward.
      const double a0 = start + 2 * M_PI * i / n, a1 = start + 2 * M_PI * (i + 1) / n;
      const double k = 4.0 / 3.0 * std::tan(M_PI / (2 * n)) * 0.9;
      piece.p[1] = {float(a.x - k * radii[i] * std::sin(a0)), float(a.y + k * radii[i] * std::cos(a0))};
      const double rb = radii[(i + 1) % n];
      piece.p[2] = {float(b.x + k * rb * std::sin(a1)), float(b.y - k * rb * std::cos(a1))};
    }
    s.pieces.push_back(piece);
  }
  Loop loop(s.pieces.begin(), s.pieces.end());
  s.outline = Polygon(loop, 64);
  return s;
}

double DistanceToOutline(const std::vector<Pt>& poly, Pt p) {
  double best = 1e300;
  for (size_t i = 0; i < poly.size(); ++i) {
    const Pt& a = poly[i];
    const Pt& b = poly[(i + 1) % poly.size()];
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    t = std::fmax(0, std::fmin(1, t));
    best = std::fmin(best, std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y));
  }
  return best;
}

// Checks every region of one random scene; false when the planarizer reported a failure instead.
bool CheckScene(unsigned seed, bool curves) {
  std::mt19937 rng(seed);
  std::vector<Shape> shapes;
  const int count = 3 + int(seed % 4);
  for (int i = 0; i < count; ++i) shapes.push_back(RandomShape(rng, uintptr_t(1) << i, curves));

  IPlanarWorld world(ColorOpsFactory::boolean(), 100);
  IPlanarMap map(world);
  for (const Shape& s : shapes) s.Enter(map);
  Recorder r;
  map.visit(r, false);
  if (world.failed()) {
    EXPECT_TRUE(r.regions.empty());
    return false;
  }
  EXPECT_FALSE(r.regions.empty());

  // Closed loops, a positive area for every region, and polygons for the sampling below.
  std::vector<std::vector<std::vector<Pt>>> regionPolys;
  std::vector<double> regionAreas;
  for (const Region& region : r.regions) {
    EXPECT_TRUE(region.ended);
    std::vector<std::vector<Pt>> polys;
    double area = 0;
    for (const Loop& loop : region.Loops()) {
      ExpectClosed(loop);
      polys.push_back(Polygon(loop, 64));
      area += SignedArea(polys.back());
    }
    EXPECT_GT(area, 0) << "region " << region.colour;
    regionPolys.push_back(polys);
    regionAreas.push_back(area);
  }

  // Each shape's area is shared out among exactly the regions that carry its bit.
  for (const Shape& s : shapes) {
    double covered = 0;
    for (size_t i = 0; i < r.regions.size(); ++i)
      if (r.regions[i].colour & s.bit) covered += regionAreas[i];
    const double area = std::fabs(SignedArea(s.outline));
    EXPECT_NEAR(covered, area, 0.02 + area * 2e-4) << "shape bit " << s.bit;
  }

  // Sampled points away from every outline lie in exactly one region of the right colour, or in
  // none outside all shapes; the regions' areas add up to the union's.
  std::uniform_real_distribution<double> coord(-100, 100);
  int inside = 0, samples = 0;
  while (samples < 400) {
    const Pt p{coord(rng), coord(rng)};
    uintptr_t expected = 0;
    bool nearEdge = false;
    for (const Shape& s : shapes) {
      if (DistanceToOutline(s.outline, p) < 0.05) nearEdge = true;
      if (Winding(s.outline, p) != 0) expected |= s.bit;
    }
    if (nearEdge) continue;
    ++samples;
    int hits = 0;
    uintptr_t found = 0;
    for (size_t i = 0; i < r.regions.size(); ++i) {
      int w = 0;
      for (const auto& poly : regionPolys[i]) w += Winding(poly, p);
      if (w != 0) {
        ++hits;
        found = r.regions[i].colour;
      }
    }
    if (expected == 0) {
      EXPECT_EQ(hits, 0) << p.x << ", " << p.y;
    } else {
      ++inside;
      EXPECT_EQ(hits, 1) << p.x << ", " << p.y;
      EXPECT_EQ(found, expected) << p.x << ", " << p.y;
    }
  }
  double total = 0;
  for (double a : regionAreas) total += a;
  const double fraction = double(inside) / samples;
  const double sigma = std::sqrt(fraction * (1 - fraction) / samples) + 1.0 / samples;
  EXPECT_NEAR(total / 40000.0, fraction, 4 * sigma);
  return true;
}

TEST(RandomRegions, PolygonRegionsTileTheShapesExactly) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    EXPECT_TRUE(CheckScene(seed, false));
  }
}

TEST(RandomRegions, CurvedRegionsTileTheShapesExactly) {
  for (unsigned seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE(seed);
    EXPECT_TRUE(CheckScene(seed, true));
  }
}

}  // namespace
