#pragma once

#include <cstdint>

#include "xplat/libs/planarmap/src/planarmap/pm/bez_cubic_crv.h"
#include "xplat/libs/planarmap/src/planarmap/pm/intsct_crv_pnt.h"
#include "xplat/libs/planarmap/src/planarmap/pm/y_run.h"
#include "xplat/libs/planarmap/src/planarmap/pm/y_run_factory.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/linked_list.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"

class TMapGlobStrg;

// A vertex of a planar map: an end point of y-runs (a local maximum or minimum of a path) or the
// crossing of two runs. Its first word links the map's event list.
struct TSweepEvent : TLinkedList {
  enum Flags : uint16_t {
    kBotLeft = 0x0001,
    kBotRight = 0x0002,
    kTopRight = 0x0004,
    kTopLeft = 0x0008,
    kEdgeMask = 0x000F,
    kIntersection = 0x0010,
    kFromFirstMap = 0x0020,
    kFromSecondMap = 0x0040,
    kIdOrder = 0x0080,
    kSidesDecided = 0x0100,
    kSubjectOnRight = 0x0200,
  };

  TSweepEvent* upLeft = nullptr;
  TSweepEvent* upRight = nullptr;
  void* region = nullptr;
  void* subject = nullptr;  // a TYRun* or a CIntsctCrvPnt*
  uint32_t id = 0;
  uint16_t flags = 0;

  // The end-point event at the end vertex of run.
  explicit TSweepEvent(TYRun* run);
  // The intersection event of a point with the given edges.
  TSweepEvent(CIntsctCrvPnt* point, uint16_t edgeMask);
  // A copy with the given edges, a fresh id, no links, and its own copy of the point.
  TSweepEvent(const TSweepEvent& other, uint16_t edgeMask, TMapGlobStrg* storage);

  TSweepEvent* Next() const { return static_cast<TSweepEvent*>(next); }
  bool IsIntersection() const { return (flags & kIntersection) != 0; }
  CIntsctCrvPnt* Point() const { return IsIntersection() ? static_cast<CIntsctCrvPnt*>(subject) : nullptr; }
  TYRun* Run() const { return IsIntersection() ? nullptr : static_cast<TYRun*>(subject); }

  TYRun* BotLeftEdge() const;
  TYRun* BotRghtEdge() const;
  TYRun* TopRghtEdge() const;
  TYRun* TopLeftEdge() const;

  // The id breaking ties between end points at one position.
  int32_t TieId() const;
  int GetTVal(const TYRun* run) const;
  PlnrCurveStrg* MatchingCurve(const TYRun* run) const;
  int GetRealPoint(const TYRun* run, RealPoint& p, unsigned& xExtremum, unsigned& yExtremum) const;
  void GetRealPoint(RealPoint& p, TYRunFactory* factory) const;
  void GetEndPoint(TYRunFactory* factory, CEndPointCrvPnt& p) const;

  // The sweep order, -1, 0 or 1; RatCompareY the same by position only.
  static int CompareY(const TSweepEvent* a, const TSweepEvent* b, TYRunFactory* factory);
  static int RatCompareY(const TSweepEvent* a, const TSweepEvent* b, TYRunFactory* factory);

  void Delete(TMapGlobStrg* storage);

 private:
  // The two runs at an end-point event: r (the subject) ends here, its next run begins here.
  TYRun* FirstSide() const;
  TYRun* SecondSide() const;
};

// The sweep compares events with vertices all the time; these are inline for it.
inline int32_t TSweepEvent::TieId() const {
  SSAssert(!IsIntersection(), "intersection events have no tie id");
  TYRun* r = Run();
  TYRun* n = r->fNext;
  const bool atMaximum = r->IsUp();
  // In id order n has the larger id, except where the loop's last run meets its first.
  TYRun* larger = (flags & kIdOrder) ? n : r;
  TYRun* smaller = (flags & kIdOrder) ? r : n;
  return atMaximum ? larger->fId : smaller->fId;
}

inline void TSweepEvent::GetEndPoint(TYRunFactory* factory, CEndPointCrvPnt& p) const {
  factory->EndPoint(p.point, Run());
  p.tieId = TieId();
}

// An event's place in the sweep order, read once for a run of comparisons with points: an end
// point's position comes from the client's geometry on every read.
struct TEventKey {
  const CIntsctCrvPnt* point = nullptr;
  CEndPointCrvPnt vertex;

  TEventKey() = default;
  TEventKey(const TSweepEvent* event, TYRunFactory* factory) : point(event->Point()) {
    if (!point) event->GetEndPoint(factory, vertex);
  }
  // The sweep order of the event against a point with its tie id.
  int CompareToPoint(const IPoint& p, int32_t tieId) const {
    if (point) return point->CompareY(CEndPointCrvPnt{p, tieId});
    const int c = PntCompare(vertex.point, p);
    if (c != 0) return c;
    return vertex.tieId < tieId ? -1 : vertex.tieId > tieId ? 1 : 0;
  }
};

// The sweep order of an event against a point with its tie id.
inline int CompareEventToPoint(const TSweepEvent* event, const IPoint& p, int32_t tieId, TYRunFactory* factory) {
  return TEventKey(event, factory).CompareToPoint(p, tieId);
}
