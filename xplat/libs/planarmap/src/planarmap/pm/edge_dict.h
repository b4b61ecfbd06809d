#pragma once

#include <cstdint>

#include "xplat/libs/planarmap/src/planarmap/pm/region_methods.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/btree.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/insert_btree.h"
#include "xplat/libs/planarmap/src/planarmap/pm/bez_cubic_crv.h"

class TAllocator;
class TFlattenedCrv;
class TMapGlobStrg;
class TPlanarMap;
class TYRunFactory;
struct TFCGlobals;
struct TSweepEvent;
struct TYRun;

// A y-run the sweep line crosses. It carries the pass's datum for the interval to its right.
struct TActiveEdge : BTreeElement {
  TActiveEdge* left = nullptr;
  TActiveEdge* right = nullptr;
  TYRun* run = nullptr;
  TFlattenedCrv* curve = nullptr;
  // The nearest known event above the sweep line on this edge; found crossings are pushed in
  // front of it through their own next link.
  TSweepEvent* nextEvent = nullptr;
  uint16_t flags = 0;  // bits 0-1 source maps, bits 2-4 separation state with the right neighbour
  uint8_t boundary = 0;
  uint8_t topLeftBits = 0;
  TSweepEvent* lastOutput = nullptr;
  void* data = nullptr;
  IPoint sepPoint{0, 0};
  TSweepEvent* checkEvent = nullptr;

  unsigned Source() const { return flags & 3u; }
  void SetSource(unsigned s) { flags = uint16_t((flags & ~3u) | (s & 3u)); }
  unsigned SepState() const { return (flags >> 2) & 7u; }
  void SetSepState(unsigned s) { flags = uint16_t((flags & ~(7u << 2)) | ((s & 7u) << 2)); }
};

// The intersection queue's order: the earliest event in sweep order is the tree's last element.
class TDynmEvQueueProcs : public IBTElementProcs {
 public:
  explicit TDynmEvQueueProcs(TYRunFactory* factory) : fFactory(factory) {}
  int Compare(void* a, void* b) override;

 private:
  TYRunFactory* fFactory;
};

// The sweep line's state: the active edges left to right, the pass that is told every event and
// the queue of crossings predicted between neighbours.
class TEdgeDict {
 public:
  TEdgeDict(TYRunFactory* factory, TAllocator* treeAllocator, TAllocator* sweepAllocator, TRegionMethods* passes,
            TPlanarMap* first, TPlanarMap* second, unsigned degenerateCheck);

  void PreProcess();
  void PostProcess();
  void InputEvent(TSweepEvent* event);

  TSweepEvent* GetIntersectEvent();
  TSweepEvent* RemoveIntersectEvent();
  // Drops a queued crossing that an end of one of its edges made obsolete.
  void DropIntersectEvent(TSweepEvent* event);

  TActiveEdge* Sentinel() const { return fSentinel; }
  TActiveEdge* FirstEdge() const { return fSentinel ? fSentinel->right : nullptr; }
  long EdgeCount() const { return fTree.Count(); }
  long QueuedCount() const { return fQueue.Count(); }

 private:
  TActiveEdge* AttachEdge(TYRun* run, TSweepEvent* event, TSweepEvent* next);
  void Insert(TActiveEdge* edge, TSweepEvent* event);
  void InsertBefore(TActiveEdge* edge, TActiveEdge* right);
  void Remove(TActiveEdge* edge);
  void Swap(TActiveEdge* left, TActiveEdge* right);
  void* GetAdjItvl(TActiveEdge* edge, bool right) const;
  TActiveEdge* EdgeOf(TYRun* run) const;

  void IntersectionEvent(TSweepEvent* event);
  void EndPointEvent(TSweepEvent* event);
  uint16_t ClipFixUp(TSweepEvent* event);
  void OutputEvent(TSweepEvent* event, TActiveEdge* left, TActiveEdge* e1, TActiveEdge* e2, bool e1Ended,
                   bool e2Ended);
  void IntersectionCheck(TSweepEvent* event, TActiveEdge* left, TActiveEdge* right, unsigned pairFlag);

  TYRunFactory* fFactory;
  TAllocator* fSweepAllocator;
  TAllocator* fEdgePool;
  BTree fTree;
  TMapGlobStrg* fStorage;
  TMapGlobStrg* fEventStorage;
  TFCGlobals* fGlobals;
  TRegionMethods* fPasses;
  TActiveEdge* fSentinel = nullptr;
  TInsertBTree fQueue;
  TDynmEvQueueProcs fQueueProcs;
  unsigned fConsumed[4] = {0, 0, 0, 0};
  unsigned fSkipCheck[4] = {0, 0, 0, 0};
  unsigned fDeleteInputEvent = 0;
  unsigned fDegenerateCheck;
};
