#pragma once

#include <cstdint>

#include "xplat/libs/planarmap/src/planarmap/pm/bez_cubic_crv.h"
#include "xplat/libs/planarmap/src/planarmap/pm/y_run.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/plnr_geometry.h"

class TAllocator;
class TPlanarMap;
class TUserGeomProcs;

// Cuts paths into y-runs and answers every later question about their geometry. It never copies a
// path: runs refer to the client's curves and keep only the points where they begin or end inside
// a curve.
class TYRunFactory {
 public:
  // Split flags of a point where a curve is cut.
  enum SplitFlags : unsigned { kXExtremumSplit = 0x1, kYExtremumSplit = 0x2, kDxNotNegative = 0x4 };

  struct SplitPoint {
    IPoint point;
    int t;  // 14-bit fixed point
    unsigned flags;
  };
  static constexpr int kMaxSplitPoints = 5;

  // Values of flatness below -1 are written back as -1; 2 or more give a tolerance base of
  // (flatness - 1) * 256, anything else 128. The tolerance is the largest power of two not above it.
  static TYRunFactory* MakeFactory(TAllocator* allocator, int& flatness);
  TYRunFactory(TAllocator* allocator, int& flatness);

  void SetGeometry(TPlnrGeometry* geometry);
  TPlnrGeometry* Geometry() const { return fGeometry; }
  int Tolerance() const { return fTolerance; }
  int LogTolerance() const { return fLogTolerance; }
  bool OutOfRange() const { return fOutOfRange; }
  int32_t NextFreeId() const { return fNextId; }

  // Turns every path of the object into runs and each run into an end-point event of the map.
  // 1 when a path has a coordinate outside the grid (earlier paths keep their events), else 0.
  int GeomToEvents(TPlanarMap* map, TPlnrGeometry* geometry, PlnrObjectStrg* object);
  // The runs of one path; returns a run of the loop that is not up.
  TYRun* PathToYRuns(PlnrPathStrg* path);

  void GetStartPnt(IPoint& p, PlnrCurveStrg* curve);
  // The vertex where the run ends in path order.
  void EndPoint(IPoint& p, const TYRun* run);
  // The upper end of a curve of the run that is not its top curve: where GetYRunUpBez's piece ends.
  void InnerCurveTop(IPoint& p, const TYRun* run, PlnrCurveStrg* curve);
  // Fills the control and end points of a curve whose start the caller has set; nonzero for a line.
  int GetBezCrv(PlnrCurveStrg* curve, CBezCubicCrv& bez);
  int GetBegCurve(const TYRun* run, CBezCubicCrv& bez);
  int GetEndCurve(const TYRun* run, CBezCubicCrv& bez);
  // Any curve of the run, trimmed to the run and oriented upward.
  // visit tells the two meetings of a wrapping run's shared curve apart (see TYRun::Wraps).
  int GetYRunUpBez(const TYRun* run, PlnrCurveStrg* curve, CBezCubicCrv& bez, int visit = 0);
  // The smallest and largest x of the control points of the run's upward pieces (GetYRunUpBez);
  // measured once per run.
  void XExtent(TYRun* run, int32_t& low, int32_t& high);
  PlnrCurveStrg* NextCurveUp(const TYRun* run, PlnrCurveStrg* curve);
  PlnrCurveStrg* NextCurveUp(const TYRun* run, PlnrCurveStrg* curve, int& visit);

  // The points where a cubic (in engine units) must be cut so that every piece is monotone in
  // sweep order; the last is the curve's end. Returns their count.
  int SplitBezCrv(const CBezCubicCrv& bez, SplitPoint points[kMaxSplitPoints]);

 private:
  struct Building;

  int32_t Scale(int v) {
    if (v < kMinInputCoord || v > kMaxInputCoord) {
      fOutOfRange = true;
      return 0;
    }
    return v * kEngineScale;
  }
  // The curves of runs were read through Scale when their path was cut into runs, and a path with
  // a coordinate off the grid makes no events; so later reads need no range check.
  static int32_t ScaleAccepted(int v) { return v * kEngineScale; }
  template <bool kChecked>
  void ReadStart(IPoint& p, PlnrCurveStrg* curve);
  void ReadEnd(IPoint& p, PlnrCurveStrg* curve);
  template <bool kChecked>
  int ReadCurve(PlnrCurveStrg* curve, CBezCubicCrv& bez);
  // Calls f with the reader: the planarizer's own reader by its type, so that its final curve walk
  // is inlined, any other through its virtual methods.
  template <typename F>
  auto WithReader(F f);
  TYRun* MakeRun(const Building& b);
  int TrimmedCurve(const TYRun* run, PlnrCurveStrg* curve, bool withBeg, bool withEnd, CBezCubicCrv& bez);

  TAllocator* fAllocator;
  TAllocator* fRunAllocators[3];
  TPlnrGeometry* fGeometry = nullptr;
  TUserGeomProcs* fUserReader = nullptr;  // fGeometry when it is the planarizer's own reader
  int fTolerance;
  int fLogTolerance;
  bool fOutOfRange = false;
  int32_t fNextId = 1;
};
