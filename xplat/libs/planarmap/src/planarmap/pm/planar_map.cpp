/*
 * Keeps a map's vertices as one singly linked list of sweep events with a head, a tail and a
 * count. For an input map, end-point events are pushed on the front in any order and sorted when
 * the list is first asked for. For an output map, a sweep appends events at the tail, so the tail
 * must stay exact. Events come from the storage object and go back to it, which is why that object
 * must outlive the list.
 */
#include "xplat/libs/planarmap/src/planarmap/pm/planar_map.h"

#include <new>

#include "xplat/libs/planarmap/src/planarmap/pm/map_glob_strg.h"
#include "xplat/libs/planarmap/src/planarmap/pm/region_methods.h"
#include "xplat/libs/planarmap/src/planarmap/pm/sweep_event.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/allocator.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/pool_allocator.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"

TPlanarMap::TPlanarMap(TMapGlobStrg* storage, TYRunFactory* factory, TRegionMethods* regionMethods)
    : fStorage(storage), fFactory(factory), fRegionMethods(regionMethods) {
  if (fRegionMethods) fRegionMethods->SetOutputMap(this);
}

void TPlanarMap::NewEndPointEvent(TYRun* run) {
  auto* event = new (fStorage->Events()) TSweepEvent(run);
  event->next = fHead;
  fHead = event;
  if (!fTail) fTail = event;
  // The new event sits at the head whatever its position, so the next GetEventList must sort
  // again.
  fFlags &= uint16_t(~(kSorted | kWrittenBySweep));
  ++fEventCount;
}

namespace {

int CompareEvents(TLinkedList* a, TLinkedList* b, void* factory) {
  return TSweepEvent::CompareY(static_cast<TSweepEvent*>(a), static_cast<TSweepEvent*>(b),
                               static_cast<TYRunFactory*>(factory));
}

}  // namespace

TSweepEvent* TPlanarMap::GetEventList() {
  if (!(fFlags & kSorted)) {
    if (fHead) {
      fHead = static_cast<TSweepEvent*>(fHead->SortList(CompareEvents, fFactory));
      // Sorting relinks the events, so the old tail may now be anywhere; MakeOuptutEv would cut
      // the list short if it appended there.
      fTail = fHead;
      while (fTail->next) fTail = fTail->Next();
    }
    fFlags |= kSorted;
  }
  return fHead;
}

TSweepEvent* TPlanarMap::MakeOuptutEv(TSweepEvent* input, uint16_t edgeMask, unsigned& takeOver) {
  TSweepEvent* event;
  if (takeOver == 0) {
    event = input;
    // Only the edge bits are replaced; the other flags of the reused event stay.
    event->flags = uint16_t((event->flags & ~TSweepEvent::kEdgeMask) | (edgeMask & TSweepEvent::kEdgeMask));
    takeOver = 1;
  } else {
    event = new (fStorage->Events()) TSweepEvent(*input, edgeMask, fStorage);
  }
  // A reused event still carries its link in the input list, so a sweep walking that list must
  // have read next before this call.
  event->next = nullptr;
  event->upLeft = event->upRight = nullptr;
  if (fTail) fTail->next = event;
  else fHead = event;
  fTail = event;
  ++fEventCount;
  return event;
}

void TPlanarMap::PreProcess() { SSAssert(fSuccessor != this, "map is its own successor"); }

void TPlanarMap::FreeEvents() {
  TSweepEvent* event = fHead;
  while (event) {
    TSweepEvent* next = event->Next();
    event->Delete(fStorage);
    event = next;
  }
  fHead = fTail = nullptr;
  fEventCount = 0;
}

void TPlanarMap::Delete(TAllocator* allocator) {
  // The region pass goes first, while the events and the storage are still there. With a null
  // allocator the map is destroyed but its memory is left to its owner.
  if (fRegionMethods) fRegionMethods->Delete();
  fRegionMethods = nullptr;
  FreeEvents();
  this->~TPlanarMap();
  if (allocator) allocator->Free(this);
}

long TPlanarMap::NRegions() const {
  SSAssert(fRegionMethods != nullptr && fRegionMethods->KeepsRegions(), "map without a region pass");
  return fRegionMethods->RegionCount();
}

// Looks at neighbouring pairs e, f. If e is an end point whose two upper edges both lead to
// intersection f at the same place, f loses its bottom bits. Should f still have a top edge, it
// replaces the pair and the count falls by 1; otherwise both go and it falls by 2. previous is
// left alone after a cut, so the survivor is tested against its new neighbour.
void TPlanarMap::RemoveDots() {
  TSweepEvent* previous = nullptr;  // the event before e
  TSweepEvent* e = fHead;
  while (e && e->next) {
    TSweepEvent* f = e->Next();
    const bool oneIntersection = e->IsIntersection() != f->IsIntersection();
    if (!oneIntersection || e->upLeft != f || e->upRight != f ||
        TSweepEvent::RatCompareY(e, f, fFactory) != 0) {
      previous = e;
      e = f;
      continue;
    }
    // A loop of two zero-length edges from e up to f: cut it.
    TSweepEvent* intersection = e->IsIntersection() ? e : f;
    TSweepEvent* endPoint = e->IsIntersection() ? f : e;
    if (intersection == e) {
      e->flags &= uint16_t(~(TSweepEvent::kTopLeft | TSweepEvent::kTopRight));
      e->upLeft = e->upRight = nullptr;
    } else {
      f->flags &= uint16_t(~(TSweepEvent::kBotLeft | TSweepEvent::kBotRight));
    }
    const bool dropIntersection = (intersection->flags & TSweepEvent::kEdgeMask) == 0;
    TSweepEvent* after = f->Next();
    // The pair is replaced by the intersection event when it keeps an edge, else by nothing.
    TSweepEvent* replacement = dropIntersection ? nullptr : intersection;
    TSweepEvent* first = replacement ? replacement : after;
    if (previous) previous->next = first;
    else fHead = static_cast<TSweepEvent*>(first);
    if (replacement) replacement->next = after;
    // With nothing after the pair, the tail is the survivor or the event before; it becomes null
    // when the list has emptied.
    if (!after) fTail = replacement ? replacement : previous;
    endPoint->Delete(fStorage);
    --fEventCount;
    if (dropIntersection) {
      intersection->Delete(fStorage);
      --fEventCount;
    }
    // The walk goes on from the event that now follows.
    e = first;
  }
}
