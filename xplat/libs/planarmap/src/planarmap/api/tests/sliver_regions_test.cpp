#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "xplat/libs/planarmap/src/planarmap/api/planar_map.h"
#include "xplat/libs/planarmap/src/planarmap/api/tests/recording_consumer.h"

// Shapes whose outlines coincide in part or whole: what comes back must be regions with area only,
// with boundaries that never run out along an edge and straight back.

namespace {

using planarmap::ColorOpsFactory;
using planarmap::IPlanarMap;
using planarmap::IPlanarWorld;

using namespace planar_testing;

using Draw = std::function<void(IPlanarMap&)>;

// A closed path through the points, entered with lines.
Draw Polyline(std::vector<Pt> points, uintptr_t colour) {
  return [points, colour](IPlanarMap& map) {
    map.beginPath();
    map.moveTo(float(points[0].x), float(points[0].y));
    for (size_t i = 1; i < points.size(); ++i) map.lineTo(float(points[i].x), float(points[i].y));
    map.close();
    map.endPath(Color(colour));
  };
}

Draw Box(double x0, double y0, double x1, double y1, uintptr_t colour) {
  return Polyline({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, colour);
}

// A cubic from a to b and the same cubic back from b to a: a closed path without area.
Draw CubicThereAndBack(Pt a, Pt c1, Pt c2, Pt b, uintptr_t colour) {
  return [=](IPlanarMap& map) {
    map.beginPath();
    map.moveTo(float(a.x), float(a.y));
    map.curveTo(float(c1.x), float(c1.y), float(c2.x), float(c2.y), float(b.x), float(b.y));
    map.curveTo(float(c2.x), float(c2.y), float(c1.x), float(c1.y), float(a.x), float(a.y));
    map.close();
    map.endPath(Color(colour));
  };
}

// A cubic lens: the same cubic there, then a line back.
Draw CubicLens(Pt a, Pt c1, Pt c2, Pt b, uintptr_t colour) {
  return [=](IPlanarMap& map) {
    map.beginPath();
    map.moveTo(float(a.x), float(a.y));
    map.curveTo(float(c1.x), float(c1.y), float(c2.x), float(c2.y), float(b.x), float(b.y));
    map.close();
    map.endPath(Color(colour));
  };
}

double LensArea(Pt a, Pt c1, Pt c2, Pt b) {
  const Loop lens = {Piece{true, false, false, {a, c1, c2, b}}, Piece{false, true, true, {b, b, a, a}}};
  return std::fabs(SignedArea(Polygon(lens, 4096)));
}

struct Expected {
  uintptr_t colour;
  double area;
  size_t loops;  // 0: not checked
};

struct SliverCase {
  const char* name;
  std::vector<Draw> shapes;
  std::vector<Expected> regions;  // in colour order
};

std::vector<Region> VisitShapes(const std::vector<Draw>& shapes, bool withClear) {
  IPlanarWorld world(ColorOpsFactory::boolean(), 100);
  IPlanarMap map(world);
  for (const Draw& draw : shapes) draw(map);
  Recorder recorder;
  map.visit(recorder, withClear);
  EXPECT_FALSE(world.failed());
  std::vector<Region> regions = recorder.regions;
  std::stable_sort(regions.begin(), regions.end(),
                   [](const Region& a, const Region& b) { return a.colour < b.colour; });
  return regions;
}

Pt Minus(Pt a, Pt b) { return {a.x - b.x, a.y - b.y}; }

// The direction a piece leaves its start and arrives at its end (a degenerate handle falls back to
// the next control point).
Pt StartTangent(const Piece& p) {
  for (int i = 1; i < 4; ++i) {
    const Pt d = Minus(p.p[i], p.p[0]);
    if (d.x != 0 || d.y != 0) return d;
  }
  return {0, 0};
}
Pt EndTangent(const Piece& p) {
  for (int i = 2; i >= 0; --i) {
    const Pt d = Minus(p.p[3], p.p[i]);
    if (d.x != 0 || d.y != 0) return d;
  }
  return {0, 0};
}

// A zero-width spur: the boundary arrives at a point and leaves it straight back the way it came.
bool TurnsBack(const Piece& in, const Piece& out) {
  const Pt a = EndTangent(in), b = StartTangent(out);
  const double na = std::hypot(a.x, a.y), nb = std::hypot(b.x, b.y);
  if (na == 0 || nb == 0) return false;
  const double cross = (a.x * b.y - a.y * b.x) / (na * nb);
  const double dot = (a.x * b.x + a.y * b.y) / (na * nb);
  return dot < 0 && std::fabs(cross) < 1e-6;
}

void ExpectNoSpur(const Loop& loop, const std::string& what) {
  for (size_t i = 0; i < loop.size(); ++i) {
    EXPECT_FALSE(TurnsBack(loop[i], loop[(i + 1) % loop.size()])) << what << ": spur after piece " << i;
  }
}

void ExpectRegions(const SliverCase& c, bool withClear) {
  const std::string name = std::string(c.name) + (withClear ? " (with clear)" : "");
  std::vector<Region> got = VisitShapes(c.shapes, withClear);
  std::vector<Region> coloured;
  for (const Region& r : got) {
    if (r.colour != 0) coloured.push_back(r);
  }
  ASSERT_EQ(coloured.size(), c.regions.size()) << name;
  for (size_t i = 0; i < coloured.size(); ++i) {
    const Region& r = coloured[i];
    EXPECT_EQ(r.colour, c.regions[i].colour) << name;
    // The fine polygons the areas are measured on cut curves short by a little.
    EXPECT_NEAR(RegionArea(r), c.regions[i].area, 1e-4 * c.regions[i].area) << name << " colour " << r.colour;
    const std::vector<Loop> loops = r.Loops();
    if (c.regions[i].loops) EXPECT_EQ(loops.size(), c.regions[i].loops) << name << " colour " << r.colour;
    for (const Loop& loop : loops) {
      ExpectClosed(loop);
      ExpectNoSpur(loop, name + " colour " + std::to_string(r.colour));
    }
  }
  // Clear regions handed out with withClear have area as well: no sliver survives as any colour.
  for (const Region& r : got) {
    if (r.colour != 0) continue;
    EXPECT_GT(std::fabs(RegionArea(r)), 1e-3) << name << ": a clear region without area";
    for (const Loop& loop : r.Loops()) {
      ExpectClosed(loop);
      ExpectNoSpur(loop, name + " clear");
    }
  }
}

TEST(SliverRegions, CoincidingOutlinesLeaveOnlyRegionsWithArea) {
  const Pt a{-20, -10}, c1{0, 30}, c2{20, -30}, b{40, 10}, arch{20, 30};
  const std::vector<SliverCase> cases = {
      {"a line drawn back and forth", {Polyline({{0, 0}, {10, 0}, {0, 0}}, 1)}, {}},
      {"a slanted line drawn back and forth, three times",
       {Polyline({{0, 0}, {10, 7}, {0, 0}, {10, 7}, {0, 0}, {10, 7}}, 1)},
       {}},
      {"a line back and forth across a square",
       {Box(0, 0, 10, 10, 1), Polyline({{-5, 5}, {15, 5}, {-5, 5}}, 2)},
       {{1, 100, 1}}},
      {"a line back and forth along a square's side",
       {Box(0, 0, 10, 10, 1), Polyline({{-5, 0}, {15, 0}, {-5, 0}}, 2)},
       {{1, 100, 1}}},
      {"a line back and forth inside a square",
       {Box(0, 0, 10, 10, 1), Polyline({{2, 3}, {8, 6}, {2, 3}}, 2)},
       {{1, 100, 1}}},
      {"a cubic there and back", {CubicThereAndBack(a, c1, c2, b, 1)}, {}},
      {"a cubic there and back across a square",
       {Box(-30, -30, 50, 30, 1), CubicThereAndBack(a, c1, c2, b, 2)},
       {{1, 80 * 60, 1}}},
      {"rectangles sharing part of a side", {Box(0, 0, 10, 10, 1), Box(10, 5, 20, 20, 2)}, {{1, 100, 1}, {2, 150, 1}}},
      {"rectangles sharing the middle of a side", {Box(0, 0, 10, 10, 1), Box(10, 3, 20, 6, 2)}, {{1, 100, 1}, {2, 30, 1}}},
      {"rectangles sharing part of a bottom", {Box(0, 0, 10, 10, 1), Box(5, -10, 15, 0, 2)}, {{1, 100, 1}, {2, 100, 1}}},
      {"one square twice, one colour", {Box(0, 0, 10, 10, 1), Box(0, 0, 10, 10, 1)}, {{1, 100, 1}}},
      {"one square twice, two colours", {Box(0, 0, 10, 10, 1), Box(0, 0, 10, 10, 2)}, {{3, 100, 1}}},
      {"one square three times", {Box(0, 0, 10, 10, 1), Box(0, 0, 10, 10, 2), Box(0, 0, 10, 10, 4)}, {{7, 100, 1}}},
      {"one triangle twice, opposite turns",
       {Polyline({{0, 0}, {10, 0}, {3, 8}}, 1), Polyline({{0, 0}, {3, 8}, {10, 0}}, 2)},
       {{3, 40, 1}}},
      {"one lens twice", {CubicLens(a, c1, arch, b, 1), CubicLens(a, c1, arch, b, 2)}, {{3, LensArea(a, c1, arch, b), 1}}},
      {"squares with overlapping bottoms", {Box(0, 0, 10, 10, 1), Box(5, 0, 15, 10, 2)}, {{1, 50, 1}, {2, 50, 1}, {3, 50, 1}}},
      {"squares with overlapping sides", {Box(0, 0, 10, 10, 1), Box(0, 5, 10, 15, 2)}, {{1, 50, 1}, {2, 50, 1}, {3, 50, 1}}},
      // The outer square's boundary comes back as an outer loop and a hole that touch along the
      // shared stretch of side.
      {"a square inside another along a side", {Box(0, 0, 10, 10, 1), Box(0, 2, 4, 6, 2)}, {{1, 84, 0}, {3, 16, 1}}},
      // Thin but real regions keep their colours.
      {"one unit thin", {Box(0, 0, 10, 1, 1)}, {{1, 10, 1}}},
      {"one unit thin between squares sharing lines",
       {Box(0, 0, 10, 10, 1), Box(10, 0, 11, 10, 2), Box(11, 0, 21, 10, 4)},
       {{1, 100, 1}, {2, 10, 1}, {4, 100, 1}}},
  };
  for (const SliverCase& c : cases) {
    ExpectRegions(c, false);
    ExpectRegions(c, true);
  }
}

}  // namespace

