#include <gtest/gtest.h>

#include <new>
#include <vector>

#include "xplat/libs/planarmap/src/planarmap/pm/map_sweeper.h"
#include "xplat/libs/planarmap/src/planarmap/pm/region_methods.h"
#include "xplat/libs/planarmap/src/planarmap/pm/tests/sweep_world.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"

namespace {

using sweep_testing::SweepWorld;

// A pass that only watches: every event it is told of, with the map bits it arrived with.
class Recorder : public TRegionMethods {
 public:
  struct Seen {
    TSweepEvent* event;
    unsigned maps;
    TSweepEvent* chained;
  };

  void FillInLeftMostItvl(void** datum) override { *datum = nullptr; }
  void PreProcess() override { ++preProcessed; }
  void PostProcess(void*) override { ++postProcessed; }
  TSweepEvent* OutputEvent(OutputEventArgs& args) override {
    TSweepEvent* e = args.event;
    const unsigned maps = e->flags & (TSweepEvent::kFromFirstMap | TSweepEvent::kFromSecondMap);
    seen.push_back({e, maps, maps == 0x60u ? e->Next() : nullptr});
    args.first = (e->flags & TSweepEvent::kTopLeft) != 0;
    args.second = (e->flags & TSweepEvent::kTopRight) != 0;
    return nullptr;
  }
  const char* GetClassName() override { return "Recorder"; }

  std::vector<Seen> seen;
  int preProcessed = 0;
  int postProcessed = 0;
};

struct Sweeps : SweepWorld {
  TPlanarMap* second = new (zone) TPlanarMap(storage, factory, nullptr);
  // Sweeps take their memory in blocks, as from a planarizer's block pool.
  TPoolAllocator* blocks = new (zone) TPoolAllocator(&base, 4096);

  // Maps merged by a sweep have been written by one.
  static void AsSwept(TPlanarMap* m) {
    m->GetEventList();
    m->fFlags |= TPlanarMap::kWrittenBySweep;
  }

  // The second map repeats every vertex of the first: the same runs, the same tie ids.
  void CopyInto(TPlanarMap* target) {
    for (TSweepEvent* e = map->GetEventList(); e; e = e->Next()) {
      unsigned takeOver = 1;
      target->MakeOuptutEv(e, e->flags & TSweepEvent::kEdgeMask, takeOver);
    }
  }

  Recorder Sweep() {
    Recorder recorder;
    AsSwept(map);
    AsSwept(second);
    TMapSweeper::Sweep(nullptr, blocks, map, second, &recorder, 0);
    return recorder;
  }
};

TEST_F(Sweeps, EqualEventsOfTwoMapsAreHandledOnceAsOne) {
  ASSERT_EQ(factory->GeomToEvents(map, geometry.Reader(), Polygon({{0, 0}, {10, 0}, {5, 10}})), 0);
  CopyInto(second);
  std::vector<TSweepEvent*> copies;
  for (TSweepEvent* e = second->Head(); e; e = e->Next()) copies.push_back(e);
  ASSERT_EQ(copies.size(), 2u);
  Recorder r = Sweep();
  // Handled twice, the copy's runs would be attached a second time and the sweep would fail.
  ASSERT_EQ(r.seen.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(r.seen[i].maps, 0x60u) << i;
    EXPECT_EQ(r.seen[i].chained, copies[i]) << i;
  }
  EXPECT_EQ(r.preProcessed, 1);
  EXPECT_EQ(r.postProcessed, 1);
}

TEST_F(Sweeps, EventsOfTwoMapsInterleaveInSweepOrder) {
  ASSERT_EQ(factory->GeomToEvents(map, geometry.Reader(), Polygon({{0, 0}, {10, 0}, {5, 10}})), 0);
  ASSERT_EQ(factory->GeomToEvents(second, geometry.Reader(), Polygon({{20, 5}, {30, 5}, {25, 15}})), 0);
  Recorder r = Sweep();
  std::vector<unsigned> maps;
  for (const auto& s : r.seen) maps.push_back(s.maps);
  EXPECT_EQ(maps, (std::vector<unsigned>{0x20, 0x40, 0x20, 0x40}));
}

TEST_F(Sweeps, MapsWithoutEventsOnlyStartAndFinishThePass) {
  Recorder r = Sweep();
  EXPECT_TRUE(r.seen.empty());
  EXPECT_EQ(r.preProcessed, 1);
  EXPECT_EQ(r.postProcessed, 1);
}

TEST_F(Sweeps, MergingRefusesMapsNotWrittenBySweeps) {
  ASSERT_EQ(factory->GeomToEvents(map, geometry.Reader(), Polygon({{0, 0}, {10, 0}, {5, 10}})), 0);
  Recorder recorder;
  EXPECT_THROW(TMapSweeper::Sweep(nullptr, blocks, map, second, &recorder, 0), CSSException);
}

}  // namespace
