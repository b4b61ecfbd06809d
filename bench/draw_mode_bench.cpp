// A 500-sample stroke drawn by one finger on the editing view in a 1024 x 768 window, through the
// gestures, the draw mode and the stroke commands, on an open page whose active layer holds 2,000
// strokes. Each touch move is followed by one display frame, in which the window repaints; the time
// from the move to the end of that frame is the touch-to-frame latency (median, 99th percentile; the
// main thread's processor time too, which a busy machine does not inflate).
// Each stroke is undone afterwards, so every one meets the same layer.

#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <string>
#include <vector>

#include "app/Classes/control/commands/undo_redo_commands.h"
#include "app/Classes/view/sketch/sketch_drawing_parts.h"
#include "app/Classes/view/sketch/sketch_editing_view.h"
#include "bench/latency.h"
#include "bench/open_page_fixture.h"

namespace {

using bench::msSince;
using bench::percentile;
using bench::threadCpuMs;
using Clock = bench::LatencyClock;

constexpr int kStrokeSamples = 500;
constexpr int kLayerStrokes = 2000;

// A wavy line across the window.
std::vector<cg::Point> wavyPath() {
    std::vector<cg::Point> out;
    for (int i = 0; i < kStrokeSamples; ++i) {
        const double t = double(i) / (kStrokeSamples - 1);
        out.push_back({100 + 824 * t, 384 + 150 * std::sin(t * 12)});
    }
    return out;
}

void BM_DrawModeTouchToFrame(benchmark::State& state) {
    installSketchDrawingParts();
    auto drawing = std::make_unique<artwork::Artwork>(artwork::Artwork::undoPolicyPerLayer);
    bench::fillWithStrokes(*drawing, kLayerStrokes, 40, 7);
    bench::OpenPage open("dorvo-draw-mode-bench", std::move(drawing));
    host::HeadlessHost& host = open.host;
    open.model->appData()->setToolSelected("brush1");
    const auto& page = open.page;
    auto& layer = *page->editState()->activeLayer();

    auto window = host.makeWindow({0, 0, 1024, 768});
    auto view = SketchEditingView::createSketchEditingView(window->bounds());
    window->addSubview(view);
    view->setTarget(&page->contents()->artwork()->layers());
    view->setFrameRect(page->contents()->drawingBounds());
    view->setActiveChild(&layer);
    view->setTargetToViewTransform(view->viewFromWorldTransform(page->editState()->viewTransform()));
    host.runUntilIdle();

    const std::vector<cg::Point> path = wavyPath();
    std::vector<double> latencies, latenciesCpu;
    for (auto _ : state) {
        const ui::TouchPtr touch = host.touchDown(window, path[0]);
        host.step(host::HeadlessHost::kFrame);
        for (std::size_t i = 1; i < path.size(); ++i) {
            const auto t0 = Clock::now();
            const double cpu0 = threadCpuMs();
            host.touchMove(touch, path[i]);
            host.step(host::HeadlessHost::kFrame);
            latencies.push_back(msSince(t0));
            latenciesCpu.push_back(threadCpuMs() - cpu0);
        }
        host.touchUp(touch);
        host.step(host::HeadlessHost::kFrame);
        host.runUntilIdle();
        state.PauseTiming();
        if (page->editState()->editInProgress() || page->editState()->undoCount() == 0)
            state.SkipWithError("the stroke was not committed");
        UndoDrawingCommand::perform();
        if (layer.numChildren() != kLayerStrokes) state.SkipWithError("the undo did not restore the layer");
        host.runUntilIdle();
        state.ResumeTiming();
    }
    state.counters["touch_to_frame_median_ms"] = percentile(latencies, 0.5);
    state.counters["touch_to_frame_p99_ms"] = percentile(latencies, 0.99);
    state.counters["touch_to_frame_cpu_p99_ms"] = percentile(latenciesCpu, 0.99);

    view->removeFromSuperview();
}
BENCHMARK(BM_DrawModeTouchToFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
