#pragma once
// Test support: a small sweep world (allocators, map storage, a planar map and flattening
// globals) that the flattening and intersection tests enter their paths into, and a
// hand-built ring whose one cubic holds both the minimum and the maximum.

#include <gtest/gtest.h>

#include <cstdlib>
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

namespace sweep_testing {

inline void* BlockAlloc(unsigned long size, void*) { return std::malloc(size); }
inline void BlockRelease(void* block, void*) { std::free(block); }

struct SweepWorld : ::testing::Test {
  TProcPtrAlloc base{BlockAlloc, BlockRelease, nullptr, 1 << 15, 0, 2};
  TZoneAllocator* zone = new (&base) TZoneAllocator(&base, 8192, 2);
  TMapGlobStrg* storage = new (&base) TMapGlobStrg(&base, 8192);
  TUserGeometry geometry{zone, nullptr};
  int flatness = -1;
  TYRunFactory* factory = TYRunFactory::MakeFactory(zone, flatness);
  TPlanarMap* map = new (zone) TPlanarMap(storage, factory, nullptr);
  TFCGlobals* globals = new (zone) TFCGlobals(factory, storage, zone);

  ~SweepWorld() override { base.ReturnMemToBase(); }

  // One closed polygon as an object of its own.
  PlnrObjectStrg* Polygon(const std::vector<IPoint>& points) {
    geometry.NewObject();
    geometry.Moveto(points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i) geometry.Lineto(points[i].x, points[i].y, 0);
    geometry.ClosePath(0);
    return geometry.GetObj(1, nullptr, nullptr);
  }

  std::vector<TSweepEvent*> Events() {
    std::vector<TSweepEvent*> out;
    for (TSweepEvent* e = map->GetEventList(); e; e = e->Next()) out.push_back(e);
    return out;
  }
};

// A cubic from (0, 5) to (10, 7) that dips to y -10 and rises to y 20, closed by two lines
// through (5, 6): a run begins and ends inside the same curve.
struct CubicMeetingItselfRing {
  TUserCubicSeg c{};
  TUserLineSeg l1{};
  TUserLineSeg l2{};
  TUserPath path{};
  TUserObj obj{};

  explicit CubicMeetingItselfRing(TPlnrGeometry* reader) {
    c.kind = TUserSeg::kCubic;
    c.x1 = 3, c.y1 = -10, c.x2 = 7, c.y2 = 20, c.x3 = 10, c.y3 = 7;
    l1.kind = TUserSeg::kLine;
    l1.x = 5, l1.y = 6;
    l2.kind = TUserSeg::kLine;
    l2.x = 0, l2.y = 5;
    c.next = &l1, l1.next = &l2, l2.next = &c;
    c.prev = &l2, l1.prev = &c, l2.prev = &l1;
    path.startX = 0, path.startY = 5;
    path.last = &l2;
    obj.fReader = reader;
    obj.firstPath = &path;
  }
  CubicMeetingItselfRing(const CubicMeetingItselfRing&) = delete;
  CubicMeetingItselfRing& operator=(const CubicMeetingItselfRing&) = delete;
};

}  // namespace sweep_testing
