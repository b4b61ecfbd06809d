#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "xplat/libs/planarmap/src/planarmap/api/color_ops.h"
#include "xplat/libs/planarmap/src/planarmap/pm/planar_map.h"
#include "xplat/libs/planarmap/src/planarmap/pm/region_methods.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/planarizer.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/plnr_map.h"

namespace {

void* Alloc(unsigned long size, void*) { return std::malloc(size); }
void Release(void* block, void*) { std::free(block); }

using Poly = std::vector<std::pair<double, double>>;

void* Color(uintptr_t bits) { return reinterpret_cast<void*>(bits); }

struct World {
  planarmap::ColorOps* ops;
  TPlanarizer* p;
  TPlnrMap* map;

  explicit World(planarmap::ColorOps* colours, float scale = 1.0f) : ops(colours) {
    p = MakePlanarizer(nullptr, 0, Alloc, Release, nullptr, 0, 2048, nullptr, nullptr);
    p->SetGridScale(scale);
    map = new (p) TPlnrMap(p, ops, static_cast<TPlanarMap*>(nullptr));
  }
  ~World() {
    map->Delete();
    p->DeleteMe();
    delete ops;
  }

  void Add(const std::vector<Poly>& contours, void* colour, int fillType = 1) {
    p->StartCompoundPath();
    for (const Poly& c : contours) {
      p->MoveTo(c[0].first, c[0].second);
      for (size_t i = 1; i < c.size(); ++i) p->LineTo(c[i].first, c[i].second, 0);
      p->ClosePath(0, 0);
    }
    p->EndCompoundPath(map, fillType, colour, ops->fClearColor, ops, 0);
  }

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

Poly Square(double x, double y, double s) { return {{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}}; }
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
  const char* name;
  std::vector<Poly> contours;
  int rule;
  int32_t events;
};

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
    w.Regions();
    ASSERT_NE(w.map->Output(), nullptr) << c.name;
    EXPECT_EQ(w.map->Output()->EventCount(), c.events) << c.name;
    EXPECT_EQ(PlnrGetErrorStatus(w.p), 0) << c.name;
  }
}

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
    w.p->StartCompoundPath();
    EXPECT_EQ(PlnrGetErrorStatus(w.p), 301);
    w.Add({Square(0, 0, 10)}, Color(1));
    EXPECT_EQ(PlnrGetErrorStatus(w.p), 301);
    EXPECT_TRUE(w.Regions().empty());
  }
  {
    World w(planarmap::ColorOpsFactory::boolean());
    w.Add({Square(0, 0, 10)}, Color(1));
    EXPECT_EQ(w.p->EndCompoundPath(w.map, 1, Color(1), nullptr, w.ops, 0), nullptr);
    EXPECT_EQ(PlnrGetErrorStatus(w.p), 302);
  }
}

TEST(Planarizer, RefusesTinyRegionMerging) {
  PlnrOptionalParams params;
  params.tinyRegionMergeCount = 1;
  EXPECT_EQ(MakePlanarizer(nullptr, 0, Alloc, Release, nullptr, 0, 2048, nullptr, &params), nullptr);
}

TEST(Planarizer, QuantisesHalfAGridStepAwayFromZero) {
  World w(planarmap::ColorOpsFactory::boolean(), 256.0f);
  EXPECT_EQ(w.p->Quantize(0.001953125), 1);
  EXPECT_EQ(w.p->Quantize(-0.001953125), -1);
  EXPECT_EQ(w.p->Quantize(1.0), 256);
}

TEST(Planarizer, OpaqueSquareKnocksOutTheEdgeBelow) {
  World w(planarmap::ColorOpsFactory::opacity());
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
  const uintptr_t over = planarmap::OpacityColorOps::composite(uint32_t(red), uint32_t(halfBlue));
  EXPECT_EQ(Sorted(w.Regions()), Sorted({red, halfBlue, over}));
}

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
  EXPECT_GT(big, 1.414 * MapSize(w.map->Pending(w.map->PendingCount() - 1)));
  EXPECT_EQ(w.map->PendingCount(), 2);
  for (int i = 0; i < 40; ++i) w.Add({Square(100.0 + 20 * i, 0, 10)}, Color(1));
  EXPECT_LE(w.map->PendingCount(), TPlnrMap::kMaxPending);
  EXPECT_EQ(w.Regions().size(), 43u);
}

TEST(Planarizer, TwoThreadsPlanarizeAtOnce) {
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

}  // namespace
