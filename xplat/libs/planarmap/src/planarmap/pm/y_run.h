#pragma once

#include <cstdint>

#include "xplat/libs/planarmap/src/planarmap/pm/bez_cubic_crv.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/plnr_geometry.h"

// Engine coordinates carry 8 fraction bits: one input unit is 256 engine units. Parameters along a
// curve are 14-bit fixed point.
constexpr int kEngineScale = 256;
constexpr int kTOne = 16384;
constexpr int32_t kMinInputCoord = -4194304;
constexpr int32_t kMaxInputCoord = 4194303;

// Orders points by y, then x: the sweep direction.
inline int PntCompare(const IPoint& a, const IPoint& b) {
  if (a.y != b.y) return a.y < b.y ? -1 : 1;
  if (a.x != b.x) return a.x < b.x ? -1 : 1;
  return 0;
}

// Where a run begins or ends inside a curve.
struct TYRunSplit {
  int16_t t;
  IPoint point;
};

// A maximal stretch of a path that moves monotonically in sweep order. The runs of a path form a
// circular list in path order, alternately going up and down.
struct TYRun {
  enum Flags : uint16_t {
    kUp = 0x0004,
    kDot = 0x0008,
    kBegSplit = 0x0010,
    kEndSplit = 0x0020,
    kBegYExtremum = 0x0040,
    kEndYExtremum = 0x0080,
    kBegXExtremum = 0x0100,
    kEndXExtremum = 0x0200,
  };

  int32_t fId;
  // With fXMin the x extent of the run's upward curve pieces once the factory measured it; empty
  // before.
  int32_t fXMax = INT32_MIN;
  TYRun* fPrev;
  TYRun* fNext;
  PlnrCurveStrg* fBegCurve;
  PlnrCurveStrg* fEndCurve;
  uint16_t fFlags;
  int32_t fXMin = INT32_MAX;
  void* fActiveEdge;
  // The split records follow the run in its allocation: none, one or two of them.

  static unsigned long SizeFor(int splits) { return sizeof(TYRun) + splits * sizeof(TYRunSplit); }
  int SplitCount() const { return ((fFlags & kBegSplit) ? 1 : 0) + ((fFlags & kEndSplit) ? 1 : 0); }
  TYRunSplit* Splits() { return reinterpret_cast<TYRunSplit*>(this + 1); }
  const TYRunSplit* Splits() const { return reinterpret_cast<const TYRunSplit*>(this + 1); }
  const TYRunSplit* BegSplit() const { return (fFlags & kBegSplit) ? &Splits()[0] : nullptr; }
  const TYRunSplit* EndSplit() const {
    if (!(fFlags & kEndSplit)) return nullptr;
    return (fFlags & kBegSplit) ? &Splits()[1] : &Splits()[0];
  }

  bool IsUp() const { return (fFlags & kUp) != 0; }
  PlnrCurveStrg* TopCurve() const { return IsUp() ? fEndCurve : fBegCurve; }
  // A run that begins and ends inside one curve and goes round the rest of the path meets that
  // curve twice: at its bottom (visit 0) and at its top (visit 1).
  bool Wraps() const {
    return fBegCurve == fEndCurve && (fFlags & kBegSplit) && (fFlags & kEndSplit) && BegTVal() >= EndTVal();
  }
  bool IsTopCurve(PlnrCurveStrg* curve, int visit = 0) const {
    return Wraps() ? (curve == fBegCurve && visit == 1) : curve == TopCurve();
  }
  // Whether this visit of the shared curve of a wrapping run is the part where the run begins.
  bool IsBeginPart(int visit) const { return IsUp() ? visit == 0 : visit == 1; }
  // The run that shares this run's upper vertex.
  TYRun* OtherMax() const { return IsUp() ? fNext : fPrev; }
  int BegTVal() const { return BegSplit() ? BegSplit()->t : 0; }
  int EndTVal() const { return EndSplit() ? EndSplit()->t : kTOne; }

  // The split point in input units with its extremum flags; 0 when the run has no such split.
  int GetRealBegPoint(RealPoint& p, unsigned& xExtremum, unsigned& yExtremum) const;
  int GetRealEndPoint(RealPoint& p, unsigned& xExtremum, unsigned& yExtremum) const;
};

// Moves the inner control values of a sub-curve into the monotone region along y (or x when the
// piece is flat in y), so that the piece never turns back between its ends.
void ForceMonotonic(CBezCubicCrv& curve);
// The same for one axis: a and b the end values, p and q the inner ones.
void InteriorMinMaxCheck(int32_t a, int32_t& p, int32_t& q, int32_t b);
