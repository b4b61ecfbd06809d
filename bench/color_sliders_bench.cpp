// Drags the red marker of the colour picker's RGB tab up its strip in 100 steps. Each step is one touch
// move (the slider reports the colour, the coordinator echoes it, the tab moves the marker and asks for
// the green and blue strips) and one display frame (the strips painted, the window composited). The
// reported time is per step.

#include <benchmark/benchmark.h>

#include <memory>

#include "framework/Classes/uikit/colorPicker/kpx_rgb_color_picker_tab_view.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/view_controller.h"
#include "testing/framework/recording_color_picker_coordinator.h"

namespace {

constexpr int kSteps = 100;

void BM_RedMarkerDragStep(benchmark::State& state) {
    host::HeadlessHost host;
    auto window = host.makeWindow({0, 0, 400, 340});
    auto root = std::make_shared<ui::ViewController>();
    ui::setRootViewController(window, root);
    auto coordinator = std::make_shared<kpx::testing::RecordingColorPickerCoordinator>();
    auto tab = KPXRGBColorPickerTabView::createInstanceWithFrameInitialColor(
        {0, 0, 365, 316}, KPXColorValue::colorWithRedGreenBlue(0.1f, 0.5f, 0.7f));
    tab->setColorPickerViewCoordinator(coordinator);
    coordinator->echoTab = tab;
    root->view()->addSubview(tab);
    host.step(0.1);
    const cg::Rect red = tab->redSlider()->frame();
    for (auto _ : state) {
        auto touch = host.touchDown(window, {red.midX(), red.maxY()});
        for (int i = 1; i <= kSteps; ++i) {
            host.touchMove(touch, {red.midX(), red.maxY() - red.size.height * i / kSteps});
            host.step(host::HeadlessHost::kFrame);
        }
        host.touchUp(touch);
        state.PauseTiming();
        coordinator->selected.clear();
        coordinator->log.clear();
        host.step(0.05);
        state.ResumeTiming();
    }
    // items_per_second is steps per second: 1000 / it is the time of one step in milliseconds.
    state.SetItemsProcessed(state.iterations() * kSteps);
}
BENCHMARK(BM_RedMarkerDragStep)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
