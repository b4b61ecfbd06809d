// Area offsets of real fitted strokes, as the paint bucket grows its fill (0.01) and as a figure is grown by 5:
// one stroke outline, and 100 strokes overlapping or apart in one figure. The strokes are the stroke builder's
// own fits with their caps.

#include <benchmark/benchmark.h>

#include <vector>

#include "xplat/libs/sketch/v1/src/shapes/figure.h"
#include "xplat/libs/sketch/v1/src/shapes/figure_offset.h"
#include "xplat/libs/sketch/v1/src/shapes/tests/freehand_strokes.h"

namespace {

shapes::Figure strokesFigure(int strokes, float spread) {
    shapes::Figure figure;
    figure.mutablePaint().makeFill(geom::Vector<4, float>(0, 0, 0, 1));
    for (const shapes::Curve& c : shapes::testing::freehandOutlines(7, strokes, spread, geom::Vector<2, float>(0, 0)))
        figure.mutablePath().push_back(c);
    return figure;
}

// range(0): strokes; range(1): spread of their starts; range(2): the distance in hundredths.
void BM_FigureOffset(benchmark::State& state) {
    const shapes::Figure input = strokesFigure(int(state.range(0)), float(state.range(1)));
    const float d = float(state.range(2)) / 100;
    size_t curves = 0;
    for (auto _ : state) {
        shapes::Figure figure = input;
        figure.offset(d);
        curves = figure.path().size();
        benchmark::DoNotOptimize(curves);
    }
    state.counters["outlines_in"] = double(input.path().size());
    state.counters["outlines_out"] = double(curves);
}
BENCHMARK(BM_FigureOffset)
    ->ArgNames({"strokes", "spread", "d100"})
    ->Args({1, 0, 1})
    ->Args({1, 0, 500})
    ->Args({100, 300, 1})
    ->Args({100, 300, 500})
    ->Args({100, 20000, 1})
    ->Args({100, 20000, 500})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
