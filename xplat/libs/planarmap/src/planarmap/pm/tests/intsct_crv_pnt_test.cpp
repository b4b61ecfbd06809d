#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

#include "xplat/libs/planarmap/src/planarmap/pm/intsct_crv_pnt.h"
#include "xplat/libs/planarmap/src/planarmap/pm/y_run.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/simple_allocator.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"

namespace {

void* BlockAlloc(unsigned long size, void*) { return std::malloc(size); }
void BlockRelease(void* block, void*) { std::free(block); }

// Runs that only carry ids; each is its own loop of two with a partner of the next id.
struct Runs {
  std::vector<TYRun> runs;
  explicit Runs(int count) : runs(count) {
    for (int i = 0; i < count; ++i) {
      runs[i] = TYRun{};
      runs[i].fId = i + 1;
      runs[i].fFlags = (i % 2) ? TYRun::kUp : 0;
    }
    for (int i = 0; i + 1 < count; i += 2) {
      runs[i].fNext = runs[i].fPrev = &runs[i + 1];
      runs[i + 1].fNext = runs[i + 1].fPrev = &runs[i];
    }
  }
  TYRun* operator[](int i) { return &runs[i]; }
};

struct Points : ::testing::Test {
  TProcPtrAlloc pool{BlockAlloc, BlockRelease, nullptr, 1 << 16, 0, 2};
  ~Points() override { pool.ReturnMemToBase(); }

  CIntsctCrvPnt* Make(TYRun* a, IPoint sa, IVector va, TYRun* b, IPoint sb, IVector vb) {
    return CIntsctCrvPnt::MakeIntsctPnt(a, nullptr, sa, va, 0, b, nullptr, sb, vb, 0, 0, &pool, &pool);
  }
};

TEST_F(Points, CrossingCoordinatesAreFloorsWithFractions) {
  Runs runs(2);
  // (0,0)+(10,10)·α crosses (10,0)+(-10,10)·β at (5,5).
  CIntsctCrvPnt* p = Make(runs[0], {0, 0}, {10, 10}, runs[1], {10, 0}, {-10, 10});
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->X(), 5);
  EXPECT_EQ(p->Y(), 5);
  EXPECT_TRUE(p->Flags() & CIntsctCrvPnt::kXExact);
  EXPECT_TRUE(p->Flags() & CIntsctCrvPnt::kShortForm);
  EXPECT_FALSE(p->Flags() & CIntsctCrvPnt::kSwapped);
  EXPECT_EQ(p->Run1(), runs[0]);

  // Given the other way round the segments are swapped so that the first comes from the left.
  CIntsctCrvPnt* q = Make(runs[1], {10, 0}, {-10, 10}, runs[0], {0, 0}, {10, 10});
  EXPECT_TRUE(q->Flags() & CIntsctCrvPnt::kSwapped);
  EXPECT_EQ(q->Run1(), runs[0]);
  EXPECT_EQ(q->RatCompareY(*p), 0);

  // A third: (0,0)-(3,1) against (1,0)-(0,1): x = 3/4, y = 1/4, negative x vector on the second.
  CIntsctCrvPnt* r = Make(runs[0], {0, 0}, {3, 1}, runs[1], {1, 0}, {-1, 1});
  EXPECT_EQ(r->X(), 0);
  EXPECT_EQ(r->XFraction(), 0xC0000000u);
  EXPECT_EQ(r->Y(), 0);
  EXPECT_EQ(r->YFraction(), 0x40000000u);
  EXPECT_DOUBLE_EQ(r->GetRealX(), 0.75);
  Rational64 alpha;
  r->GetAlpha(alpha);
  EXPECT_EQ(Compare(alpha, Rational32{1, 4}), 0);
  IRange range;
  r->GetXRange(range);
  EXPECT_EQ(range.low, 0);
  EXPECT_EQ(range.high, 1);
  // Negative coordinates floor: (0,0)-(-3,1) against (-1,0)-(1,1) meet at (-3/4, 1/4).
  CIntsctCrvPnt* n = Make(runs[0], {0, 0}, {-3, 1}, runs[1], {-1, 0}, {1, 1});
  EXPECT_EQ(n->X(), -1);
  EXPECT_EQ(n->XFraction(), 0x40000000u);
  // One third is inexact.
  CIntsctCrvPnt* third = Make(runs[0], {0, 0}, {0, 3}, runs[1], {-1, 0}, {3, 3});
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->Y(), 1);
  EXPECT_EQ(third->YFraction(), 0u);
  EXPECT_TRUE(third->Flags() & CIntsctCrvPnt::kYExact);
  CIntsctCrvPnt* inexact = Make(runs[0], {0, 0}, {3, 1}, runs[1], {1, 0}, {0, 1});
  EXPECT_EQ(inexact->Y(), 0);
  EXPECT_EQ(inexact->YFraction(), 0x55555555u);
  EXPECT_FALSE(inexact->Flags() & CIntsctCrvPnt::kYExact);
  EXPECT_EQ(inexact->RatCompareY(IPoint{0, 0}), 1);
}

TEST_F(Points, ParallelSegmentsGiveNoPoint) {
  Runs runs(2);
  EXPECT_EQ(Make(runs[0], {0, 0}, {2, 4}, runs[1], {5, 0}, {1, 2}), nullptr);
  EXPECT_EQ(Make(runs[0], {0, 0}, {2, 4}, runs[1], {1, 2}, {-1, -2}), nullptr);  // collinear
}

TEST_F(Points, LongFormForWideOddVectors) {
  Runs runs(2);
  CIntsctCrvPnt* wide = Make(runs[0], {0, 0}, {100001, 3}, runs[1], {50000, -10}, {0, 20});
  ASSERT_NE(wide, nullptr);
  EXPECT_FALSE(wide->Flags() & CIntsctCrvPnt::kShortForm);
  // An even wide vector is halved into the short form and the point is the same.
  CIntsctCrvPnt* halved = Make(runs[0], {0, 0}, {65536, 4}, runs[1], {50000, -10}, {0, 20});
  EXPECT_TRUE(halved->Flags() & CIntsctCrvPnt::kShortForm);
  EXPECT_TRUE(halved->Flags() & CIntsctCrvPnt::kAlpha64);
  EXPECT_EQ(halved->X(), 50000);
  EXPECT_EQ(halved->GetSegVec1().x, 16384);
}

TEST_F(Points, CrossingAtAVertexIsOrderedByPerturbationOnly) {
  Runs runs(4);
  // Run 1's segment starts at (0,0); run 2's segment passes through (0,0).
  CIntsctCrvPnt* p = Make(runs[0], {0, 0}, {4, 4}, runs[1], {2, -2}, {-4, 4});
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE((p->Flags() & (CIntsctCrvPnt::kXExact | CIntsctCrvPnt::kYExact)) ==
              (CIntsctCrvPnt::kXExact | CIntsctCrvPnt::kYExact));
  EXPECT_EQ(p->X(), 0);
  EXPECT_EQ(p->Y(), 0);
  EXPECT_EQ(p->RatCompareY(IPoint{0, 0}), 0);
  for (int tie : {1, 2, 3, 4}) {
    const int order = p->CompareY(IPoint{0, 0}, tie);
    EXPECT_NE(order, 0) << tie;
  }
  // Against a vertex with a tie id above both runs the vertex's ε term dominates.
  EXPECT_EQ(p->CompareY(IPoint{0, 0}, 4), -1);
}

TEST_F(Points, ThreeSegmentsThroughOnePointGiveThreeOrderedPoints) {
  Runs runs(6);
  TYRun* a = runs[0];
  TYRun* b = runs[2];
  TYRun* c = runs[4];
  CIntsctCrvPnt* ab = Make(a, {-4, -4}, {8, 8}, b, {4, -4}, {-8, 8});
  CIntsctCrvPnt* ac = Make(a, {-4, -4}, {8, 8}, c, {0, -4}, {0, 8});
  CIntsctCrvPnt* bc = Make(b, {4, -4}, {-8, 8}, c, {0, -4}, {0, 8});
  std::vector<CIntsctCrvPnt*> pts = {ab, ac, bc};
  for (auto* p : pts) {
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->RatCompareY(IPoint{0, 0}), 0);
  }
  for (auto* p : pts)
    for (auto* q : pts) {
      EXPECT_EQ(p->CompareY(*q), -q->CompareY(*p));
      EXPECT_EQ(p->CompareY(*q) == 0, p == q);
    }
  // Transitive: sort them and check every pair against the sorted order.
  std::sort(pts.begin(), pts.end(), [](auto* p, auto* q) { return p->CompareY(*q) < 0; });
  EXPECT_LT(pts[0]->CompareY(*pts[1]), 0);
  EXPECT_LT(pts[1]->CompareY(*pts[2]), 0);
  EXPECT_LT(pts[0]->CompareY(*pts[2]), 0);
}

TEST_F(Points, SideOfASegment) {
  Runs runs(6);
  CIntsctCrvPnt* p = Make(runs[0], {0, 0}, {3, 1}, runs[1], {1, 0}, {-1, 1});  // (3/4, 1/4)
  EXPECT_EQ(p->CompareX({0, 0}, {0, 1}, 5, runs[4]), -1);   // right of the y axis
  EXPECT_EQ(p->CompareX({1, 0}, {0, 1}, 5, runs[4]), 1);    // left of x = 1
  EXPECT_EQ(p->CompareX({0, 0}, {1, 0}, 5, runs[4]), 1);    // above the x axis
  EXPECT_EQ(p->CompareX({-3, 0}, {4, 1}, 5, runs[4]), -1);  // y = (x + 3) / 4 passes above: right of it
  // Exactly on a third segment through the point: decided by the perturbation, and consistently.
  const int side = p->CompareX({-3, -1}, {15, 5}, 5, runs[4]);
  EXPECT_NE(side, 0);
  EXPECT_EQ(p->CompareX({-3, -1}, {15, 5}, 5, runs[4]), side);
}

// A crossing that lies exactly on a third segment's line is on the side of it where the displaced
// runs put it. Displacing run k by ε^k up and ε^(k − shift) right, the crossing of F and G moves
// by dF + vF · cross(dG − dF, vG) / K (K = cross(vF, vG)), and its side of the displaced S is the
// sign of cross(vS, that move − dS): the sign of its coefficient of the largest power of ε.
int SideByDisplacement(IVector vS, int s, IVector vF, int f, IVector vG, int g) {
  auto cross = [](IVector a, IVector b) { return int64_t(a.x) * b.y - int64_t(a.y) * b.x; };
  const int64_t K = cross(vF, vG), sf = cross(vS, vF);
  // The coefficient, times K, of the power of ε that displaces run k along unit.
  auto coefficient = [&](int k, IVector unit) {
    int64_t c = 0;
    if (k == f) c += cross(vS, unit) * K - sf * cross(unit, vG);
    if (k == g) c += sf * cross(unit, vG);
    if (k == s) c -= cross(vS, unit) * K;
    return c;
  };
  int ids[3] = {s, f, g};
  std::sort(ids, ids + 3, std::greater<int>());
  for (IVector unit : {IVector{0, 1}, IVector{1, 0}}) {
    for (int k : ids) {
      const int64_t c = coefficient(k, unit);
      if (c != 0) return (c > 0) == (K > 0) ? 1 : -1;
    }
  }
  return 0;
}

TEST_F(Points, SideOfASegmentThroughThePointFollowsTheDisplacedRuns) {
  std::mt19937 rng(7);
  auto upward = [&] {
    for (;;) {
      IVector v{int(rng() % 9) - 4, int(rng() % 5)};
      if (v.y > 0 || (v.y == 0 && v.x > 0)) return v;
    }
  };
  auto cross = [](IVector a, IVector b) { return int64_t(a.x) * b.y - int64_t(a.y) * b.x; };
  int checked = 0;
  for (int round = 0; round < 400; ++round) {
    Runs runs(6);
    int ids[3] = {1, 3, 5};
    std::shuffle(ids, ids + 3, rng);
    const IVector vS = upward(), vF = upward(), vG = upward();
    if (cross(vF, vG) == 0 || (cross(vS, vF) == 0 && cross(vS, vG) == 0)) continue;
    // All three lines pass through (10, 20); the segments start some way below it.
    const IPoint at{10, 20};
    auto startOf = [&](IVector v, int back) { return IPoint{at.x - back * v.x, at.y - back * v.y}; };
    CIntsctCrvPnt* p = Make(runs[ids[1] - 1], startOf(vF, 1 + int(rng() % 3)), vF, runs[ids[2] - 1],
                            startOf(vG, 1 + int(rng() % 3)), vG);
    ASSERT_NE(p, nullptr);
    const int side = p->CompareX(startOf(vS, 2), vS, ids[0], runs[ids[0] - 1]);
    EXPECT_EQ(side, SideByDisplacement(vS, ids[0], vF, ids[1], vG, ids[2]))
        << "S " << vS.x << "," << vS.y << " F " << vF.x << "," << vF.y << " G " << vG.x << "," << vG.y << " ids "
        << ids[0] << " " << ids[1] << " " << ids[2];
    ++checked;
  }
  EXPECT_GT(checked, 200);
}

TEST(GlueLegPoint, IdsDecide) {
  const CGlueLegPoint glue{3, 8, {0, 0}};
  EXPECT_EQ(glue.CompareY(CEndPointCrvPnt{{0, 0}, 5}), 1);
  EXPECT_EQ(glue.CompareY(CEndPointCrvPnt{{0, 0}, 9}), -1);
  EXPECT_EQ(glue.CompareY(CEndPointCrvPnt{{0, 0}, 8}), -1);  // then run id 3 against 8
  EXPECT_THROW((CGlueLegPoint{8, 8, {0, 0}}).CompareY(CEndPointCrvPnt{{0, 0}, 8}), CSSException);
}

// A point of the event order: a vertex with its tie id, or an intersection point.
struct Element {
  CIntsctCrvPnt* point = nullptr;
  CEndPointCrvPnt vertex;
};

int Order(const Element& a, const Element& b) {
  if (!a.point && !b.point) {
    const int c = PntCompare(a.vertex.point, b.vertex.point);
    if (c != 0) return c;
    return a.vertex.tieId < b.vertex.tieId ? -1 : a.vertex.tieId > b.vertex.tieId ? 1 : 0;
  }
  if (a.point && !b.point) return a.point->CompareY(b.vertex);
  if (!a.point && b.point) return -b.point->CompareY(a.vertex);
  return a.point->CompareY(*b.point);
}

TEST_F(Points, RandomSegmentSetsGiveAStrictTotalOrder) {
  std::mt19937 rng(2024);
  for (int round = 0; round < 40; ++round) {
    const int n = 8;
    Runs runs(2 * n);
    struct Seg {
      TYRun* run;
      IPoint start;
      IVector v;
    };
    std::vector<Seg> segs;
    // A small grid so that vertices and crossings coincide often.
    for (int i = 0; i < n; ++i) {
      IPoint a{int(rng() % 7) - 3, int(rng() % 7) - 3};
      IPoint b{int(rng() % 7) - 3, int(rng() % 7) - 3};
      if (PntCompare(a, b) == 0) b.y += 1;
      if (PntCompare(a, b) > 0) std::swap(a, b);
      segs.push_back({runs[2 * i], a, {b.x - a.x, b.y - a.y}});
    }
    std::vector<Element> elements;
    for (const Seg& s : segs) {
      elements.push_back({nullptr, {s.start, s.run->fId}});
      elements.push_back({nullptr, {{s.start.x + s.v.x, s.start.y + s.v.y}, s.run->fId}});
    }
    for (int i = 0; i < n; ++i)
      for (int j = i + 1; j < n; ++j) {
        CIntsctCrvPnt* p = Make(segs[i].run, segs[i].start, segs[i].v, segs[j].run, segs[j].start, segs[j].v);
        if (!p) continue;
        // Keep crossings that lie on both segments: α and β in [0, 1].
        const double x = p->GetRealX(), y = p->GetRealY();
        auto on = [&](const Seg& s) {
          const double lo = std::min(s.start.y, s.start.y + s.v.y) - 1e-9, hi = std::max(s.start.y, s.start.y + s.v.y) + 1e-9;
          const double lx = std::min(s.start.x, s.start.x + s.v.x) - 1e-9, hx = std::max(s.start.x, s.start.x + s.v.x) + 1e-9;
          return y >= lo && y <= hi && x >= lx && x <= hx;
        };
        if (on(segs[i]) && on(segs[j])) elements.push_back({p, {}});
      }
    const int m = int(elements.size());
    for (int i = 0; i < m; ++i) {
      ASSERT_EQ(Order(elements[i], elements[i]), 0);
      for (int j = 0; j < m; ++j) {
        const int ij = Order(elements[i], elements[j]);
        ASSERT_EQ(ij, -Order(elements[j], elements[i])) << round << " " << i << " " << j;
      }
    }
    for (int k = 0; k < 4000; ++k) {
      const Element& a = elements[rng() % m];
      const Element& b = elements[rng() % m];
      const Element& c = elements[rng() % m];
      if (Order(a, b) < 0 && Order(b, c) < 0) {
        ASSERT_LT(Order(a, c), 0) << round;
      }
      if (Order(a, b) == 0 && Order(b, c) == 0) {
        ASSERT_EQ(Order(a, c), 0) << round;
      }
    }
  }
}

TEST(StackAllocator, HoldsOneRecord) {
  TStackBasedAllocForCIntsctCrvPnt stack;
  EXPECT_NE(stack.Alloc(sizeof(CIntsctCrvPnt)), nullptr);
  EXPECT_THROW(stack.Alloc(sizeof(CIntsctCrvPnt)), CSSException);
}

}  // namespace
