#pragma once

#include <cstddef>
#include <cstdint>

#include "xplat/libs/planarmap/src/planarmap/pmutils/linked_list.h"

class TAllocator;
class TMapGlobStrg;
class TPlanarMap;
class TPlnrColorMethods;
struct TActiveEdge;
struct TSweepEvent;

// A region of a planar map. The word's meaning belongs to the pass at work: the z-number in a
// finished map, pass-specific pointers during a sweep.
struct TSortedRegData : TLinkedList {
  void* color = nullptr;
  intptr_t word = 0;

  TSortedRegData* Next() const { return static_cast<TSortedRegData*>(next); }
  int32_t ZNum() const { return int32_t(word); }
  void SetZNum(int32_t z) { word = z; }
};

// What the edge dictionary hands a pass at one event, and what the pass hands back.
struct OutputEventArgs {
  TSweepEvent* event = nullptr;
  uint16_t e2Source = 0;
  uint16_t e1Source = 0;
  TActiveEdge* boundaryLeft = nullptr;
  // E1 runs bottom-left to top-right through the event, E2 bottom-right to top-left; null when
  // the event has no such edge.
  TActiveEdge* e1 = nullptr;
  TActiveEdge* e2 = nullptr;
  void* boundaryLeftData = nullptr;
  void* leftData = nullptr;
  void* e1Data = nullptr;
  void* e2Data = nullptr;
  unsigned takeOver = 0;
  // On entry: E1 (first) or E2 (second) ended here as a boundary. On return: the top-left edge
  // (first) or the top-right edge (second) is a boundary.
  uint8_t first = 0;
  uint8_t second = 0;
};

// A region pass: what one sweep produces is decided here, event by event.
class TRegionMethods {
 public:
  virtual ~TRegionMethods() = default;

  void SetOutputMap(TPlanarMap* map) { fOutputMap = map; }
  TPlanarMap* OutputMap() const { return fOutputMap; }

  // Destroys the pass and gives its storage back to its owner.
  virtual void Delete();
  virtual int ComputeEventTVals() { return 0; }
  virtual bool AreRegionsShared() { return false; }
  virtual void* GetColor(TSortedRegData* region) { return region->color; }
  virtual void FillInLeftMostItvl(void** datum);
  virtual void PreProcess();
  virtual void PostProcess(void* leftmost) { (void)leftmost; }
  // The output event made, or null.
  virtual TSweepEvent* OutputEvent(OutputEventArgs& args) = 0;
  virtual TMapGlobStrg* MapStrg() { return nullptr; }
  virtual const char* GetClassName() = 0;
  virtual int GetSILabel(TSortedRegData* region, char* buffer, std::size_t length);
  virtual void* MergeRegionData(void* kept, void* absorbed);
  virtual void Reset() {}

  // Counts regions only in the passes that keep them.
  virtual bool KeepsRegions() const { return false; }
  virtual long RegionCount() const { return 0; }

  TRegionMethods* fNextPass = nullptr;

 protected:
  TPlanarMap* fOutputMap = nullptr;
};

// The base of every pass that keeps a region list.
class TCommRegMethods : public TRegionMethods {
 public:
  TCommRegMethods(unsigned classId, TAllocator* owner, TMapGlobStrg* storage, TPlnrColorMethods* colors);

  static unsigned BaseClassID();
  unsigned ClassID() const { return fClassId; }

  void Delete() override;
  void Delete(TSortedRegData* region);
  TMapGlobStrg* MapStrg() override { return fStorage; }
  bool KeepsRegions() const override { return true; }
  long RegionCount() const override { return fCount; }

  // Hands the region list and count over and forgets them.
  TSortedRegData* TakeRegionList(long& count);
  // Once per map: clear regions at the head get 0, then every change of colour the next number.
  void ComputeZNums();
  void ZeroZNums();
  bool IsClear(void* colour) const;

  TSortedRegData* NewRegion(void* colour);
  TSortedRegData* Regions() const { return fRegions; }
  void SetRegions(TSortedRegData* head, long count) { fRegions = head; fCount = count; }
  TSortedRegData* OutsideRegion() const { return fOutside; }
  TPlnrColorMethods* ColorMethods() const { return fColors; }
  bool ZNumsComputed() const { return fZNumsComputed; }

 protected:
  unsigned fClassId;
  TAllocator* fOwner;
  TMapGlobStrg* fStorage;
  TSortedRegData* fRegions = nullptr;
  long fCount = 0;
  TSortedRegData* fOutside = nullptr;
  TPlnrColorMethods* fColors;
  bool fZNumsComputed = false;
};

// Union-find over the intervals of a sweep: tells a pass when a region of its output is complete.
struct TRegionTrkr {
  void* value;  // the region datum of a root, else the parent tracker
  uint16_t root;
  int16_t refs;

  TRegionTrkr* Parent() const { return static_cast<TRegionTrkr*>(value); }
  TRegionTrkr* GetRegionRep();
  // Frees unreferenced non-root trackers from here up; returns the first one kept.
  TRegionTrkr* FreeToRefdNode(TAllocator* allocator);
  // Hangs every tracker on the path from here directly from the root, freeing those left without
  // references; returns the root.
  TRegionTrkr* PathCompression(TAllocator* allocator);
};

class TRegTrkrMethods {
 public:
  explicit TRegTrkrMethods(TAllocator* allocator);
  virtual ~TRegTrkrMethods() = default;

  // A new root tracker with no references.
  virtual TRegionTrkr* NewSI(void* datum);
  void New(TRegionTrkr** slot, void* datum);
  void Remove(TRegionTrkr** slot, TRegionTrkr*& out);
  void Remove2(TRegionTrkr** slot, TRegionTrkr*& out);
  // Unites the regions of two neighbouring intervals into the left one.
  void Merge(TRegionTrkr* left, TRegionTrkr* right, TRegionMethods* pass);
  // The region datum when this was the region's last reference, else null.
  void* End(TRegionTrkr* tracker);
  // One event's update; returns the datum of a region completed here, or null.
  void* RegionTrckrUpdate(TRegionMethods* pass, unsigned mask, TRegionTrkr* left, TRegionTrkr* botMid,
                          TRegionTrkr* right, TRegionTrkr** topMid, TRegionTrkr** topRight, void* datum);
  TAllocator* Pool() const { return fPool; }

 private:
  void Store(TRegionTrkr** slot, TRegionTrkr* tracker);

  TAllocator* fPool;
};

// "In/out det.": turns the runs of one object into a map of an inside and an outside region by
// the object's winding rule.
class TUnionMethods : public TCommRegMethods {
 public:
  TUnionMethods(TAllocator* owner, TMapGlobStrg* storage, void* inside, void* outside, int fillRule,
                class TPlnrGeometry* geometry, TPlnrColorMethods* colors);
  TUnionMethods(TAllocator* owner, TMapGlobStrg* storage, struct PlnrObjectStrg* object,
                class TPlnrGeometry* geometry, TPlnrColorMethods* colors);

  static unsigned ClassID();

  bool AreRegionsShared() override { return true; }
  void FillInLeftMostItvl(void** datum) override;
  TSweepEvent* OutputEvent(OutputEventArgs& args) override;
  void PostProcess(void* leftmost) override;
  const char* GetClassName() override { return "In/out det."; }

  TSortedRegData* GetWNRegion(intptr_t winding);
  TSortedRegData* Inside() const { return fInside; }

 private:
  void Init(void* inside, void* outside, int fillRule);

  TSortedRegData* fInside = nullptr;
  int fFillRule = 1;
  class TPlnrGeometry* fGeometry;
};
