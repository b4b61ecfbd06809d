/*
 * Takes paths or client objects, sweeps each into a planar map of its own and merges such maps by
 * colour. Path calls move fState from ready through in-path, moved and drawn back to ready.
 * EndCompoundPath and EnterObj have the y-run factory fill fInputMap with events, and
 * GetInputGeomMap sweeps these into a result map. All objects live in allocators stacked on one
 * base, so DeleteMe can drop everything at once. After the first failure the planarizer stays
 * failed and the drawing and merging calls do nothing.
 */
#include "xplat/libs/planarmap/src/planarmap/pmapi/planarizer.h"

#include <cmath>
#include <new>

#include "xplat/libs/planarmap/src/planarmap/pm/map_glob_strg.h"
#include "xplat/libs/planarmap/src/planarmap/pm/map_sweeper.h"
#include "xplat/libs/planarmap/src/planarmap/pm/planar_map.h"
#include "xplat/libs/planarmap/src/planarmap/pm/pm_globals.h"
#include "xplat/libs/planarmap/src/planarmap/pm/pm_progress.h"
#include "xplat/libs/planarmap/src/planarmap/pm/region_methods.h"
#include "xplat/libs/planarmap/src/planarmap/pm/sorted_region_methods.h"
#include "xplat/libs/planarmap/src/planarmap/pm/y_run_factory.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/plnr_color_methods.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/plnr_map.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/user_geometry.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/btree.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/pool_allocator.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/simple_allocator.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/zone_allocator.h"

// Every entry point runs its body through Guarded, with every failure recorded as the planarizer's
// sticky error instead of leaving the library.
namespace {

// A body may change fState before it throws, since the Fail calls overwrite it with kFailed.
template <typename Body>
void Guarded(TPlanarizer* p, Body body) {
  try {
    body();
  } catch (const CSSException& e) {
    p->FailWith(e);
  } catch (const std::bad_alloc&) {
    p->Fail(TPlanarizer::kOutOfMemory);
  } catch (...) {
    p->FailWithUnknown();
  }
}

}  // namespace

TPMProgress* TPMProgress::Of(TPlanarizer* planarizer) { return planarizer ? planarizer->fProgress : nullptr; }

// With a memory block given, everything is carved out of it; otherwise blocks come from the
// client's procedures. Returns null on failure, since no planarizer is left to hold an error code.
TPlanarizer* MakePlanarizer(void* memory, unsigned long memorySize, PlnrAllocProc allocProc,
                            PlnrReleaseProc releaseProc, void* refCon, unsigned long maxTotal,
                            unsigned long blockSize, int* yRunParameter, const PlnrOptionalParams* options) {
  TAllocator* base = nullptr;
  TPlanarizer* planarizer = nullptr;
  try {
    SSAssert(BTree::RequiredAlignment() <= 2048, "tree alignment");
    // The minimum also keeps the subtraction of the block overhead below from reaching zero or
    // wrapping round.
    if (blockSize < 2048) blockSize = 2048;
    if (memory) {
      base = TSimpleAllocator::EmbeddedInBlock(memory, memorySize, 2);
      planarizer = static_cast<TPlanarizer*>(base->Alloc(sizeof(TPlanarizer)));
    } else {
      TProcPtrAlloc temporary(allocProc, releaseProc, refCon, blockSize, maxTotal, 2);
      try {
        planarizer = static_cast<TPlanarizer*>(temporary.Alloc(sizeof(TPlanarizer)));
        // The allocator moves into memory it has itself obtained, and from here on the copy is the
        // one that gives the blocks back. Until then a failure has to release them through the
        // temporary.
        base = new (&temporary) TProcPtrAlloc(temporary);
      } catch (...) {
        temporary.ReturnMemToBase();
        throw;
      }
    }
    new (planarizer) TPlanarizer();
    planarizer->fBase = base;
    // The factory writes the adjusted flatness back through this pointer, so a caller without a
    // parameter needs a local to stand in.
    int defaultRun = -1;
    planarizer->Init(blockSize - TSimpleAllocator::BlockOverhead(), yRunParameter ? yRunParameter : &defaultRun,
                     options, allocProc, releaseProc, refCon, options ? options->geometry : nullptr);
    return planarizer;
  } catch (...) {
    // Whatever was made goes back to the client in one step.
    if (planarizer && planarizer->fRegistered) {
      --PMGlobals::Record().livePlanarizers;
      PMGlobals::ReleaseGlobals();
    }
    if (base) base->ReturnMemToBase();
    return nullptr;
  }
}

// Builds from the bottom up: the block pool on the base, the zone on the block pool, then the
// typed pools and the factory inside the zone. This order must stay, as each layer allocates from
// the one before it.
void TPlanarizer::Init(unsigned long blockSize, int* yRunParameter, const PlnrOptionalParams* options,
                       PlnrAllocProc allocProc, PlnrReleaseProc releaseProc, void* refCon,
                       TPlnrGeometry* geometry) {
  PMGlobals::EnsureGlobals();
  fRegistered = true;
  fAllocProc = allocProc;
  fReleaseProc = releaseProc;
  fRefCon = refCon;
  fReserved2 = 0;
  // Unique ids and the debug counter start afresh only when no planarizer is live, so those
  // already at work are not disturbed.
  if (PMGlobals::Record().livePlanarizers == 0) {
    PMGlobals::InitSEUniqueID();
    TMapSweeper::InitDebugCounter();
  }
  ++PMGlobals::Record().livePlanarizers;
  // Options first: a refused option must fail before anything is built on it.
  if (options) {
    fOptions = *options;
    SSAssert(fOptions.tinyRegionMergeCount <= 0, "tiny-region merging is not supported");
  } else {
    PlnrOptionalParams::InitOff(fOptions);
  }
  // Hands out blocks of one size, which the zone, the map storage and the sweeps share.
  fBlockPool = new (fBase) TPoolAllocator(fBase, blockSize);
  fZone = new (fBase) TZoneAllocator(fBlockPool, blockSize, 2);
  fPlnrMapPool = new (fZone) TPoolAllocator(fZone, sizeof(TPlnrMap));
  fMapPool = new (fZone) TPoolAllocator(fZone, sizeof(TPlanarMap));
  fZonePool = new (fZone) TPoolAllocator(fZone, sizeof(TZoneAllocator));
  fUnionPool = new (fZone) TPoolAllocator(fZone, sizeof(TUnionMethods));
  fMergePool = new (fZone) TPoolAllocator(fZone, sizeof(TSortedRegionMethods));
  fStorage = new (fZone) TMapGlobStrg(fBlockPool, blockSize);
  fFactory = TYRunFactory::MakeFactory(fZone, *yRunParameter);
  fErrorCode = kNoError;
  fState = kReady;
  fGridScale = 1.0f;
  fReserved1 = 0;
  // With client geometry there is no path store, so StartCompoundPath fails and objects come in
  // through EnterObj.
  if (geometry) {
    fGeometry = geometry;
    fUserGeometry = nullptr;
  } else {
    fUserGeometry = new (fZone) TUserGeometry(fZone, nullptr);
    fGeometry = fUserGeometry->Reader();
  }
  fFactory->SetGeometry(fGeometry);
  fDefaultOffset = 0;
}

void TPlanarizer::DeleteMe() {
  if (fRegistered) {
    --PMGlobals::Record().livePlanarizers;
    fRegistered = false;
  }
  // The base pointer is copied first because returning the memory also frees this object; no
  // member may be touched after that call.
  TAllocator* base = fBase;
  // Every object of the planarizer, the planarizer itself included, lives in the base's blocks.
  base->ReturnMemToBase();
  PMGlobals::ReleaseGlobals();
}

// A null planarizer, such as a failed MakePlanarizer returns, reads as an internal error.
int PlnrGetErrorStatus(TPlanarizer* planarizer) {
  return planarizer ? planarizer->ErrorCode() : static_cast<int>(TPlanarizer::kInternalError);
}

TAllocator* TPlanarizer::BlockPool() const { return fBlockPool; }
TAllocator* TPlanarizer::Zone() const { return fZone; }

// The state always becomes failed, but the code of the first error is kept, so later errors that
// follow from it don't hide the cause.
void TPlanarizer::Fail(int16_t code) {
  fState = kFailed;
  if (fErrorCode == kNoError) fErrorCode = code;
}

void TPlanarizer::FailWith(const CSSException& e) {
  switch (e.Type()) {
    case kSSOutOfMemory: Fail(kOutOfMemory); break;
    case kSSUserError: Fail(kUserError); break;
    default: Fail(kInternalError); break;
  }
}

void TPlanarizer::FailWithUnknown() { Fail(kInternalError); }

// Halves round away from zero, the same on both sides: 2.5 becomes 3 and -2.5 becomes -3. The
// first range test is written negated so that NaN also ends at INT32_MIN, which is off the grid,
// instead of reaching the cast.
int32_t TPlanarizer::Quantize(double v) const {
  const double scaled = v * double(fGridScale);
  const double rounded = scaled < 0 ? -std::floor(-scaled + 0.5) : std::floor(scaled + 0.5);
  // Values beyond the 32-bit range cannot be on any grid; the y-run factory rejects out-of-range
  // coordinates, so they are pinned to the nearest representable value rather than wrapped.
  if (!(rounded >= -2147483648.0)) return INT32_MIN;
  if (rounded > 2147483647.0) return INT32_MAX;
  return int32_t(rounded);
}

// Only legal in the ready state; a second start before EndCompoundPath is a sticky error. The
// input map is made here, before any curve is entered.
void TPlanarizer::StartCompoundPath() {
  if (fState == kFailed) return;
  if (fState != kReady) {
    Fail(kStartInPath);
    return;
  }
  Guarded(this, [&] {
    fState = kInPath;
    StartMap();
    SSAssert(fUserGeometry != nullptr, "path entry needs the planarizer's own geometry");
    fUserGeometry->NewObject();
  });
}

void TPlanarizer::MoveTo(double x, double y) {
  if (fState == kFailed) return;
  Guarded(this, [&] {
    fUserGeometry->Moveto(Quantize(x), Quantize(y));
    fState = kMoved;
  });
}

void TPlanarizer::LineTo(double x, double y, int edgeInfo) {
  if (fState == kFailed) return;
  Guarded(this, [&] {
    fUserGeometry->Lineto(Quantize(x), Quantize(y), edgeInfo);
    fState = kDrawn;
  });
}

void TPlanarizer::CurveTo(double x1, double y1, double x2, double y2, double x3, double y3, int edgeInfo) {
  if (fState == kFailed) return;
  Guarded(this, [&] {
    fUserGeometry->Curveto(Quantize(x1), Quantize(y1), Quantize(x2), Quantize(y2), Quantize(x3), Quantize(y3),
                           edgeInfo);
    fState = kDrawn;
  });
}

void TPlanarizer::ClosePath(int closeInfo, int startEdgeInfo) {
  if (fState == kReady) {
    Fail(kCloseWhenReady);
    return;
  }
  // After a bare MoveTo, or with the path already closed, there is nothing to close and the call
  // is ignored. A failed planarizer also leaves here with its error unchanged.
  if (fState != kDrawn) return;
  Guarded(this, [&] {
    fUserGeometry->ClosePath(closeInfo);
    // Zero means that the start edge keeps the info it has.
    if (startEdgeInfo != 0) fUserGeometry->OverrideStartEdgeInfo(startEdgeInfo);
    fState = kInPath;
  });
}

// Closes a path left open, turns the collected object into events, sweeps them and appends the
// result to map. Null without an error means that nothing came of the object.
PlnrObjectStrg* TPlanarizer::EndCompoundPath(TPlnrMap* map, int fillType, void* insideColour, void* outsideColour,
                                             TPlnrColorMethods* methods, float offset) {
  (void)offset;
  if (fState == kFailed) return nullptr;
  if (fState == kReady) {
    Fail(kCloseWhenReady);
    return nullptr;
  }
  PlnrObjectStrg* result = nullptr;
  Guarded(this, [&] {
    // The closing edge gets info 0, as no ClosePath call supplied one.
    if (fState == kDrawn) {
      fUserGeometry->ClosePath(0);
      fState = kInPath;
    }
    PlnrObjectStrg* object = fUserGeometry->GetObj(fillType, insideColour, outsideColour);
    if (!object) {
      fState = kReady;
      return;
    }
    if (fFactory->GeomToEvents(fInputMap, fGeometry, object) != 0) {
      // Paths before the refused one have already put their events into the map, so it is thrown
      // away whole.
      DeleteMap(fInputMap);
      fInputMap = nullptr;
      Fail(kEventsFailed);
      return;
    }
    TPlanarMap* objectMap = GetInputGeomMap(object, fGeometry, methods);
    if (!objectMap) {
      // No map will carry the colours or the object, so both are disposed of here; the caller must
      // not use the colours afterwards.
      if (methods) {
        methods->DeleteColor(insideColour);
        methods->DeleteColor(outsideColour);
      }
      fUserGeometry->DeleteObj(object);
    } else {
      map->AppendMap(objectMap);
      result = object;
    }
    fState = kReady;
  });
  return fState == kFailed ? nullptr : result;
}

void TPlanarizer::StartMap() {
  if (!fInputMap) fInputMap = new (fMapPool) TPlanarMap(fStorage, fFactory, nullptr);
}

// Sweeps the pending input map into a new map for one object, or returns null when there are no
// events. The input map is used up whatever happens.
TPlanarMap* TPlanarizer::GetInputGeomMap(PlnrObjectStrg* object, TPlnrGeometry* geometry,
                                         TPlnrColorMethods* methods) {
  if (!fInputMap) return nullptr;
  TPlanarMap* result = nullptr;
  TPlanarMap* input = fInputMap;
  // Detached before anything can throw, so that the next StartMap makes a new map and this one is
  // deleted exactly once.
  fInputMap = nullptr;
  try {
    if (input->EventCount() > 0) {
      auto* pass = new (fUnionPool) TUnionMethods(fUnionPool, fStorage, object, geometry, methods);
      result = new (fMapPool) TPlanarMap(fStorage, fFactory, pass);
      const unsigned z = geometry->GetObjZNum(object);
      // An input map holds a single object, so its lowest and highest z are the same.
      input->fLowestZ = input->fHighestZ = uint16_t(z);
      input->fSuccessor = result;
      TMapSweeper::Sweep(this, fBlockPool, input, nullptr, pass, 0);
      result->RemoveDots();
    }
  } catch (...) {
    if (result) DeleteMap(result);
    DeleteMap(input);
    throw;
  }
  DeleteMap(input);
  return result;
}

void TPlanarizer::DeleteMap(TPlanarMap* map) {
  // Maps go back to the pool they came from, so only maps made in fMapPool may be passed; null is
  // accepted.
  if (map) map->Delete(fMapPool);
}

// Enters an object that already exists in the current geometry. It needs no StartCompoundPath and
// leaves fState alone unless it fails.
void TPlanarizer::EnterObj(TPlnrMap* map, PlnrObjectStrg* object, TPlnrColorMethods* methods) {
  if (fState == kFailed) return;
  Guarded(this, [&] {
    StartMap();
    if (fFactory->GeomToEvents(fInputMap, fGeometry, object) != 0) {
      DeleteMap(fInputMap);
      fInputMap = nullptr;
      Fail(kEventsFailed);
      return;
    }
    map->AppendMap(GetInputGeomMap(object, fGeometry, methods));
  });
}

// The same colour is given twice and no events are added, so the map has no edges and one colour
// throughout.
TPlanarMap* TPlanarizer::NewUniformMap(void* colour, TPlnrColorMethods* methods) {
  auto* pass = new (fUnionPool) TUnionMethods(fUnionPool, fStorage, colour, colour, 1, fGeometry, methods);
  return new (fMapPool) TPlanarMap(fStorage, fFactory, pass);
}

// Sweeps two maps together into a new one, with methods deciding the colours. If one map is null
// the other comes back itself, not a copy, whatever the consume flags say.
TPlanarMap* TPlanarizer::MergeMapsInt(TPlanarMap* lower, int consumeLower, TPlanarMap* upper, int consumeUpper,
                                      TPlnrColorMethods* methods) {
  if (!lower) return upper;
  if (!upper) return lower;
  // Working memory for this merge alone, given back both on success and on failure.
  auto* zone = new (fZonePool) TZoneAllocator(fBlockPool, 256, 2);
  TPlanarMap* result = nullptr;
  try {
    auto* pass = new (fMergePool) TSortedRegionMethods(fMergePool, fStorage, zone, lower, upper, methods, 1);
    result = new (fMapPool) TPlanarMap(fStorage, fFactory, pass);
    if (consumeLower) lower->fSuccessor = result;
    if (consumeUpper) upper->fSuccessor = result;
    TMapSweeper::Sweep(this, fBlockPool, lower, upper, pass, 0);
  } catch (...) {
    zone->Delete(fZonePool);
    throw;
  }
  zone->Delete(fZonePool);
  // Consumed maps can go only now, because the sweep reads from them.
  if (consumeUpper) DeleteMap(upper);
  if (consumeLower) DeleteMap(lower);
  return result;
}

// Recolours a map by merging it with a uniform one, laid below or above it. The uniform map is
// made for this call and is always consumed.
TPlanarMap* TPlanarizer::EditColorsInt(TPlanarMap* map, int consume, TPlnrColorMethods* methods, void* colour,
                                       unsigned colourBelow) {
  TPlanarMap* uniform = NewUniformMap(colour, methods);
  if (colourBelow) return MergeMapsInt(uniform, 1, map, consume, methods);
  return MergeMapsInt(map, consume, uniform, 1, methods);
}

// The outputs taken from a and b are used up in every case; the consume flags decide only whether
// the TPlnrMap objects themselves are deleted.
TPlnrMap* TPlanarizer::MergeMaps(TPlnrMap* a, int consumeA, TPlnrMap* b, int consumeB, TPlnrColorMethods* methods) {
  if (fState == kFailed) return nullptr;
  TPlnrMap* result = nullptr;
  Guarded(this, [&] {
    TPlanarMap* outA = nullptr;
    TPlanarMap* outB = nullptr;
    if (a) {
      // Pending input has to be merged into the output before the output is taken.
      a->MergeInToOut();
      outA = a->TakeOutput();
    }
    if (b) {
      b->MergeInToOut();
      outB = b->TakeOutput();
    }
    void* clear = methods ? methods->fClearColor : nullptr;
    TPlanarMap* merged = nullptr;
    // A single map is still merged, with a uniform clear one, so that its colours pass through
    // methods as in a real merge. The clear map takes the missing side: above a, below b. With
    // neither, the result is built on null.
    if (outA && outB) merged = MergeMapsInt(outA, 1, outB, 1, methods);
    else if (outA) merged = EditColorsInt(outA, 1, methods, clear, 0);
    else if (outB) merged = EditColorsInt(outB, 1, methods, clear, 1);
    result = new (this) TPlnrMap(this, methods, merged);
    if (a && consumeA) a->Delete();
    if (b && consumeB) b->Delete();
  });
  return fState == kFailed ? nullptr : result;
}

// The zone object comes from this planarizer's pool, so it must go back through DeleteZone with
// the same planarizer.
TAllocator* NewZone(TPlanarizer* planarizer) {
  return new (planarizer->ZonePool()) TZoneAllocator(planarizer->BlockPool(), 256, 2);
}

void DeleteZone(TPlanarizer* planarizer, TAllocator* zone) {
  if (zone) zone->Delete(planarizer->ZonePool());
}
