/*
 * Collects the engine maps of entered objects, merges them into one output map and lists its
 * regions with their boundary paths. AppendMap stacks the maps, Flatten merges the stack into
 * fOutput and fills fRegionList, and StartAREnumeration followed by AdvanceAR then steps through
 * that list for GetARColor and GetARPaths. The regions are deleted through the region methods of
 * fOutput, so they have to go before that map is replaced or deleted. Failures in Flatten,
 * GetARPaths and Delete are caught and recorded in the planarizer, and later calls test its error
 * code first.
 */
#include "xplat/libs/planarmap/src/planarmap/pmapi/plnr_map.h"

#include <new>

#include "xplat/libs/planarmap/src/planarmap/pm/map_sweeper.h"
#include "xplat/libs/planarmap/src/planarmap/pm/output_reg_methods.h"
#include "xplat/libs/planarmap/src/planarmap/pm/planar_map.h"
#include "xplat/libs/planarmap/src/planarmap/pm/sorted_region_methods.h"
#include "xplat/libs/planarmap/src/planarmap/pm/y_run_factory.h"
#include "xplat/libs/planarmap/src/planarmap/pm/region_methods.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/planarizer.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/plnr_color_methods.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/pool_allocator.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/zone_allocator.h"

long MapSize(const TPlanarMap* map) { return map ? map->EventCount() : 0; }

// The pool hands out blocks of one size, so an object larger than a block would write past its
// end; hence the check.
void* TPlnrMap::operator new(std::size_t size, TPlanarizer* planarizer) {
  SSAssert(size <= planarizer->PlnrMapPool()->GetBlockSize(), "planar-map object size");
  return planarizer->PlnrMapPool()->Alloc();
}

// The language calls this form only when a constructor throws inside new; normal deletion goes
// through Delete, which frees the block itself.
void TPlnrMap::operator delete(void* p, TPlanarizer* planarizer) {
  planarizer->PlnrMapPool()->Free(p);
}

TPlnrMap::TPlnrMap(TPlanarizer* planarizer, TPlnrColorMethods* methods, TPlanarMap* output)
    : fPlanarizer(planarizer), fColors(methods), fOutput(output) {
  // The zone object comes from the zone pool and has to go back there, as Delete does; its
  // contents are drawn from the block pool.
  fZone = new (planarizer->ZonePool()) TZoneAllocator(planarizer->BlockPool(), 256, 2);
}

TPlnrMap::TPlnrMap(TPlanarizer* planarizer, TPlnrColorMethods* methods, void* colour)
    : TPlnrMap(planarizer, methods, static_cast<TPlanarMap*>(nullptr)) {
  fOutput = planarizer->NewUniformMap(colour, methods);
}

void TPlnrMap::Delete() {
  // Kept in a local because it is still needed after the destructor has run.
  TPlanarizer* planarizer = fPlanarizer;
  try {
    for (int i = 0; i < fStackCount; ++i) planarizer->DeleteMap(fStack[i]);
    fStackCount = 0;
    if (fOutput) {
      // The regions go first, since the methods that delete them are reached through the output
      // map.
      auto* methods = static_cast<TCommRegMethods*>(fOutput->RegionMethods());
      while (fRegionList) {
        TSortedRegData* region = fRegionList;
        fRegionList = region->Next();
        if (methods) methods->Delete(region);
      }
      planarizer->DeleteMap(fOutput);
      fOutput = nullptr;
    }
    if (fClientBuffer && planarizer->ReleaseProc()) planarizer->ReleaseProc()(fClientBuffer, planarizer->RefCon());
    fClientBuffer = nullptr;
    if (fColors) fColors->DeleteAll();
    if (fOutputMethods) fOutputMethods->Reset();
    ResetWalkableOutput();
    // The zone goes after the output methods are reset, because they were allocated in it.
    fZone->Delete(planarizer->ZonePool());
  } catch (const CSSException& e) {
    planarizer->FailWith(e);
  } catch (...) {
    planarizer->FailWithUnknown();
  }
  // Standing outside the try block, these two steps run even when the cleanup above has failed.
  this->~TPlnrMap();
  planarizer->PlnrMapPool()->Free(this);
}

TPlanarMap* TPlnrMap::TakeOutput() {
  TPlanarMap* output = fOutput;
  fOutput = nullptr;
  return output;
}

void TPlnrMap::AppendMap(TPlanarMap* map) {
  if (!map) return;
  // With 32 maps waiting, slots 30 and 31 are merged into slot 30, and the new map takes slot 31.
  if (fStackCount == kMaxPending) {
    fStack[fStackCount - 2] = fPlanarizer->MergeMapsInt(fStack[fStackCount - 2], 1, fStack[fStackCount - 1], 1, fColors);
    fStack[--fStackCount] = nullptr;
  }
  fStack[fStackCount++] = map;
  int top = fStackCount - 1;
  // Merging similar sizes keeps large maps from being swept again for every small one. Over a map
  // of 50 events, a new one of 40 merges, as 56.56 >= 50, while one of 30 waits, as 42.42 < 50. A
  // merged map is then tested against the next one down.
  while (top > 0 && double(float(MapSize(fStack[top]))) * 1.414 >= double(float(MapSize(fStack[top - 1])))) {
    fStack[top - 1] = fPlanarizer->MergeMapsInt(fStack[top - 1], 1, fStack[top], 1, fColors);
    fStack[top] = nullptr;
    --top;
  }
  fStackCount = int16_t(top + 1);
}

void TPlnrMap::MergeInToOut() {
  if (fStackCount == 0) return;
  // Working from the top down keeps the layers in order: with three maps, 2 is laid over 1, and
  // the result over 0.
  for (int i = fStackCount - 1; i > 0; --i) {
    fStack[i - 1] = fPlanarizer->MergeMapsInt(fStack[i - 1], 1, fStack[i], 1, fColors);
    fStack[i] = nullptr;
  }
  // The stack lets go of the map before the last merge, so a later Delete can't reach it through
  // the stack as well.
  TPlanarMap* merged = fStack[0];
  fStack[0] = nullptr;
  fStackCount = 0;
  fOutput = fOutput ? fPlanarizer->MergeMapsInt(fOutput, 1, merged, 1, fColors) : merged;
}

namespace {

int SelectClear(TLinkedList* item, void* context) {
  auto* colors = static_cast<TPlnrColorMethods*>(context);
  return colors->IsClear(static_cast<TSortedRegData*>(item)->color) ? 1 : 0;
}

// Slivers recoloured clear while paths were traced have lost their loops: they have no area.
int SelectClearWithoutLoops(TLinkedList* item, void* context) {
  return SelectClear(item, context) && !TOutputRegMethods::Loops(static_cast<TSortedRegData*>(item)) ? 1 : 0;
}

}  // namespace

void TPlnrMap::DeleteRegion(TSortedRegData* region) {
  // The paths go first, while the region they belong to still exists.
  if (fOutputMethods) fOutputMethods->DeleteRegionPaths(region);
  static_cast<TCommRegMethods*>(fOutput->RegionMethods())->Delete(region);
}

// After a failure part of the way through, this returns the count reached so far, so callers must
// look at the planarizer's error code and not rely on the number.
long TPlnrMap::Flatten(unsigned generatePaths, unsigned keepOuter, float threshold, unsigned dropClear,
                       TOutputRegMethods* extra) {
  if (fPlanarizer->ErrorCode() != 0) return 0;
  long count = 0;
  try {
    // Regions of an earlier flattening go first; the merge below lists them afresh.
    if (fRegionList && fOutput) {
      while (fRegionList) {
        TSortedRegData* region = fRegionList;
        fRegionList = region->Next();
        DeleteRegion(region);
      }
    }
    fRegionList = nullptr;
    fStarted = false;
    fCurrentAR = fNextAR = nullptr;
    MergeInToOut();
    if (!fOutput) return 0;
    if (generatePaths) {
      SSAssert(fColors != nullptr, "path generation needs colour methods");
      GeneratePaths(keepOuter, fColors, threshold, 0, extra);
    }
    // Fetched only now because both the merge and GeneratePaths can put a different map in
    // fOutput.
    auto* methods = static_cast<TCommRegMethods*>(fOutput->RegionMethods());
    SSAssert(methods && methods->KeepsRegions(), "output map without regions");
    fRegionList = methods->TakeRegionList(count);
    // The outer region is expected at the head of the list, so taking off the head is enough.
    if (!keepOuter && fRegionList) {
      TSortedRegData* outer = fRegionList;
      fRegionList = outer->Next();
      DeleteRegion(outer);
      --count;
    }
    if (fColors && fRegionList && (dropClear || generatePaths)) {
      TLinkedList* head = nullptr;
      TLinkedList* tail = nullptr;
      // When the outer region is wanted and clear ones are not dropped on request, it is set aside
      // so that the selection below can't remove it, then linked back in front.
      TSortedRegData* kept = keepOuter && !dropClear ? fRegionList : nullptr;
      if (kept) fRegionList = kept->Next();
      fRegionList = static_cast<TSortedRegData*>(
          SeparateSelectedItems(fRegionList, dropClear ? SelectClear : SelectClearWithoutLoops, fColors, head, tail));
      if (kept) {
        kept->next = fRegionList;
        fRegionList = kept;
      }
      while (head) {
        auto* region = static_cast<TSortedRegData*>(head);
        head = head->next;
        DeleteRegion(region);
        --count;
      }
    }
  } catch (const CSSException& e) {
    fPlanarizer->FailWith(e);
  } catch (const std::bad_alloc&) {
    fPlanarizer->Fail(TPlanarizer::kOutOfMemory);
  } catch (...) {
    fPlanarizer->FailWithUnknown();
  }
  return count;
}

void TPlnrMap::SetupForOutput() {
  // Made once per map and reused by later flattenings; its memory belongs to the zone.
  if (!fOutputMethods) fOutputMethods = new (fZone) TOutputRegMethods();
}

void TPlnrMap::GeneratePaths(unsigned enumerateEmpty, TPlnrColorMethods* methods, float threshold,
                             unsigned walkable, TOutputRegMethods* extra) {
  if (!fOutput) return;
  fOutput->fSuccessor = nullptr;
  auto* regions = dynamic_cast<TCommRegMethods*>(fOutput->RegionMethods());
  SSAssert(regions != nullptr, "output map without region methods");
  CheckDegenerateRegions(methods);
  // Neighbours of equal colour survive a merge as separate regions; one more merge with a clear
  // map joins them, so that every region is a maximal area of one colour.
  if (auto* sorted = dynamic_cast<TSortedRegionMethods*>(regions)) {
    // With 10 regions and a threshold of 0.2 the limit is 2, so 3 equal neighbours cause the extra
    // merge and 2 do not. A threshold of 0 merges as soon as there is one.
    if (float(sorted->EqualNeighbourCount()) > threshold * float(sorted->RegionCount())) {
      fOutput = fPlanarizer->EditColorsInt(fOutput, 1, methods, methods ? methods->fClearColor : nullptr, 0);
      // The edit consumed the old map, so the region methods must be fetched again from the new
      // one.
      regions = dynamic_cast<TCommRegMethods*>(fOutput->RegionMethods());
      SSAssert(regions != nullptr, "output map without region methods");
    }
  }
  if (walkable) {
    GenerateWalkable();
    return;
  }
  SetupForOutput();
  // Slivers the degenerate check missed are recoloured clear while their loops are traced; having
  // lost their loops, they are dropped from the list.
  fOutputMethods->Init(fPlanarizer->BlockPool(), fPlanarizer->ZonePool(), fPlanarizer->Storage(),
                       regions->Regions(), fPlanarizer->Factory()->Geometry(), enumerateEmpty, methods, extra);
  TMapSweeper::Sweep(fPlanarizer, fPlanarizer->BlockPool(), fOutput, nullptr, fOutputMethods, 0);
}

void TPlnrMap::StartAREnumeration(unsigned group, int controlPointLimit, unsigned deleteAsYouGo) {
  if (fPlanarizer->ErrorCode() != 0) return;
  // A group of 2 means that the planarizer's option decides.
  if (group == 2) group = (fPlanarizer->OptionFlags() & PlnrOptionalParams::kGroupRegions) ? 1 : 0;
  // Small limits are raised to 18: 5 becomes 18, while -1, 0 and 40 stay as they are.
  if (controlPointLimit >= 1 && controlPointLimit <= 17) controlPointLimit = 18;
  fGroup = uint16_t(group);
  fControlPointLimit = controlPointLimit;
  fDeleteAsYouGo = uint16_t(deleteAsYouGo);
  fCurrentAR = fNextAR = fRegionList;
  fSplitList = nullptr;
  fStarted = false;
}

// Adds to the caller's skipped count and never resets it. With three regions and a count of 0, the
// first three calls answer true with 0, 1 and 2; the fourth answers false and leaves 3.
bool TPlnrMap::AdvanceAR(unsigned& skipped) {
  if (fPlanarizer->ErrorCode() != 0) return false;
  if (!fStarted) {
    fStarted = true;
    fCurrentAR = fRegionList;
  } else {
    if (!fCurrentAR) return false;
    fCurrentAR = fCurrentAR->Next();
    ++skipped;
  }
  if (!fCurrentAR) return false;
  fNextAR = fCurrentAR->Next();
  return true;
}

void* TPlnrMap::GetARColor() const { return fCurrentAR ? fCurrentAR->color : nullptr; }

void TPlnrMap::GetARPaths(PlnrPathProc callback, void* user, int buffered, float scale) {
  if (fPlanarizer->ErrorCode() != 0) return;
  try {
    // A scale of 0 can't be used as a divisor, so it stands for the planarizer's own grid scale.
    EnunPathsIntrnl(fCurrentAR, scale != 0 ? double(scale) : double(fPlanarizer->GridScale()), callback, user,
                    buffered);
  } catch (const CSSException& e) {
    fPlanarizer->FailWith(e);
  } catch (const std::bad_alloc&) {
    // Joining a loop's pieces builds vectors; no exception may leave the library.
    fPlanarizer->Fail(TPlanarizer::kOutOfMemory);
  } catch (...) {
    fPlanarizer->FailWithUnknown();
  }
}

namespace {

// Brings the pieces of a region from grid units back to the units the client entered.
struct RescaledCallback {
  PlnrPathProc callback;
  void* user;
  double factor;

  // Static, so that it fits a plain function pointer; the object travels in the user argument, and
  // the client's own user pointer is put back in the call below.
  static void RescalePaths(void* self, int first, int last, int line, double x0, double y0, double x1, double y1,
                           double x2, double y2, double x3, double y3, PlnrPathEnumData* data) {
    auto* r = static_cast<RescaledCallback*>(self);
    const double k = r->factor;
    r->callback(r->user, first, last, line, x0 * k, y0 * k, x1 * k, y1 * k, x2 * k, y2 * k, x3 * k, y3 * k, data);
  }
};

}  // namespace

void TPlnrMap::EnunPathsIntrnl(TSortedRegData* region, double scale, PlnrPathProc callback, void* user,
                               int buffered) {
  // A region without loops yields no callbacks at all, and neither does a map whose paths were
  // never generated.
  if (!region || !fOutputMethods || !TOutputRegMethods::Loops(region)) return;
  if (scale == 1.0) {
    fOutputMethods->EnumPaths(region, callback, user, buffered);
    return;
  }
  // At a scale of 20 the factor is 0.05, so grid value 50 is reported as 2.5. The wrapper lives on
  // this stack frame and is valid only during the call.
  RescaledCallback rescaled{callback, user, scale == 0 ? 0.0 : 1.0 / scale};
  fOutputMethods->EnumPaths(region, RescaledCallback::RescalePaths, &rescaled, buffered);
}
