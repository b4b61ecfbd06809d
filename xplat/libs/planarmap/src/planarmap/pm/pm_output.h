#pragma once

#include <cstdint>

#include "xplat/libs/planarmap/src/planarmap/pmutils/insert_btree.h"

class TAllocator;
class TMapGlobStrg;
class TPlnrColorMethods;
class TPoolAllocator;
class TYRunFactory;
class TZoneAllocator;
struct PlnrCurveStrg;
struct TSortedRegData;
struct TSweepEvent;
struct TWOInterval;
struct TYRun;

struct PMAtomicRegion;
struct PMRegionPath;
class PMOutput;
class TPMOutputInternal;

// A half-edge of the walkable graph. Half-edges come in pairs inside one block aligned to the
// pair's size, so a twin is one address bit away and needs no pointer.
struct PMEdge {
  enum Flags : uint32_t {
    kQuadrantMask = 0x1F,  // where the half-edge leaves its vertex
    kQuadBotLeft = 1,
    kQuadBotRight = 2,
    kQuadTopRight = 4,
    kQuadTopLeft = 8,
    kMerged = 32,        // two edges became one through a vertex of degree two
    kHasVertex = 64,
    kOwnerIsItvl = 128,  // the cycle is still being built by the sweep
    kAgainstRun = 256,   // runs against the direction of its curve run
  };

  PMEdge* next;
  void* owner;  // a PMRegionPath*, or a TWOInterval* while kOwnerIsItvl is set
  TSweepEvent* vertex;
  uint32_t flags;

  PMEdge* Twin() const {
    return reinterpret_cast<PMEdge*>(reinterpret_cast<uintptr_t>(this) ^ uintptr_t(sizeof(PMEdge)));
  }
  PMRegionPath* Path() const { return (flags & kOwnerIsItvl) ? nullptr : static_cast<PMRegionPath*>(owner); }
  TWOInterval* Itvl() const { return (flags & kOwnerIsItvl) ? static_cast<TWOInterval*>(owner) : nullptr; }
  unsigned Quadrant() const { return flags & kQuadrantMask; }

  // A new pair whose halves form a cycle of two, both starting at event (or nowhere).
  static PMEdge* MakeEdgePair(TSweepEvent* event, TPMOutputInternal* graph);
  void SetItvl(TWOInterval* interval);
  void UpdatePath(PMRegionPath* path, TPMOutputInternal* graph);
  // Absorbs other, which continues this edge through a vertex of degree two.
  void MergeWith(PMEdge* other, TPMOutputInternal* graph);

  // The engine run the half-edge starts on; reversed tells it is walked against the run.
  TYRun* GetYRun(int& reversed) const;
  PlnrCurveStrg* GetStartCrv() const;
  // The input curve, the half-edge's start point in grid units and its parameter there.
  PlnrCurveStrg* GetStartInfo(PMOutput* graph, double& x, double& y, float& t) const;
};

// a's cycle goes on along b's twin.
void Join(PMEdge* a, PMEdge* b);
// Links the edges arriving at a vertex (any may be null), given in the order bottom-right,
// bottom-left, top-left, top-right, so that each cycle turns from one edge to the next.
void MakeVertex(PMEdge* e0, PMEdge* e1, PMEdge* e2, PMEdge* e3, TSweepEvent* event);

// One closed boundary cycle of an atomic region. The paths of a region form a list, newest
// first; a path lives while half-edges or the list refer to it.
struct PMRegionPath {
  PMRegionPath* next = nullptr;
  int32_t refs = 0;
  PMAtomicRegion* region;
  PMEdge* edge;  // one half-edge of the cycle; null once that half-edge moved to another path

  static void* operator new(std::size_t size, TPMOutputInternal* graph);
  static void operator delete(void* p, TPMOutputInternal* graph);
  PMRegionPath(PMEdge* first, PMAtomicRegion* region, TPMOutputInternal* graph);
};

void RemovePathRef(PMRegionPath*& ref, TPMOutputInternal* graph);

struct PMAtomicRegion {
  PMRegionPath* paths = nullptr;
  void* color = nullptr;
};

// The flattened map as a graph of atomic regions, handed to clients that walk region boundaries.
class PMOutput {
 public:
  // Calls proc for every atomic region in queue order; 1 when proc stopped it with a non-zero answer.
  virtual int EnumerateFwd(int (*proc)(PMAtomicRegion*, void*), void* user) = 0;
  virtual PMAtomicRegion* RemoveTopAR() = 0;
  virtual void QueueAR(PMAtomicRegion* region, TPlnrColorMethods* methods) = 0;
  virtual long NRegions() = 0;

 protected:
  ~PMOutput() = default;
};

// The queue's element procedures: regions in colour order, regions without paths dropped.
class TARComp : public IBTElementProcs {
 public:
  int Compare(void* a, void* b) override;
  int IsValidEle(void* element) override;
  int EnumProc(void* element) override;
  void DeleteElement(void*) override {}

  int (*fProc)(PMAtomicRegion*, void*) = nullptr;
  void* fUser = nullptr;
  TPlnrColorMethods* fColors = nullptr;
};

class TPMOutputInternal final : public PMOutput {
 public:
  TPMOutputInternal(TMapGlobStrg* store, TYRunFactory* factory, TAllocator* base, TAllocator* objects,
                    double inverseScale);
  // Gives the blocks of both zones back to the base allocator.
  ~TPMOutputInternal();

  int EnumerateFwd(int (*proc)(PMAtomicRegion*, void*), void* user) override;
  PMAtomicRegion* RemoveTopAR() override;
  void QueueAR(PMAtomicRegion* region, TPlnrColorMethods* methods) override;
  long NRegions() override;

  void SetUpAllocators();
  // A new atomic region with the engine region's colour, appended to the queue; the engine region's
  // word refers to it from now on.
  PMAtomicRegion* NewRegion(TSortedRegData* region);

  TYRunFactory* Factory() const { return fFactory; }
  double InverseScale() const { return fInverseScale; }
  TPoolAllocator* EdgePairs() const { return fEdgePairs; }
  TPoolAllocator* RegionPaths() const { return fRegionPaths; }

 private:
  TAllocator* fBase;
  TAllocator* fObjects;
  TZoneAllocator* fZone;
  TZoneAllocator* fPairZone;
  TInsertBTree* fQueue;
  TARComp fProcs;
  TMapGlobStrg* fStore;
  TPoolAllocator* fEdgePairs;
  TPoolAllocator* fRegionPaths = nullptr;
  TPoolAllocator* fRegions;
  TYRunFactory* fFactory;
  double fInverseScale;
  uint32_t fReserved = 0;
};
