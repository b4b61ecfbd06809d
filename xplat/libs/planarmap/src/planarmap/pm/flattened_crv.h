#pragma once

#include <cstdint>

#include "xplat/libs/planarmap/src/planarmap/pm/bez_cubic_crv.h"
#include "xplat/libs/planarmap/src/planarmap/pm/intsct_crv_pnt.h"
#include "xplat/libs/planarmap/src/planarmap/pm/sweep_event.h"
#include "xplat/libs/planarmap/src/planarmap/pm/y_run.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/pool_allocator.h"

class TAllocator;
class TYRunFactory;
class TMapGlobStrg;
struct PlnrCurveStrg;
class TCompCurve;

// What the flattening of one sweep shares: the factory, the pools and the tolerance.
struct TFCGlobals {
  TFCGlobals(TYRunFactory* factory, TMapGlobStrg* storage, TAllocator* allocator);

  TYRunFactory* factory;
  TPoolAllocator* cursorPool;
  TPoolAllocator* shortPoints;
  TPoolAllocator* longPoints;
  TPoolAllocator* nodePool;
  TPoolAllocator* savedXPool;
  int tol;
  int logTol;
  int tolFourThirds;  // (4·tol + 2) / 3

  // The position of an event, read once for all the walks up edges that happen there (event ids
  // are never reused).
  TEventKey KeyOf(const TSweepEvent* event) {
    if (event->id != keyEventId) {
      key = TEventKey(event, factory);
      keyEventId = event->id;
    }
    return key;
  }

 private:
  TEventKey key;
  uint32_t keyEventId = 0;
};

// A node of a curve's lazily refined subdivision tree: a Bezier piece oriented upward, or, once
// refined, a short integer polyline within the tolerance of the curve.
class TCompCurve {
 public:
  enum Flags : uint8_t { kXMinInside = 0x1, kXMaxInside = 0x2, kKept = 0x4, kGlueLeg = 0x8 };

  // The root node of one curve of a run (visit: which meeting of a wrapping run's shared curve).
  TCompCurve(TFCGlobals* globals, TYRun* run, PlnrCurveStrg* curve, int visit = 0);
  // A child made by halving its parent.
  TCompCurve(TCompCurve* parent, const CBezCubicCrv& piece) : fParent(parent), fCurve(piece) {
    fDepth = uint8_t(parent->fDepth > 0 ? parent->fDepth - 1 : 0);
    FillInXMinMax((parent->fFlags & kXMinInside) != 0, (parent->fFlags & kXMaxInside) != 0);
  }
  // The glue leg: a polyline collapsed onto the run's top point.
  TCompCurve(IPoint top, int32_t endId);

  // One refinement step: 1 when the node became a polyline, 0 when it got (or had) children.
  int Split(TFCGlobals* globals);
  void FlattenToXtrema(TFCGlobals* globals);
  void MakeChord(TFCGlobals* globals);
  // Frees the node, its children and its saved record.
  void RcsrvFree(TFCGlobals* globals);
  // Frees a root with the roots of the curves above it that hang from it.
  void FreeWithAhead(TFCGlobals* globals);

  bool IsPolyline() const { return fNPoints != 0; }
  bool IsGlueLeg() const { return (fFlags & kGlueLeg) != 0; }
  int NPoints() const { return fNPoints; }
  IPoint Point(int k) const {
    switch (k) {
      case 0: return {fCurve.x0, fCurve.y0};
      case 1: return {fCurve.x1, fCurve.y1};
      case 2: return {fCurve.x2, fCurve.y2};
      default: return {fCurve.x3, fCurve.y3};
    }
  }
  IPoint StartPoint() const { return Point(0); }
  IPoint LastPoint() const { return IsPolyline() ? Point(fNPoints - 1) : IPoint{fCurve.x3, fCurve.y3}; }
  // The parameter of polyline point k within the node, 14-bit.
  int PointT(int k) const {
    if (k <= 0) return 0;
    if (k >= fNPoints - 1) return kTOne;
    return fInnerT[k - 1];
  }
  int32_t XMin() const { return fXMin; }
  int32_t XMax() const { return fXMax; }
  int Depth() const { return fDepth; }
  const CBezCubicCrv& Curve() const { return fCurve; }
  TCompCurve* Parent() const { return fParent; }
  TCompCurve* First() const { return fFirst; }
  TCompCurve* Second() const { return fSecond; }
  const int32_t* SavedX() const { return fSavedX; }
  // On a root: the root of the run's next curve up once a crossing search has built it.
  TCompCurve* NextRoot() const { return fNextRoot; }

  // The parameter within this node where the true curve reaches x along polyline segment i.
  double GetNonLinearAlpha(int segment, double x, int tol) const;

 private:
  friend class TFlattenedCrv;

  void FillInXMinMax(bool minFlag, bool maxFlag) {
    const CBezCubicCrv& c = fCurve;
    const int32_t endMin = c.x0 < c.x3 ? c.x0 : c.x3, endMax = c.x0 > c.x3 ? c.x0 : c.x3;
    const int32_t innerMin = c.x1 < c.x2 ? c.x1 : c.x2, innerMax = c.x1 > c.x2 ? c.x1 : c.x2;
    fXMin = endMin < innerMin ? endMin : innerMin;
    fXMax = endMax > innerMax ? endMax : innerMax;
    fFlags &= uint8_t(~(kXMinInside | kXMaxInside));
    if (minFlag && innerMin < endMin) fFlags |= kXMinInside;
    if (maxFlag && innerMax > endMax) fFlags |= kXMaxInside;
  }
  void PolylineRange();
  void SaveX(TFCGlobals* globals);
  void SetPolyline(const IPoint* points, const int* ts, int n);

  TCompCurve* fParent = nullptr;
  TCompCurve* fFirst = nullptr;
  TCompCurve* fSecond = nullptr;
  uint16_t fInnerT[2] = {0, 0};
  CBezCubicCrv fCurve;
  int32_t fXMin = 0;
  int32_t fXMax = 0;
  uint8_t fFlags = 0;
  uint8_t fNPoints = 0;
  uint8_t fDepth = 0;
  int32_t* fSavedX = nullptr;
  TCompCurve* fNextRoot = nullptr;
};

// The root of FindBezRoot: the parameter where the cubic with x coefficients b0..b3 reaches x.
double FindBezRoot(double x, double b0, double b1, double b2, double b3, double tol);

// The cursor of one active edge: walks up its run curve by curve and keeps, for the current curve,
// the refinement tree of the part not yet passed by the sweep line.
class TFlattenedCrv {
 public:
  enum State : int16_t { kPreSegment = -1, kGlueLeg = 4, kPastGlueLeg = 5 };

  // The cursor of a run that starts at the event: at its bottom vertex (pre-segment), or, at a
  // crossing inside the run, on the segment through that crossing.
  TFlattenedCrv(TFCGlobals* globals, TSweepEvent* event, TYRun* run);

  void InternalAdvnc(TSweepEvent* event);
  int Refine(TSweepEvent* event);
  void SetToPreSeg();
  // The current segment as a start point and an integer vector.
  void LineSeg(IPoint& start, IVector& vector, TSweepEvent* event);
  // Where the edge lies at the point's height: 1 right of the point, -1 left of it.
  int CompareX(const CEndPointCrvPnt& point, TSweepEvent* event);
  int CompareX(const CIntsctCrvPnt& point, TSweepEvent* event);
  void Delete();
  // Brings the segment index up to the event after a search refined the current node.
  void SyncToEvent(TSweepEvent* event);

  TYRun* Run() const { return fRun; }
  TCompCurve* Node() const { return fNode; }
  PlnrCurveStrg* CurrentCurve() const { return fCurve; }
  int Visit() const { return fVisit; }
  int State() const { return fState; }
  int Lo() const { return fLo; }
  int Hi() const { return fHi; }
  int32_t EndId() const { return fEndId; }
  TFCGlobals* Globals() const { return fGlobals; }
  IPoint TopPoint() const;
  // The root of the curve above the one whose root is given (curve and visit name that curve).
  // Crossing searches look ahead up the run again and again, and the cursor itself goes there
  // later: the tree is built once, kept with its refinements, and taken over by the cursor.
  TCompCurve* AheadRoot(TCompCurve* below, PlnrCurveStrg* curve, int visit);

 private:
  void AdvancePolyline(const TEventKey& event);
  // Moves to the node and segment that hold the event's height.
  void AdvanceWithin(TSweepEvent* event);
  void AdvanceWithin(TSweepEvent* event, const TEventKey& key);
  void DescendToPnt(const TEventKey& event);
  bool Advance();
  // Moves to the root of the run's next curve up; false when the run has none left and the cursor
  // went onto its glue leg instead. Curves that end below a passed event are skipped unbuilt.
  bool NextCurve(TSweepEvent* event, const TEventKey* passed = nullptr);
  void StartAtCrossing(TSweepEvent* event);
  void GlueSegInit(TSweepEvent* event);
  void GlueLegAdvnc(TSweepEvent* event);
  void UpdateEndInf();
  int TieBreak(int32_t tieId, int vx) const;

  TFCGlobals* fGlobals;
  TYRun* fRun;
  uint32_t fLastEventId;
  PlnrCurveStrg* fCurve;
  int fVisit = 0;
  TCompCurve* fNode;
  int16_t fState = kPreSegment;
  int16_t fLo = 0;
  int16_t fHi = 16384;
  int32_t fEndId;
};

// The order of two active edges at an event: advances the second cursor to the event and answers
// minus its position relative to the event point.
int CompareX(TSweepEvent* event, TFlattenedCrv* left, TFlattenedCrv* right);
// 1 when the curve first heads right from its start, else -1.
int InitialSlopeSign(TFlattenedCrv* cursor, TSweepEvent* event);
