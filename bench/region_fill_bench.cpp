// The paint bucket on a layer of 2,000 strokes: 50 of them overlap in a ring that closes an area,
// the other 1,950 lie around it. Two fills of that area are timed from setup to generate:
//  - on empty canvas (the area is uncovered), and
//  - over an earlier fill (something opaque lies under the point: the raster estimate gives the
//    first search box).
// Beside the totals, the raster estimate and one growth of the found area are timed on their own,
// so that the rest is the planar maps' share.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <stdexcept>
#include <vector>

#include "xplat/libs/sketch/v1/src/graphics/collective.h"
#include "xplat/libs/sketch/v1/src/graphics/figure_graphic.h"
#include "xplat/libs/sketch/v1/src/graphics/group.h"
#include "xplat/libs/sketch/v1/src/operators/region_fill.h"
#include "xplat/libs/sketch/v1/src/operators/region_fill_impl.h"

namespace {

using Clock = std::chrono::steady_clock;
using Vec2 = geom::Vector<2, float>;
using Color = geom::Vector<4, float>;

constexpr int kRingStrokes = 50;
constexpr int kLayerStrokes = 2000;
constexpr float kRingRadius = 640;
// The fill task's raster, at a zoom that shows the whole ring.
constexpr float kWindow = 1024;
constexpr float kScale = 0.5f;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// One stroke's filled outline, 100 long along +x from the origin and 6 wide with round ends, as
// a polygon.
shapes::Figure prototypeStroke() {
    shapes::Figure stroke;
    stroke.mutablePaint().makeFill(Color(0.1, 0.1, 0.1, 1.0));
    auto& path = stroke.mutablePath();
    constexpr int kCapSteps = 8;
    constexpr float kPi = std::numbers::pi_v<float>;
    for (int i = 0; i <= kCapSteps; ++i) {  // the end at x = 100, from below to above
        const float a = -kPi / 2 + kPi * float(i) / kCapSteps;
        const Vec2 p(100 + 3 * std::cos(a), 3 * std::sin(a));
        if (i == 0) path.moveTo(p);
        else path.lineTo(p);
    }
    for (int i = 0; i <= kCapSteps; ++i) {  // the end at x = 0, from above to below
        const float a = kPi / 2 + kPi * float(i) / kCapSteps;
        path.lineTo(Vec2(3 * std::cos(a), 3 * std::sin(a)));
    }
    return stroke;
}

// The prototype turned by `angle` about its middle, which lands on `centre`.
shapes::Figure placed(const shapes::Figure& proto, Vec2 centre, float angle) {
    shapes::Figure copy = proto;
    const float c = std::cos(angle), s = std::sin(angle);
    for (shapes::Curve& curve : copy.mutablePath())
        for (Vec2& p : curve.points) {
            const Vec2 q = p - Vec2(50, 0);
            p = centre + Vec2(c * q[0] - s * q[1], s * q[0] + c * q[1]);
        }
    return copy;
}

std::vector<shapes::Figure> layerFigures() {
    const shapes::Figure proto = prototypeStroke();
    std::vector<shapes::Figure> figures;
    // The ring: each stroke lies on a chord of the circle and overlaps its neighbours.
    for (int i = 0; i < kRingStrokes; ++i) {
        const float a0 = 2 * std::numbers::pi_v<float> * float(i) / kRingStrokes;
        const float a1 = 2 * std::numbers::pi_v<float> * float(i + 1) / kRingStrokes;
        const Vec2 mid = Vec2(std::cos(a0) + std::cos(a1), std::sin(a0) + std::sin(a1)) * (kRingRadius / 2);
        figures.push_back(placed(proto, mid, (a0 + a1) / 2 + std::numbers::pi_v<float> / 2));
    }
    // The rest, spread over the page around the ring.
    std::vector<Vec2> spots;
    for (float y = -1790; y < 1800; y += 20)
        for (float x = -1750; x < 1750; x += 140)
            if (std::hypot(x, y) > kRingRadius + 120) spots.push_back(Vec2(x, y));
    std::shuffle(spots.begin(), spots.end(), std::mt19937(11));
    for (int i = 0; i < kLayerStrokes - kRingStrokes; ++i) figures.push_back(placed(proto, spots.at(i), 0));
    return figures;
}

// An earlier fill of the ring's inside, under the strokes.
shapes::Figure earlierFill() {
    shapes::Figure disc;
    disc.mutablePaint().makeFill(Color(0.9, 0.8, 0.1, 1.0));
    auto& path = disc.mutablePath();
    for (int i = 0; i < 100; ++i) {
        const float a = 2 * std::numbers::pi_v<float> * float(i) / 100;
        const Vec2 p = Vec2(std::cos(a), std::sin(a)) * (kRingRadius - 2);
        if (i == 0) path.moveTo(p);
        else path.lineTo(p);
    }
    return disc;
}

void rebuild(graphics::Group& layer, const std::vector<shapes::Figure>& figures) {
    while (layer.numChildren() > 0) layer.removeLastChild();
    for (const shapes::Figure& f : figures) {
        auto graphic = graphics::FigureGraphic::create(layer.collective());
        graphic->setFigure(f);
        layer.addChild(*graphic);
    }
}

void runFill(benchmark::State& state, bool overEarlierFill) {
    std::vector<shapes::Figure> figures = layerFigures();
    if (overEarlierFill) figures.insert(figures.begin(), earlierFill());
    graphics::Collective collective;
    auto layer = graphics::Group::create(&collective);
    const Vec2 point(3, 5);
    const Color colour(0.2, 0.4, 0.8, 1.0);
    std::vector<double> totals, estimates, offsets;
    int changes = 0, failures = 0;
    for (auto _ : state) {
        state.PauseTiming();
        rebuild(*layer, figures);
        state.ResumeTiming();
        const auto t0 = Clock::now();
        operators::RegionFill bucket;
        bucket.setup(*layer, point);
        operators::RegionFill::Progress progress;
        try {
            bucket.prepare(point, colour, 0, kWindow, kScale, progress);
        } catch (const std::exception&) {
            ++failures;  // the planar maps gave up on the drawing
        }
        changes = bucket.generate(point, colour);
        totals.push_back(ms(Clock::now() - t0));

        state.PauseTiming();
        rebuild(*layer, figures);
        geom::Box<float> box;
        const auto t1 = Clock::now();
        operators::RegionFill::Impl::Exact::estimateBounds(*layer, point, kWindow, kScale, box);
        estimates.push_back(ms(Clock::now() - t1));
        shapes::Figure grown = bucket.strategy()->fillFigure();
        const auto t2 = Clock::now();
        grown.offset(0.01f);
        offsets.push_back(ms(Clock::now() - t2));
        state.ResumeTiming();
    }
    state.counters["total_median_ms"] = median(totals);
    state.counters["raster_estimate_ms"] = overEarlierFill ? median(estimates) : 0;
    state.counters["one_offset_ms"] = median(offsets);
    state.counters["changes"] = changes;
    state.counters["failed_prepares"] = failures;
}

void BM_FillAreaOfEmptyCanvas(benchmark::State& state) { runFill(state, false); }
BENCHMARK(BM_FillAreaOfEmptyCanvas)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_RefillAreaOverAnEarlierFill(benchmark::State& state) { runFill(state, true); }
BENCHMARK(BM_RefillAreaOverAnEarlierFill)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
