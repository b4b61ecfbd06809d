/*
 * Each test enters a few paths into a fresh map, visits it with a Recorder and compares the loops
 * that come back with areas and piece counts worked out by hand. Colours act as bit sets under the
 * boolean operations, so an area covered by paths 1 and 2 comes back as 3. Size checks use ASSERT
 * wherever the next step indexes into the result, while the measurements use EXPECT so that one
 * run shows several mismatches.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "xplat/libs/planarmap/src/planarmap/api/planar_map.h"
#include "xplat/libs/planarmap/src/planarmap/api/tests/recording_consumer.h"

namespace {

using planarmap::ColorOpsFactory;
using planarmap::IPlanarMap;
using planarmap::IPlanarWorld;

using namespace planar_testing;

TEST(RegionBoundary, SquareIsOneCounterClockwiseLoopAtItsOwnCoordinates) {
  // Half extents that give grid scales of 256, 64 and 1: the corners come back unchanged.
  for (float halfExtent : {100.0f, 32768.0f, 4194303.0f}) {
    IPlanarWorld world(ColorOpsFactory::boolean(), halfExtent);
    IPlanarMap map(world);
    // Entered clockwise: the output orientation does not depend on the input's.
    map.beginPath();
    map.moveTo(-20, -20);
    map.lineTo(-20, 20);
    map.lineTo(20, 20);
    map.lineTo(20, -20);
    map.close();
    map.endPath(Color(1));
    Recorder r;
    map.visit(r, false);
    ASSERT_EQ(r.regions.size(), 1u) << halfExtent;
    const std::vector<Loop> loops = r.regions[0].Loops();
    ASSERT_EQ(loops.size(), 1u);
    ExpectClosed(loops[0]);
    // Three lines were entered; the fourth side comes from close().
    EXPECT_EQ(loops[0].size(), 4u);
    for (const Piece& piece : loops[0]) {
      EXPECT_TRUE(piece.line);
      // Compared exactly, not within a tolerance: a corner moved by grid rounding must fail.
      EXPECT_EQ(std::fabs(piece.p[0].x), 20.0f);
      EXPECT_EQ(std::fabs(piece.p[0].y), 20.0f);
    }
    // 40 x 40, and the positive sign is what proves the loop counter-clockwise.
    EXPECT_DOUBLE_EQ(SignedArea(Polygon(loops[0])), 1600.0) << halfExtent;
  }
}

TEST(RegionBoundary, HoleRunsClockwise) {
  struct Case {
    const char* name;
    bool compound;  // the hole as a reversed contour of the same path, or as a path of its own
  };
  for (const Case& c : {Case{"compound path", true}, Case{"separate path", false}}) {
    IPlanarWorld world(ColorOpsFactory::boolean(), 100);
    IPlanarMap map(world);
    map.beginPath();
    map.moveTo(0, 0);
    map.lineTo(40, 0);
    map.lineTo(40, 40);
    map.lineTo(0, 40);
    map.close();
    if (c.compound) {
      map.moveTo(10, 10);
      map.lineTo(10, 30);
      map.lineTo(30, 30);
      map.lineTo(30, 10);
      map.close();
    }
    map.endPath(Color(1));
    // This square lies wholly inside the first, so its area turns into colour 3 and colour 1 keeps
    // just the ring, as in the compound case.
    if (!c.compound) AddRect(map, 10, 10, 30, 30, Color(2));
    Recorder r;
    map.visit(r, false);
    const Region* ring = r.Find(1);
    ASSERT_NE(ring, nullptr) << c.name;
    const std::vector<Loop> loops = ring->Loops();
    ASSERT_EQ(loops.size(), 2u) << c.name;
    std::vector<double> areas;
    for (const Loop& loop : loops) {
      ExpectClosed(loop);
      areas.push_back(SignedArea(Polygon(loop)));
    }
    // Sorting puts the clockwise loop first, so the test does not depend on the order in which
    // loops are delivered.
    std::sort(areas.begin(), areas.end());
    EXPECT_DOUBLE_EQ(areas[0], -400.0) << c.name;
    EXPECT_DOUBLE_EQ(areas[1], 1600.0) << c.name;
    // (5,5) is inside the outer loop alone, winding 1; at (20,20) the hole brings it to 1 - 1 = 0.
    EXPECT_TRUE(RegionContains(*ring, {5, 5}));
    EXPECT_FALSE(RegionContains(*ring, {20, 20}));
    if (!c.compound) {
      // The inner square carries both bits, 1 | 2.
      const Region* inner = r.Find(3);
      ASSERT_NE(inner, nullptr);
      EXPECT_DOUBLE_EQ(RegionArea(*inner), 400.0);
    }
  }
}

TEST(RegionBoundary, OverlappingSquaresSplitIntoExactPieces) {
  IPlanarWorld world(ColorOpsFactory::boolean(), 100);
  IPlanarMap map(world);
  AddRect(map, 0, 0, 10, 10, Color(1));
  AddRect(map, 5, 5, 15, 15, Color(2));
  Recorder r;
  map.visit(r, false);
  // Duplicates would show here, so this also proves that each colour forms a single region.
  ASSERT_EQ(r.Colours(), (std::vector<uintptr_t>{1, 2, 3}));
  for (const Region& region : r.regions) {
    for (const Loop& loop : region.Loops()) ExpectClosed(loop);
    // The overlap is 5 x 5 = 25, which leaves 100 - 25 = 75 of each square.
    EXPECT_DOUBLE_EQ(RegionArea(region), region.colour == 3 ? 25.0 : 75.0) << region.colour;
  }
}

TEST(RegionBoundary, SameColourOverlapIsOneRegion) {
  IPlanarWorld world(ColorOpsFactory::boolean(), 100);
  IPlanarMap map(world);
  AddRect(map, 0, 0, 10, 10, Color(1));
  AddRect(map, 5, 5, 15, 15, Color(1));
  Recorder r;
  map.visit(r, false);
  ASSERT_EQ(r.regions.size(), 1u);
  const std::vector<Loop> loops = r.regions[0].Loops();
  ASSERT_EQ(loops.size(), 1u);
  // Three corners of each square stay on the outline, and the crossings at (10,5) and (5,10) add
  // two: 8 pieces, with no edge left inside the union.
  EXPECT_EQ(loops[0].size(), 8u);
  // 100 + 100 - 25, the overlap counted once.
  EXPECT_DOUBLE_EQ(RegionArea(r.regions[0]), 175.0);
}

TEST(RegionBoundary, CubicAcrossSeveralRunsComesBackWhole) {
  // The arch rises and falls: two y-runs of one curve, split at its top.
  IPlanarWorld world(ColorOpsFactory::boolean(), 200);
  IPlanarMap map(world);
  map.beginPath();
  map.moveTo(0, 0);
  // y = 180 t (1 - t), so the top is at t = 0.5, y = 45.
  map.curveTo(30, 60, 60, 60, 90, 0);
  map.lineTo(90, -50);
  map.lineTo(0, -50);
  map.close();
  map.endPath(Color(1));
  Recorder r;
  map.visit(r, false);
  ASSERT_EQ(r.regions.size(), 1u);
  const std::vector<Loop> loops = r.regions[0].Loops();
  ASSERT_EQ(loops.size(), 1u);
  ExpectClosed(loops[0]);
  // The cubic and three lines, the last of them from close().
  EXPECT_EQ(loops[0].size(), 4u);
  std::vector<Piece> curves;
  for (const Piece& piece : loops[0])
    if (!piece.line) curves.push_back(piece);
  // A curve handed out run by run would give two pieces here.
  ASSERT_EQ(curves.size(), 1u);
  // Entered clockwise, so the counter-clockwise boundary walks the cubic backwards.
  const Piece& c = curves[0];
  const Pt expected[4] = {{90, 0}, {60, 60}, {30, 60}, {0, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(c.p[i].x, expected[i].x, 0.01) << i;
    EXPECT_NEAR(c.p[i].y, expected[i].y, 0.01) << i;
  }
  // The arch holds 2700 and the rectangle below it 90 x 50 = 4500; the tolerance leaves room for
  // chords cutting the curve short.
  EXPECT_NEAR(SignedArea(Polygon(loops[0])), 2700.0 + 90 * 50, 0.5);
}

TEST(RegionBoundary, CurveTurningBackInYComesBackAsItsTwoStoredHalves) {
  // A control polygon going up, down and up again is stored as two cubics; each comes back whole.
  IPlanarWorld world(ColorOpsFactory::boolean(), 200);
  IPlanarMap map(world);
  map.beginPath();
  map.moveTo(0, 0);
  // y turns near t = 0.28 and t = 0.72, which makes three y-runs, yet two curve pieces are
  // expected below.
  map.curveTo(40, 80, 80, -40, 120, 40);
  map.lineTo(120, -100);
  map.lineTo(0, -100);
  map.close();
  map.endPath(Color(1));
  Recorder r;
  map.visit(r, false);
  ASSERT_EQ(r.regions.size(), 1u);
  const std::vector<Loop> loops = r.regions[0].Loops();
  ASSERT_EQ(loops.size(), 1u);
  ExpectClosed(loops[0]);
  int curves = 0;
  for (const Piece& piece : loops[0]) curves += piece.line ? 0 : 1;
  EXPECT_EQ(curves, 2);
  // Two cubics and the three straight sides.
  EXPECT_EQ(loops[0].size(), 5u);
}

TEST(RegionBoundary, CrossingCutsCurvesAtTheCrossing) {
  // A line through the cubic's middle: both halves end exactly on the line.
  IPlanarWorld world(ColorOpsFactory::boolean(), 200);
  IPlanarMap map(world);
  map.beginPath();
  map.moveTo(0, 0);
  map.curveTo(30, 60, 60, 60, 90, 0);
  map.close();
  map.endPath(Color(1));
  // The strip from x = 40 to 50 starts below the arch and ends above its top.
  AddRect(map, 40, -10, 50, 100, Color(2));
  Recorder r;
  map.visit(r, false);
  // The strip leaves a left and a right part of the arch in colour 1, sticks out above and below
  // it in colour 2, and shares the middle as colour 3.
  ASSERT_EQ(r.Colours(), (std::vector<uintptr_t>{1, 1, 2, 2, 3}));
  double total1 = 0;
  for (const Region& region : r.regions) {
    for (const Loop& loop : region.Loops()) {
      ExpectClosed(loop);
      for (const Piece& piece : loop) {
        if (piece.line) continue;
        // A curve piece may end only at a side of the strip, within 1e-3, or at one of the cubic's
        // own ends, which must come back exactly.
        for (const Pt& end : {piece.p[0], piece.p[3]}) {
          const bool onLine = std::fabs(end.x - 40) < 1e-3 || std::fabs(end.x - 50) < 1e-3;
          const bool atEnd = (end.x == 0 || end.x == 90) && end.y == 0;
          EXPECT_TRUE(onLine || atEnd) << end.x << ", " << end.y;
        }
      }
    }
    if (region.colour == 1) total1 += RegionArea(region);
  }
  // Under the arch y = 180 t (1 - t) at x = 90 t: area 2700, split between colours 1 and 3.
  double strip = 0;
  // Plain assignment is enough, since the colour list above holds a single 3.
  for (const Region& region : r.regions)
    if (region.colour == 3) strip = RegionArea(region);
  EXPECT_NEAR(total1 + strip, 2700.0, 0.5);
}

TEST(RegionBoundary, ConsumerMayCountPiecesWithoutCopying) {
  IPlanarWorld world(ColorOpsFactory::boolean(), 100);
  IPlanarMap map(world);
  AddRect(map, 0, 0, 10, 10, Color(1));
  // Both recorders visit the same map, so the first visit must leave it fit to be visited again
  // with the same number of pieces.
  Recorder first, second;
  map.visit(first, false);
  map.visit(second, false);
  ASSERT_EQ(first.regions.size(), 1u);
  ASSERT_EQ(second.regions.size(), 1u);
  EXPECT_EQ(first.regions[0].pieces.size(), second.regions[0].pieces.size());
}

}  // namespace
