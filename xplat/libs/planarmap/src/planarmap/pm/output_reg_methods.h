#pragma once

#include "xplat/libs/planarmap/src/planarmap/pm/region_methods.h"
#include "xplat/libs/planarmap/src/planarmap/pm/region_path.h"

class TAllocator;
class TMapGlobStrg;
class TPlnrColorMethods;
class TPlnrGeometry;
class TPoolAllocator;
class TZoneAllocator;

// "Path Gen": the output pass that sweeps a finished map once and gives every region its closed
// boundary loops, made of pieces of the entered curves. During and after the pass a region's word
// holds its ring of loops (null when it has none).
class TOutputRegMethods : public TRegionMethods {
 public:
  TOutputRegMethods() = default;

  // Prepares one output sweep over the regions of a map. extra, when given, is another pass whose
  // long-lived zone the loops share.
  void Init(TAllocator* blockPool, TPoolAllocator* zonePool, TMapGlobStrg* storage, TSortedRegData* regions,
            TPlnrGeometry* geometry, unsigned enumerateEmpty, TPlnrColorMethods* colors, TOutputRegMethods* extra);

  int ComputeEventTVals() override { return 1; }
  void PreProcess() override;
  void FillInLeftMostItvl(void** datum) override;
  TSweepEvent* OutputEvent(OutputEventArgs& args) override;
  void PostProcess(void* leftmost) override;
  const char* GetClassName() override { return "Path Gen"; }
  int GetSILabel(TSortedRegData*, char*, std::size_t) override { return 0; }
  // The pass lives in its planar-map object's zone and is never deleted on its own.
  void Delete() override;
  // Releases every loop and the pass's storage.
  void Reset() override;
  long RegionCount() const override { return fCount; }

  // The region's loops, joined into whole sub-curves when buffered.
  void EnumPaths(TSortedRegData* region, PlnrPathProc callback, void* user, int buffered);
  long CountPathCntrlPnts(TSortedRegData* region);
  // False for a region whose loops are all spurs or specks, or enclose no area between them.
  bool EnclosesArea(TSortedRegData* region);
  // Loops live in the pass's zone: forgetting them is enough.
  void DeleteRegionPaths(TSortedRegData* region) { region->word = 0; }

  static TCompleteRegionPath* Loops(const TSortedRegData* region) {
    return reinterpret_cast<TCompleteRegionPath*>(region->word);
  }

 private:
  struct Vertex;
  struct Edge;
  struct Interval;

  Interval* NewInterval(TSortedRegData* region, Edge* edge);
  Edge* NewEdge(TYRun* run, Vertex* lower, int slot, TSortedRegData* left, TSortedRegData* right);
  void TraceLoops();
  void SettleRegionsWithoutArea();
  void ReleaseSweepZone();

  TAllocator* fBlockPool = nullptr;
  TPoolAllocator* fZonePool = nullptr;
  TZoneAllocator* fZone = nullptr;       // loops and pieces, until Reset
  bool fOwnsZone = false;
  TZoneAllocator* fSweepZone = nullptr;  // vertices, edges and intervals of one sweep
  TSortedRegData* fRegions = nullptr;
  TPlnrGeometry* fGeometry = nullptr;
  TPlnrColorMethods* fColors = nullptr;
  unsigned fEnumerateEmpty = 0;
  long fCount = 0;
  Edge* fEdges = nullptr;
  long fEdgeCount = 0;
};
