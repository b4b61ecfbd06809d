/*
 * Turns small polygons into end-point events and checks what a planar map does with them.
 * GeomToEvents fills a map unsorted; the tests fetch the events in sweep order and read their
 * points, edges and tie ids. Others pass events on to a second map through MakeOuptutEv and prune
 * it with RemoveDots, or add hand-made crossings and compare events pairwise. The maps share the
 * fixture's factory and storage.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "xplat/libs/planarmap/src/planarmap/pm/map_glob_strg.h"
#include "xplat/libs/planarmap/src/planarmap/pm/planar_map.h"
#include "xplat/libs/planarmap/src/planarmap/pm/pm_globals.h"
#include "xplat/libs/planarmap/src/planarmap/pm/sweep_event.h"
#include "xplat/libs/planarmap/src/planarmap/pm/tests/sweep_world.h"
#include "xplat/libs/planarmap/src/planarmap/pm/y_run_factory.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/user_geometry.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/pool_allocator.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/simple_allocator.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/zone_allocator.h"

namespace {

using Maps = sweep_testing::SweepWorld;

// Only the lowest and the highest vertex get events. (0,0) and (10,0) share the lowest y and the
// tie goes to the smaller x, so (10,0) is an inner vertex of a run and the count is 2, not 3.
TEST_F(Maps, EndPointEventsOfATriangle) {
  ASSERT_EQ(factory->GeomToEvents(map, geometry.Reader(), Polygon({{0, 0}, {10, 0}, {5, 10}})), 0);
  EXPECT_EQ(map->EventCount(), 2);
  // Sorting waits until the events are asked for: the flag is clear after the conversion and set
  // once Events() has returned.
  EXPECT_FALSE(map->fFlags & TPlanarMap::kSorted);
  std::vector<TSweepEvent*> events = Events();
  EXPECT_TRUE(map->fFlags & TPlanarMap::kSorted);
  ASSERT_EQ(events.size(), 2u);
  TSweepEvent* low = events[0];
  TSweepEvent* high = events[1];
  EXPECT_EQ(low->flags & TSweepEvent::kEdgeMask, TSweepEvent::kTopLeft | TSweepEvent::kTopRight);
  EXPECT_EQ(high->flags & TSweepEvent::kEdgeMask, TSweepEvent::kBotLeft | TSweepEvent::kBotRight);
  CEndPointCrvPnt p;
  low->GetEndPoint(factory, p);
  EXPECT_EQ(p.point, (IPoint{0, 0}));
  high->GetEndPoint(factory, p);
  EXPECT_EQ(p.point, (IPoint{5 * kEngineScale, 10 * kEngineScale}));
  // The minimum takes the smaller id of its two runs, the maximum the larger.
  TYRun* down = low->Run();
  EXPECT_FALSE(down->IsUp());
  EXPECT_EQ(low->TieId(), std::min(down->fId, down->fNext->fId));
  EXPECT_EQ(high->TieId(), std::max(high->Run()->fId, high->Run()->fNext->fId));
  // Exactly one of the two vertices is where the loop's last run meets its first.
  EXPECT_NE((low->flags & TSweepEvent::kIdOrder) != 0, (high->flags & TSweepEvent::kIdOrder) != 0);
  // Edges at the minimum: the run ending there and its next.
  EXPECT_EQ(low->TopRghtEdge(), down);
  EXPECT_EQ(low->TopLeftEdge(), down->fNext);
  EXPECT_EQ(low->BotLeftEdge(), nullptr);
  // A run's parameter follows its own direction, not the sweep's: the run going down reaches the
  // minimum at its end, kTOne, and the next run leaves it at 0.
  EXPECT_EQ(low->GetTVal(down), kTOne);
  EXPECT_EQ(low->GetTVal(down->fNext), 0);
  RealPoint real;
  high->GetRealPoint(real, factory);
  EXPECT_DOUBLE_EQ(real.x, 5);
  EXPECT_DOUBLE_EQ(real.y, 10);
}

TEST_F(Maps, PathsTouchingAtAVertexAreOrderedByTieId) {
  factory->GeomToEvents(map, geometry.Reader(), Polygon({{0, 0}, {10, 10}, {-10, 10}}));
  factory->GeomToEvents(map, geometry.Reader(), Polygon({{0, 0}, {10, -10}, {-10, -10}}));
  std::vector<TSweepEvent*> events = Events();
  ASSERT_EQ(events.size(), 4u);
  // Both events at the origin: the upper triangle's minimum and the lower one's maximum.
  TSweepEvent* a = events[1];
  TSweepEvent* b = events[2];
  CEndPointCrvPnt pa, pb;
  a->GetEndPoint(factory, pa);
  b->GetEndPoint(factory, pb);
  EXPECT_EQ(pa.point, pb.point);
  EXPECT_LT(pa.tieId, pb.tieId);
  // RatCompareY looks at the place alone and finds a tie; CompareY goes on to the tie ids, so
  // events at one point still have a fixed order.
  EXPECT_EQ(TSweepEvent::RatCompareY(a, b, factory), 0);
  EXPECT_EQ(TSweepEvent::CompareY(a, b, factory), -1);
  EXPECT_EQ(TSweepEvent::CompareY(b, a, factory), 1);
}

TEST_F(Maps, OffGridPathStopsTheObjectButKeepsEarlierEvents) {
  geometry.NewObject();
  geometry.Moveto(0, 0);
  geometry.Lineto(10, 0, 0);
  geometry.Lineto(5, 10, 0);
  geometry.Moveto(0, 0);
  // This vertex makes the second path fail. The call returns 1, yet the triangle before it keeps
  // its two events, so a nonzero result does not mean an unchanged map.
  geometry.Lineto(4194304, 0, 0);
  geometry.Lineto(5, 10, 0);
  PlnrObjectStrg* obj = geometry.GetObj(1, nullptr, nullptr);
  EXPECT_EQ(factory->GeomToEvents(map, geometry.Reader(), obj), 1);
  EXPECT_EQ(map->EventCount(), 2);
}

TEST_F(Maps, OutputEventsTakeOverTheInputEventOnce) {
  factory->GeomToEvents(map, geometry.Reader(), Polygon({{0, 0}, {10, 0}, {5, 10}}));
  TSweepEvent* input = map->GetEventList();
  TPlanarMap* out = new (zone) TPlanarMap(storage, factory, nullptr);
  // takeOver is read and written. At 0 the call uses the input event itself and sets it to 1; at 1
  // it makes a new event with its own id and the input's subject. One input split over several
  // output events is thus reused only once.
  unsigned takeOver = 0;
  TSweepEvent* first = out->MakeOuptutEv(input, TSweepEvent::kTopLeft, takeOver);
  EXPECT_EQ(first, input);
  EXPECT_EQ(takeOver, 1u);
  EXPECT_EQ(first->flags & TSweepEvent::kEdgeMask, TSweepEvent::kTopLeft);
  const uint32_t id = first->id;
  TSweepEvent* second = out->MakeOuptutEv(input, TSweepEvent::kTopRight, takeOver);
  EXPECT_NE(second, input);
  EXPECT_NE(second->id, id);
  EXPECT_EQ(second->subject, input->subject);
  EXPECT_EQ(out->EventCount(), 2);
  EXPECT_EQ(out->Head(), first);
  // The taken-over event is now linked into out, so its Next() no longer leads on through the
  // input map.
  EXPECT_EQ(first->Next(), second);
  out->fSuccessor = out;
  EXPECT_THROW(out->PreProcess(), CSSException);
}

TEST_F(Maps, EventIdsRunOut) {
  PMGlobals& record = PMGlobals::Record();
  const uint32_t saved = record.seUniqueID;
  // No further 32-bit id is left after this one. The conversion has to throw instead of wrapping
  // round, and before the map counts an event.
  record.seUniqueID = 0xFFFFFFFFu;
  PlnrObjectStrg* triangle = Polygon({{0, 0}, {10, 0}, {5, 10}});
  EXPECT_THROW(factory->GeomToEvents(map, geometry.Reader(), triangle), CSSException);
  EXPECT_EQ(map->EventCount(), 0);
  // The counter sits in a shared record; left at its maximum, it would make later conversions
  // throw too.
  record.seUniqueID = saved;
}

TEST_F(Maps, RemoveDotsCutsZeroLengthLoops) {
  factory->GeomToEvents(map, geometry.Reader(), Polygon({{0, 0}, {10, 0}, {5, 10}}));
  factory->GeomToEvents(map, geometry.Reader(), Polygon({{20, 0}, {30, 0}, {25, 10}}));
  std::vector<TSweepEvent*> events = Events();  // (0,0) min, (20,0) min, (5,10) max, (25,10) max
  ASSERT_EQ(events.size(), 4u);
  TPlanarMap* out = new (zone) TPlanarMap(storage, factory, nullptr);
  unsigned takeOver = 0;
  // At (0,0): a minimum whose two top edges both go to an intersection event at the same place
  // that has other edges too; at (20,0) the same with an intersection event that has no others.
  auto intersectionAt = [&](TSweepEvent* vertex, uint16_t mask) {
    TYRun* r = vertex->Run();
    CEndPointCrvPnt v;
    vertex->GetEndPoint(factory, v);
    // The directions need not match the triangle's edges: both lines start at the vertex, so they
    // cross exactly there.
    CIntsctCrvPnt* point = CIntsctCrvPnt::MakeIntsctPnt(r, nullptr, v.point, {1, 1}, 0, r->fNext, nullptr, v.point,
                                                        {-1, 1}, 0, 0, storage->ShortPoints(), storage->LongPoints());
    return new (storage->Events()) TSweepEvent(point, mask);
  };
  TSweepEvent* e1 = out->MakeOuptutEv(events[0], TSweepEvent::kTopLeft | TSweepEvent::kTopRight, takeOver);
  // Reset before each call so that the input event itself is taken over; left at 1, the next call
  // would make a copy.
  takeOver = 0;
  TSweepEvent* x1 = intersectionAt(events[0], TSweepEvent::kEdgeMask);
  TSweepEvent* f1 = out->MakeOuptutEv(x1, TSweepEvent::kEdgeMask, takeOver);
  takeOver = 0;
  TSweepEvent* e2 = out->MakeOuptutEv(events[1], TSweepEvent::kTopLeft | TSweepEvent::kTopRight, takeOver);
  takeOver = 0;
  TSweepEvent* x2 = intersectionAt(events[1], TSweepEvent::kBotLeft | TSweepEvent::kBotRight);
  TSweepEvent* f2 = out->MakeOuptutEv(x2, TSweepEvent::kBotLeft | TSweepEvent::kBotRight, takeOver);
  takeOver = 0;
  TSweepEvent* top = out->MakeOuptutEv(events[2], TSweepEvent::kBotLeft | TSweepEvent::kBotRight, takeOver);
  // No sweep has run to set the upward links, so they are set by hand. Both top edges of each
  // minimum now have zero length.
  e1->upLeft = e1->upRight = f1;
  e2->upLeft = e2->upRight = f2;
  ASSERT_EQ(out->EventCount(), 5);
  out->RemoveDots();
  std::vector<TSweepEvent*> left;
  for (TSweepEvent* e = out->Head(); e; e = e->Next()) left.push_back(e);
  // Three of the five events go: both minima, and f2, which had only the two bottom edges. f1
  // loses its bottom edges but stays for its top ones.
  EXPECT_EQ(left, (std::vector<TSweepEvent*>{f1, top}));
  EXPECT_EQ(out->EventCount(), 2);
  EXPECT_EQ(f1->flags & TSweepEvent::kEdgeMask, TSweepEvent::kTopLeft | TSweepEvent::kTopRight);
  // The tail is right: appending goes after the last event left.
  takeOver = 1;
  TSweepEvent* extra = out->MakeOuptutEv(events[3], TSweepEvent::kBotLeft, takeOver);
  EXPECT_EQ(top->Next(), extra);
}

// Random polygons on a small grid: their end-point events and the crossings of their runs' segments
// must be in one strict total order.
TEST_F(Maps, RandomEventOrderIsAStrictTotalOrder) {
  std::mt19937 rng(77);
  for (int round = 0; round < 25; ++round) {
    TPlanarMap* m = new (zone) TPlanarMap(storage, factory, nullptr);
    std::vector<PlnrObjectStrg*> objects;
    for (int k = 0; k < 3; ++k) {
      std::vector<IPoint> pts;
      // 3 to 6 vertices with coordinates from -4 to 4: so small a grid makes shared vertices and
      // several crossings at one point likely, and these are the ties the order must settle.
      const int n = 3 + int(rng() % 4);
      for (int i = 0; i < n; ++i) pts.push_back({int(rng() % 9) - 4, int(rng() % 9) - 4});
      PlnrObjectStrg* obj = Polygon(pts);
      if (geometry.Reader()->GetNextPath(obj, nullptr)) {
        ASSERT_EQ(factory->GeomToEvents(m, geometry.Reader(), obj), 0);
        objects.push_back(obj);
      }
    }
    std::vector<TSweepEvent*> events;
    for (TSweepEvent* e = m->GetEventList(); e; e = e->Next()) events.push_back(e);
    // Every segment with its run, oriented upward.
    struct Seg {
      TYRun* run;
      IPoint start;
      IVector v;
    };
    std::vector<Seg> segs;
    for (TSweepEvent* e : events) {
      // Each run climbs from a minimum to a maximum, so the two top edges of every minimum reach
      // each run once.
      if (!(e->flags & TSweepEvent::kTopLeft)) continue;
      for (TYRun* run : {e->TopLeftEdge(), e->TopRghtEdge()}) {
        for (PlnrCurveStrg* c = run->IsUp() ? run->fBegCurve : run->fEndCurve; c; c = factory->NextCurveUp(run, c)) {
          CBezCubicCrv bez;
          factory->GetYRunUpBez(run, c, bez);
          if (bez.x0 == bez.x3 && bez.y0 == bez.y3) continue;
          segs.push_back({run, {bez.x0, bez.y0}, {bez.x3 - bez.x0, bez.y3 - bez.y0}});
        }
      }
    }
    for (size_t i = 0; i < segs.size(); ++i)
      for (size_t j = i + 1; j < segs.size(); ++j) {
        if (segs[i].run == segs[j].run) continue;
        // start and v stand for a whole line, so the point may lie beyond the ends of either
        // segment; the range checks below drop such points.
        CIntsctCrvPnt* p =
            CIntsctCrvPnt::MakeIntsctPnt(segs[i].run, nullptr, segs[i].start, segs[i].v, 0, segs[j].run, nullptr,
                                         segs[j].start, segs[j].v, 0, 0, storage->ShortPoints(), storage->LongPoints());
        if (!p) continue;
        const double y = p->GetRealY();
        // v points upward, so start.y is already the lower bound. v.x may be negative, so withinX
        // has to sort the ends: start.x 4 with v.x -8 gives -4 to 4.
        auto within = [&](const Seg& s) { return y >= s.start.y && y <= s.start.y + s.v.y; };
        const double x = p->GetRealX();
        auto withinX = [&](const Seg& s) {
          return x >= std::min(s.start.x, s.start.x + s.v.x) && x <= std::max(s.start.x, s.start.x + s.v.x);
        };
        if (!(within(segs[i]) && within(segs[j]) && withinX(segs[i]) && withinX(segs[j]))) {
          p->Delete(storage->ShortPoints(), storage->LongPoints());
          continue;
        }
        // The same two runs meeting at one place through different segments is one crossing.
        bool duplicate = false;
        for (TSweepEvent* e : events) {
          const CIntsctCrvPnt* q = e->Point();
          // Kept, a duplicate would compare equal to another event and fail the check below.
          // Matching Run1 and Run2 in order is enough because segs holds each run's segments
          // together, so two runs are always passed in the same order.
          if (q && q->Run1() == p->Run1() && q->Run2() == p->Run2() && q->RatCompareY(*p) == 0) duplicate = true;
        }
        if (duplicate) {
          p->Delete(storage->ShortPoints(), storage->LongPoints());
          continue;
        }
        events.push_back(new (storage->Events()) TSweepEvent(p, TSweepEvent::kEdgeMask));
      }
    const int n = int(events.size());
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        const int ij = TSweepEvent::CompareY(events[i], events[j], factory);
        // Swapping the arguments must flip the sign, and 0 may come only from comparing an event
        // with itself.
        ASSERT_EQ(ij, -TSweepEvent::CompareY(events[j], events[i], factory)) << round;
        ASSERT_EQ(ij == 0, i == j) << round << " " << i << " " << j << " " << events[i]->IsIntersection()
                                   << events[j]->IsIntersection() << " "
                                   << (events[i]->Point() ? events[i]->Point()->Run1()->fId : 0) << ","
                                   << (events[i]->Point() ? events[i]->Point()->Run2()->fId : 0) << " "
                                   << (events[j]->Point() ? events[j]->Point()->Run1()->fId : 0) << ","
                                   << (events[j]->Point() ? events[j]->Point()->Run2()->fId : 0);
      }
    // Transitivity is sampled, as all triples would be too many: 60 events already give 216000.
    // The test of n guards the modulo when no polygon gave events.
    for (int k = 0; k < 3000 && n > 0; ++k) {
      TSweepEvent* a = events[rng() % n];
      TSweepEvent* b = events[rng() % n];
      TSweepEvent* c = events[rng() % n];
      if (TSweepEvent::CompareY(a, b, factory) < 0 && TSweepEvent::CompareY(b, c, factory) < 0) {
        ASSERT_LT(TSweepEvent::CompareY(a, c, factory), 0) << round;
      }
    }
  }
}

}  // namespace
