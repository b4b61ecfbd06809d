// The bounds cache of figures: a cached read must cost what an unguarded cache would, even though
// the cache is safe to fill from several threads. The read is one acquire load of the flag byte,
// which the common processors do with a plain load; a build whose flag is a plain byte measures
// the same for BM_CachedTightBounds.

#include <benchmark/benchmark.h>

#include <vector>

#include "xplat/libs/sketch/v1/src/shapes/figure.h"

namespace {

std::vector<shapes::Figure> makeFigures(int n) {
    std::vector<shapes::Figure> figures;
    for (int i = 0; i < n; ++i) {
        shapes::Figure f;
        f.mutablePaint().makeStroke(geom::Vector<4, float>(0.0, 0.0, 0.0, 1.0), 3.0f);
        shapes::Path& path = f.mutablePath();
        path.moveTo({float(i), 0.0f});
        for (int k = 0; k < 10; ++k)
            path.curveTo({float(i + k), 10.0f}, {float(i + k + 1), 10.0f}, {float(i + k + 1), float(k % 3)});
        figures.push_back(f);
    }
    return figures;
}

void BM_CachedTightBounds(benchmark::State& state) {
    std::vector<shapes::Figure> figures = makeFigures(10000);
    for (const auto& f : figures) f.tightBounds();
    for (auto _ : state) {
        float sum = 0;
        for (const auto& f : figures) sum += f.tightBounds().x1;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_CachedTightBounds);

void BM_FillTightBounds(benchmark::State& state) {
    std::vector<shapes::Figure> figures = makeFigures(1000);
    for (auto _ : state) {
        float sum = 0;
        for (auto& f : figures) {
            f.mutablePath();  // drops the cache
            sum += f.tightBounds().x1;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_FillTightBounds);

}  // namespace

BENCHMARK_MAIN();
