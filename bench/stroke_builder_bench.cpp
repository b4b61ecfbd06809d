// A 500-sample brush stroke replayed on a layer that already holds 2,000 strokes: the cost of each
// preview sample (median and 99th percentile) and of the end of the stroke (fit, flattening into
// atomic regions and commit), and the end of an eraser stroke that crosses 200 of the strokes and
// cuts each of them.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cmath>
#include <memory>
#include <vector>

#include "bench/latency.h"
#include "xplat/libs/sketch/v1/src/graphics/collective.h"
#include "xplat/libs/sketch/v1/src/graphics/figure_graphic.h"
#include "xplat/libs/sketch/v1/src/graphics/group.h"
#include "xplat/libs/sketch/v1/src/operators/stroke_builder.h"

namespace {

using bench::percentile;
using bench::threadCpuMs;
using Clock = bench::LatencyClock;
using Vec2 = geom::Vector<2, float>;
using Color = geom::Vector<4, float>;

constexpr int kStrokeSamples = 500;

// A wavy hand-drawn line across the page with a pressure that rises and falls.
struct Sample {
    Vec2 point;
    float width;
};

std::vector<Sample> wavyStroke(Vec2 from, float length, int samples) {
    std::vector<Sample> out;
    for (int i = 0; i < samples; ++i) {
        const float t = float(i) / float(samples - 1);
        out.push_back({from + Vec2(length * t, 40 * std::sin(t * 12.0f)), 6 + 4 * std::sin(t * 7.0f)});
    }
    return out;
}

void configure(operators::StrokeBuilder& builder, float taper) {
    builder.setInterpolator(operators::PointSampleInterpolator::Cubic);
    builder.setFittingParameters(4, 0.5f, 1e-6f, 4, true, taper, true, true);
}

struct EndCost {
    double wallMs;
    double cpuMs;
};

// Draws one stroke with the builder and commits it; returns its end-of-stroke cost and adds the
// per-sample times to `perSample`.
EndCost drawStroke(operators::StrokeBuilder& builder, graphics::Group& layer, const std::vector<Sample>& samples,
                   bool eraser, std::vector<double>* perSample, int* changed = nullptr) {
    if (eraser)
        builder.beginEraser(layer, samples[0].point, 20);
    else
        builder.beginBrush(layer, samples[0].point, Color(0.2, 0.3, 0.4, 1.0), samples[0].width, Vec2(1, 0.6), 30);
    for (std::size_t i = 1; i < samples.size(); ++i) {
        const auto t0 = Clock::now();
        builder.addSample(layer, samples[i].point, samples[i].width);
        if (perSample) perSample->push_back(bench::msSince(t0));
    }
    const auto t0 = Clock::now();
    const double cpu0 = threadCpuMs();
    builder.finishSamples(layer, true);
    const int count = builder.endStroke(layer, 1);
    if (changed) *changed = count;
    return {bench::msSince(t0), threadCpuMs() - cpu0};
}

// 2,000 committed strokes, short horizontal strokes stacked in rows.
std::vector<shapes::Figure> layerFigures(operators::StrokeBuilder& builder) {
    graphics::Collective collective;
    auto scratch = graphics::Group::create(&collective);
    configure(builder, 10);
    const std::vector<Sample> proto = wavyStroke(Vec2(0, 0), 200, 40);
    builder.beginBrush(*scratch, proto[0].point, Color(0.0, 0.0, 0.0, 1.0), 6, Vec2(1, 1), 0);
    for (const Sample& s : proto) builder.addSample(*scratch, s.point, s.width);
    builder.endStroke(*scratch, 1);
    const shapes::Figure figure = static_cast<graphics::FigureGraphic*>(scratch->getLastChild())->figure();
    std::vector<shapes::Figure> figures;
    for (int i = 0; i < 2000; ++i) {
        shapes::Figure copy = figure;
        const float dx = float(i % 10) * 250 - 1200, dy = float(i / 10) * 15 - 1500;
        for (shapes::Curve& c : copy.mutablePath())
            for (Vec2& p : c.points) p = p + Vec2(dx, dy);
        figures.push_back(copy);
    }
    return figures;
}

void fillLayer(const std::vector<shapes::Figure>& figures, graphics::Group& layer) {
    while (layer.numChildren() > 0) layer.removeLastChild();
    for (const shapes::Figure& figure : figures) {
        auto graphic = graphics::FigureGraphic::create(layer.collective());
        graphic->setFigure(figure);
        layer.addChild(*graphic);
    }
}

void BM_BrushStroke(benchmark::State& state) {
    graphics::Collective collective;
    auto layer = graphics::Group::create(&collective);
    operators::StrokeBuilder builder;
    fillLayer(layerFigures(builder), *layer);
    const std::vector<Sample> stroke = wavyStroke(Vec2(-1500, 0), 3000, kStrokeSamples);
    std::vector<double> perSample, ends, endsCpu;
    for (auto _ : state) {
        configure(builder, 10);
        const EndCost end = drawStroke(builder, *layer, stroke, false, &perSample);
        ends.push_back(end.wallMs);
        endsCpu.push_back(end.cpuMs);
        state.PauseTiming();
        // A stroke may have become several figures.
        while (layer->numChildren() > 2000) layer->removeLastChild();
        state.ResumeTiming();
    }
    state.counters["sample_median_ms"] = percentile(perSample, 0.5);
    state.counters["sample_p99_ms"] = percentile(perSample, 0.99);
    state.counters["end_median_ms"] = percentile(ends, 0.5);
    state.counters["end_max_ms"] = percentile(ends, 1.0);
    state.counters["end_cpu_median_ms"] = percentile(endsCpu, 0.5);
}
BENCHMARK(BM_BrushStroke)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_EraserStroke(benchmark::State& state) {
    graphics::Collective collective;
    auto layer = graphics::Group::create(&collective);
    operators::StrokeBuilder builder;
    const std::vector<shapes::Figure> figures = layerFigures(builder);
    // Straight up through one column of rows: 200 strokes crossed.
    std::vector<Sample> stroke;
    for (int i = 0; i < kStrokeSamples; ++i)
        stroke.push_back({Vec2(-1100, -1510 + 3020.0f * float(i) / float(kStrokeSamples - 1)), 20});
    std::vector<double> perSample, ends, endsCpu;
    int changed = 0;
    for (auto _ : state) {
        // Every stroke erases from the untouched layer.
        state.PauseTiming();
        fillLayer(figures, *layer);
        state.ResumeTiming();
        configure(builder, 0);
        const EndCost end = drawStroke(builder, *layer, stroke, true, &perSample, &changed);
        ends.push_back(end.wallMs);
        endsCpu.push_back(end.cpuMs);
    }
    state.counters["figures_changed"] = changed;
    state.counters["sample_median_ms"] = percentile(perSample, 0.5);
    state.counters["sample_p99_ms"] = percentile(perSample, 0.99);
    state.counters["end_median_ms"] = percentile(ends, 0.5);
    state.counters["end_max_ms"] = percentile(ends, 1.0);
    state.counters["end_cpu_median_ms"] = percentile(endsCpu, 0.5);
}
BENCHMARK(BM_EraserStroke)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
