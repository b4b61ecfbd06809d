// Two fingers pan a page of 10 drawing layers of 500 strokes each on the whole drawing screen, with the
// application's toolbar, twice in one run: with the layers panel closed, then open. With the panel open
// every pan step also moves the eleven rows' thumbnails, which follow the drawing's view. Each gesture moves
// both fingers together in small steps, one display frame after each; the time from a move to the end of
// its frame is the touch-to-frame latency. Argument 0 is the closed run, 1 the open one; the open run also
// reports its 99th percentile as a ratio of the closed run's.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "app/Classes/view/nav/layers/layers_panel.h"
#include "app/Classes/view/nav/nav_main_view.h"
#include "app/Classes/view/sketch/sketch_drawing_parts.h"
#include "bench/drawing_screen_pan.h"

namespace {

using bench::percentile;

constexpr int kDrawingLayers = 10;
constexpr int kStrokesPerLayer = 500;
// Right of the open panel, so the fingers land on the drawing.
constexpr double kPanCentreX = 640, kPanCentreY = 420;

double closedP99 = 0;

std::unique_ptr<artwork::Artwork> layeredDrawing() {
    auto drawing = std::make_unique<artwork::Artwork>(artwork::Artwork::undoPolicyPerLayer);
    for (int i = 2; i <= kDrawingLayers; ++i) drawing->layers().addChild(*drawing->createLayer());
    for (int i = 1; i <= kDrawingLayers; ++i) bench::fillWithStrokes(*drawing, kStrokesPerLayer, 24, 11 + i, i);
    drawing->setChanged(false);
    return drawing;
}

void BM_LayersPanelPanTouchToFrame(benchmark::State& state) {
    const bool panelOpen = state.range(0) == 1;
    installSketchDrawingParts();
    NavMainView::installInDrawingScreen();
    bench::OpenPage open("dorvo-layers-panel-pan-bench", layeredDrawing());
    host::HeadlessHost& host = open.host;
    const auto& page = open.page;

    bench::DrawingScreen screen(host);
    auto toolbar = std::dynamic_pointer_cast<NavMainView>(screen.controller->navMainView());
    if (!toolbar) {
        state.SkipWithError("the drawing screen has no toolbar");
        return;
    }
    if (panelOpen) toolbar->showLayersPanel();
    host.step(1);
    host.runUntilIdle();
    const auto panel = toolbar->layersSettings();
    const bool shown = panel && panel->displayed() && static_cast<int>(panel->panelRows().size()) == kDrawingLayers + 1;
    if (panelOpen != shown) {
        state.SkipWithError(panelOpen ? "the layers panel did not open with a row per layer" : "the layers panel is open");
        return;
    }

    std::vector<double> latencies;
    int gesture = 0;
    bench::TwoFingerPan pan;
    pan.centre = {kPanCentreX, kPanCentreY};
    for (auto _ : state) {
        const double direction = gesture++ % 2 == 0 ? 1 : -1;
        const cg::AffineTransform before = page->editState()->viewTransform();
        const ui::TouchSet touches = pan.move(host, screen.window, direction, latencies);
        state.PauseTiming();
        const bool moved = !(before == page->editState()->viewTransform());
        bench::TwoFingerPan::lift(host, touches);
        host.runUntilIdle();
        state.ResumeTiming();
        if (!moved) {
            state.SkipWithError("the pan did not move the page's view transform");
            break;
        }
    }
    if (!latencies.empty()) {
        const double p99 = percentile(latencies, 0.99);
        state.counters["touch_to_frame_median_ms"] = percentile(latencies, 0.5);
        state.counters["touch_to_frame_p99_ms"] = p99;
        state.counters["moves"] = double(latencies.size());
        if (!panelOpen) closedP99 = p99;
        else if (closedP99 > 0) state.counters["p99_open_over_closed"] = p99 / closedP99;
    }
}
BENCHMARK(BM_LayersPanelPanTouchToFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
