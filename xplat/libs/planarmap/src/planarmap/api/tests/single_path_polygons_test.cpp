// Single closed lattice polygons that meet themselves: vertices on their own sides, repeated
// vertices, edges of no length, sides running back along each other. Each is planarized under every
// fill rule and its regions measured against the winding area of lattice_polygon.h; through the
// facade it is also checked region by region at sample points (lattice_scene.h).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "xplat/libs/planarmap/src/planarmap/api/tests/lattice_polygon.h"
#include "xplat/libs/planarmap/src/planarmap/api/tests/lattice_scene.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/tests/graph_world.h"

namespace {

using lattice_polygon::Polygon;

// The planar map's grid steps a unit, both in the facade's world of half extent 128 and in the
// planarizer's own world below.
constexpr double kGrid = 256;

// What went wrong with one polygon, or nothing. The facade is handed the polygon on the map's grid
// (exact in floats); the planarizer gets it as it is and rounds it itself, and the oracle measures it
// rounded the same way. Without exactAreas only failures count.
std::string CheckPolygon(const Polygon& poly, unsigned seed, bool exactAreas = true) {
  std::ostringstream faults;
  const Polygon snapped = lattice_polygon::OnGrid(poly, kGrid);
  std::vector<planar_testing::Pt> points;
  for (const auto& p : snapped) points.push_back({p.x, p.y});
  const planar_testing::SceneReport report =
      planar_testing::CheckLatticeScene({planar_testing::PolygonPath(points, 1)}, 128, seed, 24);
  if (report.failed || (exactAreas && !report.Sound())) faults << "facade: " << report.Text() << "\n";

  for (int rule = 1; rule <= 4; ++rule) {
    graph_testing::GraphWorld world(13);
    world.p->SetGridScale(float(kGrid));
    graph_testing::Poly contour;
    for (const auto& p : poly) contour.push_back({p.x, p.y});
    world.Add({contour}, graph_testing::Color(1), rule);
    planar_testing::Recorder recorder;
    world.VisitRegions(recorder);
    if (PlnrGetErrorStatus(world.p) != 0) {
      faults << "fill rule " << rule << ": planarizer failed with " << PlnrGetErrorStatus(world.p) << "\n";
      continue;
    }
    double total = 0;
    for (const planar_testing::Region& region : recorder.regions) {
      const double area = planar_testing::RegionArea(region);
      if (exactAreas && !(area > planar_testing::FloatNoise(region)))
        faults << "fill rule " << rule << ": a region of area " << area << "\n";
      total += area;
    }
    const double expected = lattice_polygon::WindingArea(snapped, rule);
    if (exactAreas && std::fabs(total - expected) > 2e-3 + 1e-6 * expected)
      faults << "fill rule " << rule << ": regions cover " << total << " instead of " << expected << "\n";
  }
  return faults.str();
}

void ExpectSound(const Polygon& poly, unsigned seed = 1) {
  const std::string faults = CheckPolygon(poly, seed);
  EXPECT_TRUE(faults.empty()) << lattice_polygon::Describe(poly) << "\n" << faults;
  const Polygon moved = lattice_polygon::OffTheIntegers(poly);
  const std::string movedFaults = CheckPolygon(moved, seed);
  EXPECT_TRUE(movedFaults.empty()) << lattice_polygon::Describe(moved) << "\n" << movedFaults;
}

// Runs the random polygons of a suite: integer ones with every check, the same moved off the
// integers with every check when offIntegerAreas is set, else only for failures.
void RunRandomPolygons(unsigned normalCount, bool offIntegerAreas) {
  const unsigned count = lattice_polygon::PolygonCount(normalCount);
  const unsigned from = lattice_polygon::FirstSeed();
  int unsound = 0;
  for (unsigned seed = from; seed < from + count; ++seed) {
    std::mt19937 rng(seed);
    const Polygon poly = lattice_polygon::RandomLatticePolygon(rng);
    const Polygon moved = lattice_polygon::OffTheIntegers(poly);
    for (const std::string& faults : {CheckPolygon(poly, seed), CheckPolygon(moved, seed, offIntegerAreas)}) {
      if (faults.empty()) continue;
      ++unsound;
      ADD_FAILURE() << "seed " << seed << ": " << lattice_polygon::Describe(poly) << "\n" << faults;
    }
    if (unsound >= 5 && !lattice_polygon::LongHunt()) return;
  }
  if (lattice_polygon::LongHunt()) std::printf("%d unsound in %u polygons from seed %u\n", unsound, count, from);
}

// The oracle itself on polygons whose areas are known by hand.
TEST(SinglePathPolygons, WindingAreaOracle) {
  const Polygon square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const Polygon clockwise{{0, 0}, {0, 10}, {10, 10}, {10, 0}};
  // A square wound twice: the second lap runs over the first.
  const Polygon twice{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}, {0, 10}};
  // A bow tie: two triangles of area 25 wound opposite ways.
  const Polygon bowTie{{0, 0}, {10, 10}, {10, 0}, {0, 10}};
  const struct {
    const Polygon& poly;
    double areas[4];  // non-zero, even-odd, positive, negative
  } cases[] = {{square, {100, 100, 100, 0}},
               {clockwise, {100, 100, 0, 100}},
               {twice, {100, 0, 100, 0}},
               {bowTie, {50, 50, 25, 25}}};
  for (const auto& c : cases) {
    for (int rule = 1; rule <= 4; ++rule) {
      EXPECT_DOUBLE_EQ(lattice_polygon::WindingArea(c.poly, rule), c.areas[rule - 1])
          << lattice_polygon::Describe(c.poly) << " rule " << rule;
    }
  }
}

// The vertex (60,50) lies on the polygon's own vertical side from (60,60) to (60,0): the sweep
// failed with an internal error.
TEST(SinglePathPolygons, VertexOnItsOwnVerticalSide) { ExpectSound({{50, 50}, {60, 50}, {50, 40}, {60, 60}, {60, 0}}); }

// Hand-made members of the same family: a vertex on its own horizontal and slanted sides, a vertex
// repeated, edges of no length, a side running back along itself, a square wound twice, spurs.
TEST(SinglePathPolygons, SelfTouchingFixtures) {
  const std::vector<Polygon> polygons = {
      {{50, 50}, {50, 60}, {40, 50}, {60, 60}, {0, 60}},
      {{10, 10}, {50, 50}, {90, 10}, {30, 30}, {10, 90}},
      {{0, 0}, {40, 0}, {40, 40}, {20, 0}, {20, 60}, {0, 60}},
      {{0, 0}, {40, 0}, {40, 0}, {40, 40}, {40, 40}, {0, 40}},
      {{0, 0}, {60, 0}, {30, 0}, {30, 40}, {90, 0}, {0, 50}},
      {{0, 0}, {30, 30}, {0, 30}, {30, 0}, {30, 30}, {60, 0}, {60, 60}},
      {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}, {0, 10}},
      {{20, 20}, {80, 20}, {50, 20}, {50, 80}, {50, 50}, {20, 50}},
      // Nothing but spurs and a side run down and back up in two steps: no area at all, and off the
      // integers the loops round the spurs' crossing cancel only up to rounding.
      {{12, 92}, {12, 77}, {94, 86}, {12, 77}, {12, 80}, {12, 92}, {74, 24}},
  };
  for (const Polygon& poly : polygons) ExpectSound(poly);
}

// Random polygons of 5 to 8 lattice vertices, mostly meeting themselves. A fixed run of seeds
// here; DORVO_LATTICE_POLYGONS=n (and DORVO_LATTICE_POLYGONS_FIRST=seed) for a long hunt, which
// reports every failing seed and a count at the end.
TEST(SinglePathPolygons, RandomSelfTouchingPolygons) { RunRandomPolygons(1000, false); }

// Off the integers, vertices come within a grid step of sides they are not on, and two crossings
// of one side with sides from one vertex lie a fraction of a step apart (seed 51 moved, for one).
TEST(SinglePathPolygons, RandomOffIntegerPolygonsExactAreas) { RunRandomPolygons(1000, true); }

// Two sides leaving (69,28) a degree apart both cross the long side from (43,66) to (80,12) just
// above the vertex, a fraction of a grid step apart: the two crossings share one rounded parameter
// on the long side, and the sliver between them keeps its area (0.0074) only if the piece between
// them is not taken for a single point.
TEST(SinglePathPolygons, NearCrossingsOfOneSideKeepTheirSliver) {
  const std::string faults = CheckPolygon({{80, 12}, {69, 28}, {69, 28}, {43, 81}, {85, 70}, {69, 28}, {82, 61}, {43, 66}}, 1);
  EXPECT_TRUE(faults.empty()) << faults;
}

// On the grid, the side into (7245,7373) crosses the side from (6349,2893) a tenth of a grid step
// before its end, where its parameter rounds to the end: the crossing must keep its own point, or
// the sliver of positive winding below it (0.0024) closes up to nothing.
TEST(SinglePathPolygons, CrossingNextToAVertexKeepsItsPoint) {
  Polygon poly;
  for (const auto& [x, y] : std::vector<std::pair<double, double>>{
           {14950, 12570}, {7245, 7373}, {6349, 2893}, {8858, 15437}, {14950, 12570}, {7962, 10957}})
    poly.push_back({x / kGrid, y / kGrid});
  const std::string faults = CheckPolygon(poly, 1);
  EXPECT_TRUE(faults.empty()) << faults;
}

}  // namespace
