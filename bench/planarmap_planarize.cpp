// Entering overlapping polygons and merging them into one flattened region list.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "xplat/libs/planarmap/src/planarmap/api/color_ops.h"
#include "xplat/libs/planarmap/src/planarmap/pm/planar_map.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/planarizer.h"
#include "xplat/libs/planarmap/src/planarmap/pmapi/plnr_map.h"

namespace {

// Times the whole life of a planar map: each pass creates a planarizer and a map, enters the
// octagons as compound paths, flattens them and tears everything down. Setup and teardown are
// therefore part of the figure.
void* Alloc(unsigned long size, void*) { return std::malloc(size); }
void Release(void* block, void*) { std::free(block); }

// n overlapping regular octagons along a diagonal, each its own opacity colour.
void Planarize(benchmark::State& state) {
  const int n = int(state.range(0));
  long regions = 0;
  for (auto _ : state) {
    planarmap::ColorOps* ops = planarmap::ColorOpsFactory::opacity();
    TPlanarizer* p = MakePlanarizer(nullptr, 0, Alloc, Release, nullptr, 0, 2048, nullptr, nullptr);
    p->SetGridScale(256);
    TPlnrMap* map = new (p) TPlnrMap(p, ops, static_cast<TPlanarMap*>(nullptr));
    for (int i = 0; i < n; ++i) {
      p->StartCompoundPath();
      // Centres lie about 12.2 apart and corners 30 out, so an octagon overlaps those up to four
      // places away (48.8) but not five (61).
      const double cx = 10.0 * i, cy = 7.0 * i;
      for (int k = 0; k < 8; ++k) {
        const double a = k * 3.14159265358979 / 4;
        if (k == 0) p->MoveTo(cx + 30 * std::cos(a), cy + 30 * std::sin(a));
        else p->LineTo(cx + 30 * std::cos(a), cy + 30 * std::sin(a), 0);
      }
      p->ClosePath(0, 0);
      // The colour travels in the pointer value itself: the shift clears the top byte and the OR
      // sets it to 0x80, so i = 1 gives 0x809E3779.
      p->EndCompoundPath(map, 1, reinterpret_cast<void*>(uintptr_t(0x80000000u | uint32_t(i * 2654435761u >> 8))),
                         nullptr, ops, 0);
    }
    regions = map->Flatten(0, 0, 0, 1, nullptr);
    // The map was built on the planarizer and given ops, so it goes first.
    map->Delete();
    p->DeleteMe();
    delete ops;
  }
  state.counters["regions"] = double(regions);
}

}  // namespace

BENCHMARK(Planarize)->Arg(8)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
