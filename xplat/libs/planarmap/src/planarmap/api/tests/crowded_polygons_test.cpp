// Crowded scenes of straight freehand outlines must flatten exactly: closed boundary loops, every
// point in exactly one region of the right colour, and areas that add up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "xplat/libs/planarmap/src/planarmap/api/planar_map.h"
#include "xplat/libs/planarmap/src/planarmap/api/tests/freehand_outline.h"
#include "xplat/libs/planarmap/src/planarmap/api/tests/recording_consumer.h"

namespace {

using namespace planar_testing;

constexpr float kExtent = 1000;

// A closed polygon with its colour and y range, in entered units.
struct Ring {
  std::vector<Pt> points;
  uintptr_t colour = 0;
  double yMin = 0, yMax = 0;

  void Bound() {
    yMin = yMax = points[0].y;
    for (const Pt& p : points) yMin = std::min(yMin, p.y), yMax = std::max(yMax, p.y);
  }
};

// Where the non-zero winding of the rings lies along the line at height y: sorted intervals.
void CoveredIntervals(const std::vector<const Ring*>& rings, double y, std::vector<std::pair<double, double>>& out) {
  std::vector<std::pair<double, int>> crossings;
  for (const Ring* ring : rings) {
    const std::vector<Pt>& p = ring->points;
    for (size_t i = 0; i < p.size(); ++i) {
      const Pt& a = p[i];
      const Pt& b = p[(i + 1) % p.size()];
      if ((a.y <= y) == (b.y <= y)) continue;
      crossings.push_back({a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x), a.y < b.y ? 1 : -1});
    }
  }
  std::sort(crossings.begin(), crossings.end());
  out.clear();
  int winding = 0;
  for (const auto& [x, step] : crossings) {
    const int before = winding;
    winding += step;
    if (before == 0 && winding != 0) out.push_back({x, x});
    else if (before != 0 && winding == 0) out.back().second = x;
  }
}

// One breakpoint along a scan line: a colour bit or a region starts or stops covering.
struct Mark {
  double x;
  int step;
  int bit;     // >= 0 for an outline's colour bit
  long region;  // >= 0 for a region
};

// Flattens the outlines of a scene as polygons and checks the regions against them.
void CheckCrowdedScene(unsigned seed, int count) {
  std::mt19937 rng(seed);
  std::vector<Outline> outlines;
  for (int i = 0; i < count; ++i) outlines.push_back(FreehandOutline(rng, kExtent));
  planarmap::IPlanarWorld world(planarmap::ColorOpsFactory::boolean(), kExtent);
  planarmap::IPlanarMap map(world);
  for (int i = 0; i < count; ++i) EnterOutline(map, outlines[i], false, i);
  Recorder recorder;
  map.visit(recorder, false);
  ASSERT_FALSE(world.failed()) << world.errorCode();
  ASSERT_GT(recorder.regions.size(), size_t(count));

  // The outlines as the planarizer sees them: on its grid.
  const double scale = world.gridScale();
  auto onGrid = [scale](float v) {
    const double s = double(v) * scale;
    return (s < 0 ? -std::floor(-s + 0.5) : std::floor(s + 0.5)) / scale;
  };
  std::vector<Ring> shapes(count);
  for (int i = 0; i < count; ++i) {
    shapes[i].points.push_back({onGrid(outlines[i].x0), onGrid(outlines[i].y0)});
    for (const Cubic& c : outlines[i].cubics) shapes[i].points.push_back({onGrid(c.x3), onGrid(c.y3)});
    shapes[i].colour = uintptr_t(1) << (i % 20);
    shapes[i].Bound();
  }

  // Closed loops of straight pieces, and a positive area for every region.
  std::vector<std::vector<Ring>> regionLoops;
  int openJoints = 0, curvedPieces = 0, unended = 0, notPositive = 0;
  double regionArea = 0;
  for (const Region& region : recorder.regions) {
    if (!region.ended) ++unended;
    std::vector<Ring> loops;
    double area = 0;
    for (const Loop& loop : region.Loops()) {
      Ring ring;
      for (size_t k = 0; k < loop.size(); ++k) {
        const Piece& piece = loop[k];
        const Pt next = loop[(k + 1) % loop.size()].p[0];
        if (std::fabs(piece.p[3].x - next.x) > 1e-3 || std::fabs(piece.p[3].y - next.y) > 1e-3) ++openJoints;
        if (!piece.line) ++curvedPieces;
        ring.points.push_back(piece.p[0]);
      }
      ring.Bound();
      area += SignedArea(ring.points);
      loops.push_back(ring);
    }
    if (!(area > 0)) ++notPositive;
    regionArea += area;
    regionLoops.push_back(loops);
  }
  EXPECT_EQ(unended, 0);
  EXPECT_EQ(openJoints, 0);
  EXPECT_EQ(curvedPieces, 0);
  EXPECT_EQ(notPositive, 0);

  // Scan lines at random heights: along each, every stretch away from all edges lies in exactly one
  // region, of the colour of the outlines covering it, or in none outside them all. The covered
  // lengths also give the union's area, which the regions' areas must match.
  double yMin = shapes[0].yMin, yMax = shapes[0].yMax;
  for (const Ring& s : shapes) yMin = std::min(yMin, s.yMin), yMax = std::max(yMax, s.yMax);
  const int lines = 300;
  const double band = (yMax - yMin) / lines;
  std::uniform_real_distribution<double> within(0, 1);
  const double tolerance = 0.02;
  long checkedStretches = 0, wrongCount = 0, wrongColour = 0;
  double unionArea = 0;
  std::vector<std::pair<double, double>> intervals;
  for (int k = 0; k < lines; ++k) {
    const double y = yMin + band * (k + within(rng));
    std::vector<Mark> marks;
    for (int i = 0; i < count; ++i) {
      if (shapes[i].yMin > y || shapes[i].yMax < y) continue;
      CoveredIntervals({&shapes[i]}, y, intervals);
      for (const auto& [a, b] : intervals) {
        marks.push_back({a, 1, i % 20, -1});
        marks.push_back({b, -1, i % 20, -1});
      }
    }
    for (size_t r = 0; r < regionLoops.size(); ++r) {
      std::vector<const Ring*> loops;
      for (const Ring& ring : regionLoops[r])
        if (ring.yMin <= y && ring.yMax >= y) loops.push_back(&ring);
      if (loops.empty()) continue;
      CoveredIntervals(loops, y, intervals);
      for (const auto& [a, b] : intervals) {
        marks.push_back({a, 1, -1, long(r)});
        marks.push_back({b, -1, -1, long(r)});
      }
    }
    std::sort(marks.begin(), marks.end(), [](const Mark& a, const Mark& b) { return a.x < b.x; });
    int bits[20] = {};
    long regions = 0, regionSum = 0;
    for (size_t m = 0; m + 1 < marks.size(); ++m) {
      const Mark& mark = marks[m];
      if (mark.bit >= 0) bits[mark.bit] += mark.step;
      else regions += mark.step, regionSum += mark.step * mark.region;
      const double length = marks[m + 1].x - mark.x;
      uintptr_t expected = 0;
      for (int b = 0; b < 20; ++b)
        if (bits[b] > 0) expected |= uintptr_t(1) << b;
      if (expected) unionArea += length * band;
      if (length < tolerance) continue;
      ++checkedStretches;
      if (regions != (expected ? 1 : 0)) {
        ++wrongCount;
        ADD_FAILURE_AT(__FILE__, __LINE__) << "at y " << y << ", x " << mark.x << ": " << regions << " regions";
      } else if (expected && recorder.regions[size_t(regionSum)].colour != expected) {
        ++wrongColour;
      }
      if (wrongCount > 5) return;
    }
  }
  EXPECT_GT(checkedStretches, 10 * lines);
  EXPECT_EQ(wrongCount, 0);
  EXPECT_EQ(wrongColour, 0);
  EXPECT_NEAR(regionArea, unionArea, unionArea * 5e-3);
}

TEST(CrowdedPolygons, FlattenExactly) {
  for (unsigned seed : {1u, 2u}) {
    SCOPED_TRACE(seed);
    CheckCrowdedScene(seed, 400);
  }
}

}  // namespace
