#pragma once

#include <cstdint>

class TAllocator;
class TEdgeDict;
class TPlanarMap;
class TRegionMethods;
class TPlanarizer;
struct TSweepEvent;

// Events taken by the calling thread's sweeps since its first planarizer was made, and the z range
// of the map it is writing (diagnostics only).
extern thread_local long gEvCount;
extern thread_local unsigned gOutMapLowNumber;
extern thread_local unsigned gOutMapHighNumber;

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
