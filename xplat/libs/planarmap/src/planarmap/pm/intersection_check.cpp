#include "xplat/libs/planarmap/src/planarmap/pm/intersection_check.h"

#include <cmath>
#include <initializer_list>
#include <optional>

#include "xplat/libs/planarmap/src/planarmap/pm/flattened_crv.h"
#include "xplat/libs/planarmap/src/planarmap/pm/intsct_crv_pnt.h"
#include "xplat/libs/planarmap/src/planarmap/pm/sweep_event.h"
#include "xplat/libs/planarmap/src/planarmap/pm/y_run.h"
#include "xplat/libs/planarmap/src/planarmap/pm/y_run_factory.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/int_geometry.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"

namespace {

// One edge of the search.
struct InsctCheckCrvGlbs {
  TFlattenedCrv* cursor;
  TYRun* run;
  PlnrCurveStrg* curve;  // null on a glue leg
  int visit = 0;         // which meeting of a wrapping run's shared curve
  TCompCurve* node;
  int seg;               // index of the current segment's end point in the node's polyline
  TCompCurve* privateRoot = nullptr;  // the glue leg past the run's top
  int32_t runId;
  int32_t endId;
  bool glue = false;
  bool isLeft;

  IPoint PointAt(int k) const { return node->Point(k); }
  int32_t IdAt(int k) const { return k == 0 ? runId : endId; }
  IPoint Top() const { return node->LastPoint(); }
  IPoint Bottom() const { return node->IsPolyline() ? PointAt(seg - 1) : node->StartPoint(); }
  IVector SegVector() const {
    if (glue) return seg == 1 ? IVector{0, 1} : IVector{1, 0};
    const IPoint a = PointAt(seg - 1), b = PointAt(seg);
    return IVector{b.x - a.x, b.y - a.y};
  }
};

enum Step { kFound, kFinished, kMoveUp };

struct IntsctCheckGlbs {
  TFCGlobals* globals;
  TSweepEvent* event;
  TSweepEvent* bound;
  TEventKey* boundKey = nullptr;  // read once: the search compares with the bound at every step
  unsigned* pairFlag;
  CIntsctCrvPnt* found = nullptr;
  InsctCheckCrvGlbs sides[2];
  int progress;  // 0 searching, 1 watching, 2 finished
  int separation;
  IPoint touching{};
  InsctCheckCrvGlbs* moveUp = nullptr;

  bool Watching() const { return progress != 0 || separation != kSepNone; }

  // The bound lies below the point: the sweep reaches the bound before the point.
  bool BoundBelow(const IPoint& p, int32_t tieId) const {
    if (!boundKey) return false;
    return boundKey->CompareToPoint(p, tieId) < 0;
  }

  int CompPolylinePntY(const InsctCheckCrvGlbs& a, int ia, const InsctCheckCrvGlbs& b, int ib) const {
    const int c = PntCompare(a.PointAt(ia), b.PointAt(ib));
    if (c != 0) return c;
    const int32_t idA = a.IdAt(ia), idB = b.IdAt(ib);
    if (idA != idB) return idA < idB ? -1 : 1;
    if (a.glue != b.glue) return a.glue ? -1 : 1;
    SSAssert(0, "polyline points cannot be ordered");
    return 0;
  }

  int CompXRanges() {
    InsctCheckCrvGlbs& l = sides[0];
    InsctCheckCrvGlbs& r = sides[1];
    const int32_t leftMax = l.node->XMax(), rightMin = r.node->XMin();
    if (leftMax > rightMin) return 0;
    if (rightMin > leftMax) {
      if (Watching()) {
        separation = kSepXApart;
        progress = 2;
      }
      return 1;
    }
    if (r.runId >= l.endId) return Watching() ? 0 : 1;
    return 0;
  }

  // The y ranges of the two pieces: -1 or 1 when they are apart, 0 when they overlap; where they
  // only touch, x and the ids decide.
  int CompYRanges() const {
    const InsctCheckCrvGlbs& l = sides[0];
    const InsctCheckCrvGlbs& r = sides[1];
    const IPoint lb = l.Bottom(), lt = l.Top(), rb = r.Bottom(), rt = r.Top();
    if (lt.y < rb.y) return -1;
    if (rt.y < lb.y) return 1;
    const bool leftFlat = lt.y == lb.y, rightFlat = rt.y == rb.y;
    if (lt.y == rb.y) {
      if (lt.x < rb.x) return -1;
      if (lt.x > rb.x) return 0;
      if (l.endId < r.runId) return -1;
      return (leftFlat && PntCompare(lt, rt) >= 0) ? 1 : 0;
    }
    if (rt.y == lb.y) {
      if (lb.x < rt.x) return (leftFlat && rightFlat) ? 1 : 0;
      if (r.endId < l.runId) return 1;
      return (leftFlat && PntCompare(rb, lb) >= 0) ? -1 : 0;
    }
    return 0;
  }

  int CompTopPnts() const {
    const int c = PntCompare(sides[0].Top(), sides[1].Top());
    if (c != 0) return c;
    if (sides[0].endId != sides[1].endId) return sides[0].endId < sides[1].endId ? -1 : 1;
    return -1;
  }

  // Refines a piece one step: true when it became a polyline.
  bool IntersectRefine(InsctCheckCrvGlbs& side) {
    const int state = side.cursor->State();
    if (side.node == side.cursor->Node() && state >= 0 && state < TFlattenedCrv::kGlueLeg) {
      // The piece the edge's cursor stands on reaches down below the event. Its refinement must
      // go on at the event, on the segment that holds it: a lower half or segment lies where the
      // edge still had its old neighbours, and two segments out of the sweep's order there would
      // be taken for a crossing above the event.
      side.cursor->Refine(event);
      side.node = side.cursor->Node();
      side.seg = side.cursor->State() + 1;
      if (side.node->IsPolyline() && side.seg >= side.node->NPoints()) side.seg = side.node->NPoints() - 1;
      return side.node->IsPolyline();
    }
    if (!side.node->First() && side.node->Split(globals)) {
      side.seg = 1;
      if (side.node == side.cursor->Node()) side.cursor->SyncToEvent(event);
      return true;
    }
    side.node = side.node->First();
    side.seg = 1;
    return side.node->IsPolyline();
  }

  bool NextNode(InsctCheckCrvGlbs& side) {
    TCompCurve* n = side.node;
    while (n->Parent() && n == n->Parent()->Second()) n = n->Parent();
    if (!n->Parent()) return false;
    side.node = n->Parent()->Second();
    side.seg = 1;
    return true;
  }

  // The parameter interval of a node within its curve.
  static void NodeInterval(const TCompCurve* node, double& lo, double& hi) {
    if (!node->Parent()) {
      lo = 0, hi = 1;
      return;
    }
    double a, b;
    NodeInterval(node->Parent(), a, b);
    const double mid = (a + b) / 2;
    if (node == node->Parent()->First()) lo = a, hi = mid;
    else lo = mid, hi = b;
  }

  void CmptIntrsctTVal(const InsctCheckCrvGlbs& side, CIntsctCrvPnt* point) {
    TYRun* run = side.run;
    double t;
    PlnrCurveStrg* curve = side.curve ? side.curve : run->TopCurve();
    if (side.glue) {
      t = 1.0;
    } else {
      double lo, hi;
      NodeInterval(side.node, lo, hi);
      const double segLo = side.node->PointT(side.seg - 1) / double(kTOne);
      const double segHi = side.node->PointT(side.seg) / double(kTOne);
      const double a = lo + segLo * (hi - lo), b = lo + segHi * (hi - lo);
      const IPoint s = side.PointAt(side.seg - 1);
      const IVector v = side.SegVector();
      double alpha;
      if (side.node->Depth() > 1 && std::abs(double(v.x)) > globals->tol) {
        alpha = side.node->GetNonLinearAlpha(side.seg - 1, point->GetRealX(), globals->tol);
      } else if (std::abs(double(v.x)) < v.y) {
        alpha = v.y == 0 ? 0.0 : (point->GetRealY() - s.y) / v.y;
      } else {
        alpha = v.x == 0 ? 0.0 : (point->GetRealX() - s.x) / v.x;
      }
      if (alpha < 0) alpha = 0;
      if (alpha > 1) alpha = 1;
      t = a + alpha * (b - a);
    }
    double c = curve == run->fBegCurve ? run->BegTVal() : 0;
    double d = curve == run->fEndCurve ? run->EndTVal() : kTOne;
    if (run->Wraps() && curve == run->fBegCurve) {
      // The shared curve of a wrapping run: only the part of this visit.
      const bool beginPart = run->IsBeginPart(side.visit);
      c = beginPart ? run->BegTVal() : 0;
      d = beginPart ? kTOne : run->EndTVal();
    }
    const double tau = run->IsUp() ? t : 1.0 - t;
    point->StoreTValue(int(c + tau * (d - c) + 0.5), run);
  }

  // S1's end lies on S2's line: the side under the perturbation. A run's line and its points move
  // by (ε^(id − shift), ε^id). A glue leg climbs from the run's top, at the run's own x, to the
  // height of its end id, and then runs right to the vertex at that height: its first segment
  // moves sideways with the run's id, its second up with the end id, and the point between them
  // has the run's x and the end id's height.
  static int InfSegIntersection(const InsctCheckCrvGlbs& s1, const InsctCheckCrvGlbs& s2, IVector v2) {
    const int64_t py = s1.IdAt(s1.seg);
    const int64_t px = s1.glue && s1.seg == 1 ? s1.runId : py;
    const int64_t lx = s2.runId;
    const int64_t ly = s2.glue ? s2.endId : s2.runId;
    // cross(V2, point − line): the vertical displacements outweigh every horizontal one.
    if (v2.x != 0 && py != ly) return (v2.x > 0) == (py > ly) ? 1 : -1;
    if (v2.y != 0 && px != lx) return (v2.y > 0) == (px > lx) ? -1 : 1;
    return 0;
  }

  // Two glue legs cross only symbolically: the lower one on its second (horizontal) segment, with
  // its end id strictly between the other's run id and end id, coming from the left.
  Step GlueLegToGlueLegCmp(InsctCheckCrvGlbs& s1, InsctCheckCrvGlbs& s2) {
    const int64_t lo = s2.runId < s2.endId ? s2.runId : s2.endId;
    const int64_t hi = s2.runId < s2.endId ? s2.endId : s2.runId;
    if (!(s1.seg == 2 && s1.endId > lo && s1.endId < hi && s1.isLeft)) return kMoveUp;
    if (Watching()) {
      separation = kSepCrossOrApart;
      progress = 2;
      return kFinished;
    }
    CIntsctCrvPnt* point = CIntsctCrvPnt::MakeIntsctPnt(s1.run, nullptr, s1.Top(), IVector{1, 0}, 1, s2.run, nullptr,
                                                        s2.Top(), IVector{0, 1}, 1, 0, globals->shortPoints,
                                                        globals->longPoints);
    if (!point) return kMoveUp;
    CmptIntrsctTVal(s1, point);
    CmptIntrsctTVal(s2, point);
    found = point;
    return kFound;
  }

  // Watch mode, the first decisive pair crosses. Neighbours of a finished map cross only at a
  // vertex above the event, so where the two are strictly apart, in their own order, at the higher
  // of their starts, they stay apart from there up to the crossing: the edges touch at most at that
  // start, as in code 4. Otherwise nothing is known.
  // The same holds where S1 only ends on S2's line, the crossing being symbolic there: the two
  // meet at that end, above the higher start, and are apart in between.
  int CrossingSeparation(const InsctCheckCrvGlbs& s1, const InsctCheckCrvGlbs& s2, bool properCrossing,
                         bool meetAtEnd, int ownSide) {
    if (!(properCrossing || meetAtEnd) || *pairFlag || s1.glue || s2.glue) return kSepCrossOrApart;
    // Only a side's own line says where it meets the other: chords of a flattened curve ending on
    // each other may stand for curves that coincide.
    if (meetAtEnd && !(Straight(s1) && Straight(s2))) return kSepCrossOrApart;
    const IPoint start1 = s1.PointAt(s1.seg - 1);
    const IPoint start2 = s2.PointAt(s2.seg - 1);
    const bool secondHigher = PntCompare(start2, start1) >= 0;
    // Meeting at the end, the strip between them has height only below a higher end.
    if (meetAtEnd && s1.PointAt(s1.seg).y <= (secondHigher ? start2 : start1).y) return kSepCrossOrApart;
    const bool apart = secondHigher
                           ? CrossSign(s1.SegVector(), IVector{start2.x - start1.x, start2.y - start1.y}) == -ownSide
                           : CrossSign(s2.SegVector(), IVector{start1.x - start2.x, start1.y - start2.y}) == ownSide;
    if (!apart) return kSepCrossOrApart;
    touching = secondHigher ? start2 : start1;
    return kSepTouch;
  }

  // S1 ends lower than S2.
  Step SegmentIntersection(InsctCheckCrvGlbs& s1, InsctCheckCrvGlbs& s2) {
    if (s1.glue && s2.glue) return GlueLegToGlueLegCmp(s1, s2);
    const IPoint end1 = s1.PointAt(s1.seg);
    const IPoint start2 = s2.PointAt(s2.seg - 1);
    const IVector v2 = s2.SegVector();
    const int v = CrossSign(v2, IVector{end1.x - start2.x, end1.y - start2.y});
    const int ownSide = s1.isLeft ? 1 : -1;  // a left edge's points lie left of the right edge
    if (v == ownSide) {
      if (Watching()) {
        // The first decisive pair does not cross: the edges touch there.
        if (*pairFlag) {
          separation = kSepPairTouch;
        } else {
          // S1's end lies off S2's line, and straight segments are apart everywhere above the
          // higher of their starts, where they may meet: that is the touching point.
          separation = kSepTouch;
          const IPoint start1 = s1.PointAt(s1.seg - 1);
          touching = PntCompare(start2, start1) >= 0 ? start2 : start1;
        }
        progress = 2;
        return kFinished;
      }
      return kMoveUp;
    }
    if (v == 0) {
      const int symbolic = InfSegIntersection(s1, s2, v2);
      if (symbolic != -ownSide) {
        // S1 ends on S2's line without crossing it: where the two are apart below, they only
        // touch at the higher start, as at a crossing.
        if (Watching() && CrossingSeparation(s1, s2, false, true, ownSide) == kSepTouch) {
          separation = kSepTouch;
          progress = 2;
          return kFinished;
        }
        *pairFlag = 0;
        return kMoveUp;
      }
    }
    if (Watching()) {
      separation = CrossingSeparation(s1, s2, v == -ownSide, v == 0, ownSide);
      progress = 2;
      return kFinished;
    }
    const IPoint start1 = s1.PointAt(s1.seg - 1);
    // Only a glue leg's second segment lies at the height of the larger run at the top; its first
    // stands on the run's own x, as the run's line does.
    CIntsctCrvPnt* point = CIntsctCrvPnt::MakeIntsctPnt(
        s1.run, s1.curve, start1, s1.SegVector(), s1.glue && s1.seg == 2 ? 1 : 0, s2.run, s2.curve, start2, v2,
        s2.glue && s2.seg == 2 ? 1 : 0, 0, globals->shortPoints, globals->longPoints);
    if (!point) return kMoveUp;
    if (!AboveEvent(*point)) {
      // An edge that starts at a vertex of an input map lies on a run that goes on below it, and
      // its current segment may reach down past the sweep line: a crossing down there is one with
      // a part of the run the map does not hold. Only crossings still to come are events.
      point->Delete(globals->shortPoints, globals->longPoints);
      return kMoveUp;
    }
    CmptIntrsctTVal(s1, point);
    CmptIntrsctTVal(s2, point);
    found = point;
    return kFound;
  }

  bool AboveEvent(const CIntsctCrvPnt& point) const {
    if (const CIntsctCrvPnt* at = event->Point()) return at->CompareY(point) < 0;
    CEndPointCrvPnt vertex;
    event->GetEndPoint(globals->factory, vertex);
    return point.CompareY(vertex) > 0;
  }

  Step PolylineIntersect() {
    InsctCheckCrvGlbs& l = sides[0];
    InsctCheckCrvGlbs& r = sides[1];
    auto outOfSegments = [](InsctCheckCrvGlbs& s) { return s.seg >= s.node->NPoints(); };
    auto exhausted = [&](InsctCheckCrvGlbs& s) {
      s.seg = 1;
      return kMoveUp;
    };
    if (*pairFlag && !Watching()) {
      // Two edges starting at one vertex do not cross there: skip the segment that ends lower.
      *pairFlag = 0;
      InsctCheckCrvGlbs& lower = CompPolylinePntY(l, l.seg, r, r.seg) < 0 ? l : r;
      ++lower.seg;
      if (outOfSegments(lower)) return exhausted(lower);
    }
    while (CompPolylinePntY(l, l.seg - 1, r, r.seg) > 0) {
      ++r.seg;
      if (outOfSegments(r)) return exhausted(r);
    }
    while (CompPolylinePntY(r, r.seg - 1, l, l.seg) > 0) {
      ++l.seg;
      if (outOfSegments(l)) return exhausted(l);
    }
    for (;;) {
      const int c = CompPolylinePntY(l, l.seg, r, r.seg);
      InsctCheckCrvGlbs& lower = c < 0 ? l : r;
      InsctCheckCrvGlbs& higher = c < 0 ? r : l;
      const Step step = SegmentIntersection(lower, higher);
      if (step != kMoveUp || progress == 2) return step == kMoveUp ? kFinished : step;
      ++lower.seg;
      if (outOfSegments(lower)) return exhausted(lower);
    }
  }

  bool Straight(const InsctCheckCrvGlbs& side) const {
    int x1, y1, x2, y2, x3, y3;
    return side.curve && globals->factory->Geometry()->GetCurvePoints(side.curve, x1, y1, x2, y2, x3, y3) != 0;
  }

  // A piece as an upward Bezier and whether it is straight.
  bool PieceCurve(const InsctCheckCrvGlbs& side, CBezCubicCrv& c, bool& straight) const {
    if (side.glue) {
      const IPoint t = side.Top();
      c = CBezCubicCrv{t.x, t.y, t.x, t.y, t.x, t.y, t.x, t.y};
      straight = false;
      return true;
    }
    int x1, y1, x2, y2, x3, y3;
    straight = side.curve && globals->factory->Geometry()->GetCurvePoints(side.curve, x1, y1, x2, y2, x3, y3) != 0;
    if (!side.node->IsPolyline()) {
      c = side.node->Curve();
      return true;
    }
    if (!straight) return false;
    const IPoint a = side.node->StartPoint(), b = side.node->LastPoint();
    c = CBezCubicCrv{a.x, a.y, a.x, a.y, b.x, b.y, b.x, b.y};
    return true;
  }

  static bool OffLine(IPoint p, IPoint start, IVector v) {
    if (v.x == 0 && v.y == 0) return !(p == start);
    return CrossSign(v, IVector{p.x - start.x, p.y - start.y}) != 0;
  }

  static bool CntrlPntsOnLine(const CBezCubicCrv& line, const CBezCubicCrv& other, bool allFour) {
    const IPoint s{line.x0, line.y0};
    const IVector v{line.x3 - line.x0, line.y3 - line.y0};
    if (OffLine({other.x0, other.y0}, s, v) || OffLine({other.x3, other.y3}, s, v)) return false;
    if (allFour && (OffLine({other.x1, other.y1}, s, v) || OffLine({other.x2, other.y2}, s, v))) return false;
    return true;
  }

  bool CurvesCoinside() const {
    CBezCubicCrv a, b;
    bool straightA = false, straightB = false;
    if (!PieceCurve(sides[0], a, straightA) || !PieceCurve(sides[1], b, straightB)) return false;
    if (straightA && straightB) return CntrlPntsOnLine(a, b, false);
    if (straightA) return CntrlPntsOnLine(a, b, true);
    if (straightB) return CntrlPntsOnLine(b, a, true);
    return a == b;
  }

  // Watch mode: pieces that coincide, or meet only where one ends and the other starts, are
  // settled; the side ending lower moves on.
  InsctCheckCrvGlbs* NoSepation() {
    const IPoint startL = sides[0].node->StartPoint(), startR = sides[1].node->StartPoint();
    const IPoint endL = sides[0].Top(), endR = sides[1].Top();
    const IPoint higherStart = PntCompare(startL, startR) >= 0 ? startL : startR;
    const IPoint lowerEnd = PntCompare(endL, endR) <= 0 ? endL : endR;
    if (!CurvesCoinside() && !(higherStart == lowerEnd)) return nullptr;
    return CompTopPnts() <= 0 ? &sides[0] : &sides[1];
  }

  Step SubdivIntsct() {
    for (;;) {
      if (Watching()) {
        if (InsctCheckCrvGlbs* settled = NoSepation()) {
          if (BoundBelow(settled->Top(), settled->endId)) return kFinished;
          if (!NextNode(*settled)) {
            moveUp = settled;
            return kMoveUp;
          }
          continue;
        }
      }
      bool apart = CompXRanges() != 0;
      while (!apart) {
        InsctCheckCrvGlbs& l = sides[0];
        InsctCheckCrvGlbs& r = sides[1];
        if (!l.node->IsPolyline() || !r.node->IsPolyline()) {
          InsctCheckCrvGlbs* pick;
          if (!l.node->IsPolyline() && !r.node->IsPolyline()) {
            auto extent = [](const InsctCheckCrvGlbs& s) {
              const CBezCubicCrv& c = s.node->Curve();
              return (int64_t(c.y3) - c.y0) + (int64_t(s.node->XMax()) - s.node->XMin());
            };
            pick = extent(l) >= extent(r) ? &l : &r;
          } else {
            pick = l.node->IsPolyline() ? &r : &l;
          }
          const bool becamePolyline = IntersectRefine(*pick);
          if (!becamePolyline && CompYRanges() != 0) {
            apart = true;
            break;
          }
        } else {
          const Step step = PolylineIntersect();
          if (step == kFound || step == kFinished) return step;
          apart = true;
          break;
        }
        apart = CompXRanges() != 0;
      }
      if (progress == 2) return kFinished;
      InsctCheckCrvGlbs& lower = CompTopPnts() <= 0 ? sides[0] : sides[1];
      if (BoundBelow(lower.Top(), lower.endId)) return kFinished;
      if (!NextNode(lower)) {
        moveUp = &lower;
        return kMoveUp;
      }
    }
  }
};

void StartSide(InsctCheckCrvGlbs& side, TFlattenedCrv* cursor, bool isLeft) {
  side.cursor = cursor;
  side.run = cursor->Run();
  side.node = cursor->Node();
  side.isLeft = isLeft;
  side.runId = side.run->fId;
  const int state = cursor->State();
  side.glue = state == TFlattenedCrv::kGlueLeg || state == TFlattenedCrv::kPastGlueLeg;
  side.curve = side.glue ? nullptr : cursor->CurrentCurve();
  side.visit = cursor->Visit();
  side.endId = side.glue ? cursor->EndId() : side.runId;
  int index = state;
  if (state == TFlattenedCrv::kPreSegment || state == TFlattenedCrv::kGlueLeg) index = 0;
  else if (state == TFlattenedCrv::kPastGlueLeg) index = 1;
  side.seg = index + 1;
  if (side.node->IsPolyline() && side.seg >= side.node->NPoints()) side.seg = side.node->NPoints() - 1;
}

}  // namespace

bool IntersectionCheck(TSweepEvent* event, TFlattenedCrv* left, TFlattenedCrv* right, TSweepEvent* leftNext,
                       TSweepEvent* rightNext, unsigned& pairFlag, CIntsctCrvPnt** store, int& separation,
                       IPoint* touching) {
  left->InternalAdvnc(event);
  right->InternalAdvnc(event);
  if (separation == kSepNone) {
    // Runs apart in x all along do not cross: the search would walk up to its bound on pieces whose
    // x ranges never meet.
    int32_t leftLow, leftHigh, rightLow, rightHigh;
    TYRunFactory* factory = left->Globals()->factory;
    factory->XExtent(left->Run(), leftLow, leftHigh);
    factory->XExtent(right->Run(), rightLow, rightHigh);
    if (leftHigh < rightLow) return false;
  } else {
    // Watching starts where the edges are neighbours: at the segment that holds the event, not at
    // a coarse piece reaching down to where something else lay between them.
    for (TFlattenedCrv* cursor : {left, right}) {
      while (!cursor->Node()->IsPolyline() && cursor->State() != TFlattenedCrv::kGlueLeg &&
             cursor->State() != TFlattenedCrv::kPastGlueLeg) {
        cursor->Refine(event);
      }
    }
  }
  IntsctCheckGlbs g;
  g.globals = left->Globals();
  g.event = event;
  g.pairFlag = &pairFlag;
  g.separation = separation;
  g.progress = separation != kSepNone ? 1 : 0;
  StartSide(g.sides[0], left, true);
  StartSide(g.sides[1], right, false);
  TYRunFactory* factory = g.globals->factory;
  g.bound = leftNext;
  if (rightNext && (!g.bound || TSweepEvent::CompareY(rightNext, g.bound, factory) < 0)) g.bound = rightNext;
  std::optional<TEventKey> boundKey;
  if (g.bound) g.boundKey = &boundKey.emplace(g.bound, factory);

  bool result = false;
  for (;;) {
    const Step step = g.SubdivIntsct();
    if (step == kFound) {
      CIntsctCrvPnt* point = g.found;
      bool beyond = false;
      if (g.bound) {
        if (const CIntsctCrvPnt* b = g.bound->Point()) {
          beyond = b->CompareY(*point) <= 0;
        } else {
          CEndPointCrvPnt vertex;
          g.bound->GetEndPoint(factory, vertex);
          beyond = point->CompareY(vertex) >= 0;
        }
      }
      if (beyond) {
        point->Delete(g.globals->shortPoints, g.globals->longPoints);
      } else {
        if (store) *store = point;
        result = true;
      }
      break;
    }
    if (step == kFinished || g.progress == 2) break;
    InsctCheckCrvGlbs& side = *g.moveUp;
    if (side.glue || g.BoundBelow(side.Top(), side.endId)) break;
    PlnrCurveStrg* current = side.curve;
    PlnrCurveStrg* next = current ? factory->NextCurveUp(side.run, current, side.visit) : nullptr;
    if (next) {
      TCompCurve* root = side.node;
      while (root->Parent()) root = root->Parent();
      side.curve = next;
      side.node = side.cursor->AheadRoot(root, next, side.visit);
      side.seg = 1;
      continue;
    }
    // Past the run's top: only the smaller run at a maximum goes on, along a glue leg.
    const int32_t other = side.run->OtherMax()->fId;
    const int32_t E = side.runId > other ? side.runId : other;
    if (side.runId >= E || g.Watching()) break;
    IPoint top;
    factory->EndPoint(top, side.run->IsUp() ? side.run : side.run->fPrev);
    side.privateRoot = new (g.globals->nodePool) TCompCurve(top, E);
    side.node = side.privateRoot;
    side.curve = nullptr;
    side.glue = true;
    side.endId = E;
    side.seg = 1;
  }
  for (InsctCheckCrvGlbs& side : g.sides) {
    if (side.privateRoot) side.privateRoot->RcsrvFree(g.globals);
  }
  separation = g.separation;
  if (touching) *touching = g.touching;
  return result;
}
