// The document organizer with 500 documents, each with a thumbnail, in a 1024 × 768 window: one scroll
// step is a move of the grid's offset, the layout pass that recycles the tiles that left and fills the
// rows that came in, and the composited frame. Target: under 8 ms a step.

#include <benchmark/benchmark.h>

#include <memory>

#include "framework/Classes/services/tests/kpx_test_host_strings.h"
#include "framework/Classes/view/kpx_organizer_view_controller.h"
#include "platform/graphics/context.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/image.h"
#include "testing/framework/recording_organizer_data_mediator.h"

namespace {

ui::ImagePtr thumbnail() {
    auto ctx = cg::BitmapContext::create(290, 290, cg::PixelFormat::RGBAPremultiplied);
    ctx->setFillColor(cg::Color::rgb(0.9, 0.9, 0.85));
    ctx->fillRect({0, 0, 290, 290});
    ctx->setFillColor(cg::Color::rgb(0.2, 0.3, 0.6));
    for (int i = 0; i < 12; ++i) ctx->fillRect({20.0 + i * 20, 40.0 + (i % 5) * 30, 14, 120});
    return std::make_shared<ui::Image>(ctx->makeImage(), 2);
}

void BM_OrganizerScrollStep(benchmark::State& state) {
    host::HeadlessHost host;
    kpx::RegisterHostStrings(std::make_shared<kpx::testing::TestHostStrings>());
    auto window = host.makeWindow();
    host.resizeWindow(window, {1024, 768});
    auto controller = std::make_shared<kpx::testing::RecordingOrganizerViewController>();
    controller->mediator->organizer = controller;
    controller->mediator->count = 500;
    controller->mediator->thumbnail = thumbnail();
    ui::setRootViewController(window, controller);
    auto grid = controller->organizerView()->gridView();
    controller->notifyItemsDidChange();
    host.step(0.1);

    const double maxOffset = grid->contentSize().height - grid->bounds().height();
    double y = 0;
    double step = 40;
    double time = host.now();
    for (auto _ : state) {
        y += step;
        if (y > maxOffset || y < 0) {
            step = -step;
            y += 2 * step;
        }
        grid->setContentOffset({0, y}, false);
        time += 1.0 / 60;
        window->renderFrame(time);
    }
    state.counters["tiles made"] = controller->mediator->tilesMade;
}

BENCHMARK(BM_OrganizerScrollStep)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
