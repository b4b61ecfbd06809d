/*
 * Builds a graph of edges, vertices and region paths from one sweep over a planar map. Init
 * creates the graph and must come before PreProcess, which sets up the sweep's own memory and one
 * atomic region per map region. During the sweep each interval carries the edge on its left, its
 * open edge on the right and a region tracker; OutputEvent rewires these at each event and records
 * a path whenever a boundary cycle closes. PostProcess drops the sweep's memory and leaves the
 * graph in place until Reset.
 */
#include "xplat/libs/planarmap/src/planarmap/pm/walkable_output.h"

#include <new>

#include "xplat/libs/planarmap/src/planarmap/pm/edge_dict.h"
#include "xplat/libs/planarmap/src/planarmap/pm/planar_map.h"
#include "xplat/libs/planarmap/src/planarmap/pm/sweep_event.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/class_id.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/pool_allocator.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/zone_allocator.h"

namespace {

constexpr unsigned kCornerBL = TSweepEvent::kBotLeft;
constexpr unsigned kCornerBR = TSweepEvent::kBotRight;
constexpr unsigned kCornerTR = TSweepEvent::kTopRight;
constexpr unsigned kCornerTL = TSweepEvent::kTopLeft;

}  // namespace

// ---- Intervals ----

void TWOInterval::SetLeftPath(PMEdge* edge) {
  // The old edge may already belong to another interval, so its back pointer is cleared only if it
  // still points here.
  if (leftPath && leftPath->Itvl() == this) leftPath->SetItvl(nullptr);
  leftPath = edge;
  if (edge) edge->SetItvl(this);
}

// Clears the edge's back pointer before the memory returns to the pool. Links from neighbouring
// intervals are not touched, so the caller must redirect them first.
void TWOInterval::Delete(TWalkableOutput* pass) {
  if (leftPath && leftPath->Itvl() == this) leftPath->SetItvl(nullptr);
  pass->FreeInterval(this);
}

// ---- The pass ----

unsigned TWalkableOutput::ClassID() {
  static const unsigned id = NewClassID(1);
  return id;
}

TWalkableOutput::TWalkableOutput() : TCommRegMethods(ClassID(), nullptr, nullptr, nullptr) {}

void TWalkableOutput::Init(TAllocator* parent, TAllocator* zoneAllocator, TMapGlobStrg* storage,
                           TSortedRegData* regions, TPlanarMap* map, TYRunFactory* factory, double inverseScale) {
  if (fZone) Reset();
  fParent = parent;
  fZoneAllocator = zoneAllocator;
  fStorage = storage;
  fRegionList = regions;
  fMap = map;
  fFactory = factory;
  fRegionCount = 0;
  fOutsideAR = nullptr;
  fZone = new (zoneAllocator) TZoneAllocator(parent, 256, 2);
  fGraph = new (fZone) TPMOutputInternal(storage, factory, parent, fZone, inverseScale);
}

// The sweep zone is still set here only if a sweep began and PostProcess did not run. Both zones
// were allocated from fZoneAllocator and go back to it.
void TWalkableOutput::Reset() {
  if (fSweepZone) {
    fSweepZone->Delete(fZoneAllocator);
    fSweepZone = nullptr;
  }
  if (fGraph) {
    // The graph was placed inside fZone, so its destructor is called by hand, and before the zone
    // is deleted.
    fGraph->~TPMOutputInternal();
    fGraph = nullptr;
  }
  if (fZone) {
    fZone->Delete(fZoneAllocator);
    fZone = nullptr;
  }
  fIntervals = nullptr;
  fTrackers = nullptr;
  fOutsideAR = nullptr;
}

void TWalkableOutput::Delete() { SSRaiseError(kSSUnimplemented); }

void* TWalkableOutput::MergeRegionData(void*, void* absorbed) { return absorbed; }

void TWalkableOutput::PreProcess() {
  // Intervals and trackers live in a zone apart from the graph's, so PostProcess can drop them all
  // at once without touching the graph.
  fSweepZone = new (fZoneAllocator) TZoneAllocator(fParent, 256, 2);
  fIntervals = new (fSweepZone) TPoolAllocator(fSweepZone, sizeof(TWOInterval));
  fTrackers = new (fSweepZone) TRegTrkrMethods(new (fSweepZone) TPoolAllocator(fSweepZone, sizeof(TRegionTrkr)));
  MakeAtomicRegions();
  fGraph->SetUpAllocators();
}

void TWalkableOutput::MakeAtomicRegions() {
  for (TSortedRegData* region = fRegionList; region; region = region->Next()) {
    PMAtomicRegion* atomic = fGraph->NewRegion(region);
    // The first region in the list is taken as the outside, in which the leftmost interval starts.
    if (!fOutsideAR) fOutsideAR = atomic;
    ++fRegionCount;
  }
  // Events keep their map regions: the atomic region is reached through the region's word for as
  // long as the sweep runs, so the map itself stays fit for later merges.
  fRegionList = nullptr;
}

PMAtomicRegion* TWalkableOutput::EventRegion(TSweepEvent* event) {
  auto* region = static_cast<TSortedRegData*>(event->region);
  return region ? reinterpret_cast<PMAtomicRegion*>(region->word) : nullptr;
}

TWOInterval* TWalkableOutput::NewInterval() { return new (fIntervals->Alloc()) TWOInterval(); }

void TWalkableOutput::FreeInterval(TWOInterval* interval) { fIntervals->Free(interval); }

// Nothing lies left of this interval, so its left path and link stay null, and its open edge is
// null until a minimum sets it.
void TWalkableOutput::FillInLeftMostItvl(void** datum) {
  TWOInterval* interval = NewInterval();
  fTrackers->New(&interval->tracker, fOutsideAR);
  *datum = interval;
}

void TWalkableOutput::PostProcess(void*) {
  fSweepZone->Delete(fZoneAllocator);
  fSweepZone = nullptr;
  fIntervals = nullptr;
  fTrackers = nullptr;
  // The regions' words held the links to their atomic regions; the map needs its z-numbers back.
  if (auto* methods = dynamic_cast<TCommRegMethods*>(fMap ? fMap->RegionMethods() : nullptr)) {
    methods->ZeroZNums();
    methods->ComputeZNums();
  }
}

// An edge's datum is the interval on its right, so this gives the interval beyond the next edge,
// or null if there is no next edge.
TWOInterval* TWalkableOutput::GetItvlToRight(TActiveEdge* edge) {
  return edge && edge->right ? static_cast<TWOInterval*>(edge->right->data) : nullptr;
}

// A closed cycle belongs to no interval any more; with the back pointer cleared, a later
// UpdateItvl on this edge does nothing.
void TWalkableOutput::CompletedPath(PMEdge* edge, PMAtomicRegion* region) {
  if (edge->Itvl()) edge->SetItvl(nullptr);
  new (fGraph) PMRegionPath(edge, region, fGraph);
}

// If the owner has a link, edge must not be null, since its twin is read.
void TWalkableOutput::UpdateItvl(PMEdge* old, PMEdge* edge) {
  TWOInterval* owner = old->Itvl();
  if (!owner) return;
  owner->SetLeftPath(edge);
  if (owner->link) owner->link->openEdge = edge->Twin();
}

// Works in a fixed order: build or join the edges, rewire the intervals, update the trackers,
// record closed paths, then free intervals that ended. The result is always null because the
// output goes into the graph, not into a map.
TSweepEvent* TWalkableOutput::OutputEvent(OutputEventArgs& args) {
  TSweepEvent* event = args.event;
  const unsigned mask = event->flags & TSweepEvent::kEdgeMask;
  const bool bl = mask & kCornerBL, br = mask & kCornerBR, tr = mask & kCornerTR, tl = mask & kCornerTL;
  auto* L = static_cast<TWOInterval*>(args.leftData);
  auto* D1 = static_cast<TWOInterval*>(args.e1Data);
  auto* D2 = static_cast<TWOInterval*>(args.e2Data);
  // Below the event: the interval closing between two bottom edges, and the one right of the event.
  TWOInterval* middleBelow = (bl && br) ? D1 : nullptr;
  TWOInterval* rightBelow = br ? D2 : bl ? D1 : nullptr;
  SSAssert(L && (!bl || D1) && (!br || D2), "walkable output: interval without datum");
  // Saved now because the maximum branch below clears this interval's left path, while the path is
  // recorded only after the trackers are updated.
  PMEdge* closingPath = middleBelow ? middleBelow->leftPath : nullptr;

  // The arriving (downward) halves of the top edges.
  PMEdge* tlEdge = nullptr;
  PMEdge* trEdge = nullptr;
  if (event->IsIntersection()) {
    PMEdge* arrivingBL = bl ? L->openEdge : nullptr;
    PMEdge* arrivingBR = br ? D2->leftPath->Twin() : nullptr;
    if (tl) tlEdge = PMEdge::MakeEdgePair(nullptr, fGraph);
    if (tr) trEdge = PMEdge::MakeEdgePair(nullptr, fGraph);
    // The corners are passed in turn round the event, from bottom right over bottom left and top
    // left to top right, with null for a missing one.
    MakeVertex(arrivingBR, arrivingBL, tlEdge, trEdge, event);
  } else if (mask == (kCornerTL | kCornerTR)) {
    // A turning point, not a vertex: the two top edges are one edge through it.
    PMEdge* pair = PMEdge::MakeEdgePair(event, fGraph);
    pair->flags |= PMEdge::kAgainstRun;
    tlEdge = pair;
    trEdge = pair->Twin();
  } else if (mask == (kCornerBL | kCornerBR)) {
    // Both are the same edge when the boundary met no vertex: a minimum gives its middle interval
    // one pair for both sides, so a plain circle arrives here at its maximum. There is no second
    // edge to merge, and the edge is closed on itself.
    if (D1->leftPath == D1->openEdge) {
      PMEdge* loop = D1->leftPath;
      Join(loop, loop->Twin());
      Join(loop->Twin(), loop);
    } else {
      PMEdge* leftPath = D1->leftPath;
      // D1 lets go of the edge first, so that UpdateItvl can hand it to the interval that owned
      // D1's open edge.
      D1->SetLeftPath(nullptr);
      UpdateItvl(D1->openEdge, leftPath);
      // Read only after UpdateItvl, which may have given L a new open edge.
      PMEdge* through = L->openEdge;
      through->MergeWith(D2->leftPath, fGraph);
      // The absorbed half-edge is gone; the edge through the maximum stands for it.
      D2->leftPath = through;
    }
  } else {
    SSRaiseError(kSSAssertionFailure);
  }

  TWOInterval* M = nullptr;
  TWOInterval* R = nullptr;
  bool sidesMeet = false;
  PMAtomicRegion* rootRegion = nullptr;
  if (tl || tr) {
    if (bl || br) {
      // The interval right of the event lives on above it; only its left path and link change, and
      // a new interval is put between if there are two top edges.
      R = rightBelow;
      PMEdge* first = tl ? tlEdge : trEdge;
      if (tl && tr) {
        M = NewInterval();
        M->SetLeftPath(tlEdge);
        M->openEdge = trEdge->Twin();
        M->link = L;
        R->link = M;
      } else {
        R->link = L;
      }
      L->openEdge = first->Twin();
      R->SetLeftPath(tr ? trEdge : tlEdge);
    } else {
      M = NewInterval();
      M->SetLeftPath(tlEdge);
      M->openEdge = trEdge->Twin();
      M->link = L;
      R = NewInterval();
      R->SetLeftPath(trEdge);
      // R takes over L's right side, so L's open edge must be copied before it is replaced below.
      R->openEdge = L->openEdge;
      R->link = M;
      L->openEdge = tlEdge->Twin();
      if (TWOInterval* beyond = GetItvlToRight(args.e1)) beyond->link = R;
    }
  } else {
    if (L->tracker && rightBelow->tracker) {
      // Compared before the trackers are changed below. If both sides already belong to one
      // region, joining them above the event closes a cycle of that region, as the outside does
      // round a finished circle.
      TRegionTrkr* root = L->tracker->GetRegionRep();
      sidesMeet = root == rightBelow->tracker->GetRegionRep();
      rootRegion = static_cast<PMAtomicRegion*>(root->value);
    }
    // L now reaches over the event, so it inherits the right interval's open edge, and the next
    // interval must link to L before the right one is freed.
    L->openEdge = rightBelow->openEdge;
    if (TWOInterval* beyond = GetItvlToRight(br ? args.e2 : args.e1)) beyond->link = L;
  }

  TRegionTrkr* botMid = nullptr;
  TRegionTrkr* right = nullptr;
  if (D1) fTrackers->Remove2(&D1->tracker, botMid);
  if (D2) fTrackers->Remove2(&D2->tracker, right);
  TRegionTrkr* unusedMid = nullptr;
  TRegionTrkr* unusedRight = nullptr;
  // The middle slot belongs to the interval just right of the top left edge, which is R when there
  // is no top right edge. The dummies stand in for absent intervals and must stay null.
  TRegionTrkr** topMid = (tl && tr) ? &M->tracker : tl ? &R->tracker : &unusedMid;
  TRegionTrkr** topRight = tr ? &R->tracker : &unusedRight;
  void* completed =
      fTrackers->RegionTrckrUpdate(this, mask, L->tracker, botMid, right, topMid, topRight, EventRegion(event));
  SSAssert(unusedMid == nullptr && unusedRight == nullptr, "tracker slot left over");
  if (completed) CompletedPath(closingPath, static_cast<PMAtomicRegion*>(completed));
  // After a maximum this left path is the merged edge, which replaced the absorbed one above.
  if (sidesMeet) CompletedPath(rightBelow->leftPath, rootRegion);

  args.first = tl;
  args.second = tr;
  // Each top edge gets the interval on its right as datum, e2Data for the left edge and e1Data for
  // the right one.
  args.e2Data = tl ? (tr ? M : R) : nullptr;
  args.e1Data = tr ? R : nullptr;
  // Freed last, since the steps above still read their paths and trackers. The right interval goes
  // only when no top edge is left, for otherwise it lives on as R.
  if (middleBelow) middleBelow->Delete(this);
  if (!tl && !tr) rightBelow->Delete(this);
  return nullptr;
}
