#include "xplat/libs/planarmap/src/planarmap/pm/region_path.h"

#include <new>
#include <vector>

#include "xplat/libs/planarmap/src/planarmap/pm/boundary_spurs.h"
#include "xplat/libs/planarmap/src/planarmap/pm/curve_cut.h"
#include "xplat/libs/planarmap/src/planarmap/pm/sweep_event.h"
#include "xplat/libs/planarmap/src/planarmap/pm/y_run.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/plnr_geometry.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/allocator.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"

PlnrCurveStrg* TYRunPath::GetBegCrv() const { return start->MatchingCurve(run); }
PlnrCurveStrg* TYRunPath::GetEndCrv() const { return next->start->MatchingCurve(run); }

namespace {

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

// The loop's cuts with spurs taken out and consecutive cuts of one curve joined into whole
// sub-curves, as pieces; the last one closes the loop.
std::vector<TLoopPiece> JoinedPieces(const TCompleteRegionPath& loop, TPlnrGeometry* geometry) {
  std::vector<CurveCut> cuts;
  const TYRunPath* piece = loop.first;
  do {
    WalkPiece(*piece, geometry, [&](const CurveCut& cut, bool) { cuts.push_back(cut); });
    piece = piece->next;
  } while (piece != loop.first);
  std::vector<TLoopPiece> pieces;
  for (const CurveCut& cut : WithoutSpurs(cuts, geometry)) {
    TLoopPiece& p = pieces.emplace_back();
    p.curve = cut.curve;
    p.line = CutPoints(geometry, cut, p.points);
  }
  // Where a tiny piece was dropped or a spur cancelled, and where a cut's end is worked out from
  // its rounded parameter rather than the exact vertex, neighbours meet within a grid step but not
  // exactly: each piece ends where the next one starts, the closing piece on the loop's first point.
  for (size_t i = 0; i < pieces.size(); ++i) {
    CBezCubicCrvR& c = pieces[i].points;
    const CBezCubicCrvR& next = pieces[(i + 1) % pieces.size()].points;
    if (c.x3 == next.x0 && c.y3 == next.y0) continue;
    c.x3 = next.x0;
    c.y3 = next.y0;
    if (pieces[i].line) c.x2 = c.x3, c.y2 = c.y3;
  }
  return pieces;
}

// Calls f with each joined piece and whether it is the first and the last, kept or worked out now.
template <typename F>
void ForEachJoined(const TCompleteRegionPath& loop, TPlnrGeometry* geometry, F f) {
  if (loop.joinedCount >= 0) {
    const TLoopPiece* p = loop.joined;
    for (long i = 0; i < loop.joinedCount; ++i, p = p->next) f(*p, i == 0, i + 1 == loop.joinedCount);
    return;
  }
  const std::vector<TLoopPiece> pieces = JoinedPieces(loop, geometry);
  for (size_t i = 0; i < pieces.size(); ++i) f(pieces[i], i == 0, i + 1 == pieces.size());
}

void EnumBuffered(const TCompleteRegionPath& loop, TPlnrGeometry* geometry, PlnrPathProc callback, void* user,
                  long* counter) {
  ForEachJoined(loop, geometry, [&](const TLoopPiece& p, bool first, bool last) {
    if (counter) {
      *counter += p.line ? 1 : 3;
      return;
    }
    PlnrPathEnumData data;
    data.curve = p.curve;
    const CBezCubicCrvR& c = p.points;
    callback(user, first ? 1 : 0, last ? 1 : 0, p.line ? 1 : 0, c.x0, c.y0, c.x1, c.y1, c.x2, c.y2, c.x3, c.y3,
             &data);
  });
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

void TCompleteRegionPath::KeepJoined(TPlnrGeometry* geometry, TAllocator* zone) {
  if (joinedCount >= 0) return;
  const std::vector<TLoopPiece> pieces = JoinedPieces(*this, geometry);
  TLoopPiece** link = &joined;
  for (const TLoopPiece& piece : pieces) {
    *link = new (zone) TLoopPiece(piece);
    link = &(*link)->next;
  }
  joinedCount = long(pieces.size());
}


long TCompleteRegionPath::CountOutputPnts2(TPlnrGeometry* geometry) const {
  long count = 0;
  EnumBuffered(*this, geometry, nullptr, nullptr, &count);
  return count;
}
