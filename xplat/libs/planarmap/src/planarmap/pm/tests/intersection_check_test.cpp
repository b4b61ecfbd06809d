#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

#include "xplat/libs/planarmap/src/planarmap/pm/flattened_crv.h"
#include "xplat/libs/planarmap/src/planarmap/pm/intersection_check.h"
#include "xplat/libs/planarmap/src/planarmap/pm/map_glob_strg.h"
#include "xplat/libs/planarmap/src/planarmap/pm/planar_map.h"
#include "xplat/libs/planarmap/src/planarmap/pm/sweep_event.h"
#include "xplat/libs/planarmap/src/planarmap/pm/y_run_factory.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/user_geometry.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/pool_allocator.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/simple_allocator.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/zone_allocator.h"
#include "xplat/libs/planarmap/src/planarmap/pm/tests/sweep_world.h"

namespace {

using sweep_testing::SweepWorld;

constexpr int S = kEngineScale;

struct Crossings : SweepWorld {
  void Polyline(const std::vector<IPoint>& pts) {
    geometry.NewObject();
    geometry.Moveto(pts[0].x, pts[0].y);
    for (size_t i = 1; i < pts.size(); ++i) geometry.Lineto(pts[i].x, pts[i].y, 0);
    ASSERT_EQ(factory->GeomToEvents(map, geometry.Reader(), geometry.GetObj(1, nullptr, nullptr)), 0);
  }

  TSweepEvent* At(int x, int y) {
    for (TSweepEvent* e : Events()) {
      CEndPointCrvPnt v;
      e->GetEndPoint(factory, v);
      if (v.point == IPoint{x * S, y * S}) return e;
    }
    return nullptr;
  }

  // The up run leaving a minimum event, and the event at its top.
  TYRun* UpRunFrom(TSweepEvent* low) {
    for (TYRun* r : {low->TopLeftEdge(), low->TopRghtEdge()})
      if (r->IsUp()) return r;
    return nullptr;
  }
  TSweepEvent* TopEvent(TYRun* run) {
    for (TSweepEvent* e : Events())
      if (!e->IsIntersection() && e->Run() == (run->IsUp() ? run : run->fPrev)) return e;
    return nullptr;
  }
  TFlattenedCrv* Cursor(TSweepEvent* event, TYRun* run) {
    return new (globals->cursorPool) TFlattenedCrv(globals, event, run);
  }
  void ExpectTouchBelowApex(bool leftFirst);
};

TEST_F(Crossings, EdgesLeavingOneVertexCrossOnlyWhereTheyReallyDo) {
  Polyline({{0, 0}, {10, 10}, {-10, 20}});  // heads right, then back left
  Polyline({{0, 0}, {-10, 10}, {10, 20}});  // heads left, then back right
  std::vector<TSweepEvent*> events = Events();
  TSweepEvent* first = events[0];
  TSweepEvent* second = events[1];
  TYRun* right = UpRunFrom(first);
  TYRun* left = UpRunFrom(second);
  CBezCubicCrv bez;
  factory->GetYRunUpBez(right, right->fBegCurve, bez);
  if (bez.x3 < 0) std::swap(right, left);  // the one heading right is the right edge
  TFlattenedCrv* l = Cursor(first, left);
  TFlattenedCrv* r = Cursor(first, right);
  unsigned pair = 1;
  int separation = 0;
  CIntsctCrvPnt* point = nullptr;
  ASSERT_TRUE(IntersectionCheck(second, l, r, TopEvent(left), TopEvent(right), pair, &point, separation));
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(pair, 0u);
  EXPECT_EQ(point->X(), 0);
  EXPECT_EQ(point->Y(), 15 * S);
  EXPECT_TRUE(point->Flags() & CIntsctCrvPnt::kYExact);
  // Halfway along the second segment of each run.
  EXPECT_NEAR(point->MatchingTVal(left), kTOne / 2, 1);
  EXPECT_NEAR(point->MatchingTVal(right), kTOne / 2, 1);
  l->Delete();
  r->Delete();
}

TEST_F(Crossings, CollinearOverlapMakesNoPoint) {
  Polyline({{0, 0}, {10, 10}, {0, 10}});
  Polyline({{5, 5}, {15, 15}, {5, 15}});
  std::vector<TSweepEvent*> events = Events();
  TSweepEvent* a = At(0, 0);
  TSweepEvent* b = At(5, 5);
  ASSERT_TRUE(a && b);
  TYRun* ra = nullptr;
  for (TYRun* r : {a->TopLeftEdge(), a->TopRghtEdge()}) {
    CBezCubicCrv bez;
    factory->GetYRunUpBez(r, r->IsUp() ? r->fBegCurve : r->fEndCurve, bez);
    if (bez.x3 == bez.y3 && bez.x3 > 0) ra = r;
  }
  TYRun* rb = nullptr;
  for (TYRun* r : {b->TopLeftEdge(), b->TopRghtEdge()}) {
    CBezCubicCrv bez;
    factory->GetYRunUpBez(r, r->IsUp() ? r->fBegCurve : r->fEndCurve, bez);
    if (bez.x3 - bez.x0 == bez.y3 - bez.y0 && bez.x3 > bez.x0) rb = r;
  }
  ASSERT_TRUE(ra && rb);
  TFlattenedCrv* ca = Cursor(a, ra);
  TFlattenedCrv* cb = Cursor(b, rb);
  unsigned pair = 0;
  int separation = 0;
  CIntsctCrvPnt* point = nullptr;
  TFlattenedCrv* left = ra->fId < rb->fId ? ca : cb;
  TFlattenedCrv* right = ra->fId < rb->fId ? cb : ca;
  EXPECT_FALSE(IntersectionCheck(b, left, right, TopEvent(left->Run()), TopEvent(right->Run()), pair, &point,
                                 separation));
  EXPECT_EQ(point, nullptr);
  ca->Delete();
  cb->Delete();
}

TEST_F(Crossings, CrossingAtTheBoundEventIsNotReported) {
  Polyline({{0, 0}, {-5, 10}, {-10, 5}});   // the right edge rises from (0, 0) to its top (-5, 10)
  Polyline({{-10, 0}, {0, 20}, {-20, 0}});  // the left edge passes exactly through (-5, 10)
  TSweepEvent* start = At(0, 0);
  TSweepEvent* leftStart = At(-20, 0);
  ASSERT_TRUE(start && leftStart);
  TYRun* right = UpRunFrom(start);
  TYRun* left = UpRunFrom(leftStart);
  ASSERT_TRUE(right && left);
  TFlattenedCrv* l = Cursor(leftStart, left);
  TFlattenedCrv* r = Cursor(start, right);
  TSweepEvent* bound = TopEvent(right);
  ASSERT_EQ(bound, At(-5, 10));
  unsigned pair = 0;
  int separation = 0;
  CIntsctCrvPnt* point = nullptr;
  EXPECT_FALSE(IntersectionCheck(start, l, r, TopEvent(left), bound, pair, &point, separation));
  EXPECT_EQ(point, nullptr);
  // Without the bound, a crossing found there is exactly at the vertex.
  if (IntersectionCheck(start, l, r, nullptr, nullptr, pair, &point, separation)) {
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->RatCompareY(IPoint{-5 * S, 10 * S}), 0);
  }
  l->Delete();
  r->Delete();
}

TEST_F(Crossings, LineAcrossACubicGetsTheCubicsParameter) {
  // A deep, wide cubic run and a steep line crossing it.
  geometry.NewObject();
  geometry.Moveto(0, 0);
  geometry.Curveto(3000, 1000, 3000, 2000, 0, 3000, 0);
  geometry.Lineto(-5000, 1500, 0);
  ASSERT_EQ(factory->GeomToEvents(map, geometry.Reader(), geometry.GetObj(1, nullptr, nullptr)), 0);
  Polyline({{1000, 0}, {2800, 3000}, {6000, 0}});
  TSweepEvent* cubicStart = At(0, 0);
  TSweepEvent* lineStart = At(1000, 0);
  ASSERT_TRUE(cubicStart && lineStart);
  TYRun* cubicRun = nullptr;
  for (TYRun* r : {cubicStart->TopLeftEdge(), cubicStart->TopRghtEdge()}) {
    int x1, y1, x2, y2, x3, y3;
    PlnrCurveStrg* c = r->IsUp() ? r->fBegCurve : r->fEndCurve;
    if (geometry.Reader()->GetCurvePoints(c, x1, y1, x2, y2, x3, y3) == 0) cubicRun = r;
  }
  TYRun* lineRun = nullptr;
  for (TYRun* r : {lineStart->TopLeftEdge(), lineStart->TopRghtEdge()}) {
    CBezCubicCrv bez;
    factory->GetYRunUpBez(r, r->IsUp() ? r->fBegCurve : r->fEndCurve, bez);
    if (bez.x3 == 2800 * S) lineRun = r;
  }
  ASSERT_TRUE(cubicRun && lineRun);
  TFlattenedCrv* cubic = Cursor(cubicStart, cubicRun);
  TFlattenedCrv* line = Cursor(lineStart, lineRun);
  unsigned pair = 0;
  int separation = 0;
  CIntsctCrvPnt* point = nullptr;
  // At the line's start the cubic lies left of it.
  ASSERT_TRUE(IntersectionCheck(lineStart, cubic, line, TopEvent(cubicRun), TopEvent(lineRun), pair, &point,
                                separation));
  ASSERT_NE(point, nullptr);
  // The stored parameter puts the cubic within a few units of the exact point.
  const double t = point->MatchingTVal(cubicRun) / double(kTOne);
  const double s = 1 - t;
  const double x = (3 * s * s * t * 3000 + 3 * s * t * t * 3000) * S;
  const double y = (3 * s * s * t * 1000 + 3 * s * t * t * 2000 + t * t * t * 3000) * S;
  EXPECT_NEAR(x, point->GetRealX(), 3 * S);
  EXPECT_NEAR(y, point->GetRealY(), 3 * S);
  // And the line's parameter is linear along it.
  const double u = point->MatchingTVal(lineRun) / double(kTOne);
  EXPECT_NEAR(1000 * S + u * 1800 * S, point->GetRealX(), 2);
  cubic->Delete();
  line->Delete();
}

TEST_F(Crossings, WatchModeClassifiesWithoutMakingPoints) {
  Polyline({{-20, 0}, {-15, 10}, {-30, 1}});  // far left
  Polyline({{0, 0}, {10, 10}, {-10, 20}});    // heads right, then back left
  Polyline({{1, 0}, {-10, 12}, {20, 1}});     // heads left across the previous one
  TSweepEvent* a = At(-20, 0);
  TSweepEvent* b = At(0, 0);
  TSweepEvent* c = At(1, 0);
  ASSERT_TRUE(a && b && c);
  TFlattenedCrv* ca = Cursor(a, UpRunFrom(a));
  TFlattenedCrv* cb = Cursor(b, UpRunFrom(b));
  TFlattenedCrv* cc = Cursor(c, UpRunFrom(c));
  unsigned pair = 0;
  int separation = kSepUndecided;
  CIntsctCrvPnt* point = nullptr;
  EXPECT_FALSE(IntersectionCheck(c, ca, cb, TopEvent(ca->Run()), TopEvent(cb->Run()), pair, &point, separation));
  EXPECT_EQ(separation, kSepXApart);
  // The next pair crosses above the event, but at the higher of their starts, (1, 0), the right
  // edge lies strictly right of the left one: they are apart from there up to the crossing, and
  // touch at most at that start.
  separation = kSepUndecided;
  IPoint touching{0, 0};
  EXPECT_FALSE(IntersectionCheck(c, cb, cc, TopEvent(cb->Run()), TopEvent(cc->Run()), pair, &point, separation,
                                 &touching));
  EXPECT_EQ(separation, kSepTouch);
  EXPECT_EQ(touching, (IPoint{1 * S, 0}));
  EXPECT_EQ(point, nullptr);
  // The same pair in an ordinary sweep makes the point.
  separation = kSepNone;
  EXPECT_TRUE(IntersectionCheck(c, cb, cc, TopEvent(cb->Run()), TopEvent(cc->Run()), pair, &point, separation));
  EXPECT_NE(point, nullptr);
  ca->Delete();
  cb->Delete();
  cc->Delete();
}

// Watch mode, code 4: two straight edges side by side that never cross. They may meet only at the
// bottom of their common height, the higher of their starts: from there up they are apart, so the
// touching point is that start, not the lower one's end (which made area between the two look
// like none until the sweep had passed that end).
TEST_F(Crossings, WatchModeTouchingPointIsWhereTheEdgesMayMeet) {
  Polyline({{0, 0}, {6, 10}, {-5, 20}});
  Polyline({{5, 0}, {8, 10}, {30, 1}});
  TSweepEvent* a = At(0, 0);
  TSweepEvent* b = At(5, 0);
  ASSERT_TRUE(a && b);
  TFlattenedCrv* ca = Cursor(a, UpRunFrom(a));
  TFlattenedCrv* cb = Cursor(b, UpRunFrom(b));
  unsigned pair = 0;
  int separation = kSepUndecided;
  CIntsctCrvPnt* point = nullptr;
  IPoint touching{0, 0};
  EXPECT_FALSE(IntersectionCheck(b, ca, cb, TopEvent(ca->Run()), TopEvent(cb->Run()), pair, &point, separation,
                                 &touching));
  EXPECT_EQ(separation, kSepTouch);
  EXPECT_EQ(point, nullptr);
  EXPECT_EQ(touching, (IPoint{5 * S, 0}));
  ca->Delete();
  cb->Delete();
}

// Watch mode, code 4 where the crossing is only symbolic: two edges of different paths that are
// apart at the higher of their starts and meet at a shared apex touch at most at that start; the
// strip between them has area up to the apex.
TEST_F(Crossings, WatchModeEdgesMeetingAtAnApexTouchOnlyBelow) {
  Polyline({{5, 0}, {-10, 20}, {20, 1}});
  Polyline({{0, 0}, {-10, 20}, {-20, 1}});
  ExpectTouchBelowApex(false);
}

// The other order of ids puts the left edge's top on the right edge's line without crossing it.
TEST_F(Crossings, WatchModeEdgeEndingOnItsNeighbourAtAnApexTouchesOnlyBelow) {
  Polyline({{0, 0}, {-10, 20}, {-20, 1}});
  Polyline({{5, 0}, {-10, 20}, {20, 1}});
  ExpectTouchBelowApex(true);
}

void Crossings::ExpectTouchBelowApex(bool leftFirst) {
  TSweepEvent* a = At(0, 0);
  TSweepEvent* b = At(5, 0);
  ASSERT_TRUE(a && b);
  TFlattenedCrv* ca = Cursor(a, UpRunFrom(a));
  TFlattenedCrv* cb = Cursor(b, UpRunFrom(b));
  ASSERT_EQ(ca->Run()->fId < cb->Run()->fId, leftFirst);
  unsigned pair = 0;
  int separation = kSepUndecided;
  CIntsctCrvPnt* point = nullptr;
  IPoint touching{0, 0};
  EXPECT_FALSE(IntersectionCheck(b, ca, cb, TopEvent(ca->Run()), TopEvent(cb->Run()), pair, &point, separation,
                                 &touching));
  EXPECT_EQ(separation, kSepTouch);
  EXPECT_EQ(point, nullptr);
  EXPECT_EQ(touching, (IPoint{5 * S, 0}));
  ca->Delete();
  cb->Delete();
}

// Watch mode, code 2: the two edges that start at one vertex and part there touch only at it.
TEST_F(Crossings, WatchModePairStartingTogetherTouches) {
  Polyline({{0, 0}, {-5, 10}, {5, 12}});
  TSweepEvent* low = At(0, 0);
  ASSERT_TRUE(low);
  TYRun* left = low->TopLeftEdge();
  TYRun* right = low->TopRghtEdge();
  ASSERT_TRUE(left && right);
  TFlattenedCrv* cl = Cursor(low, left);
  TFlattenedCrv* cr = Cursor(low, right);
  unsigned pair = 1;
  int separation = kSepUndecided;
  CIntsctCrvPnt* point = nullptr;
  EXPECT_FALSE(IntersectionCheck(low, cl, cr, TopEvent(left), TopEvent(right), pair, &point, separation));
  EXPECT_EQ(separation, kSepPairTouch);
  EXPECT_EQ(point, nullptr);
  cl->Delete();
  cr->Delete();
}

TEST_F(Crossings, RandomSegmentPairsAgreeWithTheExactCrossing) {
  std::mt19937 rng(5);
  int found = 0, none = 0;
  for (int round = 0; round < 300; ++round) {
    const int xl0 = -int(rng() % 20) - 1, xr0 = int(rng() % 20);
    const int xl1 = int(rng() % 81) - 40, xr1 = int(rng() % 81) - 40;
    const int hl = 5 + int(rng() % 40), hr = 5 + int(rng() % 40);
    const int shift = 200 * round;  // keep the rounds apart
    Polyline({{xl0 + shift, 0}, {xl1 + shift, hl}, {xl0 + shift - 50, 1}});
    Polyline({{xr0 + shift, 0}, {xr1 + shift, hr}, {xr0 + shift + 50, 1}});
    TSweepEvent* ls = At(xl0 + shift, 0);
    TSweepEvent* rs = At(xr0 + shift, 0);
    ASSERT_TRUE(ls && rs);
    TYRun* left = UpRunFrom(ls);
    TYRun* right = UpRunFrom(rs);
    TSweepEvent* event = TSweepEvent::CompareY(ls, rs, factory) > 0 ? ls : rs;
    TFlattenedCrv* l = Cursor(ls, left);
    TFlattenedCrv* r = Cursor(rs, right);
    TSweepEvent* lt = TopEvent(left);
    TSweepEvent* rt = TopEvent(right);
    unsigned pair = 0;
    int separation = 0;
    CIntsctCrvPnt* point = nullptr;
    const bool crossed = IntersectionCheck(event, l, r, lt, rt, pair, &point, separation);
    // The exact crossing of the two segments, if they meet below both tops.
    CIntsctCrvPnt* exact = CIntsctCrvPnt::MakeIntsctPnt(
        left, nullptr, {(xl0 + shift) * S, 0}, {(xl1 - xl0) * S, hl * S}, 0, right, nullptr, {(xr0 + shift) * S, 0},
        {(xr1 - xr0) * S, hr * S}, 0, 0, globals->shortPoints, globals->longPoints);
    const double lowTop = std::min(hl, hr) * double(S);
    const bool meets = exact && exact->GetRealY() > 0 && exact->GetRealY() < lowTop;
    const bool atTop = exact && exact->GetRealY() == lowTop;
    if (!atTop) {
      ASSERT_EQ(crossed, meets) << round;
    }
    if (crossed && meets) {
      EXPECT_EQ(point->RatCompareY(*exact), 0) << round;
      ++found;
    } else {
      ++none;
    }
    l->Delete();
    r->Delete();
  }
  EXPECT_GT(found, 20);
  EXPECT_GT(none, 20);
}

}  // namespace
