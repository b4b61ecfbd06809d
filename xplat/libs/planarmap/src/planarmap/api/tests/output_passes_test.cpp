/*
 * Builds small scenes of axis-aligned rectangles and checks the regions that come out by colour,
 * area and graph structure. The first two tests go through the facade: Visit fills a map, and a
 * Recorder collects the boundaries whose areas are measured. The others use GraphOf, which drives
 * the planarizer directly and counts the region paths and half-edges of the resulting graph.
 * Colours act as bit sets in both routes, so where rectangles 1 and 2 overlap the region has
 * colour 3.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <vector>

#include "xplat/libs/planarmap/src/planarmap/api/planar_map.h"
#include "xplat/libs/planarmap/src/planarmap/api/tests/recording_consumer.h"
#include "xplat/libs/planarmap/src/planarmap/pm/pm_output.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/planarizer.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/plnr_map.h"

namespace {

using planarmap::ColorOpsFactory;
using planarmap::IPlanarMap;
using planarmap::IPlanarWorld;

using namespace planar_testing;

struct Rect {
  float x0, y0, x1, y1;
  uintptr_t colour;
};

// What a visit of the facade gives for some rectangles: every region, with its boundary.
std::vector<Region> Visit(const std::vector<Rect>& rects) {
  IPlanarWorld world(ColorOpsFactory::boolean(), 100);
  IPlanarMap map(world);
  for (const Rect& r : rects) AddRect(map, r.x0, r.y0, r.x1, r.y1, Color(r.colour));
  Recorder recorder;
  map.visit(recorder, false);
  // A failed world hands out no regions, so this tells a planarizer failure apart from a wrong
  // result.
  EXPECT_FALSE(world.failed());
  return recorder.regions;
}

// No region the facade hands out is a sliver: each has the area its colour's cells have.
TEST(OutputPasses, RegionsAreNeverSlivers) {
  struct Case {
    const char* name;
    std::vector<Rect> rects;
    std::vector<std::pair<uintptr_t, double>> regions;  // colour and area, in colour order
  };
  // Areas follow from the overlaps. With the background, 35 by 25 gives 875; the doubled square
  // takes 100 of it and becomes 1|2|4 = 7, leaving 775 for colour 4.
  const std::vector<Case> cases = {
      {"two squares sharing a side", {{0, 0, 10, 10, 1}, {10, 0, 20, 10, 2}}, {{1, 100}, {2, 100}}},
      {"two squares sharing a top", {{0, 0, 10, 10, 1}, {0, 10, 10, 20, 2}}, {{1, 100}, {2, 100}}},
      {"one square twice", {{0, 0, 10, 10, 1}, {0, 0, 10, 10, 2}}, {{3, 100}}},
      {"half of a square again", {{0, 0, 10, 10, 1}, {0, 0, 10, 5, 2}}, {{1, 50}, {3, 50}}},
      {"one square twice on a background",
       {{-5, -5, 30, 20, 4}, {0, 0, 10, 10, 1}, {0, 0, 10, 10, 2}},
       {{4, 875 - 100}, {7, 100}}},
      {"one unit thin", {{0, 0, 10, 1, 1}}, {{1, 10}}},
      {"one unit thin between two squares",
       {{0, 0, 10, 10, 1}, {10, 0, 11, 10, 2}, {11, 0, 21, 10, 4}},
       {{1, 100}, {2, 10}, {4, 100}}},
  };
  for (const Case& c : cases) {
    std::vector<Region> got = Visit(c.rects);
    // Colours are unique within a case, so sorting by them pairs each region with its expectation
    // whatever order the walk used.
    std::sort(got.begin(), got.end(), [](const Region& a, const Region& b) { return a.colour < b.colour; });
    // Must be fatal: the loop below indexes the expected list by the position in got.
    ASSERT_EQ(got.size(), c.regions.size()) << c.name;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].colour, c.regions[i].first) << c.name;
      EXPECT_NEAR(RegionArea(got[i]), c.regions[i].second, 1e-3) << c.name << " colour " << got[i].colour;
    }
  }
}

// A thin region of one grid step keeps its colour and its area.
TEST(OutputPasses, OneGridStepThinRegionKeepsItsColour) {
  // Serves only to read the grid scale. Visit builds its own world with the same half-extent, so
  // the step holds there too: 1/256 at scale 256.
  IPlanarWorld world(ColorOpsFactory::boolean(), 100);
  const float step = 1.0f / world.gridScale();
  std::vector<Region> got = Visit({{0, 0, 10, step, 1}, {0, step, 10, 5, 2}});
  std::sort(got.begin(), got.end(), [](const Region& a, const Region& b) { return a.colour < b.colour; });
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].colour, 1u);
  // The expected area is about 0.039, far above the tolerance, so a collapsed strip would fail.
  EXPECT_NEAR(RegionArea(got[0]), 10 * step, 1e-4);
}

// The walkable graph of a facade world: one atomic region per region, with the outside.
struct GraphOf {
  // Members are initialised in declaration order, and each of the next two needs the ones before
  // it.
  IPlanarWorld world{ColorOpsFactory::boolean(), 100};
  TPlanarizer* p = world.planarizer();
  TPlnrMap* map = new (p) TPlnrMap(p, world.colorOps(), static_cast<TPlanarMap*>(nullptr));

  // The body runs before the members are destroyed, so the map goes while its world and planarizer
  // still exist.
  ~GraphOf() { map->Delete(); }

  void Add(float x0, float y0, float x1, float y1, uintptr_t colour) {
    p->StartCompoundPath();
    p->MoveTo(x0, y0);
    // Three sides are drawn; ClosePath supplies the fourth, back to the starting corner.
    p->LineTo(x1, y0, 0);
    p->LineTo(x1, y1, 0);
    p->LineTo(x0, y1, 0);
    p->ClosePath(0, 0);
    p->EndCompoundPath(map, 1, Color(colour), world.colorOps()->fClearColor, world.colorOps(), 0);
  }

  struct Census {
    std::vector<std::pair<uintptr_t, size_t>> regions;  // colour and number of region paths
    int vertices = 0;                                   // half-edges leaving a graph vertex
  };

  Census Take() {
    Census census;
    PMOutput* graph = map->GetPMGraph(nullptr, 0.1f);
    EXPECT_NE(graph, nullptr);
    // The expectation above does not stop the function, so a missing graph returns an empty census
    // instead of being dereferenced.
    if (!graph) return census;
    graph->EnumerateFwd(
        [](PMAtomicRegion* region, void* user) {
          // The callback captures nothing, so the census reaches it through the user pointer.
          auto* c = static_cast<Census*>(user);
          size_t paths = 0;
          for (PMRegionPath* path = region->paths; path; path = path->next) {
            ++paths;
            PMEdge* e = path->edge;
            // The edges form a ring, so the test comes last: the starting edge is counted once,
            // even if it is its own successor.
            do {
              if (e->Quadrant() != 0) ++c->vertices;
              e = e->next;
            } while (e != path->edge);
          }
          c->regions.push_back({Bits(region->color), paths});
          return 0;
        },
        &census);
    std::sort(census.regions.begin(), census.regions.end());
    return census;
  }
};

TEST(OutputPasses, WalkableGraphOfDisjointSquares) {
  GraphOf g;
  g.Add(0, 0, 10, 10, 1);
  g.Add(20, 0, 30, 10, 2);
  GraphOf::Census census = g.Take();
  // The squares do not touch, so the outside, colour 0, has one path around each of them.
  EXPECT_EQ(census.regions, (std::vector<std::pair<uintptr_t, size_t>>{{0, 2}, {1, 1}, {2, 1}}));
  EXPECT_EQ(census.vertices, 0);
}

TEST(OutputPasses, WalkableGraphOfCrossingSquares) {
  GraphOf g;
  g.Add(0, 0, 10, 10, 1);
  g.Add(5, 5, 15, 15, 2);
  GraphOf::Census census = g.Take();
  // The crossing outlines form one connected figure, so the outside has a single path here.
  EXPECT_EQ(census.regions, (std::vector<std::pair<uintptr_t, size_t>>{{0, 1}, {1, 1}, {2, 1}, {3, 1}}));
  // Two vertices of degree four.
  EXPECT_EQ(census.vertices, 8);
}

TEST(OutputPasses, WalkableGraphHasNoColouredSliver) {
  GraphOf g;
  g.Add(0, 0, 10, 10, 1);
  g.Add(0, 0, 10, 10, 2);
  GraphOf::Census census = g.Take();
  int coloured = 0;
  // The outside has colour 0 and is skipped. A sliver left between the coinciding outlines would
  // raise the count above one.
  for (const auto& [colour, paths] : census.regions) coloured += colour != 0 ? 1 : 0;
  EXPECT_EQ(coloured, 1);
}

}  // namespace
