/*
 * Puts a finished map through another sweep that gathers evidence of area for its regions, then
 * gives those without evidence the replacement colour. The evidence is a mark bit in the region's
 * word, which also carries a z number in its low 31 bits. PreProcess has the numbers computed,
 * which must happen before the first event because OutputEvent compares them. OutputEvent marks
 * regions from the separation states found on the active edges, and PostProcess recolours and
 * relinks the list. The list belongs to the map's own pass, so these changes act directly on the
 * map.
 */
#include "xplat/libs/planarmap/src/planarmap/pm/color_degen_regions.h"

#include "xplat/libs/planarmap/src/planarmap/pm/edge_dict.h"
#include "xplat/libs/planarmap/src/planarmap/pm/intersection_check.h"
#include "xplat/libs/planarmap/src/planarmap/pm/planar_map.h"
#include "xplat/libs/planarmap/src/planarmap/pm/sweep_event.h"
#include "xplat/libs/planarmap/src/planarmap/pm/y_run.h"
#include "xplat/libs/planarmap/src/planarmap/pm/y_run_factory.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/plnr_color_methods.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/class_id.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"

namespace {

constexpr unsigned kBL = TSweepEvent::kBotLeft;
constexpr unsigned kBR = TSweepEvent::kBotRight;
constexpr unsigned kTR = TSweepEvent::kTopRight;
constexpr unsigned kTL = TSweepEvent::kTopLeft;

TSortedRegData* Region(void* datum) { return static_cast<TSortedRegData*>(datum); }
// A null region counts as 0, and the mask keeps the mark out of comparisons: a marked region
// numbered 5 still gives 5.
int32_t Z(const TSortedRegData* region) { return region ? int32_t(region->word & 0x7FFFFFFF) : 0; }
bool Marked(const TSortedRegData* region) { return (region->word & TColorDegenRegions::kMarked) != 0; }
void Mark(TSortedRegData* region) { region->word |= TColorDegenRegions::kMarked; }

// PostProcess relinks the region list, so the map's region methods must be a TCommRegMethods; the
// dynamic_cast yields null for another class and the assertion fails during construction.
TCommRegMethods* MapPassOf(TPlanarMap* map) {
  SSAssert(map && (map->fFlags & TPlanarMap::kWrittenBySweep), "degenerate check of a map not written by a sweep");
  auto* pass = dynamic_cast<TCommRegMethods*>(map->RegionMethods());
  SSAssert(pass != nullptr, "degenerate check of a map without a region list");
  return pass;
}

}  // namespace

unsigned TColorDegenRegions::ClassID() {
  static const unsigned id = NewClassID(1);
  return id;
}

TColorDegenRegions::TColorDegenRegions(TPlnrColorMethods* colors, TYRunFactory* factory, TPlanarMap* map,
                                       void* replacement)
    : TCommRegMethods(ClassID(), nullptr, nullptr, colors),
      fFactory(factory),
      fMap(map),
      fMapPass(MapPassOf(map)),
      fReplacement(replacement) {}

void TColorDegenRegions::Delete() { this->~TColorDegenRegions(); }

void TColorDegenRegions::PreProcess() {
  fRecoloured = 0;
  fMapPass->ComputeZNums();
}

// The space left of the leftmost edge lies in the first region of the list, so the sweep starts
// from there.
void TColorDegenRegions::FillInLeftMostItvl(void** datum) { *datum = fMapPass->Regions(); }

void* TColorDegenRegions::MergeRegionData(void*, void* absorbed) { return absorbed; }

bool TColorDegenRegions::EventAbove(TSweepEvent* event, TSweepEvent* other) const {
  return !other || TSweepEvent::RatCompareY(event, other, fFactory) > 0;
}

bool TColorDegenRegions::EventAt(TSweepEvent* event, TSweepEvent* other) const {
  return other && TSweepEvent::RatCompareY(event, other, fFactory) == 0;
}

// Area needs height: the event must lie strictly higher than the touching point, and than the
// event at which the two edges became neighbours, for the edges to have been apart in between.
bool TColorDegenRegions::EventAbovePoint(TSweepEvent* event, const TActiveEdge* edge) const {
  if (!EventHigher(event, edge->checkEvent)) return false;
  if (const CIntsctCrvPnt* point = event->Point()) return point->CompareHeight(edge->sepPoint) > 0;
  IPoint p;
  fFactory->EndPoint(p, event->Run());
  return p.y > edge->sepPoint.y;
}

// A crossing carries its own point, while an end point event takes one from its run. When `other`
// alone is a crossing, the comparison starts from its side, so a negative result means that
// `event` is higher. Equal heights give false.
bool TColorDegenRegions::EventHigher(TSweepEvent* event, TSweepEvent* other) const {
  if (!other) return true;
  const CIntsctCrvPnt* a = event->Point();
  const CIntsctCrvPnt* b = other->Point();
  IPoint qa, qb;
  if (!a) fFactory->EndPoint(qa, event->Run());
  if (!b) fFactory->EndPoint(qb, other->Run());
  if (a && b) return a->CompareHeight(*b) > 0;
  if (a) return a->CompareHeight(qb) > 0;
  if (b) return b->CompareHeight(qa) < 0;
  return qa.y > qb.y;
}

// Edge data names the region to the right of an edge, so L, D and R lie left of, between and right
// of the bottom edges. E1 runs from bottom left to top right, E2 from bottom right to top left.
// Where an edge brings no region, R falls back to D and then to L.
TSweepEvent* TColorDegenRegions::OutputEvent(OutputEventArgs& args) {
  TSweepEvent* event = args.event;
  const unsigned mask = event->flags & TSweepEvent::kEdgeMask;
  const bool bl = mask & kBL, br = mask & kBR, tr = mask & kTR, tl = mask & kTL;
  TActiveEdge* S = args.boundaryLeft;
  TActiveEdge* E1 = args.e1;
  TActiveEdge* E2 = args.e2;
  TSortedRegData* L = Region(args.boundaryLeftData);
  TSortedRegData* D = Region(args.e1Data);
  TSortedRegData* R = args.e2Data ? Region(args.e2Data) : args.e1Data ? Region(args.e1Data) : L;
  // The edge left of R below the event.
  TActiveEdge* P = args.e2Data ? E2 : args.e1Data ? E1 : S;
  TSortedRegData* T = (tl && tr) ? Region(event->region) : tl ? R : L;
  const int32_t Lz = Z(L), Dz = Z(D), Rz = Z(R), Tz = Z(T);
  constexpr uint16_t kBoth = kMarkLeft | kMarkRight;

  // Between two bottom edges that close here.
  if (bl && br && D && !Marked(D)) {
    // Every state but kSepCrossOrApart settles it. In that state D must outrank both sides: with L
    // 2, D 5 and R 3 it is marked if the event differs from the check event. If they compare
    // equal, T must also be below 5 and E1 must carry neither flag.
    if (E1->SepState() != kSepCrossOrApart) {
      Mark(D);
    } else if (Lz < Dz && Rz < Dz &&
               (!EventAt(event, E1->checkEvent) || (Tz < Dz && !(E1->flags & kBoth)))) {
      Mark(D);
    }
  }

  int32_t G = 0;
  if (bl) G = Dz;
  else if (br) G = Rz;
  else if (E1 && E2 && E1->right == E2) G = Z(Region(args.e2Data));
  else G = Dz;

  // Left of the event.
  if (L && !Marked(L)) {
    const int32_t F = S->left ? Z(Region(S->left->data)) : 0;
    bool mark = false;
    // The state on an edge describes the pair it forms with its right neighbour, so S speaks for L
    // and P for R.
    switch (S->SepState()) {
      case kSepPairTouch:
        mark = EventAbove(event, S->checkEvent);
        break;
      case kSepXApart:
        mark = true;
        break;
      case kSepTouch:
        mark = EventAbovePoint(event, S) || (F < Lz && G < Lz);
        break;
      case kSepCrossOrApart:
        mark = F < Lz && G < Lz &&
               (!EventAt(event, S->checkEvent) || (Tz < Lz && !(S->flags & kBoth)));
        break;
      default:
        break;
    }
    if (mark) Mark(L);
  }

  // Right of the event.
  if ((bl || br) && R && !Marked(R)) {
    const int32_t F = D ? Dz : Lz;
    bool mark = false;
    switch (P->SepState()) {
      case kSepPairTouch:
        mark = EventAbove(event, P->checkEvent);
        break;
      case kSepXApart:
        mark = true;
        break;
      case kSepTouch:
        mark = EventAbovePoint(event, P) || (F < Rz && G < Rz);
        break;
      case kSepCrossOrApart:
        mark = F < Rz && G < Rz &&
               (!EventAt(event, P->checkEvent) ||
                !(Tz >= Rz || (S->flags & kMarkLeft) || (P->flags & kMarkRight)));
        break;
      default:
        break;
    }
    if (mark) Mark(R);
  }

  args.e1Data = tr ? R : nullptr;
  args.e2Data = tl ? T : nullptr;

  // The flags note that D, closing here, was numbered at least as high as a region beside the
  // edge. The kSepCrossOrApart tests read them at later events, so stale ones are cleared first.
  S->flags &= uint16_t(~kMarkRight);
  if (E1) E1->flags &= uint16_t(~kMarkLeft);
  if (E2) E2->flags &= uint16_t(~kMarkLeft);
  if (bl && br) {
    if (Dz >= Lz) S->flags |= kMarkRight;
    if (tl && Dz >= Tz) E2->flags |= kMarkLeft;
    if (tr && Dz >= Rz) E1->flags |= kMarkLeft;
  }

  // On return `first` speaks for E2 and `second` for E1, so each edge that goes on above remains a
  // boundary. Null means there is no output event to link.
  args.first = tl;
  args.second = tr;
  return nullptr;
}

void TColorDegenRegions::PostProcess(void*) {
  TSortedRegData* head = fMapPass->Regions();
  TSortedRegData* lastClear = nullptr;
  TSortedRegData* region = head;
  for (; region && IsClear(region->color); region = region->Next()) lastClear = region;
  TSortedRegData* previous = lastClear;
  while (region) {
    TSortedRegData* next = region->Next();
    if (Marked(region)) {
      previous = region;
      region = next;
      continue;
    }
    fColors->DeleteColor(region->color);
    region->color = fColors->Copy(fReplacement);
    ++fRecoloured;
    // With clear C, marked A, unmarked B and marked D, A is linked to D and B goes in behind C,
    // giving C, B, A, D. When `previous` is `lastClear`, the region already stands in its place.
    if (previous != lastClear) {
      // Out of its place and in behind the clear regions at the head.
      previous->next = next;
      if (lastClear) {
        region->next = lastClear->next;
        lastClear->next = region;
      } else {
        region->next = head;
        head = region;
      }
    } else {
      previous = region;
    }
    lastClear = region;
    region = next;
  }
  // The head may have changed but the count has not. The numbers are computed afresh because the
  // order may differ.
  fMapPass->SetRegions(head, fMapPass->RegionCount());
  fMapPass->ZeroZNums();
  fMapPass->ComputeZNums();
}
