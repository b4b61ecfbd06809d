/*
 * Checks the half-edge graph that holds a map's output. Edges are made as twin pairs, MakeVertex
 * or Join then links them through next, and a PMRegionPath built on one half-edge claims the whole
 * cycle it finds, so linking has to come first. Paths are counted by reference, from their
 * half-edges and from the list or path that leads to them.
 */
#include <gtest/gtest.h>

#include <new>

#include "xplat/libs/planarmap/src/planarmap/pm/pm_output.h"
#include "xplat/libs/planarmap/src/planarmap/pm/region_methods.h"
#include "xplat/libs/planarmap/src/planarmap/pm/tests/sweep_world.h"

namespace {

struct Graph : sweep_testing::SweepWorld {
  TPoolAllocator* blocks = new (zone) TPoolAllocator(&base, 4096);
  TPMOutputInternal* graph = new (zone) TPMOutputInternal(storage, factory, blocks, zone, 1.0);
  PMAtomicRegion region;

  Graph() { graph->SetUpAllocators(); }
  // The graph was placed in the zone with placement new, so its destructor has to be called by
  // hand, while the base's storage still exists.
  ~Graph() override { graph->~TPMOutputInternal(); }
};

TEST_F(Graph, FreshPairIsACycleOfTwo) {
  PMEdge* e = PMEdge::MakeEdgePair(nullptr, graph);
  EXPECT_NE(e->Twin(), e);
  EXPECT_EQ(e->Twin()->Twin(), e);
  for (PMEdge* half : {e, e->Twin()}) {
    EXPECT_EQ(half->next->next, half);
    EXPECT_EQ(half->flags, 0u);
    EXPECT_EQ(half->owner, nullptr);
  }
}

TEST_F(Graph, VertexOfOneEdgeTurnsItBack) {
  PMEdge* e = PMEdge::MakeEdgePair(nullptr, graph);
  // Empty slots are skipped. The second slot is the bottom left one, and the quadrant is noted on
  // the twin, the half that leaves the vertex.
  MakeVertex(nullptr, e, nullptr, nullptr, nullptr);
  EXPECT_EQ(e->next, e->Twin());
  EXPECT_EQ(e->Twin()->Quadrant(), unsigned(PMEdge::kQuadBotLeft));
}

TEST_F(Graph, VertexLinksArrivingEdgesClockwise) {
  PMEdge* e[4];
  for (PMEdge*& x : e) x = PMEdge::MakeEdgePair(nullptr, graph);
  MakeVertex(e[0], e[1], e[2], e[3], nullptr);
  const unsigned quadrants[4] = {PMEdge::kQuadBotRight, PMEdge::kQuadBotLeft, PMEdge::kQuadTopLeft,
                                 PMEdge::kQuadTopRight};
  for (int i = 0; i < 4; ++i) {
    // The last edge wraps round to the first: e[3] goes on to the twin of e[0].
    EXPECT_EQ(e[i]->next, e[(i + 1) % 4]->Twin()) << i;
    EXPECT_EQ(e[i]->Twin()->Quadrant(), quadrants[i]) << i;
  }
}

TEST_F(Graph, PathTakesEveryHalfEdgeOfItsCycle) {
  PMEdge* a = PMEdge::MakeEdgePair(nullptr, graph);
  PMEdge* b = PMEdge::MakeEdgePair(nullptr, graph);
  Join(a, b->Twin());  // a goes on along b
  Join(b, a->Twin());  // and b back along a
  auto* path = new (graph) PMRegionPath(a, &region, graph);
  EXPECT_EQ(a->Path(), path);
  EXPECT_EQ(b->Path(), path);
  EXPECT_EQ(path->refs, 3);  // two half-edges and the region's list
  EXPECT_EQ(region.paths, path);
  EXPECT_EQ(path->edge, a);
}

TEST_F(Graph, PathLeftByItsLastHalfEdgeIsFreedWithItsLink) {
  PMEdge* a = PMEdge::MakeEdgePair(nullptr, graph);
  PMEdge* b = PMEdge::MakeEdgePair(nullptr, graph);
  // Joined to its own twin, a follows itself, so each path below holds a single half-edge.
  Join(a, a->Twin());
  Join(b, b->Twin());
  auto* older = new (graph) PMRegionPath(a, &region, graph);
  auto* newer = new (graph) PMRegionPath(b, &region, graph);
  EXPECT_EQ(newer->next, older);
  // One count is for a, the other for the link from newer, which took the place of the region's
  // list.
  EXPECT_EQ(older->refs, 2);
  // The list lets go of the newer path; its half-edge still holds it.
  RemovePathRef(region.paths, graph);
  EXPECT_EQ(newer->refs, 1);
  // Moving that half-edge to the older path frees the newer one, which lets go of its link.
  b->UpdatePath(older, graph);
  EXPECT_EQ(b->Path(), older);
  EXPECT_EQ(older->refs, 2);  // a and b; the freed path's link was given back
}

TEST_F(Graph, MergeThroughAMaximumKeepsOneEdge) {
  // Two open edges meeting at a turning point: the first absorbs the second.
  PMEdge* up = PMEdge::MakeEdgePair(nullptr, graph);
  PMEdge* down = PMEdge::MakeEdgePair(nullptr, graph);
  // Set by hand to see them move: after the merge the twin of up must carry both the direction
  // flag and the quadrant.
  down->Twin()->flags |= PMEdge::kAgainstRun | PMEdge::kQuadTopRight;
  up->MergeWith(down, graph);
  EXPECT_EQ(up->next, up->Twin());
  EXPECT_TRUE(up->flags & PMEdge::kMerged);
  EXPECT_TRUE(up->Twin()->flags & PMEdge::kMerged);
  EXPECT_TRUE(up->Twin()->flags & PMEdge::kAgainstRun);
  EXPECT_EQ(up->Twin()->Quadrant(), unsigned(PMEdge::kQuadTopRight));
}

TEST_F(Graph, RegionsAreCountedNotPaths) {
  TSortedRegData regions[2];
  // Small integers will do as colors, since they are only compared here and not followed as
  // pointers.
  regions[0].color = reinterpret_cast<void*>(1);
  regions[1].color = reinterpret_cast<void*>(2);
  PMAtomicRegion* first = graph->NewRegion(&regions[0]);
  graph->NewRegion(&regions[1]);
  EXPECT_EQ(reinterpret_cast<PMAtomicRegion*>(regions[0].word), first);
  EXPECT_EQ(first->color, regions[0].color);
  PMEdge* a = PMEdge::MakeEdgePair(nullptr, graph);
  Join(a, a->Twin());
  PMEdge* b = PMEdge::MakeEdgePair(nullptr, graph);
  Join(b, b->Twin());
  new (graph) PMRegionPath(a, first, graph);
  new (graph) PMRegionPath(b, first, graph);
  EXPECT_EQ(graph->NRegions(), 2);
}

}  // namespace
