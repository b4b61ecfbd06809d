/*
 * Merges the event lists of one or two maps with the crossings found on the way into one ordered
 * stream for the edge dictionary. Sweep builds the dictionary in temporary zones and runs DoSweep,
 * which calls GetNextEvent until it returns null. GetNextEvent chooses between fCurrent, the input
 * event that AdvanceInputEvent has prepared, and the crossing the dictionary offers, asking afresh
 * each time because handling an event may change the queue. A map with a successor gives up its
 * events as they are taken and forgets its list at the end, whether the sweep finishes or throws.
 */
#include "xplat/libs/planarmap/src/planarmap/pm/map_sweeper.h"

#include <new>

#include "xplat/libs/planarmap/src/planarmap/pm/edge_dict.h"
#include "xplat/libs/planarmap/src/planarmap/pm/planar_map.h"
#include "xplat/libs/planarmap/src/planarmap/pm/pm_progress.h"
#include "xplat/libs/planarmap/src/planarmap/pm/region_methods.h"
#include "xplat/libs/planarmap/src/planarmap/pm/sweep_event.h"
#include "xplat/libs/planarmap/src/planarmap/pm/y_run.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/btree.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/zone_allocator.h"

thread_local long gEvCount = 0;
thread_local unsigned gOutMapLowNumber = 0;
thread_local unsigned gOutMapHighNumber = 0;

void TMapSweeper::InitDebugCounter() { gEvCount = 0; }

void TMapSweeper::PrintMapInfo(TPlanarMap* first, TPlanarMap* second, TRegionMethods* passes) {
  uint8_t index = 0;
  // The index also advances past passes without an output map, so fPassIndex is the position in
  // the chain, not a count of outputs.
  for (TRegionMethods* pass = passes; pass; pass = pass->fNextPass, ++index) {
    TPlanarMap* out = pass->OutputMap();
    if (!out) continue;
    if (second) {
      // A merge lies one level above its deeper source and spans both z ranges: depths 2 and 5
      // give 6. With a single source, depth and range are copied unchanged.
      out->fDepth = uint8_t((first->fDepth > second->fDepth ? first->fDepth : second->fDepth) + 1);
      out->fLowestZ = first->fLowestZ < second->fLowestZ ? first->fLowestZ : second->fLowestZ;
      out->fHighestZ = first->fHighestZ > second->fHighestZ ? first->fHighestZ : second->fHighestZ;
    } else {
      out->fDepth = first->fDepth;
      out->fLowestZ = first->fLowestZ;
      out->fHighestZ = first->fHighestZ;
    }
    out->fFirstSource = first;
    out->fSecondSource = second;
    out->fPassIndex = index;
  }
  TPlanarMap* shown = (passes && passes->OutputMap()) ? passes->OutputMap() : first;
  gOutMapLowNumber = shown->fLowestZ;
  gOutMapHighNumber = shown->fHighestZ;
}

TMapSweeper::TMapSweeper(TPlanarizer* planarizer, TPlanarMap* first, TPlanarMap* second, TRegionMethods* passes,
                         TEdgeDict* dict)
    : fPlanarizer(planarizer), fFirst(first), fSecond(second), fPasses(passes), fDict(dict) {
  fNext[0] = first->GetEventList();
  fNext[1] = second ? second->GetEventList() : nullptr;
  // Fills fCurrent up front, since GetNextEvent expects the next input event to be waiting there.
  AdvanceInputEvent();
}

void TMapSweeper::Sweep(TPlanarizer* planarizer, TAllocator* allocator, TPlanarMap* first, TPlanarMap* second,
                        TRegionMethods* passes, unsigned degenerateCheck) {
  PrintMapInfo(first, second, passes);
  first->fInputIndex = 0;
  if (second) second->fInputIndex = 1;
  TZoneAllocator sweepZone(allocator, 1024, 2);  // 64-bit records need more than 256 bytes
  TZoneAllocator treeZone(allocator, allocator->GetBlockSize(), BTree::RequiredAlignment());
  if (second) {
    SSAssert((first->fFlags & TPlanarMap::kWrittenBySweep) && (second->fFlags & TPlanarMap::kWrittenBySweep),
             "merged maps must be written by a sweep");
  }
  for (TRegionMethods* pass = passes; pass; pass = pass->fNextPass) pass->ComputeEventTVals();
  // The dictionary is placed in the sweep zone and never deleted on its own; its memory goes when
  // that zone does.
  auto* dict = new (&sweepZone)
      TEdgeDict(first->Factory(), &treeZone, &sweepZone, passes, first, second, degenerateCheck);
  TMapSweeper sweeper(planarizer, first, second, passes, dict);
  try {
    sweeper.DoSweep();
  } catch (...) {
    // Events of a consumed map may already belong to the output: the map must not free them.
    if (first->fSuccessor) first->ForgetEvents();
    if (second && second->fSuccessor) second->ForgetEvents();
    throw;
  }
  if (first->fSuccessor) first->ForgetEvents();
  if (second && second->fSuccessor) second->ForgetEvents();
  // Both zones give their blocks back when they go out of scope, also when an exception passes.
}

void TMapSweeper::AdvanceInputEvent() {
  TSweepEvent* a = fNext[0];
  TSweepEvent* b = fNext[1];
  if (a && b) {
    const int c = TSweepEvent::CompareY(a, b, fFirst->Factory());
    if (c > 0) {
      fNext[1] = b->Next();
      fCurrent = b;
      // Both origin bits are cleared before one is set, because the event may still carry marks
      // from an earlier sweep.
      b->flags = uint16_t((b->flags & ~0x60u) | TSweepEvent::kFromSecondMap);
    } else if (c < 0) {
      fNext[0] = a->Next();
      fCurrent = a;
      a->flags = uint16_t((a->flags & ~0x60u) | TSweepEvent::kFromFirstMap);
    } else {
      // Events that compare equal are delivered as one: the first map's event carries both origin
      // bits and reaches its twin through next. Both lists must be advanced before that link is
      // overwritten, or the rest of the first list would be lost.
      fNext[0] = a->Next();
      fNext[1] = b->Next();
      fCurrent = a;
      a->flags |= TSweepEvent::kFromFirstMap | TSweepEvent::kFromSecondMap;
      a->next = b;
    }
  } else if (a) {
    fNext[0] = a->Next();
    fCurrent = a;
    a->flags = uint16_t((a->flags & ~0x60u) | TSweepEvent::kFromFirstMap);
  } else if (b) {
    fNext[1] = b->Next();
    fCurrent = b;
    b->flags = uint16_t((b->flags & ~0x60u) | TSweepEvent::kFromSecondMap);
  } else {
    fCurrent = nullptr;
  }
  // An event of a consumed map leaves its list now: its link may be taken by the output map.
  if (fCurrent && !(fCurrent->flags & TSweepEvent::kFromSecondMap) && fFirst->fSuccessor) {
    if ((fCurrent->flags & 0x60u) != 0x60u) fCurrent->next = nullptr;
  }
  // Requires the second map's bit alone: in a coinciding pair fCurrent belongs to the first map,
  // and its next must keep pointing to the twin.
  if (fCurrent && (fCurrent->flags & 0x60u) == TSweepEvent::kFromSecondMap && fSecond->fSuccessor) {
    fCurrent->next = nullptr;
  }
}

TSweepEvent* TMapSweeper::GetNextEvent() {
  TYRunFactory* factory = fFirst->Factory();
  for (;;) {
    TSweepEvent* input = fCurrent;
    TSweepEvent* queued = fDict->GetIntersectEvent();
    if (!input && !queued) return nullptr;
    // The input event wins only when strictly earlier. On a tie the crossing goes first and the
    // input event stays in fCurrent for a later call.
    if (!queued || (input && TSweepEvent::CompareY(input, queued, factory) < 0)) {
      // The mask matches exactly when two edges end here and none starts. Neither run continues
      // above this vertex, so a queued crossing that has one of them as a top edge is dropped
      // before the vertex is handled.
      if (queued && !input->IsIntersection() &&
          (input->flags & TSweepEvent::kEdgeMask) == (TSweepEvent::kBotLeft | TSweepEvent::kBotRight)) {
        TYRun* r = input->Run();
        TYRun* n = r->fNext;
        TYRun* upper[2] = {queued->TopLeftEdge(), queued->TopRghtEdge()};
        for (TYRun* u : upper) {
          if (u && (u == r || u == n)) {
            fDict->DropIntersectEvent(queued);
            break;
          }
        }
      }
      AdvanceInputEvent();
      return input;
    }
    return fDict->RemoveIntersectEvent();
  }
}

void TMapSweeper::DoSweep() {
  try {
    for (TRegionMethods* pass = fPasses; pass; pass = pass->fNextPass) pass->PreProcess();
    fDict->PreProcess();
    TPMProgress* progress = TPMProgress::Of(fPlanarizer);
    for (;;) {
      ++gEvCount;
      TSweepEvent* event = GetNextEvent();
      if (!event) break;
      // Read before InputEvent, which is handed the event and may change it or pass it on.
      const bool intersection = event->IsIntersection();
      fDict->InputEvent(event);
      if (!intersection && progress && progress->interval > 0) {
        ++progress->counter;
        // Only input events count towards progress, not crossings. The remainder carries over:
        // with an interval of 4, a counter reaching 4 reports once and returns to 0, while one
        // already at 9 reports twice and keeps 1.
        while (progress->counter >= progress->interval) {
          progress->DoProgress();
          progress->counter -= progress->interval;
        }
      }
    }
    fDict->PostProcess();
  } catch (const CSSException& e) {
    throw CSSException(e.Type(), e.Text());
  }
}
