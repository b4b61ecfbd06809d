// Random freehand-stroke outlines, the kind of scene the sketch layer feeds the planar map.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "xplat/libs/planarmap/src/planarmap/api/planar_map.h"

namespace planar_testing {

struct Cubic {
  float x1, y1, x2, y2, x3, y3;
};

struct Outline {
  float x0, y0;
  std::vector<Cubic> cubics;
};

// A stroke wanders from a random start with slowly turning heading; its outline runs along one
// side and back along the other, joined by straight caps.
inline Outline FreehandOutline(std::mt19937& rng, float extent) {
  std::uniform_real_distribution<float> pos(-extent * 0.8f, extent * 0.8f), unit(-1, 1);
  const int steps = 40;
  const float width = 4 + 6 * (unit(rng) + 1);
  float x = pos(rng), y = pos(rng), heading = unit(rng) * 3.14159f, turn = 0;
  std::vector<float> cx, cy, nx, ny;
  for (int i = 0; i <= steps; ++i) {
    cx.push_back(x), cy.push_back(y);
    nx.push_back(-std::sin(heading)), ny.push_back(std::cos(heading));
    turn = 0.8f * turn + 0.15f * unit(rng);
    heading += turn;
    x += 8 * std::cos(heading);
    y += 8 * std::sin(heading);
  }
  Outline o;
  auto side = [&](int i, float s, float& px, float& py) {
    px = cx[i] + s * width * nx[i];
    py = cy[i] + s * width * ny[i];
  };
  auto tangent = [&](int i, float& tx, float& ty) {
    const int a = i > 0 ? i - 1 : i, b = i < steps ? i + 1 : i;
    tx = (cx[b] - cx[a]) / float(b - a) / 3, ty = (cy[b] - cy[a]) / float(b - a) / 3;
  };
  side(0, 1, o.x0, o.y0);
  for (int pass = 0; pass < 2; ++pass) {
    const float s = pass == 0 ? 1.f : -1.f;
    for (int k = 0; k < steps; ++k) {
      const int i = pass == 0 ? k : steps - k, j = pass == 0 ? k + 1 : steps - k - 1;
      float ax, ay, bx, by, tax, tay, tbx, tby;
      side(i, s, ax, ay);
      side(j, s, bx, by);
      tangent(i, tax, tay);
      tangent(j, tbx, tby);
      const float dir = pass == 0 ? 1.f : -1.f;
      o.cubics.push_back({ax + dir * tax, ay + dir * tay, bx - dir * tbx, by - dir * tby, bx, by});
    }
    if (pass == 0) {
      float ex, ey;
      side(steps, -1, ex, ey);
      o.cubics.push_back({o.cubics.back().x3, o.cubics.back().y3, ex, ey, ex, ey});
    }
  }
  return o;
}

struct CountingConsumer : planarmap::IPlanarMap::OutputConsumer {
  long pieces = 0;
  bool done() override { return false; }
  bool beginAtomicRegion(void*) override { return true; }
  void receive(bool, bool, bool, float, float, float, float, float, float, float, float) override { ++pieces; }
  void endAtomicRegion(void*) override {}
};

// Enters one outline as its own path (as the polygon through its cubics' end points unless curves
// is set); outline i gets one of 20 boolean colours.
inline void EnterOutline(planarmap::IPlanarMap& map, const Outline& o, bool curves, int i) {
  map.beginPath();
  map.moveTo(o.x0, o.y0);
  for (const Cubic& c : o.cubics) {
    if (curves) map.curveTo(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3);
    else map.lineTo(c.x3, c.y3);
  }
  map.close();
  map.endPath(reinterpret_cast<void*>(uintptr_t(1) << (i % 20)));
}

// Enters outlines first..n-1 of the scene made from seed (as polygons through the cubics' end
// points unless curves is set) and visits the regions; returns whether the planarizer failed.
inline bool PlanarizeFreehand(unsigned seed, int n, bool curves, int first = 0) {
  const float extent = 1000;
  std::mt19937 rng(seed);
  std::vector<Outline> outlines;
  for (int i = 0; i < n; ++i) outlines.push_back(FreehandOutline(rng, extent));
  planarmap::IPlanarWorld world(planarmap::ColorOpsFactory::boolean(), extent);
  planarmap::IPlanarMap map(world);
  for (int i = first; i < n; ++i) EnterOutline(map, outlines[i], curves, i);
  CountingConsumer consumer;
  map.visit(consumer, false);
  return world.failed();
}

}  // namespace planar_testing
