#pragma once

#include "xplat/libs/planarmap/src/planarmap/pm/region_methods.h"

class TPoolAllocator;

// "Merge Layers": overlays two maps written by sweeps, the second on top. Each area of the result
// gets the second map's colour composited over the first's; an edge survives only where the
// composites on its two sides differ.
class TSortedRegionMethods : public TCommRegMethods {
 public:
  TSortedRegionMethods(TAllocator* owner, TMapGlobStrg* storage, TAllocator* sweepAllocator, TPlanarMap* first,
                       TPlanarMap* second, TPlnrColorMethods* colors, int mode);

  static unsigned ClassID();

  void FillInLeftMostItvl(void** datum) override;
  void PreProcess() override;
  void PostProcess(void* leftmost) override;
  TSweepEvent* OutputEvent(OutputEventArgs& args) override;
  const char* GetClassName() override { return "Merge Layers"; }
  int GetSILabel(TSortedRegData* region, char* buffer, std::size_t length) override;
  void* MergeRegionData(void* kept, void* absorbed) override;

  // Regions that took their colour from the region before them.
  long EqualNeighbourCount() const { return fEqualCount; }

  struct Interval;
  struct Accumulator;

 private:
  void* CompositeColor(void* first, void* second);
  bool NewEdgeQ(const Interval* a, const Interval* b);
  bool ColorsAreEqual(void* s1, void* s2, void* f1, void* f2);
  Interval* NewInterval(TSortedRegData* second, TSortedRegData* first);
  void FreeInterval(Interval* interval);
  void RegionComplete(Interval* interval, Accumulator* accumulator);

  long fEqualCount = 0;
  TCommRegMethods* fFirst;
  TCommRegMethods* fSecond;
  TRegTrkrMethods* fTrackers = nullptr;
  TAllocator* fSweepAllocator;
  TPoolAllocator* fIntervals = nullptr;
  TPoolAllocator* fAccumulators = nullptr;
  void* fClear;
  int fMode;
};
