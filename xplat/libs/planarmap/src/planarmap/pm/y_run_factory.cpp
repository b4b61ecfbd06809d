/*
 * Turns closed paths into loops of sweep-monotone runs and later rebuilds the geometry of those
 * runs from the reader's curves. PathToYRuns reads each curve through the range-checked functions,
 * cuts it with SplitBezCrv and joins pieces of equal direction into runs, which GeomToEvents hands
 * to the map. The later questions go through the unchecked reads and trim a curve to its run by
 * the split records kept behind the run. SetGeometry must come first, and the reader must go on
 * giving the same curves as long as runs refer to them.
 */
#include "xplat/libs/planarmap/src/planarmap/pm/y_run_factory.h"

#include <cstdint>
#include <initializer_list>
#include <new>

#include "xplat/libs/planarmap/src/planarmap/pm/planar_map.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/user_geometry.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/allocator.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_utils.h"

// A run while its end is not yet known.
struct TYRunFactory::Building {
  // The sign PntCompare gives for the run's pieces: 1 up, -1 down, and 0 while no piece of any
  // length has been seen.
  int dir = 0;
  PlnrCurveStrg* begCurve = nullptr;
  bool hasBeg = false;
  TYRunSplit beg{};
  uint16_t begFlags = 0;
  PlnrCurveStrg* endCurve = nullptr;
  bool hasEnd = false;
  TYRunSplit end{};
  uint16_t endFlags = 0;
};

TYRunFactory* TYRunFactory::MakeFactory(TAllocator* allocator, int& flatness) {
  return new (allocator) TYRunFactory(allocator, flatness);
}

TYRunFactory::TYRunFactory(TAllocator* allocator, int& flatness) : fAllocator(allocator) {
  for (TAllocator*& a : fRunAllocators) a = allocator;
  if (flatness < -1) flatness = -1;
  const int base = flatness >= 2 ? (flatness - 1) * kEngineScale : 128;
  // Flatness 4 gives base 768, log 9 and tolerance 512; flatness -1 gives 128 and log 7.
  fLogTolerance = SSUtils::FloorLog2(base);
  fTolerance = 1 << fLogTolerance;
}

// The callable is compiled once for each reader type, so it must be generic and return the same
// type for both.
template <typename F>
auto TYRunFactory::WithReader(F f) {
  return fUserReader ? f(*fUserReader) : f(*fGeometry);
}

void TYRunFactory::SetGeometry(TPlnrGeometry* geometry) {
  fGeometry = geometry;
  fUserReader = dynamic_cast<TUserGeomProcs*>(geometry);
}

template <bool kChecked>
void TYRunFactory::ReadStart(IPoint& p, PlnrCurveStrg* curve) {
  int x, y;
  WithReader([&](auto& reader) { reader.GetCurveStart(curve, x, y); });
  p.x = kChecked ? Scale(x) : ScaleAccepted(x);
  p.y = kChecked ? Scale(y) : ScaleAccepted(y);
}

// The caller must have set x0 and y0, because a line takes its first control point from them and
// its second from the end. The cubic then is the straight segment, and the control values the
// reader gave are ignored.
template <bool kChecked>
int TYRunFactory::ReadCurve(PlnrCurveStrg* curve, CBezCubicCrv& bez) {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0;
  const int isLine = WithReader([&](auto& reader) { return reader.GetCurvePoints(curve, x1, y1, x2, y2, x3, y3); });
  auto scale = [this](int v) { return kChecked ? Scale(v) : ScaleAccepted(v); };
  bez.x3 = scale(x3);
  bez.y3 = scale(y3);
  if (isLine) {
    bez.x1 = bez.x0, bez.y1 = bez.y0, bez.x2 = bez.x3, bez.y2 = bez.y3;
  } else {
    bez.x1 = scale(x1), bez.y1 = scale(y1), bez.x2 = scale(x2), bez.y2 = scale(y2);
  }
  return isLine;
}

void TYRunFactory::GetStartPnt(IPoint& p, PlnrCurveStrg* curve) { ReadStart<true>(p, curve); }

int TYRunFactory::GetBezCrv(PlnrCurveStrg* curve, CBezCubicCrv& bez) { return ReadCurve<true>(curve, bez); }

void TYRunFactory::EndPoint(IPoint& p, const TYRun* run) {
  if (const TYRunSplit* split = run->EndSplit()) {
    p = split->point;
    return;
  }
  ReadEnd(p, run->fEndCurve);
}

void TYRunFactory::ReadEnd(IPoint& p, PlnrCurveStrg* curve) {
  int x, y;
  WithReader([&](auto& reader) {
    // Decided at compile time by reader type. Without GetCurveEnd the end is read as the start of
    // the next curve, which holds because paths are closed and their curves join.
    if constexpr (requires { reader.GetCurveEnd(curve, x, y); }) {
      reader.GetCurveEnd(curve, x, y);
    } else {
      reader.GetCurveStart(reader.GetNextCurve(curve), x, y);
    }
  });
  p.x = ScaleAccepted(x);
  p.y = ScaleAccepted(y);
}

void TYRunFactory::InnerCurveTop(IPoint& p, const TYRun* run, PlnrCurveStrg* curve) {
  // Below its top curve a run is cut only at its bottom, and trimming keeps the other end.
  if (run->IsUp()) ReadEnd(p, curve);
  else ReadStart<false>(p, curve);
}

// At most two y-extrema, two x-extrema and the curve's end fill the five places. The cuts must
// come out in rising t, as PathToYRuns walks them in order, and the test for x-extrema between two
// y-extrema relies on ty being ascending.
int TYRunFactory::SplitBezCrv(const CBezCubicCrv& bez, SplitPoint points[kMaxSplitPoints]) {
  CDiff3Context cy, cx;
  cy.Init(bez, 1);
  cx.Init(bez, 0);
  const int yMono = cy.FastMonoCheck();
  const int xMono = cx.FastMonoCheck();
  double ty[2], tx[2];
  const int ny = yMono == CDiff3Context::kTurning ? cy.ExtremalT(ty) : 0;
  const int nx = xMono == CDiff3Context::kTurning ? cx.ExtremalT(tx) : 0;
  auto pointAt = [&](double t, unsigned flags) {
    SplitPoint s;
    s.point.x = int32_t(int64_t(bez.x0) + cx.EvalAt(t));
    s.point.y = int32_t(int64_t(bez.y0) + cy.EvalAt(t));
    // The parameter is truncated to 14 bits while the point is evaluated at the full t, so the two
    // may differ slightly.
    s.t = int(t * kTOne);
    s.flags = flags;
    return s;
  };
  int count = 0;
  if (yMono != CDiff3Context::kConstant) {
    // The x-extrema between two y-splits are cut too when the stretch between them is so low that
    // it could not rise between every piece the x-extrema would make: there the sweep order falls
    // back on x, and a piece turning in x would not be monotone in it.
    double previousT = 0;
    IPoint previousPoint{bez.x0, bez.y0};
    for (int i = 0; i < ny; ++i) {
      const unsigned yFlags = kYExtremumSplit | (cx.OneSixthDeriv(ty[i]) >= 0 ? kDxNotNegative : 0u);
      const SplitPoint atY = pointAt(ty[i], yFlags);
      int between = 0;
      for (int j = 0; j < nx; ++j)
        if (tx[j] > previousT && tx[j] < ty[i]) ++between;
      const int64_t height = int64_t(atY.point.y) - previousPoint.y;
      // One x-extremum in between is cut when the stretch spans less than 2 engine units, two when
      // it spans less than 3.
      if (between > 0 && (height < 0 ? -height : height) < between + 1) {
        for (int j = 0; j < nx; ++j)
          if (tx[j] > previousT && tx[j] < ty[i]) points[count++] = pointAt(tx[j], kXExtremumSplit);
      }
      points[count++] = atY;
      previousT = ty[i];
      previousPoint = atY.point;
    }
  } else if (xMono == CDiff3Context::kTurning) {
    // With y constant the sweep order is decided by x alone, so each turn in x reverses the
    // direction.
    for (int j = 0; j < nx; ++j) points[count++] = pointAt(tx[j], kXExtremumSplit | kYExtremumSplit);
  }
  points[count++] = SplitPoint{IPoint{bez.x3, bez.y3}, kTOne, 0};
  return count;
}

// The number of splits selects both the allocator and the size of the allocation. The run comes
// back unlinked and with id 0; PathToYRuns sets both.
TYRun* TYRunFactory::MakeRun(const Building& b) {
  const int splits = (b.hasBeg ? 1 : 0) + (b.hasEnd ? 1 : 0);
  void* storage = fRunAllocators[splits]->Alloc(TYRun::SizeFor(splits));
  auto* run = new (storage) TYRun();
  run->fId = 0;
  run->fPrev = run->fNext = nullptr;
  run->fBegCurve = b.begCurve;
  run->fEndCurve = b.endCurve;
  run->fActiveEdge = nullptr;
  run->fFlags = uint16_t((b.dir > 0 ? TYRun::kUp : 0) | b.begFlags | b.endFlags);
  // The begin split must be written before the end split: EndSplit looks in the second place when
  // both exist and in the first when only the end is cut.
  auto* slots = static_cast<TYRunSplit*>(static_cast<void*>(run + 1));
  int slot = 0;
  if (b.hasBeg) {
    new (&slots[slot++]) TYRunSplit(b.beg);
    run->fFlags |= TYRun::kBegSplit;
  }
  if (b.hasEnd) {
    new (&slots[slot++]) TYRunSplit(b.end);
    run->fFlags |= TYRun::kEndSplit;
  }
  return run;
}

// Walks the path once and lets the current run grow until a piece moves the other way. The path's
// first vertex may lie in the middle of a run, so the first finished run is held back as a
// Building until the last one is known, and only then are the two joined or kept apart.
TYRun* TYRunFactory::PathToYRuns(PlnrPathStrg* path) {
  PlnrCurveStrg* first = fGeometry->GetFirstCurve(path);
  Building current;
  current.begCurve = first;
  Building firstRun;
  bool haveFirst = false;
  TYRun* head = nullptr;  // runs after the first one, in path order
  TYRun* tail = nullptr;
  auto append = [&](TYRun* run) {
    if (tail) {
      tail->fNext = run;
      run->fPrev = tail;
    } else {
      head = run;
    }
    tail = run;
  };

  PlnrCurveStrg* previousCurve = fGeometry->GetPrevCurve(first);
  PlnrCurveStrg* curve = first;
  do {
    CBezCubicCrv bez;
    IPoint start;
    GetStartPnt(start, curve);
    bez.x0 = start.x;
    bez.y0 = start.y;
    const int isLine = GetBezCrv(curve, bez);
    SplitPoint points[kMaxSplitPoints];
    const int n = isLine ? 1 : SplitBezCrv(bez, points);
    if (isLine) points[0] = SplitPoint{IPoint{bez.x3, bez.y3}, kTOne, 0};

    IPoint from = start;
    int fromIndex = -1;  // -1: the curve's start, a vertex rather than a split
    unsigned fromFlags = 0;
    for (int i = 0; i < n; ++i) {
      const int d = PntCompare(points[i].point, from);
      if (d == 0) {
        // A piece of no length extends the run; its split flags go to the following split.
        points[i].flags |= fromFlags & (kXExtremumSplit | kYExtremumSplit);
      } else if (current.dir == 0) {
        current.dir = d;
      } else if (d != current.dir) {
        // The run ends where this piece starts, and the next one begins there.
        Building next;
        next.dir = d;
        next.begCurve = curve;
        if (fromIndex < 0) {
          current.endCurve = previousCurve;
        } else {
          // One record serves as the end of this run and the beginning of the next, so both meet
          // in exactly the same point.
          const TYRunSplit split{int16_t(points[fromIndex].t), from};
          current.endCurve = curve;
          current.hasEnd = true;
          current.end = split;
          current.endFlags = uint16_t(((fromFlags & kYExtremumSplit) ? TYRun::kEndYExtremum : 0) |
                                      ((fromFlags & kXExtremumSplit) ? TYRun::kEndXExtremum : 0));
          next.hasBeg = true;
          next.beg = split;
          next.begFlags = uint16_t(((fromFlags & kYExtremumSplit) ? TYRun::kBegYExtremum : 0) |
                                   ((fromFlags & kXExtremumSplit) ? TYRun::kBegXExtremum : 0));
        }
        if (!haveFirst) {
          firstRun = current;
          haveFirst = true;
        } else {
          append(MakeRun(current));
        }
        current = next;
      }
      from = points[i].point;
      fromIndex = i;
      fromFlags = points[i].flags;
    }
    previousCurve = curve;
    curve = fGeometry->GetNextCurve(curve);
  } while (curve != first);
  current.endCurve = previousCurve;

  TYRun* loopStart;
  if (current.dir == 0) {
    // Every point of the path coincides: two dot runs on the first curve.
    Building dot;
    dot.begCurve = dot.endCurve = first;
    TYRun* down = MakeRun(dot);
    dot.dir = 1;
    TYRun* up = MakeRun(dot);
    down->fFlags |= TYRun::kDot;
    up->fFlags |= TYRun::kDot;
    down->fNext = down->fPrev = up;
    up->fNext = up->fPrev = down;
    loopStart = down;
  } else {
    // A closed path that moves at all goes both up and down, so it has changed direction.
    SSAssert(haveFirst, "closed path without a turn");
    // Equal directions mean that the path started inside a run: the last run takes over the end of
    // the first, and no run is made of the first itself. A path walked as up, down, up thus
    // becomes two runs. On a path of one curve the joined run wraps.
    if (firstRun.dir == current.dir) {
      current.endCurve = firstRun.endCurve;
      current.hasEnd = firstRun.hasEnd;
      current.end = firstRun.end;
      current.endFlags = firstRun.endFlags;
      append(MakeRun(current));
    } else {
      append(MakeRun(current));
      TYRun* kept = MakeRun(firstRun);
      kept->fNext = head;
      head->fPrev = kept;
      head = kept;
    }
    tail->fNext = head;
    head->fPrev = tail;
    loopStart = head;
    while (loopStart->IsUp()) loopStart = loopStart->fNext;
  }
  // Consecutive ids in path order from a run that is not up: down runs share the parity of the
  // first id, and the runs meeting at a local minimum are (down run, next up run).
  TYRun* run = loopStart;
  do {
    // Runs alternate round the loop, so their number is even. With ids starting at 1 and counting
    // on over all paths, down runs get odd ids and up runs even ones.
    run->fId = fNextId++;
    run = run->fNext;
  } while (run != loopStart);
  return loopStart;
}

// Rebuilds a curve in path direction and cuts off what lies outside the run at the requested ends.
// An end without a split record stays whole.
int TYRunFactory::TrimmedCurve(const TYRun* run, PlnrCurveStrg* curve, bool withBeg, bool withEnd,
                               CBezCubicCrv& bez) {
  IPoint start;
  ReadStart<false>(start, curve);
  bez.x0 = start.x;
  bez.y0 = start.y;
  const int isLine = ReadCurve<false>(curve, bez);
  // PathToYRuns gives a line a single piece, so no run begins or ends inside one and there is
  // nothing to trim.
  if (isLine) return isLine;
  const TYRunSplit* beg = withBeg ? run->BegSplit() : nullptr;
  const TYRunSplit* end = withEnd ? run->EndSplit() : nullptr;
  const unsigned begX = run->fFlags & TYRun::kBegXExtremum, begY = run->fFlags & TYRun::kBegYExtremum;
  const unsigned endX = run->fFlags & TYRun::kEndXExtremum, endY = run->fFlags & TYRun::kEndYExtremum;
  // The trimming calls write to bez, so they need a separate copy of the full curve to read from.
  const CBezCubicCrv whole = bez;
  if (beg && end) {
    whole.SubCurve(bez, beg->t / double(kTOne), beg->point, begX, begY, end->t / double(kTOne), end->point, endX,
                   endY);
  } else if (beg) {
    whole.TailCurve(bez, beg->t / double(kTOne), beg->point, begX, begY);
  } else if (end) {
    whole.HeadCurve(bez, end->t / double(kTOne), end->point, endX, endY);
  }
  // Cut points are whole engine units and t has 14 bits, so the trimmed piece could still turn
  // back slightly near a cut.
  if (beg || end) ForceMonotonic(bez);
  return isLine;
}

// A run lying within one curve is trimmed at both ends. A wrapping run is trimmed at its beginning
// only: if it begins at t 12000 and ends at 4000, this piece covers 12000 to 16384 and
// GetEndCurve's covers 0 to 4000.
int TYRunFactory::GetBegCurve(const TYRun* run, CBezCubicCrv& bez) {
  const bool within = run->fEndCurve == run->fBegCurve && !run->Wraps();
  return TrimmedCurve(run, run->fBegCurve, true, within, bez);
}

int TYRunFactory::GetEndCurve(const TYRun* run, CBezCubicCrv& bez) {
  const bool within = run->fEndCurve == run->fBegCurve && !run->Wraps();
  return TrimmedCurve(run, run->fEndCurve, within, true, bez);
}

int TYRunFactory::GetYRunUpBez(const TYRun* run, PlnrCurveStrg* curve, CBezCubicCrv& bez, int visit) {
  int isLine;
  if (run->Wraps() && curve == run->fBegCurve) {
    isLine = run->IsBeginPart(visit) ? GetBegCurve(run, bez) : GetEndCurve(run, bez);
  } else if (curve == run->fBegCurve) {
    isLine = GetBegCurve(run, bez);
  } else if (curve == run->fEndCurve) {
    isLine = GetEndCurve(run, bez);
  } else {
    isLine = TrimmedCurve(run, curve, false, false, bez);
  }
  // The pieces above are in path direction, which for a down run leads from top to bottom.
  if (!run->IsUp()) bez.ReverseCurve();
  return isLine;
}

// A stored minimum above the maximum marks a run not yet measured. A cubic lies within the hull of
// its control points, so the extent may be wider than the curve but never narrower.
void TYRunFactory::XExtent(TYRun* run, int32_t& low, int32_t& high) {
  if (run->fXMin > run->fXMax) {
    int32_t lo = INT32_MAX, hi = INT32_MIN;
    int visit = 0;
    for (PlnrCurveStrg* curve = run->IsUp() ? run->fBegCurve : run->fEndCurve; curve;
         curve = NextCurveUp(run, curve, visit)) {
      CBezCubicCrv piece;
      GetYRunUpBez(run, curve, piece, visit);
      for (const int32_t x : {piece.x0, piece.x1, piece.x2, piece.x3}) {
        if (x < lo) lo = x;
        if (x > hi) hi = x;
      }
    }
    run->fXMin = lo;
    run->fXMax = hi;
  }
  low = run->fXMin;
  high = run->fXMax;
}

// Takes the curve as met at the bottom of the run. A walk over a run that may wrap must carry
// visit along through the other overload.
PlnrCurveStrg* TYRunFactory::NextCurveUp(const TYRun* run, PlnrCurveStrg* curve) {
  int visit = 0;
  return NextCurveUp(run, curve, visit);
}

PlnrCurveStrg* TYRunFactory::NextCurveUp(const TYRun* run, PlnrCurveStrg* curve, int& visit) {
  if (run->IsTopCurve(curve, visit)) return nullptr;
  PlnrCurveStrg* next = WithReader([&](auto& reader) {
    return run->IsUp() ? reader.GetNextCurve(curve) : reader.GetPrevCurve(curve);
  });
  // Coming back to the shared curve means its upper part is reached, and IsTopCurve then ends the
  // walk. On a path of one curve this happens at the first step, with the same curve returned.
  if (run->Wraps() && next == run->fBegCurve) visit = 1;
  return next;
}

// The out-of-range flag is never cleared, so after one coordinate off the grid this factory
// refuses each later path as well.
int TYRunFactory::GeomToEvents(TPlanarMap* map, TPlnrGeometry* geometry, PlnrObjectStrg* object) {
  SetGeometry(geometry);
  for (PlnrPathStrg* path = geometry->GetNextPath(object, nullptr); path; path = geometry->GetNextPath(object, path)) {
    TYRun* start = PathToYRuns(path);
    // A path off the grid makes no events; the paths before it keep theirs.
    if (fOutOfRange) return 1;
    TYRun* run = start;
    do {
      map->NewEndPointEvent(run);
      run = run->fNext;
    } while (run != start);
  }
  return 0;
}
