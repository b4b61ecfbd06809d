/*
 * Builds small maps from coloured polygons and cubics, asks each map for its graph and checks the
 * regions, cycles, half-edges and vertices against counts worked out by hand. The usual path is to
 * fill a GraphWorld, call GetPMGraph, condense the result with TakeCensus and look regions up by
 * colour, where 0 is the outside and an overlap carries the colour bits of the shapes that cover
 * it. Other tests drive the region queue, the enumeration and the half-edge start data directly.
 * The last one compares the graph of random triangles with what Flatten reports for the same map.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "xplat/libs/planarmap/src/planarmap/pmapi/tests/graph_world.h"
#include "xplat/libs/planarmap/src/planarmap/pmutils/ss_exception.h"

namespace {

using namespace graph_testing;

// Takes a copy, so the caller's list keeps its order and a comparison does not depend on which
// cycle the graph lists first.
std::vector<size_t> Sorted(std::vector<size_t> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// The result points into the census, so it is valid only while that census lives. It is null when
// no region has the colour.
const GraphCensus::Region* RegionOf(const GraphCensus& census, uintptr_t colour) {
  for (const auto& r : census.regions) {
    if (r.colour == colour) return &r;
  }
  return nullptr;
}

TEST(WalkableGraph, DisjointSquaresHaveNoVertexAndTheOutsideTwoPaths) {
  GraphWorld w;
  w.Add({Square(0, 0, 10)}, Color(1));
  w.Add({Square(20, 5, 10)}, Color(2));
  PMOutput* graph = w.map->GetPMGraph(nullptr, 0);
  ASSERT_NE(graph, nullptr);
  // The outside counts as a region: two squares and the outside make 3.
  EXPECT_EQ(graph->NRegions(), 3);
  GraphCensus census = TakeCensus(graph);
  EXPECT_TRUE(census.consistent);
  EXPECT_TRUE(census.vertexDegrees.empty());
  ASSERT_EQ(census.regions.size(), 3u);
  // Each cycle is one edge pair running round a square.
  EXPECT_EQ(RegionOf(census, 0)->cycleLengths, (std::vector<size_t>{1, 1}));
  EXPECT_EQ(RegionOf(census, 1)->cycleLengths, (std::vector<size_t>{1}));
  EXPECT_EQ(RegionOf(census, 2)->cycleLengths, (std::vector<size_t>{1}));
  // Each square's outline is one edge, and an edge has two half-edges, one for the region on
  // either side: 2 x 2 = 4.
  EXPECT_EQ(census.halfEdges, 4u);
  EXPECT_EQ(PlnrGetErrorStatus(w.p), 0);
}

TEST(WalkableGraph, CrossingSquaresMeetAtTwoVerticesOfDegreeFour) {
  GraphWorld w;
  w.Add({Square(0, 0, 10)}, Color(1));
  w.Add({Square(5, 5, 10)}, Color(2));
  PMOutput* graph = w.map->GetPMGraph(nullptr, 0);
  ASSERT_NE(graph, nullptr);
  GraphCensus census = TakeCensus(graph);
  EXPECT_TRUE(census.consistent);
  // Two lunes, the lens where both squares lie, and the outside. The lens carries both colour
  // bits, 1 and 2, and so is looked up as 3.
  ASSERT_EQ(census.regions.size(), 4u);
  ASSERT_EQ(census.vertexDegrees.size(), 2u);
  for (const auto& [vertex, degree] : census.vertexDegrees) EXPECT_EQ(degree, 4);
  // The lens and both lunes are bounded by two edges each; the outside by the four outer ones.
  const GraphCensus::Region* lens = RegionOf(census, 3);
  ASSERT_NE(lens, nullptr);
  EXPECT_EQ(lens->cycleLengths, (std::vector<size_t>{2}));
  EXPECT_EQ(RegionOf(census, 1)->cycleLengths, (std::vector<size_t>{2}));
  EXPECT_EQ(RegionOf(census, 2)->cycleLengths, (std::vector<size_t>{2}));
  EXPECT_EQ(RegionOf(census, 0)->cycleLengths, (std::vector<size_t>{2}));
  // Two vertices with four half-edges each give 8, the same as four regions with a cycle of two.
  EXPECT_EQ(census.halfEdges, 8u);
}

TEST(WalkableGraph, SingleCubicLoopClosesAsOneEdgePair) {
  GraphWorld w;
  // The cubic ends where it starts. Its height is 120t(1 - t), which climbs from 0 to 30 at t =
  // 0.5 and falls back to 0, so one curve alone encloses a region.
  w.AddCubics({0, 0}, {40, 40, -40, 40, 0, 0}, Color(1));
  PMOutput* graph = w.map->GetPMGraph(nullptr, 0);
  ASSERT_NE(graph, nullptr);
  GraphCensus census = TakeCensus(graph);
  EXPECT_TRUE(census.consistent);
  ASSERT_EQ(census.regions.size(), 2u);
  EXPECT_EQ(RegionOf(census, 1)->cycleLengths, (std::vector<size_t>{1}));
  EXPECT_EQ(RegionOf(census, 0)->cycleLengths, (std::vector<size_t>{1}));
  EXPECT_TRUE(census.vertexDegrees.empty());
}

TEST(WalkableGraph, SquareWithAHoleGivesTheRingTwoPaths) {
  GraphWorld w;
  // Fill rule 2 goes by parity. Both squares run the same way round, so the inner one has winding
  // number 2, which is even, and it becomes a hole.
  w.Add({Square(0, 0, 30), Square(10, 10, 10)}, Color(1), 2);
  GraphCensus census = TakeCensus(w.map->GetPMGraph(nullptr, 0));
  EXPECT_TRUE(census.consistent);
  // The hole is part of the outside: the outside meets both boundaries, the ring too.
  ASSERT_EQ(census.regions.size(), 2u);
  EXPECT_EQ(Sorted(RegionOf(census, 1)->cycleLengths), (std::vector<size_t>{1, 1}));
  EXPECT_EQ(Sorted(RegionOf(census, 0)->cycleLengths), (std::vector<size_t>{1, 1}));
}

TEST(WalkableGraph, RegionsJoinedAroundANotchBecomeOneCycle) {
  // A U: both arms start at their own minimum and the inner notch closes at a maximum.
  GraphWorld w;
  w.Add({{{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}}}, Color(1));
  // An arch: two legs that join at the notch's maximum.
  w.Add({{{40, 0}, {50, 0}, {50, 20}, {60, 20}, {60, 0}, {70, 0}, {70, 30}, {40, 30}}}, Color(2));
  GraphCensus census = TakeCensus(w.map->GetPMGraph(nullptr, 0));
  EXPECT_TRUE(census.consistent);
  ASSERT_EQ(census.regions.size(), 3u);
  EXPECT_EQ(RegionOf(census, 1)->cycleLengths, (std::vector<size_t>{1}));
  EXPECT_EQ(RegionOf(census, 2)->cycleLengths, (std::vector<size_t>{1}));
  // The outlines never meet, so the outside has one cycle for each shape. Corners make no
  // vertices, which is why eight sides still count as a single edge.
  EXPECT_EQ(RegionOf(census, 0)->cycleLengths, (std::vector<size_t>{1, 1}));
  EXPECT_TRUE(census.vertexDegrees.empty());
}

// Colour methods that can order colours, which the queue needs (the system's own cannot).
struct OrderedColors : planarmap::BooleanColorOps {
  int Compare(void* a, void* b) override {
    const auto x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
    // Compares instead of subtracting, because the difference of two uintptr_t values is unsigned
    // and may not fit in an int.
    return x < y ? -1 : x > y ? 1 : 0;
  }
};

TEST(WalkableGraph, RequeuedRegionsComeOffInColourOrder) {
  GraphWorld w;
  w.Add({Square(0, 0, 10)}, Color(2));
  w.Add({Square(20, 0, 10)}, Color(1));
  w.Add({Square(40, 0, 10)}, Color(4));
  PMOutput* graph = w.map->GetPMGraph(nullptr, 0);
  ASSERT_NE(graph, nullptr);
  // The regions stay usable through these pointers after they leave the queue, which is what lets
  // them be queued again below.
  std::vector<PMAtomicRegion*> taken;
  while (graph->NRegions() > 0) taken.push_back(graph->RemoveTopAR());
  ASSERT_EQ(taken.size(), 4u);
  OrderedColors order;
  for (PMAtomicRegion* r : taken) graph->QueueAR(r, &order);
  EXPECT_EQ(graph->NRegions(), 4);
  std::vector<uintptr_t> colours;
  while (PMAtomicRegion* r = graph->RemoveTopAR()) colours.push_back(reinterpret_cast<uintptr_t>(r->color));
  // The region with the greatest colour comes off first and the outside, colour 0, last. This loop
  // ends on the null that an empty queue returns, while the first one ended on the count.
  EXPECT_EQ(colours, (std::vector<uintptr_t>{4, 2, 1, 0}));
}

TEST(WalkableGraph, QueueingNeedsColourMethodsThatOrder) {
  GraphWorld w;
  w.Add({Square(0, 0, 10)}, Color(1));
  PMOutput* graph = w.map->GetPMGraph(nullptr, 0);
  ASSERT_NE(graph, nullptr);
  PMAtomicRegion* region = graph->RemoveTopAR();
  ASSERT_NE(region, nullptr);
  // The square and the outside make two regions, so one is still queued when the other is put
  // back, and the two colours have to be compared.
  EXPECT_THROW(graph->QueueAR(region, w.ops), CSSException);
}

TEST(WalkableGraph, EnumerationStopsAtTheFirstNonZeroAnswer) {
  GraphWorld w;
  w.Add({Square(0, 0, 10)}, Color(1));
  w.Add({Square(20, 0, 10)}, Color(2));
  PMOutput* graph = w.map->GetPMGraph(nullptr, 0);
  int calls = 0;
  // The callback counts through the user pointer and answers 1 on its second call. That answer
  // becomes the result, and the third region is not visited.
  EXPECT_EQ(graph->EnumerateFwd([](PMAtomicRegion*, void* user) { return ++*static_cast<int*>(user) == 2 ? 1 : 0; },
                                &calls),
            1);
  EXPECT_EQ(calls, 2);
  calls = 0;
  // The comma expression counts the call and then yields 0, so the enumeration runs through both
  // squares and the outside, 3 calls.
  EXPECT_EQ(graph->EnumerateFwd([](PMAtomicRegion*, void* user) { return ++*static_cast<int*>(user), 0; }, &calls), 0);
  EXPECT_EQ(calls, 3);
}

// Both cases give a null graph, so a caller has to read the error status to tell an empty map from
// a failed one.
TEST(WalkableGraph, EmptyOrFailedMapsHaveNoGraph) {
  {
    GraphWorld w;
    EXPECT_EQ(w.map->GetPMGraph(nullptr, 0), nullptr);
    EXPECT_EQ(PlnrGetErrorStatus(w.p), 0);
  }
  {
    GraphWorld w;
    w.Add({Square(0, 0, 10)}, Color(1), 5);  // an unknown fill rule fails the world
    ASSERT_NE(PlnrGetErrorStatus(w.p), 0);
    EXPECT_EQ(w.map->GetPMGraph(nullptr, 0), nullptr);
  }
}

// The graph is made again on request, and the map stays fit for more objects and flattening.
TEST(WalkableGraph, MapStaysUsableAfterItsGraphWasTaken) {
  GraphWorld w;
  w.Add({Square(0, 0, 10)}, Color(1));
  ASSERT_NE(w.map->GetPMGraph(nullptr, 0), nullptr);
  w.Add({Square(5, 5, 10)}, Color(2));
  GraphCensus census = TakeCensus(w.map->GetPMGraph(nullptr, 0));
  EXPECT_EQ(census.regions.size(), 4u);
  std::vector<uintptr_t> regions = w.Regions();
  std::sort(regions.begin(), regions.end());
  // Regions() leaves out the outside, so it lists three colours where the census above counted
  // four regions.
  EXPECT_EQ(regions, (std::vector<uintptr_t>{1, 2, 3}));
  EXPECT_EQ(PlnrGetErrorStatus(w.p), 0);
}

}  // namespace

namespace {

using namespace graph_testing;

// Collects the half-edges of all regions by walking each path's ring. The callback captures
// nothing and reaches the list through the user pointer, and it returns 0 so that the enumeration
// goes on.
std::vector<PMEdge*> HalfEdges(PMOutput* graph) {
  std::vector<PMEdge*> out;
  graph->EnumerateFwd(
      [](PMAtomicRegion* region, void* user) {
        auto* list = static_cast<std::vector<PMEdge*>*>(user);
        for (PMRegionPath* path = region->paths; path; path = path->next) {
          PMEdge* e = path->edge;
          // The test comes after the body because a cycle may be a single half-edge whose next is
          // itself. It must still be listed once.
          do {
            list->push_back(e);
            e = e->next;
          } while (e != path->edge);
        }
        return 0;
      },
      &out);
  return out;
}

TEST(WalkableGraph, HalfEdgesStartWhereTheirCurvesSay) {
  GraphWorld w;
  w.Add({Square(0, 0, 10)}, Color(1));
  w.Add({Square(5, 5, 10)}, Color(2));
  PMOutput* graph = w.map->GetPMGraph(nullptr, 0);
  ASSERT_NE(graph, nullptr);
  int atVertices = 0;
  for (PMEdge* e : HalfEdges(graph)) {
    double x = 0, y = 0;
    // Starts outside the range 0 to 1, so the checks below fail if GetStartInfo leaves it unset.
    float t = -1;
    PlnrCurveStrg* curve = e->GetStartInfo(graph, x, y, t);
    EXPECT_NE(curve, nullptr);
    EXPECT_EQ(curve, e->GetStartCrv());
    EXPECT_GE(t, 0.0f);
    EXPECT_LE(t, 1.0f);
    if (e->Quadrant() != 0) {
      // The squares cross at (10, 5) and (5, 10), halfway along the sides that meet there.
      ++atVertices;
      EXPECT_TRUE((x == 10 && y == 5) || (x == 5 && y == 10)) << x << ", " << y;
      EXPECT_FLOAT_EQ(t, 0.5f);
    } else {
      // An edge without a vertex starts at a corner of its path.
      EXPECT_TRUE((x == 0 || x == 5 || x == 10 || x == 15) && (y == 0 || y == 5 || y == 10 || y == 15)) << x << ", " << y;
    }
  }
  // Two crossings with four half-edges starting at each: 2 x 4 = 8.
  EXPECT_EQ(atVertices, 8);
}

// Random overlapping triangles: the graph has one atomic region per region of the flattened map,
// every half-edge lies on exactly one cycle and so does its twin, and every vertex is met by at
// least two half-edges.
TEST(WalkableGraph, RandomTrianglesGiveAConsistentGraph) {
  // The seed is fixed so that a failing round can be run again with the same triangles.
  std::mt19937 random(77);
  std::uniform_int_distribution<int> coord(0, 60);
  for (int round = 0; round < 25; ++round) {
    GraphWorld w;
    // Runs through 2 to 6 triangles: round 0 has 2, round 4 has 6 and round 5 has 2 again.
    const int n = 2 + round % 5;
    for (int i = 0; i < n; ++i) {
      Poly t = {{coord(random), coord(random)}, {coord(random), coord(random)}, {coord(random), coord(random)}};
      // Each triangle has a bit of its own, so different overlaps get different colours. The first
      // and third together, for example, give 1 + 4 = 5.
      w.Add({t}, Color(uintptr_t(1) << i));
    }
    PMOutput* graph = w.map->GetPMGraph(nullptr, 0);
    // Random corners may fall on one line and enclose nothing. A null graph is accepted for such a
    // round, but only if the map reports no error.
    if (!graph) {
      EXPECT_EQ(PlnrGetErrorStatus(w.p), 0) << "round " << round;
      continue;
    }
    GraphCensus census = TakeCensus(graph);
    EXPECT_TRUE(census.consistent) << "round " << round;
    EXPECT_EQ(long(census.regions.size()), graph->NRegions()) << "round " << round;
    for (const auto& [vertex, degree] : census.vertexDegrees) {
      EXPECT_GE(degree, 2) << "round " << round;
    }
    // Flatten runs while the graph is still in use, and its count includes the outside, as
    // NRegions does.
    const long listed = w.map->Flatten(0, 1, 0, 0, nullptr);
    EXPECT_EQ(listed, graph->NRegions()) << "round " << round;
    EXPECT_EQ(PlnrGetErrorStatus(w.p), 0) << "round " << round;
  }
}

}  // namespace
