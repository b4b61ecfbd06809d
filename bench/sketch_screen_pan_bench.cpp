// Two fingers pan a page of 5,000 strokes on the whole drawing screen (bench/drawing_screen_pan.h), the
// drawing modes installed, so the pan goes through the draw mode's two-finger pan, the view transform
// command, the controller's observation of the page and the window's composited frame: touch-to-frame
// latency, median and 99th percentile. After each gesture the picture settles before the next.

#include <benchmark/benchmark.h>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "app/Classes/view/sketch/sketch_drawing_parts.h"
#include "bench/drawing_screen_pan.h"

namespace {

using bench::percentile;

constexpr int kPageStrokes = 5000;
constexpr int kPanMoves = 150;
constexpr double kFingerGap = 200;

bool sameTransform(const cg::AffineTransform& a, const cg::AffineTransform& b) {
    // The view keeps its transform in single precision.
    return std::abs(a.a - b.a) < 1e-4 && std::abs(a.b - b.b) < 1e-4 && std::abs(a.c - b.c) < 1e-4 &&
           std::abs(a.d - b.d) < 1e-4 && std::abs(a.tx - b.tx) < 1e-2 && std::abs(a.ty - b.ty) < 1e-2;
}

// Whether two frames of one window differ anywhere.
bool differs(const cg::Image& a, const cg::Image& b) {
    if (a.width() != b.width() || a.height() != b.height()) return true;
    for (std::size_t y = 0; y < a.height(); ++y)
        if (!std::equal(a.bytes() + y * a.bytesPerRow(), a.bytes() + y * a.bytesPerRow() + a.width() * 4,
                        b.bytes() + y * b.bytesPerRow()))
            return true;
    return false;
}

void BM_SketchScreenTwoFingerPanTouchToFrame(benchmark::State& state) {
    installSketchDrawingParts();
    auto drawing = std::make_unique<artwork::Artwork>(artwork::Artwork::undoPolicyPerLayer);
    bench::fillWithStrokes(*drawing, kPageStrokes, 40, 11);
    bench::OpenPage open("dorvo-sketch-screen-pan-bench", std::move(drawing));
    host::HeadlessHost& host = open.host;
    const auto& page = open.page;

    bench::DrawingScreen screen(host);
    const auto& window = screen.window;
    cg::ImagePtr settled = host.snapshot(window);
    host.runUntilIdle();
    const auto& view = screen.controller->drawingView();

    const cg::AffineTransform startTransform = page->editState()->viewTransform();
    std::vector<double> latencies;
    int gesture = 0;
    bench::TwoFingerPan pan;
    pan.panMoves = kPanMoves;
    pan.fingerGap = kFingerGap;
    for (auto _ : state) {
        const double direction = gesture++ % 2 == 0 ? 1 : -1;
        const cg::AffineTransform before = page->editState()->viewTransform();
        const ui::TouchSet touches = pan.move(host, window, direction, latencies);

        state.PauseTiming();
        const cg::AffineTransform during = page->editState()->viewTransform();
        const bool viewFollowed = sameTransform(view->targetToViewTransform(), view->viewFromWorldTransform(during));
        const bool pictureMoved = differs(*settled, *window->compositor().image());
        bench::TwoFingerPan::lift(host, touches);
        settled = host.snapshot(window);
        host.runUntilIdle();
        state.ResumeTiming();
        const char* fault = sameTransform(before, during) ? "the pan did not move the page's view transform"
                            : !viewFollowed              ? "the editing view did not follow the page's view transform"
                            : !pictureMoved              ? "the window's frame did not show the pan"
                                                         : nullptr;
        if (fault) {
            state.SkipWithError(fault);
            break;
        }
    }
    // An odd number of gestures leaves the view one pan away from where it began.
    if (!state.error_occurred() && gesture % 2 == 1 && sameTransform(startTransform, page->editState()->viewTransform()))
        state.SkipWithError("the page's view transform did not move");
    if (!latencies.empty()) {
        state.counters["touch_to_frame_median_ms"] = percentile(latencies, 0.5);
        state.counters["touch_to_frame_p99_ms"] = percentile(latencies, 0.99);
        state.counters["moves"] = double(latencies.size());
    }
}
BENCHMARK(BM_SketchScreenTwoFingerPanTouchToFrame)->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace

BENCHMARK_MAIN();
