/*
 * Checks how a curve is refined into straight pieces and how a cursor climbs a run over those
 * pieces. The sweep tests draw shapes, turn them into sorted events and pick a run at a low event.
 * They then either refine the run's curve as a tree, or put a cursor on the run, advance it to an
 * event and ask on which side of it a point lies. The crossing tests build their own events and
 * check which segment a new cursor starts on. Pools and factory are shared through the fixture's
 * base, so pooled nodes and cursors are handed back before a test ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "xplat/libs/planarmap/src/planarmap/pm/flattened_crv.h"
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

// Shapes are drawn in user units and read back in engine units, so a drawn x of 100 is expected as
// 100 * S.
constexpr int S = kEngineScale;

struct Flattening : SweepWorld {
  // Adds one object per call, so a test with two paths calls it twice. A failed assertion in here
  // leaves only this function, not the test that called it.
  void Enter(const std::function<void()>& draw) {
    geometry.NewObject();
    draw();
    ASSERT_EQ(factory->GeomToEvents(map, geometry.Reader(), geometry.GetObj(1, nullptr, nullptr)), 0);
  }

  // A cursor for each run that leaves the event upward.
  TFlattenedCrv* Cursor(TSweepEvent* event, TYRun* run) {
    // The cursor lives in pool memory, so callers end it with its own Delete() and not with the
    // delete operator.
    return new (globals->cursorPool) TFlattenedCrv(globals, event, run);
  }

  // Every leaf of a fully refined tree, in order.
  void Leaves(TCompCurve* node, std::vector<TCompCurve*>& out) {
    // A split either gives the node two children or turns the node itself into a polyline, so the
    // polyline test has to be repeated after it.
    if (!node->IsPolyline() && !node->First()) node->Split(globals);
    if (node->IsPolyline()) {
      out.push_back(node);
      return;
    }
    Leaves(node->First(), out);
    Leaves(node->Second(), out);
  }
};

TEST_F(Flattening, LowCubicIsItsChordFromTheStart) {
  Enter([&] {
    geometry.Moveto(0, 0);
    geometry.Curveto(50, 0, 20, 0, 100, 0, 0);
  });
  std::vector<TSweepEvent*> events = Events();
  TSweepEvent* low = events[0];
  // Two runs rise from the lowest vertex, one drawn upward and one drawn downward. The one drawn
  // upward is needed here because its first curve, fBegCurve, is the one at the bottom.
  TYRun* up = low->TopLeftEdge()->IsUp() ? low->TopLeftEdge() : low->TopRghtEdge();
  TCompCurve node(globals, up, up->fBegCurve);
  EXPECT_TRUE(node.IsPolyline());
  EXPECT_EQ(node.NPoints(), 2);
  // The chord has only two points, yet the control point's x, 50, stays available.
  ASSERT_NE(node.SavedX(), nullptr);
  EXPECT_EQ(node.SavedX()[1], 50 * S);
  EXPECT_EQ(node.Point(1), (IPoint{100 * S, 0}));
}

TEST_F(Flattening, SidewaysBulgeIsFlattenedAtItsXExtremaInSweepOrder) {
  Enter([&] {
    geometry.Moveto(0, 0);
    geometry.Curveto(400, 1, -400, 2, 0, 3, 0);
  });
  std::vector<TSweepEvent*> events = Events();
  TSweepEvent* low = events[0];
  TYRun* up = low->TopLeftEdge()->IsUp() ? low->TopLeftEdge() : low->TopRghtEdge();
  auto* root = new (globals->nodePool) TCompCurve(globals, up, up->fBegCurve);
  EXPECT_FALSE(root->IsPolyline());
  std::vector<TCompCurve*> leaves;
  Leaves(root, leaves);
  int withExtrema = 0;
  IPoint previous = root->StartPoint();
  for (TCompCurve* leaf : leaves) {
    EXPECT_EQ(leaf->StartPoint(), previous);  // the leaves chain without gaps
    // Strictly rising in sweep order, so a repeated point inside a leaf fails as well.
    for (int k = 1; k < leaf->NPoints(); ++k) EXPECT_LT(PntCompare(leaf->Point(k - 1), leaf->Point(k)), 0);
    // Nodes of depth 1 are left out because they get a third point from plain halving. An inner
    // point at a greater depth has to come from an extremum.
    if (leaf->NPoints() > 2 && leaf->Depth() > 1) ++withExtrema;
    previous = leaf->LastPoint();
  }
  EXPECT_EQ(previous, (IPoint{0, 3 * S}));
  EXPECT_GE(withExtrema, 1);
  root->RcsrvFree(globals);
}

TEST_F(Flattening, DepthOneNodeBecomesStartMidpointEnd) {
  Enter([&] {
    geometry.Moveto(0, 0);
    geometry.Curveto(1, 100, 2, 200, 4, 300, 0);
  });
  std::vector<TSweepEvent*> events = Events();
  TSweepEvent* low = events[0];
  TYRun* up = low->TopLeftEdge()->IsUp() ? low->TopLeftEdge() : low->TopRghtEdge();
  TCompCurve root(globals, up, up->fBegCurve);
  ASSERT_EQ(root.Depth(), 2);
  EXPECT_EQ(root.Split(globals), 0);
  TCompCurve* child = root.First();
  ASSERT_EQ(child->Depth(), 1);
  // Copied before the split, so that the expected midpoint is computed from the cubic and not from
  // the polyline the node turns into.
  const CBezCubicCrv piece = child->Curve();
  EXPECT_EQ(child->Split(globals), 1);
  ASSERT_EQ(child->NPoints(), 3);
  IPoint mid;
  piece.MidPoint(mid);
  EXPECT_EQ(child->Point(1), mid);
  EXPECT_EQ(child->PointT(1), kTOne / 2);
  // The root is on the stack here, so its two children are released one by one instead of through
  // the root.
  root.First()->RcsrvFree(globals);
  root.Second()->RcsrvFree(globals);
}

TEST_F(Flattening, RunsLeavingOneVertexAreOrderedByTheirFirstSegments) {
  Enter([&] {
    geometry.Moveto(0, 0);
    geometry.Lineto(10, 10, 0);
    geometry.Lineto(-10, 10, 0);
  });
  TSweepEvent* low = Events()[0];
  TFlattenedCrv* right = Cursor(low, low->TopRghtEdge());
  TFlattenedCrv* left = Cursor(low, low->TopLeftEdge());
  // The test does not assume which edge field holds the right-hand run. The sign picks it, and the
  // side checks below must then agree.
  const int a = InitialSlopeSign(right, low);
  const int b = InitialSlopeSign(left, low);
  EXPECT_NE(a, b);
  // The cursor heading right sits right of points on the left branch, and the other way round.
  TFlattenedCrv* toRight = a > 0 ? right : left;
  TFlattenedCrv* toLeft = a > 0 ? left : right;
  TSweepEvent* high = Events()[1];
  toRight->InternalAdvnc(high);
  toLeft->InternalAdvnc(high);
  // CompareX gives 1 for a point left of the cursor and -1 for one right of it. The right branch
  // is at x = 5 at height 5, so -5 gives 1 and 9 gives -1.
  EXPECT_EQ(toRight->CompareX(CEndPointCrvPnt{{-5 * S, 5 * S}, 99}, high), 1);
  EXPECT_EQ(toLeft->CompareX(CEndPointCrvPnt{{5 * S, 5 * S}, 99}, high), -1);
  EXPECT_EQ(toRight->CompareX(CEndPointCrvPnt{{9 * S, 5 * S}, 99}, high), -1);
  right->Delete();
  left->Delete();
}

TEST_F(Flattening, CollinearStartsAreOrderedByRunIds) {
  Enter([&] {
    geometry.Moveto(0, 0);
    geometry.Lineto(10, 10, 0);
    geometry.Lineto(0, 10, 0);
  });
  Enter([&] {
    geometry.Moveto(0, 0);
    geometry.Lineto(10, 10, 0);
    geometry.Lineto(10, 20, 0);
  });
  std::vector<TSweepEvent*> events = Events();
  // The two minima at the origin; each has a run along the diagonal.
  TSweepEvent* first = events[0];
  TSweepEvent* second = events[1];
  auto diagonal = [&](TSweepEvent* e) {
    for (TYRun* r : {e->TopLeftEdge(), e->TopRghtEdge()}) {
      CBezCubicCrv bez;
      // The curve at the bottom is the first one of a run drawn upward but the last one of a run
      // drawn downward.
      factory->GetYRunUpBez(r, r->IsUp() ? r->fBegCurve : r->fEndCurve, bez);
      if (bez.x3 == bez.y3 && bez.x3 > 0) return r;
    }
    // The cast keeps both return types of the lambda the same; a bare nullptr would not compile
    // with the deduced type.
    return static_cast<TYRun*>(nullptr);
  };
  TYRun* a = diagonal(first);
  TYRun* b = diagonal(second);
  ASSERT_TRUE(a && b);
  TFlattenedCrv* ca = Cursor(first, a);
  // Against the other diagonal's start vertex, the tie falls to the run ids.
  const int order = ca->CompareX(CEndPointCrvPnt{{0, 0}, b->fId}, first);
  // The origin lies on the cursor's own line, so geometry gives no side. The run with the larger
  // id counts as the one further right: id 3 against 1 gives 1.
  EXPECT_EQ(order, a->fId > b->fId ? 1 : -1);
  ca->Delete();
}

TEST_F(Flattening, CubicEdgeSidesAgreeWithTheCurve) {
  Enter([&] {
    geometry.Moveto(0, 0);
    geometry.Curveto(300, 100, -300, 200, 0, 300, 0);
    geometry.Lineto(-1000, 150, 0);
  });
  // Probe runs from a path far away: their crossings make events at chosen heights.
  Enter([&] {
    geometry.Moveto(5000, 0);
    geometry.Lineto(5010, 10, 0);
    geometry.Lineto(5000, 20, 0);
  });
  std::vector<TSweepEvent*> events = Events();
  TSweepEvent* low = events[0];
  TYRun* cubicRun = nullptr;
  for (TYRun* r : {low->TopLeftEdge(), low->TopRghtEdge()}) {
    PlnrCurveStrg* c = r->IsUp() ? r->fBegCurve : r->fEndCurve;
    int x1, y1, x2, y2, x3, y3;
    // GetCurvePoints returning 0 marks the cubic, which passes over the straight edge that comes
    // back from (-1000, 150).
    if (geometry.Reader()->GetCurvePoints(c, x1, y1, x2, y2, x3, y3) == 0) cubicRun = r;
  }
  ASSERT_NE(cubicRun, nullptr);
  TYRun* probeA = events[1]->TopLeftEdge();
  TYRun* probeB = events[1]->TopRghtEdge();
  ASSERT_NE(probeA->fId, cubicRun->fId);
  TFlattenedCrv* cursor = Cursor(low, cubicRun);
  for (int k = 1; k < 30; ++k) {
    const int32_t y = 300 * S * k / 30;
    // The curve's x at that height, by bisection on the true cubic.
    double lo = 0, hi = 1;
    // Bisection works because y only rises with t, and 60 halvings exhaust the precision of a
    // double. For k = 10, y is 100 * S, t is 1/3 and x is about 66.7 * S.
    for (int i = 0; i < 60; ++i) {
      const double t = (lo + hi) / 2, s = 1 - t;
      const double yt = (3 * s * s * t * 100 + 3 * s * t * t * 200 + t * t * t * 300) * S;
      (yt < y ? lo : hi) = t;
    }
    const double t = lo, s = 1 - t;
    const int32_t x = int32_t((3 * s * s * t * 300 + 3 * s * t * t * -300) * S);
    // A level and an upright segment, each 200 engine units long, cross at their middles, which
    // puts the point exactly on (x, y).
    CIntsctCrvPnt* probe = CIntsctCrvPnt::MakeIntsctPnt(probeA, nullptr, {x - 100, y}, {200, 0}, 0, probeB, nullptr,
                                                        {x, y - 100}, {0, 200}, 0, 0, globals->shortPoints,
                                                        globals->longPoints);
    ASSERT_NE(probe, nullptr);
    auto* event = new (storage->Events()) TSweepEvent(probe, TSweepEvent::kEdgeMask);
    // One cursor serves all the probes, so their heights are visited from the bottom up.
    cursor->InternalAdvnc(event);
    // The cursor follows the flattened pieces, not the true cubic, so the points stand off by
    // twice the tolerance to have a certain side.
    const int margin = 2 * globals->tol;
    EXPECT_EQ(cursor->CompareX(CEndPointCrvPnt{{x - margin, y}, 999}, event), 1) << k;
    EXPECT_EQ(cursor->CompareX(CEndPointCrvPnt{{x + margin, y}, 999}, event), -1) << k;
    // The probe itself lies within the tolerance of the curve: either side, but decided.
    EXPECT_NE(cursor->CompareX(*probe, event), 0);
  }
  cursor->Delete();
}

TEST_F(Flattening, CursorWalksARunThatMeetsOneCurveTwice) {
  sweep_testing::CubicMeetingItselfRing ring(geometry.Reader());
  TUserObj& obj = ring.obj;
  ASSERT_EQ(factory->GeomToEvents(map, geometry.Reader(), &obj), 0);
  std::vector<TSweepEvent*> events = Events();
  ASSERT_EQ(events.size(), 2u);
  TSweepEvent* low = events[0];
  TSweepEvent* high = events[1];
  TYRun* down = low->Run();
  // These two checks are the precondition of the case: the run wraps, and it has the smaller id of
  // the two runs at the maximum.
  ASSERT_TRUE(down->Wraps());
  ASSERT_LT(down->fId, down->OtherMax()->fId);
  TFlattenedCrv* cursor = Cursor(low, down);
  const IPoint top = cursor->TopPoint();
  cursor->InternalAdvnc(high);
  // At the maximum itself the smaller run has walked the whole second meeting and stands past the
  // top on its glue leg, at the larger run's height.
  EXPECT_EQ(cursor->State(), int(TFlattenedCrv::kPastGlueLeg));
  // Both meetings are with the same curve, so the current curve alone cannot tell them apart. The
  // visit count can: it starts at 0, and 1 is the second meeting.
  EXPECT_EQ(cursor->Visit(), 1);
  EXPECT_EQ(cursor->Node()->LastPoint(), top);
  EXPECT_EQ(cursor->CurrentCurve(), &ring.c);
  EXPECT_EQ(cursor->EndId(), down->OtherMax()->fId);
  cursor->Delete();
}

// An edge of an already flattened map may start at one of its crossings, inside its run. Its
// cursor must stand on the segment the crossing was computed on, also when the crossing sits on
// the vertex between two segments: the crossing's order among the edges was decided with it.
struct CursorAtCrossing : Flattening {
  TYRun* up = nullptr;
  TYRun* down = nullptr;

  // Has to run after Enter and before Crossing, which uses both runs.
  void FindRuns() {
    TSweepEvent* low = Events()[0];
    up = low->TopLeftEdge()->IsUp() ? low->TopLeftEdge() : low->TopRghtEdge();
    // The partner is whichever ring neighbour of the up run also leaves the low vertex.
    down = up->fNext == low->TopLeftEdge() || up->fNext == low->TopRghtEdge() ? up->fNext : up->fPrev;
  }

  // The crossing of the up run's segment with a level line through `at`, as an event.
  TSweepEvent* Crossing(PlnrCurveStrg* curve, IPoint start, IVector vector, IPoint at) {
    CIntsctCrvPnt* point = CIntsctCrvPnt::MakeIntsctPnt(up, curve, start, vector, 0, down, nullptr,
                                                        {at.x - 1000 * S, at.y}, {2000 * S, 0}, 0, 0,
                                                        globals->shortPoints, globals->longPoints);
    // The ASSERT macros need a function that returns void, so this one uses EXPECT.
    EXPECT_NE(point, nullptr);
    return new (storage->Events()) TSweepEvent(point, TSweepEvent::kEdgeMask);
  }

  void ExpectCursorOn(TSweepEvent* event, IPoint start, IVector vector) {
    TFlattenedCrv* cursor = Cursor(event, up);
    // A state from 0 up to, but not including, kGlueLeg means the cursor stands on a real segment
    // and not on a glue leg.
    EXPECT_GE(cursor->State(), 0);
    EXPECT_LT(cursor->State(), int(TFlattenedCrv::kGlueLeg));
    IPoint s;
    IVector v;
    cursor->LineSeg(s, v, event);
    // Start and vector are compared exactly, since a crossing on a vertex lies on both
    // neighbouring segments and its position alone would not show which one was taken.
    EXPECT_EQ(s, start);
    EXPECT_EQ(v.x, vector.x);
    EXPECT_EQ(v.y, vector.y);
    cursor->Delete();
  }
};

TEST_F(CursorAtCrossing, PolygonRunStartsOnTheCrossingsSegment) {
  Enter([&] {
    geometry.Moveto(0, 0);
    geometry.Lineto(10, 10, 0);
    geometry.Lineto(0, 20, 0);
    geometry.Lineto(10, 30, 0);
    geometry.Lineto(-50, 15, 0);
  });
  FindRuns();
  struct Segment {
    IPoint start;
    IVector vector;
  };
  const Segment a{{0, 0}, {10 * S, 10 * S}}, b{{10 * S, 10 * S}, {-10 * S, 10 * S}},
      c{{0, 20 * S}, {10 * S, 10 * S}};
  // Listed from the bottom up, in the same order as the segments array, because one case index
  // selects from both.
  PlnrCurveStrg* curveOf[3] = {up->fBegCurve, geometry.Reader()->GetNextCurve(up->fBegCurve), up->fEndCurve};
  struct Case {
    const char* what;
    int segment;  // 0 a, 1 b, 2 c
    IPoint at;
  };
  // The vertex (0, 20) appears twice: it is the end of the middle segment, (10, 10) + (-10, 10),
  // and the start of the top one. Only the segment given to the crossing differs.
  const Case cases[] = {
      {"inside the first segment", 0, {5 * S, 5 * S}},
      {"inside the middle segment", 1, {5 * S, 15 * S}},
      {"at the vertex, on the segment below it", 1, {0, 20 * S}},
      {"at the vertex, on the segment above it", 2, {0, 20 * S}},
      {"inside the top segment", 2, {5 * S, 25 * S}},
  };
  const Segment segments[3] = {a, b, c};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const Segment& seg = segments[k.segment];
    ExpectCursorOn(Crossing(curveOf[k.segment], seg.start, seg.vector, k.at), seg.start, seg.vector);
  }
}

TEST_F(CursorAtCrossing, CurvedRunStartsOnTheRefinedSegment) {
  Enter([&] {
    geometry.Moveto(0, 0);
    geometry.Curveto(300, 100, -300, 200, 0, 300, 0);
    geometry.Lineto(-1000, 150, 0);
  });
  FindRuns();
  ASSERT_EQ(up->fBegCurve, up->fEndCurve);
  // The leaves of the fully refined curve: their segments are the ones crossings lie on.
  auto* root = new (globals->nodePool) TCompCurve(globals, up, up->fBegCurve);
  std::vector<TCompCurve*> leaves;
  Leaves(root, leaves);
  // With four leaves the indices below are 1, 2 and 3; with three they would be 1, 1 and 2, and
  // one leaf would be tested twice.
  ASSERT_GE(leaves.size(), 4u);
  for (size_t i : {size_t(1), leaves.size() / 2, leaves.size() - 1}) {
    const TCompCurve* leaf = leaves[i];
    // The leaf's last segment: a leaf of three points gives 1, the piece from point 1 to point 2.
    const int segment = leaf->NPoints() - 2;
    const IPoint start = leaf->Point(segment), end = leaf->Point(segment + 1);
    const IVector vector{end.x - start.x, end.y - start.y};
    SCOPED_TRACE(i);
    // The integer halving may round, which does no harm: the height only has to fall within the
    // segment, and x merely centres the level line.
    ExpectCursorOn(Crossing(up->fBegCurve, start, vector, {start.x + vector.x / 2, start.y + vector.y / 2}), start,
                   vector);
  }
  root->RcsrvFree(globals);
}

TEST(FindBezRoot, InvertsMonotoneCubics) {
  // Values outside the curve's range are clamped to the nearer end, -1 to t = 0 and 31 to t = 1.
  EXPECT_DOUBLE_EQ(FindBezRoot(-1, 0, 10, 20, 30, 0.01), 0);
  EXPECT_DOUBLE_EQ(FindBezRoot(31, 0, 10, 20, 30, 0.01), 1);
  EXPECT_NEAR(FindBezRoot(15, 0, 10, 20, 30, 0.001), 0.5, 1e-4);
  EXPECT_NEAR(FindBezRoot(15, 30, 20, 10, 0, 0.001), 0.5, 1e-4);  // decreasing
  // x(t) = 30 t³ for coefficients 0, 0, 0, 30.
  const double t = FindBezRoot(3.75, 0, 0, 0, 30, 1e-6);
  // 30 * 0.5³ is 3.75, so the root is one half although the value is only an eighth of the range.
  EXPECT_NEAR(t, 0.5, 1e-4);
}

}  // namespace
