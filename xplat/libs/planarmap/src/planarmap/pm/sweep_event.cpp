/*
 * Implements map vertices whose subject is a y-run at an end point or a crossing point at an
 * intersection, with kIntersection deciding how the pointer is read. The four edge flags say which
 * edges meet the vertex, and the two side functions say which run supplies each. End-point
 * positions are fetched from the run factory on demand while crossings carry their own, so the
 * comparisons branch on the kind of both events. An intersection event owns its point: a copy
 * duplicates it and Delete frees it.
 */
#include "xplat/libs/planarmap/src/planarmap/pm/sweep_event.h"

#include "xplat/libs/planarmap/src/planarmap/pm/map_glob_strg.h"
#include "xplat/libs/planarmap/src/planarmap/pm/pm_globals.h"
#include "xplat/libs/planarmap/src/planarmap/pm/y_run.h"
#include "xplat/libs/planarmap/src/planarmap/pm/y_run_factory.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/pool_allocator.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"

TSweepEvent::TSweepEvent(TYRun* run) : TLinkedList{nullptr} {
  subject = run;
  id = PMGlobals::NextSEUniqueID();
  // Up runs end at a local maximum (two bottom edges), down runs at a local minimum (two top edges).
  flags = run->IsUp() ? (kBotLeft | kBotRight) : (kTopRight | kTopLeft);
  // TieId picks the larger or smaller id from this flag. Run 4 followed by 5 sets it; a loop's
  // last run 7 meeting its first run 4 leaves it clear.
  if (run->fNext->fId > run->fId) flags |= kIdOrder;
}

TSweepEvent::TSweepEvent(CIntsctCrvPnt* point, uint16_t edgeMask) : TLinkedList{nullptr} {
  subject = point;
  id = PMGlobals::NextSEUniqueID();
  flags = uint16_t((edgeMask & kEdgeMask) | kIntersection);
}

TSweepEvent::TSweepEvent(const TSweepEvent& other, uint16_t edgeMask, TMapGlobStrg* storage)
    : TLinkedList{nullptr} {
  region = other.region;
  id = PMGlobals::NextSEUniqueID();
  flags = uint16_t((other.flags & ~kEdgeMask) | (edgeMask & kEdgeMask));
  // Delete frees the point with its event, so two events sharing one would free it twice. Runs are
  // not owned and can be shared.
  subject = other.IsIntersection() ? static_cast<void*>(other.Point()->Copy(storage->ShortPoints(), storage->LongPoints()))
                                   : other.subject;
}

TYRun* TSweepEvent::FirstSide() const {
  if (IsIntersection()) return Point()->Run1();
  TYRun* r = Run();
  // The run ending here is the first side unless kSubjectOnRight is set, which swaps both sides
  // together.
  return (flags & kSubjectOnRight) ? r->fNext : r;
}

TYRun* TSweepEvent::SecondSide() const {
  if (IsIntersection()) return Point()->Run2();
  TYRun* r = Run();
  return (flags & kSubjectOnRight) ? r : r->fNext;
}

TYRun* TSweepEvent::BotLeftEdge() const { return (flags & kBotLeft) ? FirstSide() : nullptr; }
TYRun* TSweepEvent::TopRghtEdge() const { return (flags & kTopRight) ? FirstSide() : nullptr; }
TYRun* TSweepEvent::BotRghtEdge() const { return (flags & kBotRight) ? SecondSide() : nullptr; }
TYRun* TSweepEvent::TopLeftEdge() const { return (flags & kTopLeft) ? SecondSide() : nullptr; }

int TSweepEvent::GetTVal(const TYRun* run) const {
  if (IsIntersection()) return Point()->MatchingTVal(run);
  if (run == Run()) return run->EndTVal();
  SSAssert(run == Run()->fNext, "run not at this event");
  // The next run begins where the subject ends, so this vertex is at its beginning parameter.
  return run->BegTVal();
}

PlnrCurveStrg* TSweepEvent::MatchingCurve(const TYRun* run) const {
  if (IsIntersection()) return Point()->MatchingCurve(run);
  if (run == Run()) return run->fEndCurve;
  SSAssert(run == Run()->fNext, "run not at this event");
  return run->fBegCurve;
}

int TSweepEvent::GetRealPoint(const TYRun* run, RealPoint& p, unsigned& xExtremum, unsigned& yExtremum) const {
  if (const CIntsctCrvPnt* point = Point()) {
    p.x = point->GetRealX() / kEngineScale;
    p.y = point->GetRealY() / kEngineScale;
    xExtremum = yExtremum = 0;
    return 1;
  }
  if (run == Run()) return run->GetRealEndPoint(p, xExtremum, yExtremum);
  return run->GetRealBegPoint(p, xExtremum, yExtremum);
}

void TSweepEvent::GetRealPoint(RealPoint& p, TYRunFactory* factory) const {
  if (const CIntsctCrvPnt* point = Point()) {
    p.x = point->GetRealX() / kEngineScale;
    p.y = point->GetRealY() / kEngineScale;
    return;
  }
  IPoint vertex;
  factory->EndPoint(vertex, Run());
  p.x = double(vertex.x) / kEngineScale;
  p.y = double(vertex.y) / kEngineScale;
}

int TSweepEvent::CompareY(const TSweepEvent* a, const TSweepEvent* b, TYRunFactory* factory) {
  if (a == b) return 0;
  const CIntsctCrvPnt* pa = a->Point();
  const CIntsctCrvPnt* pb = b->Point();
  if (!pa && !pb) {
    CEndPointCrvPnt ea, eb;
    a->GetEndPoint(factory, ea);
    b->GetEndPoint(factory, eb);
    const int c = PntCompare(ea.point, eb.point);
    if (c != 0) return c;
    // Equal positions fall back to the tie ids, so 0 means that both agree.
    return ea.tieId < eb.tieId ? -1 : ea.tieId > eb.tieId ? 1 : 0;
  }
  if (pa && pb) return pa->CompareY(*pb);
  if (pa) {
    CEndPointCrvPnt eb;
    b->GetEndPoint(factory, eb);
    return pa->CompareY(eb);
  }
  CEndPointCrvPnt ea;
  a->GetEndPoint(factory, ea);
  // The point is the left operand of its own comparison, so with b as the crossing the sign is
  // turned back.
  return -pb->CompareY(ea);
}

int TSweepEvent::RatCompareY(const TSweepEvent* a, const TSweepEvent* b, TYRunFactory* factory) {
  const CIntsctCrvPnt* pa = a->Point();
  const CIntsctCrvPnt* pb = b->Point();
  if (pa && pb) return pa->RatCompareY(*pb);
  IPoint qa, qb;
  if (!pa) factory->EndPoint(qa, a->Run());
  if (!pb) factory->EndPoint(qb, b->Run());
  if (!pa && !pb) return PntCompare(qa, qb);
  // Exactly one event is a crossing from here on, so the vertex filled in above is the other
  // one's.
  if (pa) return pa->RatCompareY(qb);
  return -pb->RatCompareY(qa);
}

void TSweepEvent::Delete(TMapGlobStrg* storage) {
  // The point is reached through this event's flags and subject, so it must go before the
  // destructor runs and the memory returns to the pool.
  if (CIntsctCrvPnt* point = Point()) point->Delete(storage->ShortPoints(), storage->LongPoints());
  this->~TSweepEvent();
  storage->Events()->Free(this);
}
