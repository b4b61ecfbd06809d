// Scenes of paths on a coarse lattice, the kind that break an exact planarizer: slanted edges meeting
// at lattice points, shared vertices, vertices on other paths' sides, collinear and coinciding
// edges. Each is checked against an oracle of its own (lattice_scene.h).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <thread>
#include <vector>

#include "xplat/libs/planarmap/src/planarmap/api/tests/lattice_scene.h"

namespace {

using namespace planar_testing;

// A random scene: 2 to 7 paths of lattice polygons (any orientation, some self-crossing, some with
// two contours) or closed cubics with lattice controls; vertices are often taken from earlier paths
// or put on their sides.
Scene RandomLatticeScene(std::mt19937& rng, bool curves, int minPaths = 2, int maxPaths = 7) {
  std::uniform_int_distribution<int> lattice(-6, 6), pathCount(minPaths, maxPaths), corners(3, 5), percent(0, 99);
  std::vector<Pt> used;
  auto point = [&]() -> Pt {
    const int roll = percent(rng);
    if (!used.empty() && roll < 25) return used[std::uniform_int_distribution<size_t>(0, used.size() - 1)(rng)];
    if (used.size() >= 2 && roll < 40) {
      // A lattice point on the line through two earlier points, often on a side.
      const Pt a = used[std::uniform_int_distribution<size_t>(0, used.size() - 1)(rng)];
      const Pt b = used[std::uniform_int_distribution<size_t>(0, used.size() - 1)(rng)];
      const Pt m{std::round((a.x + b.x) / 20) * 10, std::round((a.y + b.y) / 20) * 10};
      return m;
    }
    return Pt{10.0 * lattice(rng), 10.0 * lattice(rng)};
  };
  Scene scene;
  const int n = pathCount(rng);
  for (int i = 0; i < n; ++i) {
    Path path;
    path.colour = uintptr_t(1) << i;
    const int contours = percent(rng) < 15 ? 2 : 1;
    for (int c = 0; c < contours; ++c) {
      std::vector<Segment> contour;
      const bool curved = curves && percent(rng) < 60;
      const int k = curved ? 2 + percent(rng) % 2 : corners(rng);
      std::vector<Pt> pts;
      for (int j = 0; j < k; ++j) pts.push_back(point());
      for (int j = 0; j < k; ++j) {
        const Pt a = pts[size_t(j)], b = pts[size_t(j + 1) % pts.size()];
        Segment s{true, {a, a, b, b}};
        if (curved) {
          s.line = false;
          s.p[1] = point();
          s.p[2] = point();
        }
        contour.push_back(s);
      }
      for (const Pt& p : pts) used.push_back(p);
      path.contours.push_back(contour);
    }
    scene.push_back(path);
  }
  return scene;
}

// Runs body in a child process: true when it returned within the limit.
bool FinishesWithin(std::chrono::seconds limit, const std::function<void()>& body) {
  fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    body();
    _exit(0);
  }
  if (child < 0) return false;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void ExpectSound(const Scene& scene, float halfExtent = 100, unsigned seed = 1) {
  const SceneReport report = CheckLatticeScene(scene, halfExtent, seed);
  EXPECT_TRUE(report.Sound()) << report.Text() << "\n" << Describe(scene);
}

// Scenes that hung or crashed must first be seen to return, in a child process with a time limit,
// before they are checked here.
void ExpectReturnsAndSound(const Scene& scene, float halfExtent) {
  const bool returned = FinishesWithin(std::chrono::seconds(60), [&] { CheckLatticeScene(scene, halfExtent, 1, 0); });
  ASSERT_TRUE(returned) << "flattening hung or crashed\n" << Describe(scene);
  ExpectSound(scene, halfExtent);
}

Path Triangle(Pt a, Pt b, Pt c, uintptr_t colour) { return PolygonPath({a, b, c}, colour); }

// A triangle's vertex lies exactly on another triangle's vertical side; the strip between them
// was taken for a sliver and lost.
TEST(LatticeScenes, VertexOnAnotherSideKeepsItsStrip) {
  ExpectSound({Triangle({-50, 10}, {60, 0}, {-20, 50}, 1), Triangle({-40, 30}, {-30, -40}, {50, -50}, 2),
               Triangle({-30, -60}, {-20, 40}, {-30, 40}, 4)});
}

// Two edges that become neighbours at one vertex and cross at the next bound a strip with area
// between them; the strip was taken for a sliver.
TEST(LatticeScenes, StripBetweenNeighboursThatCrossAtTheNextVertexStays) {
  ExpectSound({Triangle({-60, -50}, {60, -50}, {-50, -10}, 1), Triangle({-40, -10}, {-40, -60}, {20, 50}, 2),
               Triangle({-10, -20}, {-60, -50}, {0, 0}, 4)});
}

// Four triangles fanning round one apex, two of each colour, sharing sides.
TEST(LatticeScenes, FanAroundOneApexKeepsEveryBlade) {
  const Scene scene = {Triangle({0, 40}, {0, 70}, {-15, 66}, 1), Triangle({0, 40}, {-26, 55}, {-30, 40}, 1),
                       Triangle({0, 40}, {-15, 66}, {-26, 55}, 2), Triangle({0, 40}, {-15, 14}, {0, 10}, 2)};
  ExpectSound(scene);
  // The oracle itself: colour 1 covers its two blades of 225 each, colour 2 blades of 225.5 and 225.
  const Oracle oracle(scene, 1);
  EXPECT_DOUBLE_EQ(oracle.CoveredArea(1), 450);
  EXPECT_DOUBLE_EQ(oracle.CoveredArea(2), 450.5);
}

// A figure and an eraser meeting at one apex: the strip between the eraser's left side and the
// figure's side, standing on the figure's horizontal edge, ends where the two sides meet at the
// apex, and was taken for a sliver.
TEST(LatticeScenes, StripUpToSidesMeetingAtAnApexStays) {
  ExpectSound({PolygonPath({{60, -60}, {-10, -20}, {40, -20}, {-10, 60}}, 1),
               PolygonPath({{60, -40}, {60, 30}, {-10, 60}, {20, -20}}, 2)});
}

// Two paths sharing two sides: the strip of the first alone, above a horizontal side, is bounded
// by sides that meet only at the shared top (40,40), one ending on the other's line there.
TEST(LatticeScenes, StripUpToSidesEndingOnEachOtherStays) {
  ExpectSound({PolygonPath({{20, 30}, {40, 40}, {-10, -20}, {40, -10}, {-60, -10}}, 1),
               PolygonPath({{-10, -10}, {-60, -10}, {20, 30}, {40, 40}}, 2)});
}

// Scenes the sweep refused with an error. In the first, the path's top (10,-30) lies on its own
// vertical side: the smaller run at that top crosses the side, and its glue leg must cross the
// larger run before that one crosses the side too. In the second, the first triangle's apex lies
// on the second triangle's side.
TEST(LatticeScenes, SelfCrossingPathAndSharedApexesSweep) {
  ExpectSound({PolygonPath({{10, -30}, {50, -60}, {10, 30}, {10, -60}, {-30, -50}}, 1)});
  Path twoTriangles = PolygonPath({{-50, -60}, {50, -20}, {0, 40}}, 1);
  twoTriangles.contours.push_back(PolygonPath({{0, -30}, {30, 60}, {0, 40}}, 1).contours[0]);
  ExpectSound({twoTriangles, Triangle({20, -50}, {60, -50}, {20, 10}, 2)});
}

// A closed cubic whose control points all lie on one line encloses nothing.
TEST(LatticeScenes, FlatClosedCubicMakesNoRegion) {
  Path flat;
  flat.colour = 1;
  flat.contours.push_back({Segment{false, {{-100, 50}, {0, 50}, {-150, 50}, {-50, 50}}},
                           Segment{true, {{-50, 50}, {-50, 50}, {-100, 50}, {-100, 50}}}});
  planarmap::IPlanarWorld world(planarmap::ColorOpsFactory::boolean(), 200);
  planarmap::IPlanarMap map(world);
  EnterPath(map, flat);
  Recorder recorder;
  map.visit(recorder, false);
  EXPECT_FALSE(world.failed());
  EXPECT_TRUE(recorder.regions.empty());
}

Segment Line(Pt a, Pt b) { return {true, {a, a, b, b}}; }
Segment Curve(Pt a, Pt c1, Pt c2, Pt b) { return {false, {a, c1, c2, b}}; }

Path OneContour(std::vector<Segment> contour, uintptr_t colour) {
  Path path;
  path.colour = colour;
  path.contours.push_back(std::move(contour));
  return path;
}

// A cubic that loops across a triangle's corner crosses itself inside it: the region below both
// passes is bounded by one pass up to the crossing and the other pass beyond it. The two pieces of
// one curve meeting there were taken for a spur (out along the curve and back) and joined into one
// sub-curve that ran round the loop instead, adding 75 square units to the triangle.
TEST(LatticeScenes, CurveCrossingItselfKeepsBothPasses) {
  ExpectSound({Triangle({20, -60}, {-60, 50}, {0, 30}, 1),
               OneContour({Curve({-20, 40}, {0, 30}, {40, -40}, {-30, 60}), Line({-30, 60}, {-20, 40})}, 2)});
}

// A cubic that ends tangent to a line, next to a crossing of other paths, and one that passes a
// crossing of two lines within a grid step: the flattened tracks bound specks that the true
// curves do not, which came out as regions measuring nothing or less.
TEST(LatticeScenes, CurvesGrazingCrossingsLeaveNoSpecks) {
  ExpectSound({PolygonPath({{20, 60}, {-30, 0}, {-30, 0}, {-20, -40}}, 1),
               OneContour({Curve({20, 60}, {-40, 60}, {-20, -40}, {-30, 0}), Line({-30, 0}, {-30, 0}),
                           Line({-30, 0}, {20, 60})}, 2),
               OneContour({Line({-50, 10}, {-30, -20}), Curve({-30, -20}, {40, 0}, {50, -50}, {-50, 10})}, 16)});
  ExpectSound({OneContour({Line({-10, 0}, {-50, 20}), Curve({-50, 20}, {0, 0}, {-30, -60}, {30, -60}),
                           Line({30, -60}, {-10, 0})}, 8),
               PolygonPath({{-50, -20}, {-10, 0}, {-10, 20}, {-50, 20}, {-40, 20}}, 16)});
}

// One contour of three cubic loops through one point. The sweep over the finished map, which looks
// for regions without area, watches neighbours from the moment they meet and refined the curve of
// an edge that had not yet left its starting vertex: the edge took its first segment's slope there
// instead of its place at the vertex, the next edges starting at the point went in on its wrong
// side, and two edges ended at a crossing in the wrong order (an internal error).
TEST(LatticeScenes, ThreeCurvedLoopsThroughOnePointSweep) {
  const Pt o{0, -50};
  ExpectSound({OneContour({Curve(o, {60, -20}, {30, 20}, o), Curve(o, {30, -40}, {60, -20}, o),
                           Curve(o, {0, 20}, {-40, -30}, o)}, 1)});
}

// Eleven triangles in four colours on which the layer merge never finished.
TEST(LatticeScenes, ElevenTrianglesReturn) {
  const std::vector<std::pair<int, std::vector<Pt>>> triangles = {
      {0, {{8, 12}, {-7, 5}, {-11, -5}}},   {1, {{-3, 3}, {10, -5}, {7, 6}}},     {1, {{-3, -8}, {-2, 2}, {3, 11}}},
      {1, {{3, 8}, {-7, -4}, {5, -10}}},    {2, {{-6, 2}, {6, -2}, {2, 6}}},      {2, {{4, -9}, {-7, 3}, {-8, -10}}},
      {2, {{12, 5}, {-9, -10}, {-6, 9}}},   {3, {{4, -9}, {2, 11}, {8, 9}}},      {3, {{-6, 7}, {6, -1}, {-5, 12}}},
      {3, {{-10, -3}, {1, 1}, {11, -10}}},  {3, {{-4, -6}, {7, 9}, {-1, 5}}}};
  Scene scene;
  for (const auto& [colour, points] : triangles) scene.push_back(PolygonPath(points, uintptr_t(1) << colour));
  ExpectReturnsAndSound(scene, 13);
}

// Many lattice triangles in a small world: the layer merge once crashed on such sets. Seed 2 has a
// real triangle of exact area 9.62e-7 (corners (42/25, -607/75), (284/169, -1368/169),
// (69/41, -332/41)), which must stay.
TEST(LatticeScenes, CrowdedSmallWorldReturns) {
  for (unsigned seed = 1; seed <= 3; ++seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> coord(-12, 12), colour(0, 3);
    Scene scene;
    for (int i = 0; i < 60 * int(seed); ++i) {
      const Pt a{double(coord(rng)), double(coord(rng))}, b{double(coord(rng)), double(coord(rng))},
          c{double(coord(rng)), double(coord(rng))};
      if ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) == 0) continue;
      scene.push_back(Triangle(a, b, c, uintptr_t(1) << colour(rng)));
    }
    SCOPED_TRACE(seed);
    ExpectReturnsAndSound(scene, 13);
  }
}

// More scenes on demand: DORVO_LATTICE_SCENES=n runs n of each kind and reports every unsound one.
const char* MoreScenes() { return std::getenv("DORVO_LATTICE_SCENES"); }

unsigned SceneCount(unsigned normal) {
  return MoreScenes() ? unsigned(std::strtoul(MoreScenes(), nullptr, 10)) : normal;
}

// Paints every path of the scene in a random colour, a third of them opaque, the rest translucent.
void Paint(Scene& scene, std::mt19937& rng) {
  std::uniform_int_distribution<uint32_t> byte(0, 255), alpha(0, 2);
  const uint32_t alphas[3] = {80, 170, 255};
  for (Path& path : scene) path.colour = byte(rng) | byte(rng) << 8 | byte(rng) << 16 | alphas[alpha(rng)] << 24;
}

void RunRandomScenes(unsigned first, unsigned count, bool curves, int minPaths, int maxPaths, bool paint = false) {
  int unsound = 0;
  for (unsigned seed = first; seed < first + count; ++seed) {
    std::mt19937 rng(seed);
    Scene scene = RandomLatticeScene(rng, curves, minPaths, maxPaths);
    if (paint) Paint(scene, rng);
    const SceneReport report = CheckLatticeScene(scene, 100, seed, 100, paint);
    if (!report.Sound()) {
      ++unsound;
      ADD_FAILURE() << "seed " << seed << ": " << report.Text() << "\n" << Describe(scene);
      if (unsound >= 5 && !MoreScenes()) return;
    }
  }
  if (MoreScenes()) std::printf("%d of %u scenes unsound\n", unsound, count);
}

TEST(LatticeScenes, RandomPolygonScenes) { RunRandomScenes(1, SceneCount(300), false, 2, 7); }
// Single paths, often crossing themselves with vertices on their own sides.
TEST(LatticeScenes, RandomSinglePaths) { RunRandomScenes(300001, SceneCount(300), false, 1, 1); }
TEST(LatticeScenes, RandomFigureAndEraser) { RunRandomScenes(100001, SceneCount(100), false, 2, 2); }
// Curves with lattice controls: cusps, loops, overlaps, curves crossing themselves and grazing lines.
TEST(LatticeScenes, RandomCurvedScenes) { RunRandomScenes(200001, SceneCount(200), true, 2, 5); }
// The paint bucket's world: translucent and opaque RGBA colours painted over each other.
TEST(LatticeScenes, RandomPaintedScenes) { RunRandomScenes(400001, SceneCount(100), true, 2, 5, true); }

// A random scene of curves and lines that all pass through one lattice point: loops from the point
// back to it, curves through it, in one or more contours and paths, leaving it in any direction and
// often tangent to (or straight on from) a curve or line already there.
Scene CurvesThroughOnePointScene(std::mt19937& rng) {
  std::uniform_int_distribution<int> lattice(-6, 6), percent(0, 99), small(1, 3);
  const Pt o{10.0 * lattice(rng) / 2, 10.0 * lattice(rng) / 2};
  std::vector<Pt> directions;  // lattice vectors along which something already leaves o
  auto inWorld = [](Pt p) { return std::abs(p.x) <= 90 && std::abs(p.y) <= 90; };
  auto away = [&]() -> Pt {
    for (int tries = 0; tries < 8; ++tries) {
      if (!directions.empty() && percent(rng) < 45) {
        // Tangent to an earlier curve at o: the same direction, or straight on through o.
        Pt d = directions[std::uniform_int_distribution<size_t>(0, directions.size() - 1)(rng)];
        const double scale = (percent(rng) < 30 ? -1.0 : 1.0) * small(rng) / 2;
        const Pt p{o.x + d.x * scale, o.y + d.y * scale};
        if (inWorld(p) && (p.x != o.x || p.y != o.y)) return p;
        continue;
      }
      // Mostly above o, so that o is the bottom of many loops: each starts its own edges there.
      const double dy = 10.0 * lattice(rng);
      const Pt p{o.x + 10.0 * lattice(rng), o.y + (percent(rng) < 70 ? std::abs(dy) : dy)};
      if (!inWorld(p) || (p.x == o.x && p.y == o.y)) continue;
      directions.push_back({p.x - o.x, p.y - o.y});
      return p;
    }
    return Pt{o.x + 10, o.y + 10};
  };
  auto anywhere = [&]() -> Pt { return Pt{10.0 * lattice(rng), 10.0 * lattice(rng)}; };
  Scene scene;
  const int paths = 1 + percent(rng) % 3;
  for (int i = 0; i < paths; ++i) {
    Path path;
    path.colour = uintptr_t(1) << i;
    const int contours = 1 + (percent(rng) < 30 ? 1 : 0);
    for (int c = 0; c < contours; ++c) {
      std::vector<Segment> contour;
      const int loops = 2 + percent(rng) % 3;
      for (int k = 0; k < loops; ++k) {
        const int kind = percent(rng);
        if (kind < 55) {
          // A cubic loop from o back to o.
          contour.push_back(Curve(o, away(), away(), o));
        } else if (kind < 80) {
          // Out along a curve, back along a line or curve through a far point.
          const Pt far = anywhere();
          contour.push_back(Curve(o, away(), anywhere(), far));
          contour.push_back(percent(rng) < 50 ? Line(far, o) : Curve(far, anywhere(), away(), o));
        } else {
          // A triangle with a corner at o.
          const Pt a = away(), b = anywhere();
          contour.push_back(Line(o, a));
          contour.push_back(Line(a, b));
          contour.push_back(Line(b, o));
        }
      }
      path.contours.push_back(contour);
    }
    scene.push_back(path);
  }
  return scene;
}

TEST(LatticeScenes, RandomCurvesThroughOnePoint) {
  const unsigned count = SceneCount(200);
  int unsound = 0;
  for (unsigned seed = 500001; seed < 500001 + count; ++seed) {
    std::mt19937 rng(seed);
    const Scene scene = CurvesThroughOnePointScene(rng);
    const SceneReport report = CheckLatticeScene(scene, 100, seed, 100);
    if (report.Sound()) continue;
    ++unsound;
    ADD_FAILURE() << "seed " << seed << ": " << report.Text() << "\n" << Describe(scene);
    if (unsound >= 5 && !MoreScenes()) return;
  }
  if (MoreScenes()) std::printf("%d of %u scenes unsound\n", unsound, count);
}

}  // namespace

namespace {

// Seed 500277 once came back with a region of colour 1 bounded by the line from (-42.5,42.5) to (-60,60) and
// a curve piece from (-60,60) back to (-42.5,42.5) whose controls lie on that line: cut at a crossing on the
// grid, the piece lay along a line it only touches, off it by rounding alone, and the sliver measured 0.24
// square grid units over a length of 6,300, more than a speck may.
TEST(LatticeScenes, CurvePieceOnALineLeavesNoEmptyRegion) {
  std::mt19937 rng(500277);
  const Scene scene = CurvesThroughOnePointScene(rng);
  const SceneReport report = CheckLatticeScene(scene, 100, 500277, 100);
  EXPECT_TRUE(report.Sound()) << report.Text() << "\n" << Describe(scene);
}

}  // namespace
