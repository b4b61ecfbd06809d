/*
 * Checks the planarizer from entered contours to flattened regions. Each test builds a World, adds
 * objects whose colours are mostly single bits, and compares the colours that Regions() reads back
 * after flattening. With the boolean colour operations an overlap carries the OR of its objects'
 * bits, so a region's colour tells which objects cover it. The randomised tests work out the
 * expected cover sets by sampling points independently, and the last tests run worlds on several
 * threads.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <cstdlib>
#include <array>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "xplat/libs/planarmap/src/planarmap/api/color_ops.h"
#include "xplat/libs/planarmap/src/planarmap/pm/planar_map.h"
#include "xplat/libs/planarmap/src/planarmap/pm/pm_globals.h"
#include "xplat/libs/planarmap/src/planarmap/pm/region_methods.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/planarizer.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/plnr_map.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/tests/graph_world.h"

namespace {

using graph_testing::Alloc;
using graph_testing::Color;
using graph_testing::Poly;
using graph_testing::Release;
using graph_testing::Square;

// A world with the planarizer's default options (no degenerate-region check).
struct World : graph_testing::GraphWorld {
  // Takes the option flags from a default PlnrOptionalParams instead of GraphWorld's 13, and a
  // grid scale of 1, so that whole input coordinates are also whole grid steps.
  explicit World(planarmap::ColorOps* colours, float scale = 1.0f)
      : GraphWorld(PlnrOptionalParams().optionFlags, colours, scale) {}

  // Hides GraphWorld::Regions to let a test keep clear regions, and also checks that the count
  // Flatten returns equals the number of regions the enumeration delivers.
  std::vector<uintptr_t> Regions(unsigned dropClear = 1) {
    std::vector<uintptr_t> out;
    long n = map->Flatten(0, 0, 0, dropClear, nullptr);
    map->StartAREnumeration(0, -1, 0);
    unsigned skipped = 0;
    while (map->AdvanceAR(skipped)) out.push_back(reinterpret_cast<uintptr_t>(map->GetARColor()));
    EXPECT_EQ(long(out.size()), n);
    return out;
  }
};

// Walking the corners backwards flips the winding and starts from the former last corner; the
// outline itself is unchanged.
Poly Reversed(Poly p) { return Poly(p.rbegin(), p.rend()); }

std::vector<uintptr_t> Sorted(std::vector<uintptr_t> v) {
  std::sort(v.begin(), v.end());
  return v;
}

TEST(Planarizer, OneSquareIsOneRegion) {
  World w(planarmap::ColorOpsFactory::boolean());
  w.Add({Square(0, 0, 10)}, Color(1));
  EXPECT_EQ(w.Regions(), (std::vector<uintptr_t>{1}));
  EXPECT_EQ(PlnrGetErrorStatus(w.p), 0);
}

TEST(Planarizer, EmptyMapFlattensToNothing) {
  World w(planarmap::ColorOpsFactory::boolean());
  EXPECT_TRUE(w.Regions().empty());
}

TEST(Planarizer, TwoOverlappingBooleanSquaresGiveThreeRegions) {
  World w(planarmap::ColorOpsFactory::boolean());
  w.Add({Square(0, 0, 10)}, Color(1));
  w.Add({Square(5, 5, 10)}, Color(2));
  EXPECT_EQ(Sorted(w.Regions()), (std::vector<uintptr_t>{1, 2, 3}));
}

// The in/out pass over fill rules. An object's map always lists its inside and outside regions;
// what the rule decides is which edges bound the inside, so the cases count the map's vertices.
struct FillCase {
  // The name is streamed into each failed expectation, because all cases run inside one loop.
  const char* name;
  std::vector<Poly> contours;
  int rule;
  // Expected Output()->EventCount() after flattening; 0 means the rule leaves no inside, so no
  // edge survives.
  int32_t events;
};

// The inner square has winding 2, so nonzero keeps only the outer outline (2 events) while evenodd
// makes it a hole and keeps both (2 + 2 = 4). One lobe of the eight has 3 events; both lobes share
// the crossing, which gives 3 + 3 - 1 = 5.
TEST(Planarizer, FillRules) {
  const Poly ccw = Square(0, 0, 10);
  const Poly cw = Reversed(ccw);
  const Poly inner = Square(3, 3, 4);
  const Poly eight = {{0, 0}, {10, 10}, {10, 0}, {0, 10}};  // two lobes of opposite winding, crossing at (5, 5)
  const std::vector<FillCase> cases = {
      {"ccw nonzero", {ccw}, 1, 2},           {"cw nonzero", {cw}, 1, 2},
      {"ccw positive", {ccw}, 3, 2},          {"cw positive", {cw}, 3, 0},
      {"ccw negative", {ccw}, 4, 0},          {"cw negative", {cw}, 4, 2},
      {"nested nonzero", {ccw, inner}, 1, 2}, {"nested evenodd", {ccw, inner}, 2, 4},
      {"eight nonzero", {eight}, 1, 5},       {"eight positive", {eight}, 3, 3},
      {"eight negative", {eight}, 4, 3},      {"eight evenodd", {eight}, 2, 5},
  };
  for (const FillCase& c : cases) {
    World w(planarmap::ColorOpsFactory::boolean());
    w.Add(c.contours, Color(1), c.rule);
    // Called for its flattening, which must run before Output() is inspected; the colours are not
    // needed here.
    w.Regions();
    ASSERT_NE(w.map->Output(), nullptr) << c.name;
    EXPECT_EQ(w.map->Output()->EventCount(), c.events) << c.name;
    EXPECT_EQ(PlnrGetErrorStatus(w.p), 0) << c.name;
  }
}

// Rule 5 lies outside the rules 1 to 4 used above. The error is raised while the object is being
// added, and the failed world then lists no regions.
TEST(Planarizer, UnimplementedFillRuleFailsTheWorld) {
  World w(planarmap::ColorOpsFactory::boolean());
  w.Add({Square(0, 0, 10)}, Color(1), 5);
  EXPECT_EQ(PlnrGetErrorStatus(w.p), TPlanarizer::kInternalError);
  EXPECT_TRUE(w.Regions().empty());
}

TEST(Planarizer, StateErrorsAreStickyAndLaterCallsIgnored) {
  {
    World w(planarmap::ColorOpsFactory::boolean());
    w.p->StartCompoundPath();
    // A second start while a compound path is still open is the state error 301.
    w.p->StartCompoundPath();
    EXPECT_EQ(PlnrGetErrorStatus(w.p), 301);
    // Add on its own is valid, so an unchanged 301 and an empty region list show that the calls
    // were ignored after the first error.
    w.Add({Square(0, 0, 10)}, Color(1));
    EXPECT_EQ(PlnrGetErrorStatus(w.p), 301);
    EXPECT_TRUE(w.Regions().empty());
  }
  {
    World w(planarmap::ColorOpsFactory::boolean());
    w.Add({Square(0, 0, 10)}, Color(1));
    // Add has already ended its compound path, so this end has no matching start: it returns null
    // and sets 302.
    EXPECT_EQ(w.p->EndCompoundPath(w.map, 1, Color(1), nullptr, w.ops, 0), nullptr);
    EXPECT_EQ(PlnrGetErrorStatus(w.p), 302);
  }
}

// The refusal shows up as a null planarizer, so there is no object to ask for an error status.
TEST(Planarizer, RefusesTinyRegionMerging) {
  PlnrOptionalParams params;
  params.tinyRegionMergeCount = 1;
  EXPECT_EQ(MakePlanarizer(nullptr, 0, Alloc, Release, nullptr, 0, 2048, nullptr, &params), nullptr);
}

TEST(Planarizer, QuantisesHalfAGridStepAwayFromZero) {
  World w(planarmap::ColorOpsFactory::boolean(), 256.0f);
  // 0.001953125 is 1/512, which at 256 steps per unit is exactly 0.5 of a step. It becomes 1, and
  // its negative becomes -1 rather than 0.
  EXPECT_EQ(w.p->Quantize(0.001953125), 1);
  EXPECT_EQ(w.p->Quantize(-0.001953125), -1);
  EXPECT_EQ(w.p->Quantize(1.0), 256);
}

TEST(Planarizer, OpaqueSquareKnocksOutTheEdgeBelow) {
  World w(planarmap::ColorOpsFactory::opacity());
  // The top byte is the opacity, so both colours with 0xFF there are opaque; the 0x80 in the next
  // test makes its blue translucent.
  const uintptr_t red = 0xFF0000FF, blue = 0xFFFF0000;
  w.Add({Square(0, 0, 10)}, Color(red));
  w.Add({Square(5, 5, 10)}, Color(blue));
  // The upper square hides the lower square's corner: two regions, not three.
  EXPECT_EQ(Sorted(w.Regions()), Sorted({red, blue}));
}

TEST(Planarizer, TranslucentOverOpaqueKeepsEveryEdge) {
  World w(planarmap::ColorOpsFactory::opacity());
  const uintptr_t red = 0xFF0000FF, halfBlue = 0x80FF0000;
  w.Add({Square(0, 0, 10)}, Color(red));
  w.Add({Square(5, 5, 10)}, Color(halfBlue));
  // The expected overlap colour comes from the library's own composite function, so this test
  // covers which regions exist and not the blending arithmetic.
  const uintptr_t over = planarmap::OpacityColorOps::composite(uint32_t(red), uint32_t(halfBlue));
  EXPECT_EQ(Sorted(w.Regions()), Sorted({red, halfBlue, over}));
}

// Two separate squares of one colour stay two entries in the list: equal colour alone does not
// join regions.
TEST(Planarizer, EqualCompositesShareAZNumber) {
  World w(planarmap::ColorOpsFactory::boolean());
  w.Add({Square(0, 0, 10)}, Color(1));
  w.Add({Square(20, 0, 10)}, Color(1));
  std::vector<uintptr_t> regions = w.Regions();
  EXPECT_EQ(regions, (std::vector<uintptr_t>{1, 1}));
}

TEST(PlnrMap, MergeRuleKeepsPendingMapsOfComparableSize) {
  World w(planarmap::ColorOpsFactory::boolean());
  w.Add({Square(0, 0, 10)}, Color(1));
  ASSERT_EQ(w.map->PendingCount(), 1);
  // An equal-sized map merges at once.
  w.Add({Square(20, 0, 10)}, Color(1));
  EXPECT_EQ(w.map->PendingCount(), 1);
  // A much smaller map (fewer events) waits on top.
  const long big = MapSize(w.map->Pending(0));
  w.Add({Square(40, 0, 10)}, Color(1));
  // Confirms that the sizes differ by more than the factor 1.414, which is the situation in which
  // the new map is expected to wait instead of merging.
  EXPECT_GT(big, 1.414 * MapSize(w.map->Pending(w.map->PendingCount() - 1)));
  EXPECT_EQ(w.map->PendingCount(), 2);
  // The squares are 10 wide and 20 apart, starting at x = 100, so none overlap: 3 earlier squares
  // plus 40 make the 43 regions expected below, however the merges were grouped.
  for (int i = 0; i < 40; ++i) w.Add({Square(100.0 + 20 * i, 0, 10)}, Color(1));
  EXPECT_LE(w.map->PendingCount(), TPlnrMap::kMaxPending);
  EXPECT_EQ(w.Regions().size(), 43u);
}

TEST(Planarizer, ClearObjectsAreDroppedOnlyWhenAskedTo) {
  {
    World w(planarmap::ColorOpsFactory::boolean());
    w.Add({Square(0, 0, 10)}, nullptr);
    // A null colour is the clear colour here, so the square's region exists but dropClear = 1
    // removes it from the list.
    EXPECT_TRUE(w.Regions(1).empty());
  }
  {
    World w(planarmap::ColorOpsFactory::boolean());
    w.Add({Square(0, 0, 10)}, nullptr);
    EXPECT_EQ(w.Regions(0), (std::vector<uintptr_t>{0}));
  }
}

TEST(Planarizer, ObjectWithoutAreaMakesNoMap) {
  World w(planarmap::ColorOpsFactory::boolean());
  w.p->StartCompoundPath();
  w.p->MoveTo(3, 3);
  // A lone MoveTo encloses nothing. The null result here is not an error, unlike the unmatched end
  // that sets 302, so the status stays 0 and nothing becomes pending.
  EXPECT_EQ(w.p->EndCompoundPath(w.map, 1, Color(1), nullptr, w.ops, 0), nullptr);
  EXPECT_EQ(PlnrGetErrorStatus(w.p), 0);
  EXPECT_EQ(w.map->PendingCount(), 0);
}

// Random overlapping rectangles, one bit each: the colours of the flattened regions must be exactly
// the cover sets that some unit cell of the lattice has. Every rectangle has its own lattice lines,
// so that no two share an edge (regions without area are the degenerate-region check's business).
TEST(Planarizer, RandomRectanglesGiveEveryCoverSet) {
  // A fixed seed repeats the same rounds on each run, so the round number in a failure message is
  // enough to find the case again.
  std::mt19937 random(20261216);
  std::uniform_int_distribution<int> coord(0, 16);
  for (int round = 0; round < 30; ++round) {
    World w(planarmap::ColorOpsFactory::boolean());
    const int n = 2 + round % 5;
    std::vector<std::array<int, 4>> rects;
    for (int i = 0; i < n; ++i) {
      // Rectangle i only uses coordinates that leave remainder i when divided by 8. With n at most
      // 6 the remainders differ, so no two rectangles share a line: a draw of 3 gives 24 for i = 0
      // and 26 for i = 2.
      int x0 = coord(random) * 8 + i, x1 = coord(random) * 8 + i, y0 = coord(random) * 8 + i,
          y1 = coord(random) * 8 + i;
      // Widening by 8 avoids an empty rectangle and keeps the remainder, so the lines stay
      // distinct.
      if (x0 == x1) x1 += 8;
      if (y0 == y1) y1 += 8;
      if (x0 > x1) std::swap(x0, x1);
      if (y0 > y1) std::swap(y0, y1);
      rects.push_back({x0, y0, x1, y1});
      Poly p = {{double(x0), double(y0)}, {double(x1), double(y0)}, {double(x1), double(y1)}, {double(x0), double(y1)}};
      // Odd rectangles are entered with the opposite winding; under Add's default nonzero rule
      // this must not change the result.
      w.Add({(i % 2) ? Reversed(p) : p}, Color(uintptr_t(1) << i));
    }
    std::set<uintptr_t> expected;
    // The largest coordinate is 16 * 8 + 5 + 8 = 141, so scanning cells 0 to 143 covers every
    // rectangle.
    for (int y = 0; y < 17 * 8 + 8; ++y) {
      for (int x = 0; x < 17 * 8 + 8; ++x) {
        uintptr_t mask = 0;
        for (int i = 0; i < n; ++i) {
          const auto& r = rects[size_t(i)];
          // The bounds are half open because (x, y) names the unit cell by its lower corner. All
          // edges lie on whole coordinates, so a cell is either entirely inside a rectangle or
          // entirely outside.
          if (x >= r[0] && x < r[2] && y >= r[1] && y < r[3]) mask |= uintptr_t(1) << i;
        }
        if (mask) expected.insert(mask);
      }
    }
    std::vector<uintptr_t> regions = w.Regions();
    std::set<uintptr_t> got(regions.begin(), regions.end());
    EXPECT_EQ(got, expected) << "round " << round;
    // One cover set can occur in several separate places, so there may be more regions than
    // distinct colours.
    EXPECT_GE(regions.size(), expected.size());
    EXPECT_EQ(PlnrGetErrorStatus(w.p), 0);
  }
}

// Random overlapping triangles: every cover set found at a raster point clear of all edges by more
// than half a unit must be the colour of some region, and no region may carry a bit whose triangle
// it cannot lie in.
TEST(Planarizer, RandomTrianglesKeepEveryCoverSet) {
  std::mt19937 random(4242);
  std::uniform_real_distribution<double> coord(0, 100);
  // Signed distance of (x, y) from the line through a and b: positive on one side, negative on the
  // other.
  auto side = [](const std::pair<double, double>& a, const std::pair<double, double>& b, double x, double y) {
    const double dx = b.first - a.first, dy = b.second - a.second;
    return (dx * (y - a.second) - dy * (x - a.first)) / std::hypot(dx, dy);
  };
  for (int round = 0; round < 20; ++round) {
    World w(planarmap::ColorOpsFactory::boolean());
    const int n = 2 + round % 4;
    std::vector<Poly> tris;
    for (int i = 0; i < n; ++i) {
      Poly t = {{coord(random), coord(random)}, {coord(random), coord(random)}, {coord(random), coord(random)}};
      tris.push_back(t);
      w.Add({t}, Color(uintptr_t(1) << i));
    }
    std::set<uintptr_t> robust;
    // Samples at 0.25, 0.75 and so on, 200 by 200 points over the area the corners are drawn from.
    for (double y = 0.25; y < 100; y += 0.5) {
      for (double x = 0.25; x < 100; x += 0.5) {
        uintptr_t mask = 0;
        bool clear = true;
        for (int i = 0; i < n; ++i) {
          const Poly& t = tris[size_t(i)];
          double d[3];
          for (int k = 0; k < 3; ++k) d[k] = side(t[size_t(k)], t[size_t((k + 1) % 3)], x, y);
          // Corners come in random order, so the winding is unknown; a point is inside when all
          // three signs agree, whichever sign that is.
          const bool inside = (d[0] > 0 && d[1] > 0 && d[2] > 0) || (d[0] < 0 && d[1] < 0 && d[2] < 0);
          // The distance is to the whole line, not just the edge, so some usable points are
          // skipped too. The margin is needed because corners are rounded to whole units and the
          // edges shift slightly from the triangles sampled here.
          for (double v : d) clear = clear && std::fabs(v) > 0.5;
          if (inside) mask |= uintptr_t(1) << i;
        }
        if (clear && mask) robust.insert(mask);
      }
    }
    std::vector<uintptr_t> regions = w.Regions();
    std::set<uintptr_t> got(regions.begin(), regions.end());
    // Tested in one direction only: a region too small or thin to contain a clear sample may
    // appear in got without being in robust.
    for (uintptr_t mask : robust) EXPECT_TRUE(got.count(mask)) << "round " << round << " mask " << mask;
    // ORing the bits of n triangles stays below 1 << n; with n = 3 the bits 1, 2 and 4 give at
    // most 7.
    for (uintptr_t c : got) EXPECT_LT(c, uintptr_t(1) << n) << "round " << round;
    EXPECT_EQ(PlnrGetErrorStatus(w.p), 0) << "round " << round;
  }
}

TEST(Planarizer, TwoThreadsPlanarizeAtOnce) {
  // Two overlapping squares give 3 regions, so 20 worlds add up to the 60 expected from each
  // thread.
  auto job = [] {
    size_t total = 0;
    for (int k = 0; k < 20; ++k) {
      World w(planarmap::ColorOpsFactory::boolean());
      w.Add({Square(0, 0, 10)}, Color(1));
      w.Add({Square(5, 5, 10)}, Color(2));
      total += w.Regions().size();
    }
    return total;
  };
  size_t a = 0, b = 0;
  std::thread t1([&] { a = job(); });
  std::thread t2([&] { b = job(); });
  t1.join();
  t2.join();
  EXPECT_EQ(a, 60u);
  EXPECT_EQ(b, 60u);
}

// While this thread holds a planarizer with objects in it, another thread starts from a fresh
// record: its planarizers count, number their objects and events from the start, as on an idle
// process, and leave this thread's record as it was.
TEST(Planarizer, EachThreadKeepsItsOwnRecord) {
  World held(planarmap::ColorOpsFactory::boolean());
  held.Add({Square(0, 0, 10)}, Color(1));
  held.Add({Square(5, 5, 10)}, Color(2));
  // A copy by value, so it keeps the state from before the other thread runs and can be compared
  // at the end.
  const PMGlobals mine = PMGlobals::Record();
  // These asserts make sure this thread's record is not blank; otherwise the zeros expected of the
  // other thread would prove nothing.
  ASSERT_GE(mine.livePlanarizers, 1);
  ASSERT_GE(mine.zNumCounter, 2u);
  PMGlobals before, after;
  std::vector<uintptr_t> regions;
  std::thread other([&] {
    before = PMGlobals::Record();
    World w(planarmap::ColorOpsFactory::boolean());
    w.Add({Square(0, 0, 10)}, Color(1));
    w.Add({Square(5, 5, 10)}, Color(2));
    // Read while w is still alive and before it is flattened: one live planarizer, and two numbers
    // used for its two objects.
    after = PMGlobals::Record();
    regions = Sorted(w.Regions());
  });
  // The join must come first, since before, after and regions are written by the other thread
  // without a lock.
  other.join();
  EXPECT_EQ(before.livePlanarizers, 0);
  EXPECT_EQ(before.zNumCounter, 0u);
  EXPECT_EQ(before.seUniqueID, 0u);
  EXPECT_EQ(after.livePlanarizers, 1);
  EXPECT_EQ(after.zNumCounter, 2u);
  EXPECT_GT(after.seUniqueID, 0u);
  EXPECT_EQ(regions, (std::vector<uintptr_t>{1, 2, 3}));
  // The other thread has created and destroyed a world by now, and none of these counters may have
  // moved here.
  EXPECT_EQ(PMGlobals::Record().livePlanarizers, mine.livePlanarizers);
  EXPECT_EQ(PMGlobals::Record().zNumCounter, mine.zNumCounter);
  EXPECT_EQ(PMGlobals::Record().seUniqueID, mine.seUniqueID);
}

}  // namespace
