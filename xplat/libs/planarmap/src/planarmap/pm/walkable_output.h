#pragma once

#include "xplat/libs/planarmap/src/planarmap/pm/pm_output.h"
#include "xplat/libs/planarmap/src/planarmap/pm/region_methods.h"

class TPoolAllocator;
class TWalkableOutput;
class TYRunFactory;
class TZoneAllocator;
struct TActiveEdge;

// The walkable output's datum of one interval of the sweep line.
struct TWOInterval {
  PMEdge* leftPath = nullptr;  // runs down the interval's left side, the interval on its left
  PMEdge* openEdge = nullptr;  // where the interval's cycle is still open, on its right side
  TRegionTrkr* tracker = nullptr;
  // The neighbour whose open edge is the twin of this interval's left path.
  TWOInterval* link = nullptr;

  void SetLeftPath(PMEdge* edge);
  void Delete(TWalkableOutput* pass);
};

// "Walkable output": sweeps a finished map once and builds the walkable graph of its regions, with
// graph vertices only where boundaries meet.
class TWalkableOutput : public TCommRegMethods {
 public:
  TWalkableOutput();

  static unsigned ClassID();

  void Init(TAllocator* parent, TAllocator* zoneAllocator, TMapGlobStrg* storage, TSortedRegData* regions,
            TPlanarMap* map, TYRunFactory* factory, double inverseScale);
  PMOutput* GetPMOuptut() const { return fGraph; }
  TPMOutputInternal* Graph() const { return fGraph; }

  void Delete() override;
  int ComputeEventTVals() override { return 1; }
  void FillInLeftMostItvl(void** datum) override;
  void PreProcess() override;
  void PostProcess(void* leftmost) override;
  TSweepEvent* OutputEvent(OutputEventArgs& args) override;
  const char* GetClassName() override { return "Walkable output"; }
  int GetSILabel(TSortedRegData*, char*, std::size_t) override { return 0; }
  void* MergeRegionData(void* kept, void* absorbed) override;
  void Reset() override;

  void CompletedPath(PMEdge* edge, PMAtomicRegion* region);
  // The interval owning old takes edge as its left path, and the one linked to it the twin as its
  // open edge.
  void UpdateItvl(PMEdge* old, PMEdge* edge);
  TWOInterval* NewInterval();
  void FreeInterval(TWOInterval* interval);
  long AtomicRegionCount() const { return fRegionCount; }

 private:
  void MakeAtomicRegions();
  // The atomic region of the map region an event starts, or null.
  static PMAtomicRegion* EventRegion(TSweepEvent* event);
  static TWOInterval* GetItvlToRight(TActiveEdge* edge);

  TAllocator* fParent = nullptr;
  TZoneAllocator* fZone = nullptr;
  TAllocator* fZoneAllocator = nullptr;
  TZoneAllocator* fSweepZone = nullptr;
  TPoolAllocator* fIntervals = nullptr;
  TRegTrkrMethods* fTrackers = nullptr;
  TPlanarMap* fMap = nullptr;
  TYRunFactory* fFactory = nullptr;
  TPMOutputInternal* fGraph = nullptr;
  PMAtomicRegion* fOutsideAR = nullptr;
  long fRegionCount = 0;
  TSortedRegData* fRegionList = nullptr;
};
