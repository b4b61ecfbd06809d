#pragma once

#include <cstddef>
#include <cstdint>

#include "xplat/libs/planarmap/src/planarmap/pm/region_path.h"

class PMOutput;
class TAllocator;
class TPlanarizer;
class TPlanarMap;
class TOutputRegMethods;
class TPlnrColorMethods;
struct TSortedRegData;

// One planar map under construction: the engine maps of entered objects wait on a stack and are
// merged pairwise in comparable sizes; flattening merges them all and lists the atomic regions.
class TPlnrMap {
 public:
  static constexpr int kMaxPending = 32;

  static void* operator new(std::size_t size, TPlanarizer* planarizer);
  static void operator delete(void* p, TPlanarizer* planarizer);

  TPlnrMap(TPlanarizer* planarizer, TPlnrColorMethods* methods, TPlanarMap* output);
  TPlnrMap(TPlanarizer* planarizer, TPlnrColorMethods* methods, void* colour);

  void Delete();
  void AppendMap(TPlanarMap* map);
  void MergeInToOut();
  // The number of regions listed; with generatePaths every region also gets its boundary loops.
  long Flatten(unsigned generatePaths, unsigned keepOuter, float threshold, unsigned dropClear,
               TOutputRegMethods* extra);
  // Merges equal neighbours away and lets the output pass give every region of the output map its
  // boundary loops.
  void GeneratePaths(unsigned enumerateEmpty, TPlnrColorMethods* methods, float threshold, unsigned walkable,
                     TOutputRegMethods* extra);

  void StartAREnumeration(unsigned group, int controlPointLimit, unsigned deleteAsYouGo);
  bool AdvanceAR(unsigned& skipped);
  void* GetARColor() const;
  // The current region's boundary paths, in entered units when scale is the grid scale (0 means
  // the planarizer's own).
  void GetARPaths(PlnrPathProc callback, void* user, int buffered, float scale);
  void EnunPathsIntrnl(TSortedRegData* region, double scale, PlnrPathProc callback, void* user, int buffered);
  TOutputRegMethods* OutputMethods() const { return fOutputMethods; }

  // The map as a walkable graph of its regions (owned by the map), or null.
  PMOutput* GetPMGraph(TPlnrColorMethods* methods, float threshold);
  // Recolours regions without area when the planarizer asks for it; runs before every output pass.
  void CheckDegenerateRegions(TPlnrColorMethods* methods);
  // The walkable output sweep over the finished output map.
  void GenerateWalkable();
  // The walkable graph's storage goes back to the planarizer's pools.
  void ResetWalkableOutput();

  // Detaches the output map from this object.
  TPlanarMap* TakeOutput();

 private:
  void DeleteRegion(TSortedRegData* region);
  void SetupForOutput();

 public:
  TPlanarMap* Output() const { return fOutput; }
  int PendingCount() const { return fStackCount; }
  TPlanarMap* Pending(int i) const { return fStack[i]; }
  TSortedRegData* RegionList() const { return fRegionList; }
  TPlnrColorMethods* ColorMethods() const { return fColors; }

 private:
  TPlanarizer* fPlanarizer;
  TAllocator* fZone;
  TPlnrColorMethods* fColors;
  int16_t fStackCount = 0;
  TPlanarMap* fStack[kMaxPending] = {};
  TPlanarMap* fOutput;
  uint32_t fGeneration = 1;
  TOutputRegMethods* fOutputMethods = nullptr;
  void* fWalkable = nullptr;
  uint16_t fGroup = 0;
  uint16_t fDeleteAsYouGo = 0;
  int32_t fControlPointLimit = -1;
  TSortedRegData* fRegionList = nullptr;
  TSortedRegData* fCurrentAR = nullptr;
  TSortedRegData* fSplitList = nullptr;
  TSortedRegData* fNextAR = nullptr;
  bool fStarted = false;
  void* fSplitColors = nullptr;
  void* fClientBuffer = nullptr;
  uint32_t fReserved = 0;
};

// The size the merge rule compares: the map's event count.
long MapSize(const TPlanarMap* map);
