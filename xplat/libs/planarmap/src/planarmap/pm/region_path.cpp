#include "xplat/libs/planarmap/src/planarmap/pm/region_path.h"

#include "xplat/libs/planarmap/src/planarmap/pm/sweep_event.h"
#include "xplat/libs/planarmap/src/planarmap/pm/y_run.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/plnr_geometry.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"

PlnrCurveStrg* TYRunPath::GetBegCrv() const { return start->MatchingCurve(run); }
PlnrCurveStrg* TYRunPath::GetEndCrv() const { return next->start->MatchingCurve(run); }

namespace {

// A piece of one entered curve between two parameters; a supplied end point is the exact vertex.
struct CurveCut {
  PlnrCurveStrg* curve = nullptr;
  double ta = 0, tb = 0;
  RealPoint pa, pb;
  unsigned useA = 0, useB = 0;
  bool forward = true;
};

// No run of a sane path visits more curves than this; a longer walk means a broken loop.
constexpr long kMaxCurvesPerPiece = 1L << 26;

// Walks one piece along its run, curve by curve, in the direction the boundary goes. emit gets each
// cut and whether it is the piece's last.
template <typename Emit>
void WalkPiece(const TYRunPath& piece, TPlnrGeometry* geometry, Emit emit) {
  TYRun* run = piece.run;
  const TSweepEvent* from = piece.start;
  const TSweepEvent* to = piece.next->start;
  const bool forward = (piece.up != 0) == run->IsUp();
  PlnrCurveStrg* curve = from->MatchingCurve(run);
  PlnrCurveStrg* endCurve = to->MatchingCurve(run);
  const double tEnd = double(to->GetTVal(run)) / kTOne;
  unsigned xExtremum = 0, yExtremum = 0;
  CurveCut cut;
  cut.forward = forward;
  cut.ta = double(from->GetTVal(run)) / kTOne;
  cut.useA = unsigned(from->GetRealPoint(run, cut.pa, xExtremum, yExtremum));
  RealPoint pEnd;
  const unsigned useEnd = unsigned(to->GetRealPoint(run, pEnd, xExtremum, yExtremum));
  for (long visited = 0;; ++visited) {
    SSAssert(curve != nullptr && visited < kMaxCurvesPerPiece, "boundary piece does not reach its end");
    cut.curve = curve;
    if (curve == endCurve && (forward ? tEnd >= cut.ta : tEnd <= cut.ta)) {
      cut.tb = tEnd;
      cut.pb = pEnd;
      cut.useB = useEnd;
      emit(cut, true);
      return;
    }
    cut.tb = forward ? 1.0 : 0.0;
    cut.useB = 0;
    emit(cut, false);
    curve = forward ? geometry->GetNextCurve(curve) : geometry->GetPrevCurve(curve);
    cut.ta = forward ? 0.0 : 1.0;
    cut.useA = 0;
  }
}

RealPoint LinePoint(double t, const RealPoint& exact, unsigned useExact, const RealPoint& a, const RealPoint& b) {
  if (useExact && t != 0.0 && t != 1.0) return exact;
  if (t == 0.0) return a;
  if (t == 1.0) return b;
  return useExact ? exact : RealPoint{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

// The cut as four points; true for a line.
bool CutPoints(TPlnrGeometry* geometry, const CurveCut& cut, CBezCubicCrvR& out) {
  int sx = 0, sy = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0;
  geometry->GetCurveStart(cut.curve, sx, sy);
  const bool line = geometry->GetCurvePoints(cut.curve, x1, y1, x2, y2, x3, y3) != 0;
  if (line) {
    const RealPoint a{double(sx), double(sy)}, b{double(x3), double(y3)};
    const RealPoint p0 = LinePoint(cut.ta, cut.pa, cut.useA, a, b);
    const RealPoint p3 = LinePoint(cut.tb, cut.pb, cut.useB, a, b);
    out = CBezCubicCrvR{p0.x, p0.y, p0.x, p0.y, p3.x, p3.y, p3.x, p3.y};
    return true;
  }
  const CBezCubicCrv bez{sx, sy, x1, y1, x2, y2, x3, y3};
  bez.SubCurve(out, cut.ta, cut.pa, cut.useA, cut.tb, cut.pb, cut.useB);
  return false;
}

bool IsSinglePoint(const CBezCubicCrvR& c) {
  return c.x0 == c.x1 && c.x1 == c.x2 && c.x2 == c.x3 && c.y0 == c.y1 && c.y1 == c.y2 && c.y2 == c.y3;
}

// Joins consecutive cuts of one curve and writes whole sub-curves. The loop's first cut is held
// back: the loop may have begun inside a curve, and then its last cut continues it.
class CrvBuffer {
 public:
  CrvBuffer(TPlnrGeometry* geometry, PlnrPathProc callback, void* user, long* counter)
      : fGeometry(geometry), fCallback(callback), fUser(user), fCounter(counter) {}

  void EnumCrvPiece(const CurveCut& cut) {
    if (fHasCur && Continues(fCur, cut)) {
      fCur.tb = cut.tb;
      fCur.pb = cut.pb;
      fCur.useB = cut.useB;
      return;
    }
    if (fHasCur) {
      if (!fHasHeld) {
        fHeld = fCur;
        fHasHeld = true;
      } else {
        WritePrevCurve(fCur, false);
      }
    }
    fCur = cut;
    fHasCur = true;
  }

  void Flush() {
    if (!fHasCur) return;
    if (fHasHeld && Continues(fCur, fHeld)) {
      fCur.tb = fHeld.tb;
      fCur.pb = fHeld.pb;
      fCur.useB = fHeld.useB;
      WritePrevCurve(fCur, true);
    } else if (fHasHeld) {
      WritePrevCurve(fCur, false);
      WritePrevCurve(fHeld, true);
    } else {
      WritePrevCurve(fCur, true);
    }
  }

 private:
  static bool Continues(const CurveCut& before, const CurveCut& after) {
    return before.curve == after.curve && before.forward == after.forward && before.tb == after.ta;
  }

  void WritePrevCurve(const CurveCut& cut, bool closing) {
    CBezCubicCrvR c;
    const bool line = CutPoints(fGeometry, cut, c);
    if (!closing && IsSinglePoint(c)) return;
    if (fCounter) {
      *fCounter += line ? 1 : 3;
    } else {
      PlnrPathEnumData data;
      data.curve = cut.curve;
      fCallback(fUser, fWroteFirst ? 0 : 1, closing ? 1 : 0, line ? 1 : 0, c.x0, c.y0, c.x1, c.y1, c.x2, c.y2, c.x3,
                c.y3, &data);
    }
    fWroteFirst = true;
  }

  TPlnrGeometry* fGeometry;
  PlnrPathProc fCallback;
  void* fUser;
  long* fCounter;
  CurveCut fCur, fHeld;
  bool fHasCur = false;
  bool fHasHeld = false;
  bool fWroteFirst = false;
};

void EnumBuffered(const TCompleteRegionPath& loop, TPlnrGeometry* geometry, PlnrPathProc callback, void* user,
                  long* counter) {
  CrvBuffer buffer(geometry, callback, user, counter);
  const TYRunPath* piece = loop.first;
  do {
    WalkPiece(*piece, geometry, [&](const CurveCut& cut, bool) { buffer.EnumCrvPiece(cut); });
    piece = piece->next;
  } while (piece != loop.first);
  buffer.Flush();
}

}  // namespace

void TCompleteRegionPath::EnumPaths(TPlnrGeometry* geometry, PlnrPathProc callback, void* user) const {
  const TYRunPath* piece = first;
  bool firstCurve = true;
  do {
    const bool lastPiece = piece->next == first;
    PlnrPathEnumData data;
    data.firstRunId = piece->run->fId;
    data.secondRunId = piece->next->run->fId;
    WalkPiece(*piece, geometry, [&](const CurveCut& cut, bool endCurve) {
      CBezCubicCrvR c;
      const bool line = CutPoints(geometry, cut, c);
      data.curve = cut.curve;
      callback(user, firstCurve ? 1 : 0, lastPiece && endCurve ? 1 : 0, line ? 1 : 0, c.x0, c.y0, c.x1, c.y1, c.x2,
               c.y2, c.x3, c.y3, &data);
      firstCurve = false;
      data.firstRunId = piece->next->run->fId;
    });
    piece = piece->next;
  } while (piece != first);
}

void TCompleteRegionPath::EnumPaths2(TPlnrGeometry* geometry, PlnrPathProc callback, void* user) const {
  EnumBuffered(*this, geometry, callback, user, nullptr);
}

long TCompleteRegionPath::CountOutputPnts2(TPlnrGeometry* geometry) const {
  long count = 0;
  EnumBuffered(*this, geometry, nullptr, nullptr, &count);
  return count;
}
