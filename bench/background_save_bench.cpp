// One background save of an open page after a new stroke, as the save scheduler starts it: the time
// reported is the processor time of the main thread from the start of the save to its end (its snapshot
// of the page, the decisions, the bookkeeping and the loop passes that carry the steps; between them the
// main thread sleeps until the writing posts the next step); the writing of
// the thumbnails, page.xml and the drawing file runs on the task operation queue meanwhile and is
// reported as wall time beside it. Processor time, not wall time: the machine may be shared.

#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>

#include "app/Classes/control/commands/save_page_task.h"
#include "bench/open_page_fixture.h"
#include "platform/foundation/run_loop.h"

namespace {

constexpr int kSegments = 40;

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_BackgroundSaveMainThread(benchmark::State& state) {
    const int strokes = static_cast<int>(state.range(0));
    auto drawing = std::make_unique<artwork::Artwork>(artwork::Artwork::undoPolicyPerLayer);
    bench::fillWithStrokes(*drawing, strokes, kSegments, 7);
    bench::OpenPage open("dorvo-background-save-bench", std::move(drawing));
    ns::ErrorPtr error;
    open.page->save(&error);
    auto& loop = ns::RunLoop::main();
    unsigned seed = 11;
    double wall = 0;
    for (auto _ : state) {
        // A new stroke: the drawing and the thumbnails are due.
        bench::fillWithStrokes(*open.page->contents()->artwork(), 1, kSegments, ++seed);
        const auto startedWall = std::chrono::steady_clock::now();
        const double started = threadSeconds();
        auto task = SavePageTask::taskWithResponderCloseDocument(nullptr, false);
        task->startInBackground();
        // The main thread sleeps until the writing posts the next step, as the desktop host's loop does.
        while (true) {
            loop.runUntilIdle();
            if (task->isFinished()) break;
            loop.runUntil([&] {
                const auto due = loop.nextFireDate();
                return task->isFinished() || (due && *due <= loop.now());
            });
        }
        state.SetIterationTime(threadSeconds() - started);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - startedWall).count();
        if (open.page->contents()->hasUnsavedChanges()) state.SkipWithError("the save left the page unsaved");
    }
    state.counters["save_wall_ms"] = benchmark::Counter(wall * 1000, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BackgroundSaveMainThread)->Arg(500)->Arg(2000)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
