// Two fingers pan a page of 5,000 strokes on the whole drawing screen: the screen's controller pushed on a
// navigation controller in a 1024 x 768 window, the drawing modes installed and the brush tool selected, so
// the pan goes through the draw mode's two-finger pan, the view transform command, the controller's
// observation of the page and the window's composited frame. Each gesture moves both fingers together in
// small steps, one display frame after each; the time from a move to the end of its frame is the
// touch-to-frame latency (median, 99th percentile). Gestures alternate in direction so the view stays
// over the drawing; after each the picture settles before the next.

#include <benchmark/benchmark.h>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "app/Classes/control/commands/tool_commands.h"
#include "app/Classes/control/services/external_monitor_manager.h"
#include "app/Classes/view/sketch/sketch_drawing_parts.h"
#include "app/Classes/view/sketch/sketch_view_controller.h"
#include "bench/latency.h"
#include "bench/open_page_fixture.h"
#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "framework/Classes/uikit/kpx_activity_blocker.h"
#include "platform/uikit/navigation_controller.h"
#include "platform/uikit/orientation.h"

namespace {

using bench::msSince;
using bench::percentile;
using Clock = bench::LatencyClock;

constexpr int kPageStrokes = 5000;
// Moves past the pan's start threshold, not timed: the gesture has not begun during them.
constexpr int kLeadInMoves = 4;
constexpr double kLeadInStep = 4;
constexpr int kPanMoves = 150;
constexpr double kPanStepX = 2, kPanStepY = 1;
constexpr double kFingerGap = 200;

std::vector<cg::Point> fingersAt(cg::Point centre) {
    return {{centre.x - kFingerGap / 2, centre.y}, {centre.x + kFingerGap / 2, centre.y}};
}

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

    kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPad);
    ui::setStatusBarOrientation(ui::InterfaceOrientation::Portrait);
    ToolSelectedCommand::performWithToolSelected("brush1");
    host.runUntilIdle();

    auto window = host.makeWindow({0, 0, 1024, 768});
    auto nav = ui::NavigationController::make(std::make_shared<ui::ViewController>());
    ui::setRootViewController(window, nav);
    window->makeKeyAndVisible();
    auto controller = SketchViewController::createController();
    nav->pushViewController(controller, false);
    host.step(0.5);
    cg::ImagePtr settled = host.snapshot(window);
    host.runUntilIdle();
    const auto& view = controller->drawingView();

    const cg::AffineTransform startTransform = page->editState()->viewTransform();
    std::vector<double> latencies;
    int gesture = 0;
    for (auto _ : state) {
        const double direction = gesture++ % 2 == 0 ? 1 : -1;
        const double travel = kLeadInMoves * kLeadInStep + kPanMoves * kPanStepX;
        cg::Point centre{512 - direction * travel / 2, 384 - direction * kPanMoves * kPanStepY / 2};
        const cg::AffineTransform before = page->editState()->viewTransform();

        const ui::TouchSet touches = host.touchesDown(window, fingersAt(centre));
        host.step(host::HeadlessHost::kFrame);
        for (int i = 0; i < kLeadInMoves; ++i) {
            centre.x += direction * kLeadInStep;
            host.touchesMove(touches, fingersAt(centre));
            host.step(host::HeadlessHost::kFrame);
        }
        for (int i = 0; i < kPanMoves; ++i) {
            centre.x += direction * kPanStepX;
            centre.y += direction * kPanStepY;
            const auto t0 = Clock::now();
            host.touchesMove(touches, fingersAt(centre));
            host.step(host::HeadlessHost::kFrame);
            latencies.push_back(msSince(t0));
        }

        state.PauseTiming();
        const cg::AffineTransform during = page->editState()->viewTransform();
        const bool viewFollowed = sameTransform(view->targetToViewTransform(), view->viewFromWorldTransform(during));
        const bool pictureMoved = differs(*settled, *window->compositor().image());
        host.touchesUp(touches);
        host.step(host::HeadlessHost::kFrame);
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

    nav->popViewControllerAnimated(false);
    host.step(0.5);
    controller.reset();
    KPXActivityBlocker::hide();
    ExternalMonitorManager::releaseExternalMonitorManager();
    nav.reset();
    window.reset();
    host.runUntilIdle();
}
BENCHMARK(BM_SketchScreenTwoFingerPanTouchToFrame)->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace

BENCHMARK_MAIN();
