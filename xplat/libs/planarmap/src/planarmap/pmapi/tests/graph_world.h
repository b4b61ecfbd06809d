#pragma once
// Test support: a planarizer world whose objects are polygons or cubic paths, with the walkable
// graph read back as plain counts.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "xplat/libs/planarmap/src/planarmap/api/color_ops.h"
#include "xplat/libs/planarmap/src/planarmap/api/planar_map.h"
#include "xplat/libs/planarmap/src/planarmap/pm/pm_output.h"
#include "xplat/libs/planarmap/src/planarmap/pm/region_methods.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/planarizer.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/plnr_map.h"

namespace graph_testing {

inline void* Alloc(unsigned long size, void*) { return std::malloc(size); }
inline void Release(void* block, void*) { std::free(block); }
inline void* Color(uintptr_t bits) { return reinterpret_cast<void*>(bits); }

using Poly = std::vector<std::pair<double, double>>;

inline Poly Square(double x, double y, double s) { return {{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}}; }
inline Poly Rect(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

struct GraphWorld {
  planarmap::ColorOps* ops;
  TPlanarizer* p;
  TPlnrMap* map;

  // Option flags 13 add the degenerate-region check to every output, as the facade does. A grid
  // scale of 0 keeps the planarizer's own.
  explicit GraphWorld(uint32_t optionFlags = 13, planarmap::ColorOps* colours = planarmap::ColorOpsFactory::boolean(),
                      float gridScale = 0)
      : ops(colours) {
    PlnrOptionalParams params;
    params.optionFlags = optionFlags;
    p = MakePlanarizer(nullptr, 0, Alloc, Release, nullptr, 0, 2048, nullptr, &params);
    if (gridScale > 0) p->SetGridScale(gridScale);
    map = new (p) TPlnrMap(p, ops, static_cast<TPlanarMap*>(nullptr));
  }
  ~GraphWorld() {
    map->Delete();
    p->DeleteMe();
    delete ops;
  }
  GraphWorld(const GraphWorld&) = delete;
  GraphWorld& operator=(const GraphWorld&) = delete;

  void Add(const std::vector<Poly>& contours, void* colour, int fillType = 1) {
    p->StartCompoundPath();
    for (const Poly& c : contours) {
      p->MoveTo(c[0].first, c[0].second);
      for (size_t i = 1; i < c.size(); ++i) p->LineTo(c[i].first, c[i].second, 0);
      p->ClosePath(0, 0);
    }
    p->EndCompoundPath(map, fillType, colour, ops->fClearColor, ops, 0);
  }

  // One closed path of cubics: the start point, then three points per cubic.
  void AddCubics(std::pair<double, double> start, const std::vector<double>& controls, void* colour) {
    p->StartCompoundPath();
    p->MoveTo(start.first, start.second);
    for (size_t i = 0; i + 6 <= controls.size(); i += 6) {
      p->CurveTo(controls[i], controls[i + 1], controls[i + 2], controls[i + 3], controls[i + 4], controls[i + 5], 0);
    }
    p->ClosePath(0, 0);
    p->EndCompoundPath(map, 1, colour, ops->fClearColor, ops, 0);
  }

  // Flattens with paths and hands every region (clear ones dropped) to a facade output consumer,
  // its boundary in entered units.
  void VisitRegions(planarmap::IPlanarMap::OutputConsumer& consumer) {
    map->Flatten(1, 0, 0, 1, nullptr);
    map->StartAREnumeration(0, -1, 0);
    unsigned skipped = 0;
    while (map->AdvanceAR(skipped)) {
      void* colour = map->GetARColor();
      consumer.beginAtomicRegion(colour);
      map->GetARPaths(planarmap::callBack, &consumer, 1, p->GridScale());
      consumer.endAtomicRegion(colour);
    }
  }

  // The colours of the flattened regions (clear ones dropped), in list order.
  std::vector<uintptr_t> Regions() {
    std::vector<uintptr_t> out;
    map->Flatten(0, 0, 0, 1, nullptr);
    map->StartAREnumeration(0, -1, 0);
    unsigned skipped = 0;
    while (map->AdvanceAR(skipped)) out.push_back(reinterpret_cast<uintptr_t>(map->GetARColor()));
    return out;
  }
};

// What a walk of the graph finds.
struct GraphCensus {
  struct Region {
    uintptr_t colour;
    std::vector<size_t> cycleLengths;  // half-edges per region path
  };
  std::vector<Region> regions;
  std::map<TSweepEvent*, int> vertexDegrees;  // graph vertices: events that half-edges leave by quadrant
  size_t halfEdges = 0;
  bool consistent = true;  // every half-edge of a cycle belongs to that cycle's path and region
};

inline GraphCensus TakeCensus(PMOutput* graph) {
  GraphCensus census;
  std::set<PMEdge*> seen;
  auto visit = [&](PMAtomicRegion* region) {
    GraphCensus::Region r{reinterpret_cast<uintptr_t>(region->color), {}};
    for (PMRegionPath* path = region->paths; path; path = path->next) {
      if (!path->edge || path->region != region) census.consistent = false;
      if (!path->edge) continue;
      size_t n = 0;
      PMEdge* e = path->edge;
      do {
        if (e->Path() != path || e->Twin()->Twin() != e || !seen.insert(e).second) census.consistent = false;
        if (e->Quadrant() != 0) ++census.vertexDegrees[e->vertex];
        e = e->next;
        ++n;
      } while (e != path->edge && n < 100000);
      r.cycleLengths.push_back(n);
      census.halfEdges += n;
    }
    census.regions.push_back(r);
    return 0;
  };
  using Visit = decltype(visit);
  graph->EnumerateFwd([](PMAtomicRegion* region, void* user) { return (*static_cast<Visit*>(user))(region); },
                      &visit);
  // Every half-edge's twin lies on some cycle too.
  for (PMEdge* e : seen) {
    if (!seen.count(e->Twin())) census.consistent = false;
  }
  return census;
}

}  // namespace graph_testing
