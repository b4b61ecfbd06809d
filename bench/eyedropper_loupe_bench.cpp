// The eyedropper loupe and the colour capture screen over a drawing of 1024 × 768 points on a screen of
// scale 2 (2048 × 1536 pixels): coloured discs on a gradient, drawn by the view itself. Opening the capture
// screen is timed by the main thread's processor time (a busy machine does not inflate it); its wall time and
// the page faults it took are reported beside it.
//
//   QT_QPA_PLATFORM=offscreen build/release/bench/eyedropper_loupe_bench

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "bench/latency.h"
#include "framework/Classes/model/kpx_color_capture_state.h"
#include "framework/Classes/model/kpx_model.h"
#include "framework/Classes/model/kpx_model_task_queue.h"
#include "framework/Classes/uikit/kpx_eyedropper_loupe_view.h"
#include "framework/Classes/view/colorCapture/kpx_color_capture_screen_view.h"
#include "platform/foundation/run_loop.h"
#include "platform/graphics/context.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/screen.h"

namespace {

// Page faults the calling thread has taken so far (fresh memory touched for the first time).
long threadMinorFaults() {
    // The count is cumulative for the calling thread, so callers take a reading before and after
    // and subtract. Faults taken by other threads are not included.
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

class BenchDrawing : public ui::View {
public:
    using ui::View::View;
    void drawRect(const cg::Rect&) override {
        cg::Context* ctx = ui::View::currentContext();
        const cg::Size size = bounds().size;
        // Over a height of 768 each band is 12 points tall but painted 13, so neighbours overlap
        // by a point and no seam shows. Red rises from 0 to 63/64 while blue falls from 1 to 1/64.
        for (int band = 0; band < 64; ++band) {
            ctx->setFillColor(cg::Color::rgb(band / 64.0, 0.5, 1 - band / 64.0));
            ctx->fillRect(cg::Rect(0, size.height * band / 64, size.width, size.height / 64 + 1));
        }
        // Seeding inside the draw call gives the same discs on every repaint, so the loupe always
        // samples the same drawing however often the view is painted.
        std::mt19937 random(2048);
        std::uniform_real_distribution<double> unit(0, 1);
        for (int i = 0; i < 200; ++i) {
            ctx->setFillColor(cg::Color::rgb(unit(random), unit(random), unit(random), 0.8));
            // Radii run from 10 to 70 points. Centres may lie anywhere in the view, so discs can
            // hang over its edges.
            const double r = 10 + 60 * unit(random);
            ctx->fillEllipseInRect(cg::Rect(unit(random) * size.width - r, unit(random) * size.height - r, 2 * r, 2 * r));
        }
    }
};

// Keeps the latest sampled colour, which gives the timing loop a result to hold on to.
class Sink : public KPXEyedropperDelegate {
public:
    void eyedropperDidSampleColor(const KPXColorValuePtr& color) override { last = color; }
    KPXColorValuePtr last;
};

void BM_LoupeMove(benchmark::State& state) {
    host::HeadlessHost host;
    // The screen is shared by the whole process, so its scale is set before any view is made and
    // reset at the end, so that it does not carry over into the next benchmark.
    ui::Screen::mainScreen()->setScale(2);
    auto window = host.makeWindow({0, 0, 1024, 768});
    auto drawing = std::make_shared<BenchDrawing>(cg::Rect(0, 0, 1024, 768));
    window->addSubview(drawing);
    auto loupe = KPXEyedropperLoupeView::createEyedropperView(drawing->bounds(), 44);
    auto sink = std::make_shared<Sink>();
    loupe->setDelegate(sink);
    window->addSubview(loupe);
    loupe->prepareEyedropperWithOrientationSourceViewPreviousColor(1, drawing, KPXColorValue::colorWithRedGreenBlue(0, 0, 0));
    loupe->appear();
    // Lets time pass after the loupe appears, so that work is done before the timed moves start.
    host.step(0.3);
    loupe->beginMoveEyedropperToPosition({100, 100});
    auto ring = cg::BitmapContext::create(240, 240, cg::PixelFormat::RGBAPremultiplied);
    int i = 0;
    for (auto _ : state) {
        // One sweep takes 1000 moves: x goes from 20 to about 999 while y traces two arches
        // between 60 and 740. At t = 0.25 the position is about (265, 740), still inside the 1024
        // × 768 drawing.
        const double t = (i++ % 1000) / 1000.0;
        loupe->continueMoveEyedropperToPosition({20 + 980 * t, 60 + 680 * std::fabs(std::sin(t * 6.283))});
        // The bitmap is reused between moves, so it is cleared first; otherwise each ring would be
        // drawn over the last.
        ring->clearRect(cg::Rect(0, 0, 240, 240));
        // Drawing the layer directly leaves the window's compositing out of the measured time.
        loupe->drawLayerInContext(*loupe->layer(), *ring);
        benchmark::DoNotOptimize(sink->last);
    }
    ui::Screen::resetForTesting();
}
BENCHMARK(BM_LoupeMove)->Iterations(1000)->Unit(benchmark::kMicrosecond);

void BM_CaptureScreenOpen(benchmark::State& state) {
    host::HeadlessHost host;
    ui::Screen::mainScreen()->setScale(2);
    auto model = std::make_shared<KPXModel>();
    KPXModel::setInstance(model);
    KPXEyedropperLoupeView::install();
    auto window = host.makeWindow({0, 0, 1024, 768});
    auto drawing = std::make_shared<BenchDrawing>(cg::Rect(0, 0, 1024, 768));
    window->addSubview(drawing);
    host.step(0.1);
    std::vector<double> cpu, wall, faults;
    for (auto _ : state) {
        const double cpu0 = bench::threadCpuMs();
        const long faults0 = threadMinorFaults();
        const auto wall0 = bench::LatencyClock::now();
        // Construction, insertion, setting the source and showing the UI all count as the opening.
        auto screen = KPXColorCaptureScreenView::create(window->bounds(), 3);
        window->addSubview(screen);
        screen->setSourceView(drawing);
        screen->showUI();
        cpu.push_back(bench::threadCpuMs() - cpu0);
        wall.push_back(bench::msSince(wall0));
        faults.push_back(double(threadMinorFaults() - faults0));
        // Manual timing expects seconds while the reading is in milliseconds, so 25 ms is passed
        // as 0.025.
        state.SetIterationTime(cpu.back() / 1e3);
        // Queued tasks are drained after the readings are taken, so waiting for them is not
        // counted and they do not run on into the next opening.
        KPXModelTaskQueue::mainQueue()->waitUntilAllTasksAreFinished();
        screen->removeFromSuperview();
    }
    state.counters["main_cpu_median_ms"] = bench::percentile(cpu, 0.5);
    state.counters["main_cpu_worst_ms"] = bench::percentile(cpu, 1.0);
    state.counters["wall_median_ms"] = bench::percentile(wall, 0.5);
    state.counters["page_faults_median"] = bench::percentile(faults, 0.5);
    // The first opening in a process also touches its memory for the first time.
    state.counters["first_open_cpu_ms"] = cpu.front();
    state.counters["first_open_page_faults"] = faults.front();
    KPXEyedropperView::setMaker(nullptr);
    KPXModel::setInstance(nullptr);
    ui::Screen::resetForTesting();
}
// A fixed count stops the library from calling the function several times to choose one, which
// would leave the first opening measured with memory already touched.
BENCHMARK(BM_CaptureScreenOpen)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
