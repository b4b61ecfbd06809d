// Planarizing random overlapping freehand-stroke outlines through the facade and walking every
// region's boundary.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "xplat/libs/planarmap/src/planarmap/api/planar_map.h"
// The same scenes the planar map's own tests check.
#include "xplat/libs/planarmap/src/planarmap/api/tests/freehand_outline.h"

namespace {

using planar_testing::CountingConsumer;
using planar_testing::EnterOutline;
using planar_testing::FreehandOutline;
using planar_testing::Outline;

// curves false enters each outline as the polygon through its cubics' end points.
void Planarize(benchmark::State& state, bool curves) {
  const int n = int(state.range(0));
  const float extent = 1000;
  std::mt19937 rng(7);
  std::vector<Outline> outlines;
  for (int i = 0; i < n; ++i) outlines.push_back(FreehandOutline(rng, extent));
  long regions = 0, pieces = 0;
  bool failed = false;
  for (auto _ : state) {
    planarmap::IPlanarWorld world(planarmap::ColorOpsFactory::boolean(), extent);
    planarmap::IPlanarMap map(world);
    for (int i = 0; i < n; ++i) EnterOutline(map, outlines[i], curves, i);
    CountingConsumer consumer;
    map.visit(consumer, false);
    regions = map.flatten(false);
    pieces = consumer.pieces;
    failed = world.failed();
  }
  state.counters["regions"] = double(regions);
  state.counters["pieces"] = double(pieces);
  state.counters["failed"] = failed ? 1 : 0;
}

void Cubics(benchmark::State& state) { Planarize(state, true); }
void Polygons(benchmark::State& state) { Planarize(state, false); }

}  // namespace

// "failed" 1 means the planarizer gave up on the scene (the time is then that of the attempt).
BENCHMARK(Cubics)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(Polygons)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
