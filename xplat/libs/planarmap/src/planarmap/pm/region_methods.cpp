/*
 * Holds the behaviour shared by region passes: ownership and z-numbering of a map's region list,
 * and a union-find that tells when a swept region has no open interval left. RegionTrckrUpdate
 * drives the union-find at one event: the caller first empties the slots of the ending edges, and
 * the update then ends, creates, stores or merges trackers. A tracker's count covers both the
 * slots that hold it and the trackers that hang from it, so a root that drops to zero stands for a
 * finished region.
 */
#include "xplat/libs/planarmap/src/planarmap/pm/region_methods.h"

#include <new>

#include "xplat/libs/planarmap/src/planarmap/pm/map_glob_strg.h"
#include "xplat/libs/planarmap/src/planarmap/pm/planar_map.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/plnr_color_methods.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/allocator.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/class_id.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/pool_allocator.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"

// ---- TRegionMethods ----

void TRegionMethods::Delete() { this->~TRegionMethods(); }
void TRegionMethods::FillInLeftMostItvl(void**) { SSRaiseError(kSSUnimplemented); }
void TRegionMethods::PreProcess() {
  if (fOutputMap) fOutputMap->PreProcess();
}
int TRegionMethods::GetSILabel(TSortedRegData*, char*, std::size_t) { return 0; }
void* TRegionMethods::MergeRegionData(void*, void*) { SSRaiseError(kSSUnimplemented); }

// ---- TCommRegMethods ----

unsigned TCommRegMethods::BaseClassID() {
  static const unsigned id = NewClassID(1);
  return id;
}

TCommRegMethods::TCommRegMethods(unsigned classId, TAllocator* owner, TMapGlobStrg* storage,
                                 TPlnrColorMethods* colors)
    : fClassId(ClassIDConcat(BaseClassID(), classId)), fOwner(owner), fStorage(storage), fColors(colors) {}

void TCommRegMethods::Delete() {
  // Each region is unlinked before it is freed, because its next pointer is gone afterwards.
  while (fRegions) {
    TSortedRegData* region = fRegions;
    fRegions = region->Next();
    Delete(region);
  }
  fCount = 0;
  fOutside = nullptr;
  // The owner is copied out first: the destructor ends the life of the fields, and the storage
  // still has to go back.
  TAllocator* owner = fOwner;
  this->~TCommRegMethods();
  if (owner) owner->Free(this);
}

void TCommRegMethods::Delete(TSortedRegData* region) {
  if (fColors) fColors->DeleteColor(region->color);
  region->~TSortedRegData();
  fStorage->Regions()->Free(region);
}

TSortedRegData* TCommRegMethods::NewRegion(void* colour) {
  auto* region = new (fStorage->Regions()) TSortedRegData();
  region->next = nullptr;
  region->color = colour;
  return region;
}

TSortedRegData* TCommRegMethods::TakeRegionList(long& count) {
  // The caller takes over the regions. With the head cleared, a later Delete of this pass no
  // longer frees them.
  TSortedRegData* list = fRegions;
  count = fCount;
  fRegions = nullptr;
  fCount = 0;
  fOutside = nullptr;
  return list;
}

bool TCommRegMethods::IsClear(void* colour) const { return fColors && fColors->IsClear(colour); }

void TCommRegMethods::ComputeZNums() {
  if (fZNumsComputed) return;
  long count = 0;
  TSortedRegData* region = fRegions;
  for (; region && IsClear(region->color); region = region->Next(), ++count) region->SetZNum(0);
  int32_t z = 0;
  void* previous = fColors ? fColors->fClearColor : nullptr;
  for (; region; region = region->Next(), ++count) {
    // Colours are compared by pointer, and only with the region just before. The list clear,
    // clear, A, A, B, A gets 0, 0, 1, 1, 2, 3. The test for z == 0 makes the first region after
    // the clear ones start at 1 whatever its colour.
    if (z == 0 || region->color != previous) ++z;
    region->SetZNum(z);
    previous = region->color;
  }
  fCount = count;
  fZNumsComputed = true;
}

void TCommRegMethods::ZeroZNums() {
  for (TSortedRegData* region = fRegions; region; region = region->Next()) region->SetZNum(0);
  fZNumsComputed = false;
}

// ---- Region trackers ----

TRegionTrkr* TRegionTrkr::GetRegionRep() {
  TRegionTrkr* t = this;
  while (!t->root) t = t->Parent();
  return t;
}

TRegionTrkr* TRegionTrkr::FreeToRefdNode(TAllocator* allocator) {
  TRegionTrkr* t = this;
  // Each freed tracker was a child of its parent, so the parent's count drops too and may make it
  // the next to go. The walk stops at a root even when its count is zero; End or Merge deals with
  // that case.
  while (!t->root && t->refs <= 0) {
    TRegionTrkr* parent = t->Parent();
    allocator->Free(t);
    --parent->refs;
    t = parent;
  }
  return t;
}

TRegionTrkr* TRegionTrkr::PathCompression(TAllocator* allocator) {
  TRegionTrkr* rootTracker = GetRegionRep();
  TRegionTrkr* t = this;
  while (t != rootTracker) {
    TRegionTrkr* parent = t->Parent();
    if (parent != rootTracker) {
      // t now hangs from the root directly: the old parent loses a child, and it and every
      // ancestor left without references go, however many in a row. One left behind would hold
      // a reference on the root for ever, and the region would never be complete.
      t->value = rootTracker;
      ++rootTracker->refs;
      --parent->refs;
      parent = parent->FreeToRefdNode(allocator);
    }
    t = parent;
  }
  return rootTracker;
}

TRegTrkrMethods::TRegTrkrMethods(TAllocator* allocator) : fPool(allocator) {}

TRegionTrkr* TRegTrkrMethods::NewSI(void* datum) {
  auto* t = static_cast<TRegionTrkr*>(fPool->Alloc(sizeof(TRegionTrkr)));
  t->value = datum;
  t->root = 1;
  // The count starts at zero and rises only when Store puts the tracker into a slot.
  t->refs = 0;
  return t;
}

void TRegTrkrMethods::Store(TRegionTrkr** slot, TRegionTrkr* tracker) {
  SSAssert(*slot == nullptr, "tracker slot left over");
  *slot = tracker;
  if (tracker) ++tracker->refs;
}

void TRegTrkrMethods::New(TRegionTrkr** slot, void* datum) { Store(slot, NewSI(datum)); }

void TRegTrkrMethods::Remove(TRegionTrkr** slot, TRegionTrkr*& out) {
  SSAssert(*slot != nullptr, "empty tracker slot");
  Remove2(slot, out);
}

void TRegTrkrMethods::Remove2(TRegionTrkr** slot, TRegionTrkr*& out) {
  // The tracker may now have a count of zero but is not freed here. The caller must still pass it
  // to End or Merge, or store it again.
  out = *slot;
  *slot = nullptr;
  if (out) --out->refs;
}

void TRegTrkrMethods::Merge(TRegionTrkr* left, TRegionTrkr* right, TRegionMethods* pass) {
  if (!left || !right) return;
  TRegionTrkr* leftRoot = left->GetRegionRep();
  TRegionTrkr* kept = right->FreeToRefdNode(fPool);
  TRegionTrkr* rightRoot = kept->GetRegionRep();
  // Both data are read now, because the right root's value is about to be freed or overwritten
  // with a parent pointer.
  void* leftDatum = leftRoot->value;
  void* rightDatum = rightRoot->value;
  if (rightRoot == leftRoot) return;
  // No slot and no child refers to the right root any more, so it can go at once instead of
  // hanging from the left root.
  if (kept == rightRoot && rightRoot->refs <= 0) {
    fPool->Free(rightRoot);
  } else {
    rightRoot->root = 0;
    rightRoot->value = leftRoot;
    ++leftRoot->refs;
    kept->PathCompression(fPool);
  }
  if (leftDatum != rightDatum) leftRoot->value = pass->MergeRegionData(leftDatum, rightDatum);
}

void* TRegTrkrMethods::End(TRegionTrkr* tracker) {
  if (!tracker) return nullptr;
  TRegionTrkr* kept = tracker->FreeToRefdNode(fPool);
  // Other slots or children still count on the region unless the root itself has run out of
  // references.
  if (kept->root && kept->refs <= 0) {
    void* datum = kept->value;
    fPool->Free(kept);
    return datum;
  }
  return nullptr;
}

void* TRegTrkrMethods::RegionTrckrUpdate(TRegionMethods* pass, unsigned mask, TRegionTrkr* left,
                                         TRegionTrkr* botMid, TRegionTrkr* right, TRegionTrkr** topMid,
                                         TRegionTrkr** topRight, void* datum) {
  constexpr unsigned kBotLeft = 1, kBotRight = 2, kTopRight = 4, kTopLeft = 8;
  void* completed = nullptr;
  // With both bottom edges ending here, the interval between them closes. Its region is complete
  // only if End finds no other reference.
  if ((mask & (kBotLeft | kBotRight)) == (kBotLeft | kBotRight)) {
    completed = End(botMid);
    botMid = nullptr;
  }
  if (mask & (kTopLeft | kTopRight)) {
    // Falls back to the nearest interval that still exists: without a bottom-right edge that is
    // the one right of the bottom-left edge, and without any bottom edge the left one.
    if (!right) right = botMid ? botMid : left;
    if ((mask & kTopLeft) && (mask & kTopRight)) {
      New(topMid, datum);
      Store(topRight, right);
    } else if (mask & kTopLeft) {
      Store(topMid, right);
    } else {
      Store(topRight, right);
    }
  } else {
    // No edge leaves upwards, so nothing separates the left and right intervals above the event
    // and their regions become one.
    Merge(left, right ? right : botMid, pass);
  }
  return completed;
}
