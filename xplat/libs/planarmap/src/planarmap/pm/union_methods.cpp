/*
 * Splits the plane into an inside and an outside region by winding number. The datum of a sweep
 * interval is the winding number itself, cast to a pointer, and the leftmost interval starts at 0.
 * At each event the number between the top edges is worked out from the one on the left, the fill
 * rule turns numbers into regions, and a top edge goes into the output map only if the regions on
 * its two sides differ.
 */
#include <cstdint>

#include "xplat/libs/planarmap/src/planarmap/pm/planar_map.h"
#include "xplat/libs/planarmap/src/planarmap/pm/region_methods.h"
#include "xplat/libs/planarmap/src/planarmap/pm/sweep_event.h"
#include "xplat/libs/planarmap/src/planarmap/pm/y_run.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/plnr_geometry.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/class_id.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"

unsigned TUnionMethods::ClassID() {
  static const unsigned id = NewClassID(1);
  return id;
}

TUnionMethods::TUnionMethods(TAllocator* owner, TMapGlobStrg* storage, void* inside, void* outside, int fillRule,
                             TPlnrGeometry* geometry, TPlnrColorMethods* colors)
    : TCommRegMethods(ClassID(), owner, storage, colors), fGeometry(geometry) {
  Init(inside, outside, fillRule);
}

TUnionMethods::TUnionMethods(TAllocator* owner, TMapGlobStrg* storage, PlnrObjectStrg* object,
                             TPlnrGeometry* geometry, TPlnrColorMethods* colors)
    : TCommRegMethods(ClassID(), owner, storage, colors), fGeometry(geometry) {
  void* inside = nullptr;
  void* outside = nullptr;
  geometry->GetObjColors(object, inside, outside);
  Init(inside, outside, geometry->GetObjFillType(object));
}

// Any rule is accepted here; one outside 1 to 4 raises an error later, in GetWNRegion. The outside
// region heads the list and gets the lower z-number.
void TUnionMethods::Init(void* inside, void* outside, int fillRule) {
  fFillRule = fillRule;
  fOutside = NewRegion(outside);
  fOutside->SetZNum(0);
  fInside = NewRegion(inside);
  fInside->SetZNum(1);
  fOutside->next = fInside;
  fRegions = fOutside;
  fCount = 2;
}

// Inside means nonzero, odd, positive or negative for rules 1 to 4. So -1 is inside under rules 1,
// 2 and 4, and 2 is inside under rules 1 and 3.
TSortedRegData* TUnionMethods::GetWNRegion(intptr_t w) {
  bool in = false;
  switch (fFillRule) {
    case 1: in = w != 0; break;
    case 2: in = (w & 1) != 0; break;
    case 3: in = w > 0; break;
    case 4: in = w < 0; break;
    default: SSRaiseError(kSSUnimplemented);
  }
  return in ? fInside : fOutside;
}

void TUnionMethods::FillInLeftMostItvl(void** datum) { *datum = reinterpret_cast<void*>(intptr_t(0)); }

TSweepEvent* TUnionMethods::OutputEvent(OutputEventArgs& args) {
  TSweepEvent* event = args.event;
  const unsigned mask = event->flags & TSweepEvent::kEdgeMask;
  const intptr_t wLeft = reinterpret_cast<intptr_t>(args.leftData);
  // Has to be read before e2Data is overwritten with the number between the top edges.
  const intptr_t wRight = reinterpret_cast<intptr_t>(args.e2Data);
  const bool endedLeft = args.first != 0;    // E1 ended here as a boundary
  const bool endedRight = args.second != 0;  // E2 ended here as a boundary
  bool topLeftBoundary = false;
  bool topRightBoundary = false;
  intptr_t wMid = wLeft;
  if (mask & TSweepEvent::kTopLeft) {
    // Stepping rightward over an upward edge takes one off, over a downward edge adds one: from 0,
    // a downward top left edge gives 1.
    wMid = event->TopLeftEdge()->IsUp() ? wLeft - 1 : wLeft + 1;
    args.e2Data = reinterpret_cast<void*>(wMid);
    topLeftBoundary = GetWNRegion(wLeft) != GetWNRegion(wMid);
    if (mask == (TSweepEvent::kTopLeft | TSweepEvent::kTopRight)) {
      // At a minimum the number right of both edges is the same as on the left, so either both
      // edges are boundaries or neither is.
      args.e1Data = reinterpret_cast<void*>(wLeft);
      topRightBoundary = topLeftBoundary;
    } else {
      SSAssert(mask == TSweepEvent::kEdgeMask, "in/out pass: unexpected event");
      args.e1Data = reinterpret_cast<void*>(wRight);
      // With rule 1 and the numbers 0, 1 and 2 from left to right, the left edge parts outside
      // from inside and stays, while the right edge has inside on both sides and is dropped.
      topRightBoundary = GetWNRegion(wRight) != GetWNRegion(wMid);
    }
  } else {
    SSAssert(mask == (TSweepEvent::kBotLeft | TSweepEvent::kBotRight), "in/out pass: unexpected event");
  }
  unsigned out = mask;
  if (mask != (TSweepEvent::kTopLeft | TSweepEvent::kTopRight)) {
    if (!endedLeft) out &= ~unsigned(TSweepEvent::kBotLeft);
    if (!endedRight) out &= ~unsigned(TSweepEvent::kBotRight);
  }
  if (!topRightBoundary) out &= ~unsigned(TSweepEvent::kTopRight);
  if (!topLeftBoundary) out &= ~unsigned(TSweepEvent::kTopLeft);
  // On entry these two told which bottom edges ended as boundaries; on return they tell which top
  // edges start as one, so both had to be read first.
  args.first = topLeftBoundary;
  args.second = topRightBoundary;
  if (out == 0) return nullptr;
  TSweepEvent* output = fOutputMap->MakeOuptutEv(event, uint16_t(out), args.takeOver);
  output->region = GetWNRegion((mask & TSweepEvent::kTopLeft) ? wMid : wLeft);
  return output;
}

void TUnionMethods::PostProcess(void*) {
  fZNumsComputed = false;
  ComputeZNums();
}
