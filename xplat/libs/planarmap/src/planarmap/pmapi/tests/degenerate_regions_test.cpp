#include <gtest/gtest.h>

#include <array>
#include <new>
#include <random>
#include <set>
#include <string>

#include "xplat/libs/planarmap/src/planarmap/pm/color_degen_regions.h"
#include "xplat/libs/planarmap/src/planarmap/pm/map_sweeper.h"
#include "xplat/libs/planarmap/src/planarmap/pm/planar_map.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/tests/graph_world.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"

namespace {

using namespace graph_testing;

constexpr uint32_t kWithCheck = 13;
constexpr uint32_t kWithoutCheck = 9;

using Objects = std::vector<std::pair<std::vector<Poly>, uintptr_t>>;

// Every region of the merged map in list order, the outside and clear ones included, after the
// checks a flattening with output runs first.
std::vector<uintptr_t> ListAfterCheck(uint32_t flags, const Objects& objects, float gridScale = 1.0f) {
  GraphWorld w(flags);
  w.p->SetGridScale(gridScale);
  for (const auto& [contours, colour] : objects) w.Add(contours, Color(colour));
  w.map->MergeInToOut();
  w.map->CheckDegenerateRegions(w.ops);
  std::vector<uintptr_t> out;
  w.map->Flatten(0, 1, 0, 0, nullptr);
  w.map->StartAREnumeration(0, -1, 0);
  unsigned skipped = 0;
  while (w.map->AdvanceAR(skipped)) out.push_back(reinterpret_cast<uintptr_t>(w.map->GetARColor()));
  EXPECT_EQ(PlnrGetErrorStatus(w.p), 0);
  return out;
}

struct DegenerateCase {
  const char* name;
  Objects objects;
  std::vector<uintptr_t> without;  // the merged map's regions
  std::vector<uintptr_t> with;     // after the check: slivers clear and at the head
};

TEST(DegenerateRegions, SliversBetweenCoincidingEdgesTurnClear) {
  const Poly lens = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const std::vector<DegenerateCase> cases = {
      // Two slivers, inside only one square each, lie between the coinciding sides.
      {"identical squares", {{{Square(0, 0, 10)}, 1}, {{Square(0, 0, 10)}, 2}}, {0, 1, 2, 3}, {0, 0, 0, 3}},
      {"identical squares, opposite turns",
       {{{Square(0, 0, 10)}, 1}, {{Poly{{0, 0}, {0, 10}, {10, 10}, {10, 0}}}, 2}},
       {0, 1, 2, 3},
       {0, 0, 0, 3}},
      {"identical squares on a background",
       {{{Rect(-5, -5, 30, 20)}, 4}, {{Square(0, 0, 10)}, 1}, {{Square(0, 0, 10)}, 2}},
       {0, 4, 5, 6, 7},
       {0, 0, 0, 4, 7}},
      {"half covered along three sides", {{{Square(0, 0, 10)}, 1}, {{Rect(0, 0, 10, 5)}, 2}}, {0, 1, 2, 3}, {0, 0, 1, 3}},
      // Nothing to clear: the shared side leaves no region between the squares.
      {"squares sharing a side", {{{Square(0, 0, 10)}, 1}, {{Square(10, 0, 10)}, 2}}, {0, 1, 2}, {0, 1, 2}},
      {"squares sharing a top", {{{Square(0, 0, 10)}, 1}, {{Square(0, 10, 10)}, 2}}, {0, 1, 2}, {0, 1, 2}},
      {"crossing squares", {{{Square(0, 0, 10)}, 1}, {{Square(5, 5, 10)}, 2}}, {0, 1, 2, 3}, {0, 1, 2, 3}},
      // Thin but real regions keep their colours.
      {"one unit thin", {{{Rect(0, 0, 10, 1)}, 1}}, {0, 1}, {0, 1}},
      {"one unit thin between coinciding sides",
       {{{Square(0, 0, 10)}, 1}, {{Rect(10, 0, 11, 10)}, 2}, {{Square(11, 0, 10)}, 4}},
       {0, 1, 2, 4},
       {0, 1, 2, 4}},
      {"one unit gap", {{{Square(0, 0, 10)}, 1}, {{Square(11, 0, 10)}, 2}}, {0, 1, 2}, {0, 1, 2}},
      {"outline ring", {{{lens, Square(1, 1, 8)}, 1}}, {0, 1}, {0, 1}},
  };
  for (const DegenerateCase& c : cases) {
    EXPECT_EQ(ListAfterCheck(kWithoutCheck, c.objects), c.without) << c.name;
    EXPECT_EQ(ListAfterCheck(kWithCheck, c.objects), c.with) << c.name;
  }
}

TEST(DegenerateRegions, ThinRegionOnAFineGridKeepsItsColour) {
  // One grid step of a 256-step grid is one input unit of the engine.
  const Objects thin = {{{Rect(0, 0, 10, 1.0 / 256)}, 1}, {{Rect(0, 1.0 / 256, 10, 5)}, 2}};
  EXPECT_EQ(ListAfterCheck(kWithCheck, thin, 256.0f), (std::vector<uintptr_t>{0, 1, 2}));
}

TEST(DegenerateRegions, CoincidingCurvesLeaveNoRegion) {
  GraphWorld w(kWithCheck);
  for (uintptr_t colour : {uintptr_t(1), uintptr_t(2)}) {
    w.AddCubics({0, 0}, {20, -10, 40, 10, 40, 30, 20, 40, 0, 50, 0, 0}, Color(colour));
  }
  w.map->MergeInToOut();
  TPlanarMap* output = w.map->Output();
  ASSERT_NE(output, nullptr);
  auto* pass = new (w.p->Zone()) TColorDegenRegions(w.ops, w.p->Factory(), output, w.ops->fDegenCheckColor);
  EXPECT_STREQ(pass->GetClassName(), "Degnerate Region Check");
  TMapSweeper::Sweep(w.p, w.p->BlockPool(), output, nullptr, pass, 1);
  EXPECT_EQ(pass->RecolouredCount(), 2);
  pass->Delete();
  // The two slivers now follow the outside at the head of the list; the z-numbers start afresh.
  auto* regions = static_cast<TCommRegMethods*>(output->RegionMethods());
  std::vector<std::pair<uintptr_t, int32_t>> list;
  for (TSortedRegData* r = regions->Regions(); r; r = r->Next()) list.push_back({reinterpret_cast<uintptr_t>(r->color), r->ZNum()});
  EXPECT_EQ(list, (std::vector<std::pair<uintptr_t, int32_t>>{{0, 0}, {0, 0}, {0, 0}, {3, 1}}));
}

TEST(DegenerateRegions, RefusesMapsItCannotExamine) {
  GraphWorld w(kWithCheck);
  TPlanarMap unswept(w.p->Storage(), w.p->Factory(), nullptr);
  unswept.fFlags = TPlanarMap::kSorted;
  EXPECT_THROW(TColorDegenRegions(w.ops, w.p->Factory(), &unswept, nullptr), CSSException);
  TPlanarMap withoutRegions(w.p->Storage(), w.p->Factory(), nullptr);
  EXPECT_THROW(TColorDegenRegions(w.ops, w.p->Factory(), &withoutRegions, nullptr), CSSException);
}

// The check belongs to the walkable output as well: the graph has no coloured sliver.
TEST(DegenerateRegions, WalkableGraphOfIdenticalSquaresHasOneColouredRegion) {
  GraphWorld w(kWithCheck);
  w.Add({Square(0, 0, 10)}, Color(1));
  w.Add({Square(0, 0, 10)}, Color(2));
  GraphCensus census = TakeCensus(w.map->GetPMGraph(nullptr, 0));
  EXPECT_TRUE(census.consistent);
  int coloured = 0;
  for (const auto& r : census.regions) coloured += r.colour != 0 ? 1 : 0;
  EXPECT_EQ(coloured, 1);
}

}  // namespace

namespace {

using namespace graph_testing;

// Random rectangles on a coarse lattice share many sides. The check must keep every real region
// (each cover set of a lattice cell stays a colour) and may only take colours away: colours that no
// cell has are slivers, and there are fewer of them with the check than without.
struct LatticeRound {
  std::set<uintptr_t> cells;
  std::set<uintptr_t> colours;
};

LatticeRound RandomLatticeRound(uint32_t flags, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> coord(0, 6);
  LatticeRound result;
  GraphWorld w(flags);
  const int n = 2 + int(seed % 4);
  std::vector<std::array<int, 4>> rects;
  for (int i = 0; i < n; ++i) {
    int x0 = coord(random) * 4, x1 = coord(random) * 4, y0 = coord(random) * 4, y1 = coord(random) * 4;
    if (x0 == x1) x1 += 4;
    if (y0 == y1) y1 += 4;
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    rects.push_back({x0, y0, x1, y1});
    w.Add({Rect(x0, y0, x1, y1)}, Color(uintptr_t(1) << i));
  }
  for (int y = 0; y < 28; ++y) {
    for (int x = 0; x < 28; ++x) {
      uintptr_t mask = 0;
      for (int i = 0; i < n; ++i) {
        const auto& r = rects[size_t(i)];
        if (x >= r[0] && x < r[2] && y >= r[1] && y < r[3]) mask |= uintptr_t(1) << i;
      }
      if (mask) result.cells.insert(mask);
    }
  }
  w.map->MergeInToOut();
  w.map->CheckDegenerateRegions(w.ops);
  std::vector<uintptr_t> regions = w.Regions();
  result.colours.insert(regions.begin(), regions.end());
  EXPECT_EQ(PlnrGetErrorStatus(w.p), 0) << "seed " << seed;
  return result;
}

int SliverColours(const LatticeRound& r) {
  int n = 0;
  for (uintptr_t c : r.colours) n += r.cells.count(c) ? 0 : 1;
  return n;
}

TEST(DegenerateRegions, RandomRectanglesOnALatticeKeepEveryRealRegion) {
  int withCheck = 0, withoutCheck = 0;
  for (unsigned seed = 1; seed <= 30; ++seed) {
    const LatticeRound checked = RandomLatticeRound(kWithCheck, seed);
    const LatticeRound plain = RandomLatticeRound(kWithoutCheck, seed);
    for (uintptr_t mask : checked.cells) EXPECT_TRUE(checked.colours.count(mask)) << "seed " << seed << " mask " << mask;
    EXPECT_LE(SliverColours(checked), SliverColours(plain)) << "seed " << seed;
    withCheck += SliverColours(checked);
    withoutCheck += SliverColours(plain);
  }
  EXPECT_LT(withCheck, withoutCheck);
}

}  // namespace
