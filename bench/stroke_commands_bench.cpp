// A 500-sample brush stroke drawn the way the draw mode draws it: begin, 499 continues and an
// asynchronous end whose commit runs after the next display refresh, on an open page whose active
// layer holds 2,000 strokes. Reports the continue cost (median, 99th percentile) and the cost of the
// end together with its deferred commit. Each stroke is undone afterwards, so every one meets the
// same layer.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Classes/base/app_constants.h"
#include "app/Classes/control/commands/stroke_commands.h"
#include "app/Classes/control/commands/undo_redo_commands.h"
#include "app/Classes/model/model.h"
#include "bench/latency.h"
#include "bench/sketch_artwork_fixture.h"
#include "framework/Classes/iosplus/kpx_file_functions.h"
#include "platform/host/headless_host.h"

namespace {

using bench::msSince;
using bench::percentile;
using bench::threadCpuMs;
using Clock = bench::LatencyClock;

constexpr int kStrokeSamples = 500;
constexpr int kLayerStrokes = 2000;

struct Sample {
    cg::Point point;
    float pressure;
};

// A wavy line across the page with a pressure that rises and falls.
std::vector<Sample> wavyStroke() {
    std::vector<Sample> out;
    for (int i = 0; i < kStrokeSamples; ++i) {
        const double t = double(i) / (kStrokeSamples - 1);
        out.push_back({{-1500 + 3000 * t, 40 * std::sin(t * 12)}, static_cast<float>(0.5 + 0.4 * std::sin(t * 7))});
    }
    return out;
}

void BM_StrokeThroughCommands(benchmark::State& state) {
    const std::string home = bench::benchFolder("dorvo-stroke-commands-bench");
    setenv("DORVO_HOME", home.c_str(), 1);
    host::HeadlessHost host;
    std::filesystem::create_directories(kpx::NSDocumentsDirectory());
    auto model = Model::createWithStorage(ModelStorage::createStorageAtPath(kpx::NSDocumentsDirectory()));
    Model::setInstance(model);
    auto page = PageInstance::fetchPageAtPath(home + "page", nullptr);
    auto drawing = std::make_unique<artwork::Artwork>(artwork::Artwork::undoPolicyPerLayer);
    bench::fillWithStrokes(*drawing, kLayerStrokes, 40, 7);
    page->contents()->setArtwork(std::move(drawing));
    model->setSketchBeingEdited(page);
    model->setSketchEditingState(page->editState());
    auto& layer = *page->editState()->activeLayer();

    const std::vector<Sample> stroke = wavyStroke();
    std::vector<double> perSample, ends, endsCpu;
    for (auto _ : state) {
        BeginStrokeCommand::performWithPointPressureToolAndInputScale(stroke[0].point, stroke[0].pressure, kBrush1, 1);
        for (std::size_t i = 1; i < stroke.size(); ++i) {
            const auto t0 = Clock::now();
            ContinueStrokeCommand::performWithPointPressureTool(stroke[i].point, stroke[i].pressure, kBrush1);
            perSample.push_back(msSince(t0));
        }
        const auto t0 = Clock::now();
        const double cpu0 = threadCpuMs();
        EndStrokeCommand::performWithPointInputScaleAsync(stroke.back().point, 1, true);
        host.step(host::HeadlessHost::kFrame);
        host.runUntilIdle();
        ends.push_back(msSince(t0));
        endsCpu.push_back(threadCpuMs() - cpu0);
        state.PauseTiming();
        if (page->editState()->editInProgress() || page->editState()->undoCount() == 0)
            state.SkipWithError("the stroke was not committed");
        UndoDrawingCommand::perform();
        if (layer.numChildren() != kLayerStrokes) state.SkipWithError("the undo did not restore the layer");
        state.ResumeTiming();
    }
    state.counters["continue_median_ms"] = percentile(perSample, 0.5);
    state.counters["continue_p99_ms"] = percentile(perSample, 0.99);
    state.counters["end_commit_median_ms"] = percentile(ends, 0.5);
    state.counters["end_commit_max_ms"] = percentile(ends, 1.0);
    state.counters["end_commit_cpu_median_ms"] = percentile(endsCpu, 0.5);

    model->setSketchEditingState(nullptr);
    model->setSketchBeingEdited(nullptr);
    page.reset();
    Model::setInstance(nullptr);
    std::filesystem::remove_all(home);
}
BENCHMARK(BM_StrokeThroughCommands)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
