#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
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
  EXPECT_FALSE(world.failed()) << "error " << world.errorCode();
  std::vector<Region> regions = recorder.regions;
  // Regions of one colour by area.
  std::sort(regions.begin(), regions.end(), [](const Region& a, const Region& b) {
    return a.colour != b.colour ? a.colour < b.colour : std::fabs(RegionArea(a)) < std::fabs(RegionArea(b));
  });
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
    if (c.regions[i].loops) { EXPECT_EQ(loops.size(), c.regions[i].loops) << name << " colour " << r.colour; }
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
       // The sliver between the halves has no area and goes; the halves stay two regions.
       {{1, 50, 1}, {1, 50, 1}}},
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
      {"a line back and forth from the corner of a rectangle inside two others",
       {Box(5, 0, 15, 40, 1), Box(10, 5, 15, 10, 4), Box(5, 5, 30, 25, 8), Polyline({{10, 10}, {10, 20}, {10, 10}}, 16)},
       // The strips of colour 1 above and below the others stay one region, joined by the zero-width
       // stretches where the sides of the tall rectangles coincide.
       {{1, 200, 1}, {8, 300, 1}, {9, 175, 1}, {13, 25, 1}}},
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

// Rectangles on a coarse lattice share whole and partial sides, and lines drawn back and forth
// along lattice lines add nothing: every colour comes back with exactly the area of the lattice
// cells it covers, no colour without cells comes back, and no boundary has a spur.
TEST(SliverRegions, RandomLatticeScenesKeepEveryAreaAndNothingElse) {
  constexpr int kCells = 8;
  constexpr double kStep = 5;
  for (unsigned seed = 1; seed <= 40; ++seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> coord(0, kCells);
    std::vector<Draw> shapes;
    std::vector<std::array<int, 4>> rects;
    const int n = 2 + int(seed % 5);
    for (int i = 0; i < n; ++i) {
      int x0 = coord(random), x1 = coord(random), y0 = coord(random), y1 = coord(random);
      if (x0 == x1) x1 = x0 == kCells ? x0 - 1 : x0 + 1;
      if (y0 == y1) y1 = y0 == kCells ? y0 - 1 : y0 + 1;
      if (x0 > x1) std::swap(x0, x1);
      if (y0 > y1) std::swap(y0, y1);
      rects.push_back({x0, y0, x1, y1});
      shapes.push_back(Box(x0 * kStep, y0 * kStep, x1 * kStep, y1 * kStep, uintptr_t(1) << i));
    }
    // A line along a lattice row or column, back and forth, in a colour of its own.
    const int a = coord(random), b = coord(random), c = coord(random);
    const Pt p{a * kStep, c * kStep}, q = seed % 2 ? Pt{b * kStep, c * kStep} : Pt{a * kStep, b * kStep};
    if (p.x != q.x || p.y != q.y) shapes.push_back(Polyline({p, q, p}, uintptr_t(1) << n));

    std::map<uintptr_t, double> expected;
    for (int y = 0; y < kCells; ++y) {
      for (int x = 0; x < kCells; ++x) {
        uintptr_t mask = 0;
        for (int i = 0; i < n; ++i) {
          const auto& r = rects[size_t(i)];
          if (x >= r[0] && x < r[2] && y >= r[1] && y < r[3]) mask |= uintptr_t(1) << i;
        }
        if (mask) expected[mask] += kStep * kStep;
      }
    }
    std::map<uintptr_t, double> got;
    for (const Region& r : VisitShapes(shapes, false)) {
      got[r.colour] += RegionArea(r);
      for (const Loop& loop : r.Loops()) {
        ExpectClosed(loop);
        ExpectNoSpur(loop, "seed " + std::to_string(seed));
      }
    }
    ASSERT_EQ(got.size(), expected.size()) << "seed " << seed;
    for (const auto& [colour, area] : expected) {
      ASSERT_TRUE(got.count(colour)) << "seed " << seed << " colour " << colour;
      EXPECT_NEAR(got[colour], area, 1e-3) << "seed " << seed << " colour " << colour;
    }
  }
}

// A scene whose flattening once failed ("ending edges are out of order") in the sweep that follows
// the merge joining neighbours of one colour.
TEST(SliverRegions, RemergedMapWithCollinearSidesSweepsAgain) {
  const std::vector<Draw> shapes = {Box(0, 35, 20, 40, 1),  Box(15, 5, 35, 35, 2),  Box(25, 15, 30, 20, 4),
                                    Box(10, 20, 20, 30, 8), Box(10, 35, 25, 40, 16), Box(20, 10, 35, 40, 32),
                                    Polyline({{40, 15}, {20, 15}, {40, 15}}, 64)};
  double total = 0;
  for (const Region& r : VisitShapes(shapes, false)) total += RegionArea(r);
  // The union of the rectangles.
  EXPECT_NEAR(total, 825, 1e-3);
}

}  // namespace
