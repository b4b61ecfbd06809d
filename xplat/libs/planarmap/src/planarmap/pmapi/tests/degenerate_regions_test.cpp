#include <gtest/gtest.h>

#include <new>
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
