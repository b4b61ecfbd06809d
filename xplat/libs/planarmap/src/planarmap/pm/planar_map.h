#pragma once

#include <cstdint>

class TAllocator;
class TMapGlobStrg;
class TRegionMethods;
class TYRunFactory;
struct TSweepEvent;
struct TYRun;

// The engine's subdivision of the plane: vertices (sweep events) in sweep order, each knowing the
// runs that leave it, and the region pass that owns the regions. An input map is made from paths
// (one end-point event per run, sorted when first swept); an output map is written by a sweep.
class TPlanarMap {
 public:
  enum Flags : uint16_t { kSorted = 0x1, kWrittenBySweep = 0x2 };

  TPlanarMap(TMapGlobStrg* storage, TYRunFactory* factory, TRegionMethods* regionMethods);

  void NewEndPointEvent(TYRun* run);
  // The events in sweep order; the list is sorted the first time it is asked for.
  TSweepEvent* GetEventList();
  // Appends an output event at the input event: the input event object itself the first time
  // (takeOver 0, then set to 1), a copy afterwards.
  TSweepEvent* MakeOuptutEv(TSweepEvent* input, uint16_t edgeMask, unsigned& takeOver);
  void PreProcess();
  void FreeEvents();
  // After a sweep consumed the map: its events now belong to the output map or are gone.
  void ForgetEvents() { fHead = fTail = nullptr; fEventCount = 0; }
  // Deletes the region methods, the events and the map.
  void Delete(TAllocator* allocator);
  long NRegions() const;
  // Cuts the loops of two zero-length edges between an end-point event and an intersection event
  // at the same position.
  void RemoveDots();

  TPlanarMap* fSuccessor = nullptr;
  uint16_t fInputIndex = 0;
  uint16_t fMark = 0;
  uint16_t fLowestZ = 0;
  uint16_t fHighestZ = 0;
  uint8_t fDepth = 0;
  uint8_t fPassIndex = 0;
  TPlanarMap* fFirstSource = nullptr;
  TPlanarMap* fSecondSource = nullptr;
  uint16_t fFlags = kSorted | kWrittenBySweep;

  TMapGlobStrg* Storage() const { return fStorage; }
  TYRunFactory* Factory() const { return fFactory; }
  TSweepEvent* Head() const { return fHead; }
  int32_t EventCount() const { return fEventCount; }
  TRegionMethods* RegionMethods() const { return fRegionMethods; }

 private:
  TMapGlobStrg* fStorage;
  TYRunFactory* fFactory;
  TSweepEvent* fHead = nullptr;
  TSweepEvent* fTail = nullptr;
  int32_t fEventCount = 0;
  TRegionMethods* fRegionMethods;
};
