// The paint bucket on a layer of 2,000 strokes fitted by the stroke builder (300-400 samples of
// varying pressure each): 12 of them overlap in a ring that closes an area, 40 are scribbled inside
// that area and the rest wander over the page around it. Two fills of the area inside the ring are
// timed from setup through prepare to generate:
//  - on empty canvas (the area is uncovered; the 40 strokes inside are holes in it), and
//  - over the result of that first fill, in another colour (something opaque lies under the point:
//    the raster estimate gives the first search box).
// Beside the wall-clock median, the fastest and slowest runs and the median of the thread's processor
// time are reported (the processor time shows the work on a busy machine). The raster estimate and
// one growth of the found area are timed on their own, so that the rest is the planar maps' share.

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>
#include <stdexcept>
#include <vector>

#include "bench/fitted_strokes.h"
#include "bench/latency.h"
#include "xplat/libs/sketch/v1/src/graphics/collective.h"
#include "xplat/libs/sketch/v1/src/graphics/figure_graphic.h"
#include "xplat/libs/sketch/v1/src/graphics/group.h"
#include "xplat/libs/sketch/v1/src/operators/region_fill.h"
#include "xplat/libs/sketch/v1/src/operators/region_fill_impl.h"
#include "xplat/libs/sketch/v1/src/operators/stroke_builder.h"

namespace {

using bench::percentile;
using Clock = bench::LatencyClock;
using Vec2 = geom::Vector<2, float>;
using Color = geom::Vector<4, float>;

constexpr int kLayerStrokes = 2000;
constexpr int kRingStrokes = 12;
constexpr int kInsideStrokes = 40;
constexpr float kRingRadius = 640;
constexpr float kPageHalfSide = 1800;
constexpr float kPi = std::numbers::pi_v<float>;
// The fill task's raster, at a zoom that shows the whole ring.
constexpr float kWindow = 1024;
constexpr float kScale = 0.5f;
// The fill starts here: on the canvas inside the ring, clear of the strokes inside it.
const Vec2 kPoint(3, 5);

int sampleCount(std::mt19937& rng) { return std::uniform_int_distribution<int>(300, 400)(rng); }

// A stroke drawn along `at`, appended to `figures`.
void draw(operators::StrokeBuilder& builder, std::mt19937& rng, const std::function<Vec2(float)>& at,
          std::vector<shapes::Figure>& figures) {
    std::uniform_real_distribution<float> unit(0, 1);
    const float minWidth = 2 + 3 * unit(rng), maxWidth = minWidth + 2 + 6 * unit(rng);
    const std::vector<bench::StrokeSample> samples =
        bench::sampleStroke(at, sampleCount(rng), minWidth, maxWidth, 3 * unit(rng));
    for (shapes::Figure& f : bench::fitStroke(builder, samples, Color(0.1, 0.1, 0.1, 1.0), 10 * unit(rng)))
        figures.push_back(std::move(f));
}

// A wandering line whose every point lies at a distance from the origin between `rMin` and `rMax`
// (and inside the page); drawn again until it does.
std::function<Vec2(float)> lineBetween(std::mt19937& rng, float rMin, float rMax, float minLength, float maxLength) {
    std::uniform_real_distribution<float> unit(0, 1);
    for (;;) {
        const float r = rMin + (rMax - rMin) * unit(rng), a = 2 * kPi * unit(rng);
        const Vec2 start(r * std::cos(a), r * std::sin(a));
        auto line = bench::wanderingLine(rng, start, 2 * kPi * unit(rng), minLength + (maxLength - minLength) * unit(rng));
        bool inside = true;
        for (int i = 0; i <= 64 && inside; ++i) {
            const Vec2 p = line(float(i) / 64);
            const float d = std::hypot(p[0], p[1]);
            inside = d >= rMin && d <= rMax && std::abs(p[0]) < kPageHalfSide - 20 && std::abs(p[1]) < kPageHalfSide - 20;
        }
        if (inside) return line;
    }
}

std::vector<shapes::Figure> layerFigures() {
    std::mt19937 rng(11);
    operators::StrokeBuilder builder;
    std::vector<shapes::Figure> figures;
    // The ring: arcs of 30 degrees plus 15 either side, so that neighbours overlap well past their
    // tapered ends, with a hand's wobble in the radius.
    for (int i = 0; i < kRingStrokes; ++i) {
        const float a0 = 2 * kPi * float(i) / kRingStrokes - kPi / 12, span = 2 * kPi / kRingStrokes + kPi / 6;
        const float phase = 2 * kPi * float(i) / kRingStrokes;
        draw(builder, rng, [=](float t) {
            const float a = a0 + span * t, r = kRingRadius + 6 * std::sin(5 * t + phase);
            return Vec2(r * std::cos(a), r * std::sin(a));
        }, figures);
    }
    // Inside the ring, clear of it and of the point.
    for (int i = 0; i < kInsideStrokes; ++i) draw(builder, rng, lineBetween(rng, 90, kRingRadius - 80, 80, 260), figures);
    // Around it, over the rest of the page; these cross one another as a busy drawing's strokes do.
    while (int(figures.size()) < kLayerStrokes)
        draw(builder, rng, lineBetween(rng, kRingRadius + 80, 2 * kPageHalfSide, 100, 400), figures);
    figures.resize(kLayerStrokes);
    return figures;
}

void rebuild(graphics::Group& layer, const std::vector<shapes::Figure>& figures) {
    while (layer.numChildren() > 0) layer.removeLastChild();
    for (const shapes::Figure& f : figures) {
        auto graphic = graphics::FigureGraphic::create(layer.collective());
        graphic->setFigure(f);
        layer.addChild(*graphic);
    }
}

std::vector<shapes::Figure> childFigures(const graphics::Group& layer) {
    std::vector<shapes::Figure> figures;
    for (const graphics::Graphic& child : layer)
        if (const auto* graphic = dynamic_cast<const graphics::FigureGraphic*>(&child))
            figures.push_back(graphic->figure());
    return figures;
}

struct Fill {
    int changes = 0;
    bool failed = false;
};

Fill fill(graphics::Group& layer, const Color& colour) {
    Fill result;
    operators::RegionFill bucket;
    bucket.setup(layer, kPoint);
    operators::RegionFill::Progress progress;
    try {
        bucket.prepare(kPoint, colour, 0, kWindow, kScale, progress);
    } catch (const std::exception&) {
        result.failed = true;  // the planar maps gave up on the drawing
    }
    result.changes = bucket.generate(kPoint, colour);
    return result;
}

const Color kFirstColour(0.9, 0.8, 0.1, 1.0);
const Color kSecondColour(0.2, 0.4, 0.8, 1.0);

// The layer before the first fill and the layer after it, made once for both benchmarks.
const std::vector<shapes::Figure>& scene(bool afterFirstFill) {
    static const std::vector<shapes::Figure> before = layerFigures();
    static const std::vector<shapes::Figure> after = [] {
        graphics::Collective collective;
        auto layer = graphics::Group::create(&collective);
        rebuild(*layer, before);
        if (fill(*layer, kFirstColour).changes == 0) throw std::logic_error("the first fill found no area");
        return childFigures(*layer);
    }();
    return afterFirstFill ? after : before;
}

void runFill(benchmark::State& state, bool overEarlierFill) {
    const std::vector<shapes::Figure>& figures = scene(overEarlierFill);
    const Color colour = overEarlierFill ? kSecondColour : kFirstColour;
    graphics::Collective collective;
    auto layer = graphics::Group::create(&collective);
    std::vector<double> totals, cpu, estimates, offsets;
    int changes = 0, failures = 0;
    for (auto _ : state) {
        state.PauseTiming();
        rebuild(*layer, figures);
        state.ResumeTiming();
        const auto t0 = Clock::now();
        const double cpu0 = bench::threadCpuMs();
        const Fill result = fill(*layer, colour);
        cpu.push_back(bench::threadCpuMs() - cpu0);
        totals.push_back(bench::msSince(t0));
        changes = result.changes;
        failures += result.failed ? 1 : 0;

        state.PauseTiming();
        rebuild(*layer, figures);
        geom::Box<float> box;
        const auto t1 = Clock::now();
        operators::RegionFill::Impl::Exact::estimateBounds(*layer, kPoint, kWindow, kScale, box);
        estimates.push_back(bench::msSince(t1));
        operators::RegionFill bucket;
        bucket.setup(*layer, kPoint);
        operators::RegionFill::Progress progress;
        bucket.prepare(kPoint, colour, 0, kWindow, kScale, progress);
        shapes::Figure grown = bucket.strategy()->fillFigure();
        const auto t2 = Clock::now();
        grown.offset(0.01f);
        offsets.push_back(bench::msSince(t2));
        state.ResumeTiming();
    }
    state.counters["total_median_ms"] = percentile(totals, 0.5);
    state.counters["total_min_ms"] = percentile(totals, 0);
    state.counters["total_max_ms"] = percentile(totals, 1);
    state.counters["total_cpu_median_ms"] = percentile(cpu, 0.5);
    state.counters["raster_estimate_ms"] = overEarlierFill ? percentile(estimates, 0.5) : 0;
    state.counters["one_offset_ms"] = percentile(offsets, 0.5);
    state.counters["changes"] = changes;
    state.counters["failed_prepares"] = failures;
}

void BM_FillAreaOfEmptyCanvas(benchmark::State& state) { runFill(state, false); }
BENCHMARK(BM_FillAreaOfEmptyCanvas)->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_RefillAreaOverAnEarlierFill(benchmark::State& state) { runFill(state, true); }
BENCHMARK(BM_RefillAreaOverAnEarlierFill)->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace

BENCHMARK_MAIN();
