#pragma once

#include <cstdint>

class TAllocator;
class TEdgeDict;
class TPlanarMap;
class TRegionMethods;
class TPlanarizer;
struct TSweepEvent;

// Events taken by all sweeps since the first planarizer was made, and the z range of the map
// being written (diagnostics only).
extern long gEvCount;
extern unsigned gOutMapLowNumber;
extern unsigned gOutMapHighNumber;

// One plane sweep over one or two maps: their events and the crossings found on the way go to the
// edge dictionary in sweep order, and the pass decides what the output map gets.
class TMapSweeper {
 public:
  static void Sweep(TPlanarizer* planarizer, TAllocator* allocator, TPlanarMap* first, TPlanarMap* second,
                    TRegionMethods* passes, unsigned degenerateCheck);
  static void InitDebugCounter();
  static void PrintMapInfo(TPlanarMap* first, TPlanarMap* second, TRegionMethods* passes);

 private:
  TMapSweeper(TPlanarizer* planarizer, TPlanarMap* first, TPlanarMap* second, TRegionMethods* passes,
              TEdgeDict* dict);

  void DoSweep();
  TSweepEvent* GetNextEvent();
  void AdvanceInputEvent();

  TPlanarizer* fPlanarizer;
  TPlanarMap* fFirst;
  TPlanarMap* fSecond;
  TRegionMethods* fPasses;
  TSweepEvent* fNext[2] = {nullptr, nullptr};
  TSweepEvent* fCurrent = nullptr;
  TEdgeDict* fDict;
};
