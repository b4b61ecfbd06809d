#include <gtest/gtest.h>

#include "xplat/libs/planarmap/src/planarmap/pm/tests/sweep_world.h"

#include <cstdlib>
#include <vector>

#include "xplat/libs/planarmap/src/planarmap/pm/y_run_factory.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/user_geometry.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/simple_allocator.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/zone_allocator.h"

namespace {

void* BlockAlloc(unsigned long size, void*) { return std::malloc(size); }
void BlockRelease(void* block, void*) { std::free(block); }

struct YRuns : ::testing::Test {
  TProcPtrAlloc base{BlockAlloc, BlockRelease, nullptr, 1 << 14, 0, 2};
  TZoneAllocator* zone = new (&base) TZoneAllocator(&base, 4096, 2);
  TUserGeometry geometry{zone, nullptr};
  int flatness = 0;
  TYRunFactory* factory = TYRunFactory::MakeFactory(zone, flatness);

  YRuns() { factory->SetGeometry(geometry.Reader()); }
  ~YRuns() override {
    geometry.Delete(nullptr);
    base.ReturnMemToBase();
  }

  // The runs of the object's first path, in loop order from the returned run.
  std::vector<TYRun*> RunsOf(PlnrObjectStrg* object) {
    PlnrPathStrg* path = geometry.Reader()->GetNextPath(object, nullptr);
    TYRun* start = factory->PathToYRuns(path);
    std::vector<TYRun*> runs;
    TYRun* run = start;
    do {
      runs.push_back(run);
      EXPECT_EQ(run->fNext->fPrev, run);
      run = run->fNext;
    } while (run != start && runs.size() < 100);
    return runs;
  }

  IPoint End(TYRun* run) {
    IPoint p;
    factory->EndPoint(p, run);
    return p;
  }
};

constexpr int S = kEngineScale;

// Loops alternate up and down, ids are consecutive from the returned run, which is not up.
void CheckLoop(const std::vector<TYRun*>& runs) {
  ASSERT_GE(runs.size(), 2u);
  EXPECT_EQ(runs.size() % 2, 0u);
  EXPECT_FALSE(runs[0]->IsUp());
  for (size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i]->fId, runs[0]->fId + int(i));
    EXPECT_NE(runs[i]->IsUp(), runs[(i + 1) % runs.size()]->IsUp());
  }
}

TEST_F(YRuns, CoincidentPointsGiveTwoDotRuns) {
  // The user geometry drops segments to the current point, so the ring is made by hand: one cubic
  // whose points all coincide.
  TUserCubicSeg seg{};
  seg.kind = TUserSeg::kCubic;
  seg.next = seg.prev = &seg;
  seg.x1 = seg.x2 = seg.x3 = 3;
  seg.y1 = seg.y2 = seg.y3 = 3;
  TUserPath path{};
  path.startX = path.startY = 3;
  path.last = &seg;
  TUserObj dot{};
  dot.fReader = geometry.Reader();
  dot.firstPath = &path;
  std::vector<TYRun*> runs = RunsOf(&dot);
  ASSERT_EQ(runs.size(), 2u);
  CheckLoop(runs);
  for (TYRun* r : runs) {
    EXPECT_TRUE(r->fFlags & TYRun::kDot);
    EXPECT_EQ(r->fBegCurve, &seg);
    EXPECT_EQ(r->fEndCurve, &seg);
    EXPECT_EQ(r->SplitCount(), 0);
  }
  EXPECT_TRUE(runs[1]->IsUp());
}

TEST_F(YRuns, HorizontalSegmentsGoUpTowardGreaterX) {
  geometry.Moveto(0, 0);
  geometry.Lineto(10, 0, 0);
  std::vector<TYRun*> runs = RunsOf(geometry.GetObj(1, nullptr, nullptr));
  ASSERT_EQ(runs.size(), 2u);
  CheckLoop(runs);
  // The down run ends at the left end (a minimum), the up run at the right end (a maximum).
  EXPECT_EQ(End(runs[0]), (IPoint{0, 0}));
  EXPECT_EQ(End(runs[1]), (IPoint{10 * S, 0}));
  EXPECT_EQ(runs[0]->OtherMax(), runs[1]);
  EXPECT_EQ(runs[1]->OtherMax(), runs[1]->fNext);
}

TEST_F(YRuns, FirstAndLastPiecesOfOneDirectionMakeOneRun) {
  geometry.Moveto(0, 0);
  geometry.Lineto(0, 5, 0);
  geometry.Lineto(0, 10, 0);
  geometry.Lineto(10, 0, 0);  // the closing line (10,0)->(0,0) continues this downward stretch
  PlnrObjectStrg* obj = geometry.GetObj(1, nullptr, nullptr);
  std::vector<TYRun*> runs = RunsOf(obj);
  ASSERT_EQ(runs.size(), 2u);
  CheckLoop(runs);
  TYRun* down = runs[0];
  TYRun* up = runs[1];
  EXPECT_EQ(End(down), (IPoint{0, 0}));
  EXPECT_EQ(End(up), (IPoint{0, 10 * S}));
  // The down run starts on the diagonal and ends on the closing line, across the path's start.
  PlnrPathStrg* path = geometry.Reader()->GetNextPath(obj, nullptr);
  PlnrCurveStrg* closing = geometry.Reader()->GetFirstCurve(path);
  EXPECT_EQ(down->fEndCurve, closing);
  EXPECT_EQ(down->fBegCurve, geometry.Reader()->GetPrevCurve(closing));
  // Upward along the down run: from the closing line back to the diagonal.
  EXPECT_EQ(factory->NextCurveUp(down, closing), down->fBegCurve);
  EXPECT_EQ(factory->NextCurveUp(down, down->fBegCurve), nullptr);
  CBezCubicCrv bez;
  EXPECT_NE(factory->GetYRunUpBez(down, closing, bez), 0);
  EXPECT_EQ((IPoint{bez.x0, bez.y0}), (IPoint{0, 0}));
  EXPECT_EQ((IPoint{bez.x3, bez.y3}), (IPoint{10 * S, 0}));
}

TEST_F(YRuns, CubicFlatInYIsSplitAtItsXExtrema) {
  geometry.Moveto(0, 0);
  geometry.Curveto(100, 0, -50, 0, 50, 0, 0);
  std::vector<TYRun*> runs = RunsOf(geometry.GetObj(1, nullptr, nullptr));
  CheckLoop(runs);
  ASSERT_EQ(runs.size(), 4u);
  int bothFlags = 0;
  for (TYRun* r : runs) {
    if (r->fFlags & TYRun::kEndSplit) {
      EXPECT_TRUE(r->fFlags & TYRun::kEndXExtremum);
      EXPECT_TRUE(r->fFlags & TYRun::kEndYExtremum);
      EXPECT_TRUE(r->fNext->fFlags & TYRun::kBegSplit);
      EXPECT_EQ(r->EndTVal(), r->fNext->BegTVal());
      RealPoint p;
      unsigned xf = 0, yf = 0;
      EXPECT_EQ(r->GetRealEndPoint(p, xf, yf), 1);
      EXPECT_EQ(xf, 1u);
      EXPECT_EQ(yf, 1u);
      EXPECT_DOUBLE_EQ(p.y, 0);
      ++bothFlags;
    }
  }
  EXPECT_EQ(bothFlags, 2);
}

TEST_F(YRuns, YExtremaSplitACubicAndTheCutPiecesAreMonotone) {
  geometry.Moveto(0, 0);
  geometry.Curveto(30, 100, 60, 100, 90, 0, 0);  // one maximum inside the curve
  std::vector<TYRun*> runs = RunsOf(geometry.GetObj(1, nullptr, nullptr));
  ASSERT_EQ(runs.size(), 2u);
  TYRun* up = runs[1];
  ASSERT_TRUE(up->IsUp());
  EXPECT_TRUE(up->fFlags & TYRun::kEndYExtremum);
  EXPECT_FALSE(up->fFlags & TYRun::kEndXExtremum);
  EXPECT_NEAR(up->EndTVal(), kTOne / 2, 2);
  for (TYRun* r : runs) {
    CBezCubicCrv bez;
    EXPECT_EQ(factory->GetYRunUpBez(r, r->fFlags & TYRun::kUp ? r->fEndCurve : r->fBegCurve, bez), 0);
    EXPECT_LE(bez.y0, bez.y1);
    EXPECT_LE(bez.y1, bez.y2 + 0);
    EXPECT_LE(bez.y2, bez.y3);
    EXPECT_EQ(bez.y3, 75 * S);  // the exact top, kept flat by the cut
    EXPECT_EQ(bez.y2, bez.y3);
  }
}

TEST_F(YRuns, ARunMeetingOneCurveTwiceIsWalkedRoundThePath) {
  // One cubic holds both the minimum and the maximum; two lines close the ring. The down run
  // begins and ends inside the cubic and goes round through the lines.
  sweep_testing::CubicMeetingItselfRing ring(geometry.Reader());
  TUserObj& obj = ring.obj;
  std::vector<TYRun*> runs = RunsOf(&obj);
  ASSERT_EQ(runs.size(), 2u);
  CheckLoop(runs);
  TYRun* down = runs[0];
  TYRun* up = runs[1];
  EXPECT_TRUE(down->Wraps());
  EXPECT_FALSE(up->Wraps());
  for (TYRun* run : runs) {
    IPoint bottom, top;
    factory->EndPoint(bottom, run->IsUp() ? run->fPrev : run);
    factory->EndPoint(top, run->IsUp() ? run : run->fPrev);
    int visit = 0;
    PlnrCurveStrg* curve = run->IsUp() ? run->fBegCurve : run->fEndCurve;
    IPoint at = bottom;
    int pieces = 0;
    while (curve) {
      CBezCubicCrv bez;
      factory->GetYRunUpBez(run, curve, bez, visit);
      EXPECT_EQ((IPoint{bez.x0, bez.y0}), at) << pieces;
      EXPECT_LE(PntCompare({bez.x0, bez.y0}, {bez.x3, bez.y3}), 0) << pieces;
      at = IPoint{bez.x3, bez.y3};
      ++pieces;
      curve = factory->NextCurveUp(run, curve, visit);
      ASSERT_LT(pieces, 10);
    }
    EXPECT_EQ(at, top);
    EXPECT_EQ(pieces, run == down ? 4 : 1);
  }
}

TEST_F(YRuns, GridLimits) {
  geometry.Moveto(0, 0);
  geometry.Lineto(4194303, 0, 0);
  geometry.Lineto(0, -4194304, 0);
  RunsOf(geometry.GetObj(1, nullptr, nullptr));
  EXPECT_FALSE(factory->OutOfRange());
  geometry.Moveto(0, 0);
  geometry.Lineto(4194304, 0, 0);
  RunsOf(geometry.GetObj(1, nullptr, nullptr));
  EXPECT_TRUE(factory->OutOfRange());
}

TEST(YRunFactory, FlatnessNormalisation) {
  TProcPtrAlloc base{BlockAlloc, BlockRelease, nullptr, 4096, 0, 2};
  struct Case {
    int in, out, tolerance;
  };
  const Case cases[] = {{-5, -1, 128}, {-1, -1, 128}, {0, 0, 128}, {1, 1, 128}, {2, 2, 256}, {3, 3, 512}, {4, 4, 512}};
  for (const Case& c : cases) {
    int flatness = c.in;
    TYRunFactory* f = TYRunFactory::MakeFactory(&base, flatness);
    EXPECT_EQ(flatness, c.out);
    EXPECT_EQ(f->Tolerance(), c.tolerance) << c.in;
    EXPECT_EQ(1 << f->LogTolerance(), c.tolerance);
  }
  base.ReturnMemToBase();
}

TEST(YRunFactory, XExtremaBeforeALowYExtremumAreCut) {
  struct Base : TProcPtrAlloc {
    Base() : TProcPtrAlloc(BlockAlloc, BlockRelease, nullptr, 4096, 0, 2) {}
    ~Base() override { ReturnMemToBase(); }
  } base;
  int flatness = 0;
  TYRunFactory* f = TYRunFactory::MakeFactory(&base, flatness);
  TYRunFactory::SplitPoint points[TYRunFactory::kMaxSplitPoints];
  // x turns back at the very start while y dips by less than one unit before rising: between the
  // start and the y-minimum the sweep order is decided by x, so the x-extremum must be cut too.
  const CBezCubicCrv low{0, 0, -30, -100, 15000, 20000, 20000, 30000};
  int n = f->SplitBezCrv(low, points);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(points[0].flags, unsigned(TYRunFactory::kXExtremumSplit));
  EXPECT_TRUE(points[1].flags & TYRunFactory::kYExtremumSplit);
  EXPECT_LT(points[0].t, points[1].t);
  EXPECT_LE(std::abs(points[1].point.y), 1);
  for (int i = 1; i < n; ++i) EXPECT_GE(PntCompare(points[i].point, points[i - 1].point), 0);
  // The same shape with a deep dip: the y-minimum alone is cut.
  const CBezCubicCrv deep{0, 0, -30, -3000, 15000, 20000, 20000, 30000};
  n = f->SplitBezCrv(deep, points);
  ASSERT_EQ(n, 2);
  EXPECT_TRUE(points[0].flags & TYRunFactory::kYExtremumSplit);
  EXPECT_EQ(points[1].t, kTOne);
}

TEST(YRunGeometry, ForceMonotonic) {
  struct Case {
    int a, p, q, b;
  };
  const Case cases[] = {{0, -10, 50, 100}, {0, 80, 20, 100}, {0, 100, 0, 100}, {100, 120, -5, 0}, {0, 300, -200, 100}};
  for (const Case& c : cases) {
    CBezCubicCrv curve{0, c.a, 0, c.p, 0, c.q, 0, c.b};
    ForceMonotonic(curve);
    // The cubic's y is monotone between its ends afterwards.
    double previous = c.a;
    for (int i = 1; i <= 200; ++i) {
      const double t = i / 200.0, s = 1 - t;
      const double y = s * s * s * curve.y0 + 3 * s * s * t * curve.y1 + 3 * s * t * t * curve.y2 + t * t * t * curve.y3;
      if (c.b > c.a) EXPECT_GE(y, previous - 1e-6) << c.p << " " << c.q;
      else EXPECT_LE(y, previous + 1e-6) << c.p << " " << c.q;
      previous = y;
    }
  }
  // Flat in y: x is the axis.
  CBezCubicCrv flat{0, 5, -50, 5, 20, 5, 10, 5};
  ForceMonotonic(flat);
  EXPECT_EQ(flat.x1, 0);
  EXPECT_EQ(flat.x2, 10);
}

TEST(YRunGeometry, PointOrder) {
  EXPECT_EQ(PntCompare({5, 1}, {0, 2}), -1);
  EXPECT_EQ(PntCompare({5, 2}, {0, 2}), 1);
  EXPECT_EQ(PntCompare({5, 2}, {5, 2}), 0);
}

}  // namespace
