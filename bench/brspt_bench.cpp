// Fitting a freehand brush stroke the way a medium-fidelity brush does at the end of a stroke.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "xplat/libs/brspt/src/brs1_xy_bezier.h"

namespace {

constexpr int sample_count = 2000;

// A wobbly hand-drawn path about 1.5 units between samples, with a few sharp corners and jitter.
std::vector<brs1_lcd_xy_point> freehand_stroke() {
    std::mt19937 random(20261216);
    std::normal_distribution<float> jitter(0.0f, 0.3f);
    std::vector<brs1_lcd_xy_point> s;
    s.reserve(sample_count);
    brs1_xy_point position{100, 100};
    float heading = 0.3f;
    const int corners[] = {400, 900, 1300, 1700};
    for (int i = 0; i < sample_count; ++i) {
        for (int c : corners)
            if (i == c) heading += 2.2f;
        heading += 0.03f * std::sin(static_cast<float>(i) * 0.02f) + 0.01f * std::sin(static_cast<float>(i) * 0.13f);
        position = position + 1.5f * brs1_xy_point{std::cos(heading), std::sin(heading)};
        s.push_back({0, brs1_cut_none, {}, {}, position + brs1_xy_point{jitter(random), jitter(random)}});
    }
    return s;
}

void BM_FitFreehandStroke(benchmark::State& state) {
    const std::vector<brs1_lcd_xy_point> samples = freehand_stroke();
    size_t control_points = 0;
    for (auto _ : state) {
        const brs1_xy_bezier curve(samples, 3, 4.0f, 0.5f, 1e-6f, 4);
        control_points = curve.points().size();
        benchmark::DoNotOptimize(control_points);
    }
    state.counters["segments"] = static_cast<double>((control_points - 1) / 3);
    // Seconds per sample, shown with an SI prefix ("u" for microseconds).
    state.counters["per_sample"] = benchmark::Counter(
        static_cast<double>(sample_count),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_FitFreehandStroke)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
