#include "xplat/libs/planarmap/src/planarmap/pm/flattened_crv.h"

#include <initializer_list>
#include <new>

#include "xplat/libs/planarmap/src/planarmap/pm/map_glob_strg.h"
#include "xplat/libs/planarmap/src/planarmap/pm/sweep_event.h"
#include "xplat/libs/planarmap/src/planarmap/pm/y_run.h"
#include "xplat/libs/planarmap/src/planarmap/pm/y_run_factory.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/pool_allocator.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"

namespace {

int Sign(int64_t v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

int32_t Min2(int32_t a, int32_t b) { return a < b ? a : b; }
int32_t Max2(int32_t a, int32_t b) { return a > b ? a : b; }

}  // namespace

TFCGlobals::TFCGlobals(TYRunFactory* f, TMapGlobStrg* storage, TAllocator* allocator) : factory(f) {
  cursorPool = new (allocator) TPoolAllocator(allocator, sizeof(TFlattenedCrv));
  nodePool = new (allocator) TPoolAllocator(allocator, sizeof(TCompCurve));
  savedXPool = new (allocator) TPoolAllocator(allocator, 4 * sizeof(int32_t));
  shortPoints = storage ? storage->ShortPoints() : nullptr;
  longPoints = storage ? storage->LongPoints() : nullptr;
  tol = f->Tolerance();
  logTol = f->LogTolerance();
  tolFourThirds = (4 * tol + 2) / 3;
}

// ---- TCompCurve ----

void TCompCurve::SetPolyline(const IPoint* points, const int* ts, int n) {
  IPoint copy[4];
  for (int i = 0; i < n; ++i) copy[i] = points[i];
  CBezCubicCrv c;
  int32_t* slots[4][2] = {{&c.x0, &c.y0}, {&c.x1, &c.y1}, {&c.x2, &c.y2}, {&c.x3, &c.y3}};
  for (int i = 0; i < n; ++i) {
    *slots[i][0] = copy[i].x;
    *slots[i][1] = copy[i].y;
  }
  fCurve = c;
  for (int i = 1; i + 1 < n; ++i) fInnerT[i - 1] = uint16_t(ts[i - 1]);
  fNPoints = uint8_t(n);
  fFlags &= uint8_t(~(kXMinInside | kXMaxInside));
  PolylineRange();
}

void TCompCurve::PolylineRange() {
  fXMin = fXMax = Point(0).x;
  for (int i = 1; i < fNPoints; ++i) {
    fXMin = Min2(fXMin, Point(i).x);
    fXMax = Max2(fXMax, Point(i).x);
  }
}

void TCompCurve::SaveX(TFCGlobals* globals) {
  if (fSavedX) return;
  fSavedX = static_cast<int32_t*>(globals->savedXPool->Alloc(4 * sizeof(int32_t)));
  fSavedX[0] = fCurve.x0, fSavedX[1] = fCurve.x1, fSavedX[2] = fCurve.x2, fSavedX[3] = fCurve.x3;
}

void TCompCurve::MakeChord(TFCGlobals*) {
  const IPoint ends[2] = {Point(0), {fCurve.x3, fCurve.y3}};
  SetPolyline(ends, nullptr, 2);
}

TCompCurve::TCompCurve(TFCGlobals* globals, TYRun* run, PlnrCurveStrg* curve, int visit) {
  const int isLine = globals->factory->GetYRunUpBez(run, curve, fCurve, visit);
  if (isLine) {
    fDepth = 0;
    MakeChord(globals);
    return;
  }
  const int depth = fCurve.LogFlatnessStepE(globals->logTol);
  fDepth = uint8_t(depth);
  if (depth == 0) {
    MakeChord(globals);
    return;
  }
  FillInXMinMax(true, true);
  const int64_t height = int64_t(fCurve.y3) - fCurve.y0;
  if (height >= globals->tol || (fFlags & (kXMinInside | kXMaxInside))) return;
  SaveX(globals);
  MakeChord(globals);
}

TCompCurve::TCompCurve(IPoint top, int32_t endId) {
  const IPoint points[3] = {top, top, top};
  const int ts[1] = {kTOne};
  SetPolyline(points, ts, 3);
  fFlags |= kGlueLeg;
  fDepth = 0;
  (void)endId;
}

int TCompCurve::Split(TFCGlobals* globals) {
  if (fFirst) return 0;
  if (IsPolyline()) return 1;
  if (fDepth <= 1) {
    IPoint mid;
    fCurve.MidPoint(mid);
    const IPoint points[3] = {Point(0), mid, {fCurve.x3, fCurve.y3}};
    const int ts[1] = {kTOne / 2};
    SetPolyline(points, ts, 3);
    return 1;
  }
  const int64_t height = int64_t(fCurve.y3) - fCurve.y0;
  if (height >= globals->tol) {
    CBezCubicCrv head, tail;
    fCurve.Subdivide(head, tail);
    fFirst = new (globals->nodePool) TCompCurve(this, head);
    fSecond = new (globals->nodePool) TCompCurve(this, tail);
    return 0;
  }
  // A short piece: flat enough in y, so only a sideways bulge beyond the tolerance needs points.
  SaveX(globals);
  const int32_t endMin = Min2(fCurve.x0, fCurve.x3), endMax = Max2(fCurve.x0, fCurve.x3);
  if (int64_t(fXMin) < int64_t(endMin) - globals->tol || int64_t(fXMax) > int64_t(endMax) + globals->tol) {
    FlattenToXtrema(globals);
  }
  if (!IsPolyline()) MakeChord(globals);
  return 1;
}

void TCompCurve::FlattenToXtrema(TFCGlobals* globals) {
  CDiff3Context cx;
  cx.Init(fCurve, 0);
  double t[2];
  const int n = cx.ExtremalT(t);
  const IPoint start = Point(0);
  const IPoint end{fCurve.x3, fCurve.y3};
  const int32_t endMin = Min2(start.x, end.x), endMax = Max2(start.x, end.x);
  IPoint inner[2];
  int ts[2];
  int count = 0;
  for (int i = 0; i < n; ++i) {
    IPoint p;
    fCurve.EvalAt(t[i], p);
    if (int64_t(p.x) < int64_t(endMin) - globals->tol || int64_t(p.x) > int64_t(endMax) + globals->tol) {
      inner[count] = p;
      ts[count] = int(t[i] * kTOne);
      ++count;
    }
  }
  if (count == 0) {
    MakeChord(globals);
    return;
  }
  // Keep the polyline strictly increasing in sweep order by moving inner points by whole units.
  if (count == 1) {
    if (PntCompare(inner[0], start) <= 0) inner[0].y = start.y + 1;
    else if (PntCompare(inner[0], end) >= 0) inner[0].y = end.y - 1;
  } else {
    if (PntCompare(inner[0], start) <= 0) inner[0].y = start.y + 1;
    if (PntCompare(inner[1], inner[0]) <= 0) inner[1].y = inner[0].y + 1;
    if (PntCompare(inner[1], end) >= 0) inner[1].y = end.y - 1;
    if (PntCompare(inner[0], inner[1]) >= 0) inner[0].y = inner[1].y - 1;
  }
  IPoint points[4];
  points[0] = start;
  for (int i = 0; i < count; ++i) points[1 + i] = inner[i];
  points[1 + count] = end;
  SetPolyline(points, ts, count + 2);
}

void TCompCurve::RcsrvFree(TFCGlobals* globals) {
  if (fFirst) fFirst->RcsrvFree(globals);
  if (fSecond) fSecond->RcsrvFree(globals);
  if (fSavedX) globals->savedXPool->Free(fSavedX);
  this->~TCompCurve();
  globals->nodePool->Free(this);
}

void TCompCurve::FreeWithAhead(TFCGlobals* globals) {
  TCompCurve* root = this;
  while (root) {
    TCompCurve* next = root->fNextRoot;
    root->RcsrvFree(globals);
    root = next;
  }
}

double FindBezRoot(double x, double b0, double b1, double b2, double b3, double tol) {
  if (b0 > b3) return 1.0 - FindBezRoot(x, b3, b2, b1, b0, tol);
  double scale = 1.0, offset = 0.0;  // the answer is offset + scale · t of the current piece
  for (int level = 0; level < 64; ++level) {
    if (x <= b0) return offset;
    if (x >= b3) return offset + scale;
    if (b3 - b0 <= tol) return offset + scale * (x - b0) / (b3 - b0);
    const double m01 = (b0 + b1) / 2, m12 = (b1 + b2) / 2, m23 = (b2 + b3) / 2;
    const double m012 = (m01 + m12) / 2, m123 = (m12 + m23) / 2;
    const double mid = (m012 + m123) / 2;
    scale /= 2;
    if (x <= mid) {
      b1 = m01, b2 = m012, b3 = mid;
    } else {
      offset += scale;
      b0 = mid, b1 = m123, b2 = m23;
    }
  }
  return offset;
}

double TCompCurve::GetNonLinearAlpha(int segment, double x, int tol) const {
  const IPoint p0 = Point(segment), p1 = Point(segment + 1);
  if (!fSavedX) {
    const double dx = double(p1.x) - p0.x;
    return dx == 0 ? 0.0 : (x - p0.x) / dx;
  }
  const double X0 = fSavedX[0], X1 = fSavedX[1], X2 = fSavedX[2], X3 = fSavedX[3];
  double b0, b1, b2, b3;
  if (fNPoints == 2) {
    b0 = X0, b1 = X1, b2 = X2, b3 = X3;
  } else {
    const bool firstSegment = segment == 0;
    const bool lastSegment = segment == fNPoints - 2;
    const double tFirst = PointT(1) / double(kTOne);
    const double tStart = PointT(segment) / double(kTOne);
    if (firstSegment) {
      b0 = X0;
      b1 = X0 + tFirst * (X1 - X0);
    } else {
      b0 = b1 = p0.x;
    }
    if (lastSegment) {
      b3 = X3;
      b2 = X3 + (1.0 - tStart) * (X2 - X3);
    } else {
      b2 = b3 = p1.x;
    }
  }
  return FindBezRoot(x, b0, b1, b2, b3, tol);
}

// ---- TFlattenedCrv ----

TFlattenedCrv::TFlattenedCrv(TFCGlobals* globals, TSweepEvent* event, TYRun* run)
    : fGlobals(globals), fRun(run), fLastEventId(event ? event->id : 0) {
  fCurve = run->IsUp() ? run->fBegCurve : run->fEndCurve;
  fNode = new (globals->nodePool) TCompCurve(globals, run, fCurve);
  UpdateEndInf();
  if (event && event->IsIntersection()) StartAtCrossing(event);
}

// An edge that starts at a crossing inside its run (a vertex of a map flattened before) takes up
// the run on the segment the crossing was computed on. The crossing's place among the edges there
// was decided with that segment; starting at the run's bottom, or on a neighbouring segment where
// the crossing sits on a vertex, would order the new edge differently from the map it came from.
void TFlattenedCrv::StartAtCrossing(TSweepEvent* event) {
  const CIntsctCrvPnt* point = event->Point();
  fState = 0;
  if (point->MatchingSegGlued(fRun)) {
    AdvanceWithin(event);
    return;
  }
  // The run's polyline rises strictly in sweep order, so the segment is the one whose start is
  // the last polyline point not above the crossing's segment start. Refinement is the same in
  // every sweep, so that start is a point of the fully refined polyline.
  const IPoint start = point->MatchingSegStart(fRun);
  for (;;) {
    if (PntCompare(fNode->LastPoint(), start) <= 0) {
      if (Advance()) continue;
      if (!NextCurve(event)) return;
      continue;
    }
    if (fNode->IsPolyline()) break;
    if (fNode->Split(fGlobals) == 0) {
      fNode = fNode->fFirst;
      fHi = int16_t((fLo + fHi) / 2);
    }
  }
  while (fState < fNode->fNPoints - 2 && PntCompare(fNode->Point(fState + 1), start) <= 0) ++fState;
}

void TFlattenedCrv::UpdateEndInf() {
  if (fRun->IsTopCurve(fCurve, fVisit)) {
    const int32_t other = fRun->OtherMax()->fId;
    fEndId = fRun->fId > other ? fRun->fId : other;
  } else {
    fEndId = fRun->fId;
  }
}

IPoint TFlattenedCrv::TopPoint() const {
  IPoint p;
  fGlobals->factory->EndPoint(p, fRun->IsUp() ? fRun : fRun->fPrev);
  return p;
}

void TFlattenedCrv::SetToPreSeg() { fState = kPreSegment; }

TCompCurve* TFlattenedCrv::AheadRoot(TCompCurve* below, PlnrCurveStrg* curve, int visit) {
  if (!below->fNextRoot) below->fNextRoot = new (fGlobals->nodePool) TCompCurve(fGlobals, fRun, curve, visit);
  return below->fNextRoot;
}

void TFlattenedCrv::DescendToPnt(const TEventKey& event) {
  while (fNode->fFirst) {
    TCompCurve* first = fNode->fFirst;
    const int mid = (fLo + fHi) / 2;
    if (event.CompareToPoint(first->LastPoint(), fRun->fId) > 0) {
      first->RcsrvFree(fGlobals);
      fNode->fFirst = nullptr;
      fNode = fNode->fSecond;
      fLo = int16_t(mid);
    } else {
      fNode = first;
      fHi = int16_t(mid);
    }
  }
}

void TFlattenedCrv::AdvancePolyline(const TEventKey& event) {
  if (fState < 0) fState = 0;
  while (fState < fNode->fNPoints - 2 && event.CompareToPoint(fNode->Point(fState + 1), fRun->fId) >= 0) {
    ++fState;
  }
}

bool TFlattenedCrv::Advance() {
  TCompCurve* n = fNode;
  for (;;) {
    TCompCurve* parent = n->fParent;
    if (!parent) {
      fNode = n;
      return false;
    }
    const int size = fHi - fLo;
    if (parent->fFirst == n) {
      n->RcsrvFree(fGlobals);
      parent->fFirst = nullptr;
      fNode = parent->fSecond;
      fLo = fHi;
      fHi = int16_t(fHi + size);
      return true;
    }
    n->RcsrvFree(fGlobals);
    parent->fSecond = nullptr;
    fLo = int16_t(fLo - size);
    n = parent;
  }
}

void TFlattenedCrv::GlueSegInit(TSweepEvent* event) {
  fNode = new (fGlobals->nodePool) TCompCurve(TopPoint(), fEndId);
  fLo = fHi = int16_t(kTOne);
  // At the local maximum where this run ends the leg is passed at once.
  const TYRun* subject = event->IsIntersection() ? nullptr : event->Run();
  if (subject && (subject == fRun || subject->fNext == fRun)) {
    fState = kPastGlueLeg;
    return;
  }
  fState = kGlueLeg;
  GlueLegAdvnc(event);
}

void TFlattenedCrv::GlueLegAdvnc(TSweepEvent* event) {
  const CGlueLegPoint glue{fRun->fId, fEndId, TopPoint()};
  int c;
  if (const CIntsctCrvPnt* point = event->Point()) {
    if (point->Run1() == fRun && point->Run2()->fId == fEndId) return;
    c = glue.CompareY(*point);
  } else {
    CEndPointCrvPnt vertex;
    event->GetEndPoint(fGlobals->factory, vertex);
    c = glue.CompareY(vertex);
  }
  if (c < 0) fState = kPastGlueLeg;
}

void TFlattenedCrv::InternalAdvnc(TSweepEvent* event) {
  if (event->id == fLastEventId) return;
  fLastEventId = event->id;
  if (fState == kGlueLeg) {
    GlueLegAdvnc(event);
    return;
  }
  if (fState == kPastGlueLeg) return;
  const TEventKey key = fGlobals->KeyOf(event);
  if (fState == kPreSegment) {
    if (key.CompareToPoint(fNode->StartPoint(), fRun->fId) < 0) return;
    fState = 0;
  }
  AdvanceWithin(event, key);
}

void TFlattenedCrv::AdvanceWithin(TSweepEvent* event) { AdvanceWithin(event, fGlobals->KeyOf(event)); }

void TFlattenedCrv::AdvanceWithin(TSweepEvent* event, const TEventKey& key) {
  for (;;) {
    // The run's top ranks by the run's own id: above it the run climbs its glue leg to the height
    // of the larger run there, on its own x, and the crossing search and the point order see the
    // same leg.
    if (key.CompareToPoint(fNode->LastPoint(), fRun->fId) <= 0) {
      DescendToPnt(key);
      if (fNode->IsPolyline()) AdvancePolyline(key);
      return;
    }
    fState = 0;
    if (Advance()) continue;
    if (!NextCurve(event, &key)) return;
  }
}

bool TFlattenedCrv::NextCurve(TSweepEvent* event, const TEventKey* passed) {
  // This curve is used up: the next one up, or the glue leg at the run's top.
  TCompCurve* ahead = fNode->fNextRoot;
  fNode->RcsrvFree(fGlobals);
  fNode = nullptr;
  for (;;) {
    PlnrCurveStrg* next = fGlobals->factory->NextCurveUp(fRun, fCurve, fVisit);
    if (!next) {
      if (ahead) ahead->FreeWithAhead(fGlobals);
      GlueSegInit(event);
      return false;
    }
    fCurve = next;
    fLo = 0;
    fHi = int16_t(kTOne);
    UpdateEndInf();
    if (ahead || !passed || fRun->IsTopCurve(fCurve, fVisit)) break;
    // A curve the sweep is past as a whole needs no tree: only its top decides that.
    IPoint top;
    fGlobals->factory->InnerCurveTop(top, fRun, fCurve);
    if (passed->CompareToPoint(top, fEndId) <= 0) break;
  }
  fNode = ahead ? ahead : new (fGlobals->nodePool) TCompCurve(fGlobals, fRun, fCurve, fVisit);
  return true;
}

int TFlattenedCrv::Refine(TSweepEvent* event) {
  if (fNode->IsPolyline()) return 0;
  if (fState == kPreSegment) {
    // Refining the curve does not move the edge: it still stands below its first segment, where
    // the run's own displacement (not the curve's slope) orders it against points at its start.
    if (!fNode->Split(fGlobals)) {
      fNode = fNode->fFirst;
      fHi = int16_t((fLo + fHi) / 2);
    }
    return 1;
  }
  if (fState < 0) fState = 0;
  if (fNode->Split(fGlobals)) {
    AdvancePolyline(fGlobals->KeyOf(event));
    return 1;
  }
  fNode = fNode->fFirst;
  fHi = int16_t((fLo + fHi) / 2);
  AdvanceWithin(event);
  return 1;
}

void TFlattenedCrv::LineSeg(IPoint& start, IVector& vector, TSweepEvent* event) {
  if (fState == kPreSegment) {
    start = fNode->StartPoint();
    vector = IVector{0, 1};
    return;
  }
  if (fState == kGlueLeg || fState == kPastGlueLeg) {
    start = TopPoint();
    vector = fState == kGlueLeg ? IVector{0, 1} : IVector{1, 0};
    return;
  }
  while (!fNode->IsPolyline()) {
    Refine(event);
    if (fState == kGlueLeg || fState == kPastGlueLeg) return LineSeg(start, vector, event);
  }
  const int segment = fState < 0 ? 0 : fState;
  const IPoint a = fNode->Point(segment), b = fNode->Point(segment + 1);
  start = a;
  vector = IVector{b.x - a.x, b.y - a.y};
}

int TFlattenedCrv::TieBreak(int32_t tieId, int vx) const {
  const int32_t id = fState == kPastGlueLeg ? fEndId : fRun->fId;
  return vx > 0 ? Sign(int64_t(tieId) - id) : Sign(int64_t(id) - tieId);
}

int TFlattenedCrv::CompareX(const CEndPointCrvPnt& point, TSweepEvent* event) {
  const IPoint& p = point.point;
  if (fState == kPreSegment) {
    const IPoint s = fNode->StartPoint();
    if (s.x != p.x) return s.x > p.x ? 1 : -1;
    return Sign(int64_t(fRun->fId) - point.tieId);
  }
  while (fState != kGlueLeg && fState != kPastGlueLeg) {
    if (p.x < fNode->XMin()) return 1;
    if (p.x > fNode->XMax()) return -1;
    if (fNode->IsPolyline()) break;
    Refine(event);
  }
  IPoint s;
  IVector v;
  LineSeg(s, v, event);
  const int c = CrossSign(v, IVector{p.x - s.x, p.y - s.y});
  if (c != 0) return c;
  return TieBreak(point.tieId, v.x);
}

int TFlattenedCrv::CompareX(const CIntsctCrvPnt& point, TSweepEvent* event) {
  IRange range;
  point.GetXRange(range);
  if (fState == kPreSegment) {
    const IPoint s = fNode->StartPoint();
    const int c = point.CompareXTo(s.x);
    if (c != 0) return c < 0 ? 1 : -1;
    // A crossing at the start's x: the edge stands there as a vertical piece displaced by its own
    // run, as the crossing search sees it, whichever runs made the crossing.
    return point.CompareX(s, IVector{0, 1}, fRun->fId, fRun);
  }
  while (fState != kGlueLeg && fState != kPastGlueLeg) {
    if (range.high < fNode->XMin()) return 1;
    if (range.low > fNode->XMax()) return -1;
    if (fNode->IsPolyline()) break;
    Refine(event);
  }
  IPoint s;
  IVector v;
  LineSeg(s, v, event);
  // The leg's first segment stands on the run's own x; only its second lies at the end id's height.
  const int32_t tie = fState == kPastGlueLeg ? fEndId : fRun->fId;
  return point.CompareX(s, v, tie, fRun);
}

void TFlattenedCrv::SyncToEvent(TSweepEvent* event) {
  if (fState >= 0 && fState < kGlueLeg && fNode->IsPolyline()) AdvancePolyline(fGlobals->KeyOf(event));
}

void TFlattenedCrv::Delete() {
  if (fNode) {
    TCompCurve* root = fNode;
    while (root->Parent()) root = root->Parent();
    root->FreeWithAhead(fGlobals);
    fNode = nullptr;
  }
  TAllocator* pool = fGlobals->cursorPool;
  this->~TFlattenedCrv();
  pool->Free(this);
}

int CompareX(TSweepEvent* event, TFlattenedCrv* left, TFlattenedCrv* right) {
  (void)left;
  right->InternalAdvnc(event);
  const TEventKey key = right->Globals()->KeyOf(event);
  if (key.point) return -right->CompareX(*key.point, event);
  return -right->CompareX(key.vertex, event);
}

namespace {

// Where the run first moves away from the cursor's vertex: the first control leg with a length up the run,
// past curves that do not move at all. (0, 0) when nothing up the run moves.
IVector FirstHeading(const TFlattenedCrv* cursor) {
  TYRunFactory* factory = cursor->Globals()->factory;
  const TYRun* run = cursor->Run();
  int visit = cursor->Visit();
  for (PlnrCurveStrg* curve = cursor->CurrentCurve(); curve; curve = factory->NextCurveUp(run, curve, visit)) {
    CBezCubicCrv piece;
    factory->GetYRunUpBez(run, curve, piece, visit);
    for (const IPoint p : {IPoint{piece.x1, piece.y1}, IPoint{piece.x2, piece.y2}, IPoint{piece.x3, piece.y3}}) {
      if (p.x != piece.x0 || p.y != piece.y0) return IVector{p.x - piece.x0, p.y - piece.y0};
    }
  }
  return IVector{0, 0};
}

}  // namespace

int InitialSlopeSign(TFlattenedCrv* cursor, TSweepEvent* event) {
  const int state = cursor->State();
  IPoint s;
  IVector v;
  if (state == TFlattenedCrv::kPreSegment) {
    // Look at the first segment without moving the cursor off its starting vertex.
    TCompCurve* node = cursor->Node();
    while (!node->IsPolyline()) {
      node->Split(cursor->Globals());
      if (node->First()) node = node->First();
    }
    v = IVector{node->Point(1).x - node->Point(0).x, node->Point(1).y - node->Point(0).y};
  } else {
    cursor->LineSeg(s, v, event);
  }
  // Readers other than the planarizer's own path entry keep pieces that start and end on one grid point; such
  // a piece at the foot of the run says nothing about the side the run leaves to.
  if (v.x == 0 && v.y == 0) v = FirstHeading(cursor);
  return v.x > 0 ? 1 : -1;
}
