// Saves a page of 5,000 filled strokes, each a closed outline of 40 cubic segments, into its package
// folder: once with every file due (the view moved and turned, a swatch changed), once unchanged.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "app/Classes/model/page_instance.h"
#include "bench/sketch_artwork_fixture.h"

namespace {

// Times PageInstance::save on a page that has already been saved once. openPage builds the page in
// a folder of its own, gives it the artwork and does that first save, so neither loop pays for it.
// One loop alters the view and a swatch before each save, the other alters nothing, and both go by
// save's result to tell whether anything was written.
constexpr int kStrokes = 5000;

std::string freshFolder() {
    // The process id keeps runs apart and the counter keeps calls within one run apart, so two
    // pages do not share a folder.
    static int count = 0;
    auto p = std::filesystem::temp_directory_path() /
             ("dorvo-page-bench-" + std::to_string(::getpid()) + "-" + std::to_string(++count));
    std::filesystem::create_directories(p);
    return p.string();
}

std::unique_ptr<artwork::Artwork> drawing() {
    auto artwork = std::make_unique<artwork::Artwork>(artwork::Artwork::undoPolicyPerLayer);
    bench::fillWithStrokes(*artwork, kStrokes, 40, 7);
    return artwork;
}

std::shared_ptr<PageInstance> openPage() {
    auto page = PageInstance::fetchPageAtPath(freshFolder(), nullptr);
    page->contents()->setArtwork(drawing());
    ns::ErrorPtr error;
    page->save(&error);
    return page;
}

void BM_SaveChangedPage(benchmark::State& state) {
    auto page = openPage();
    int turn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Runs 1, 2, 3, 0, so the view and the swatch's red (0.25, 0.5, 0.75, 0) differ from those
        // of the save before.
        turn = (turn + 1) % 4;
        const cg::AffineTransform turns[] = {{1, 0, 0, 1, 0, 0}, {0, 1, -1, 0, 0, 0}, {-1, 0, 0, -1, 0, 0}, {0, -1, 1, 0, 0, 0}};
        auto view = turns[turn];
        view.tx = static_cast<cg::Float>(turn);
        page->editState()->setViewTransform(view);
        page->palette()->setSwatchColor1(KPXColorValue::colorWithRedGreenBlue(turn / 4.0f, 0, 0));
        state.ResumeTiming();
        ns::ErrorPtr error;
        if (!page->save(&error) || error) state.SkipWithError("the save failed");
    }
    std::filesystem::remove_all(page->dirPath());
}
BENCHMARK(BM_SaveChangedPage)->Unit(benchmark::kMillisecond);

void BM_SaveUnchangedPage(benchmark::State& state) {
    auto page = openPage();
    for (auto _ : state) {
        ns::ErrorPtr error;
        if (page->save(&error) || error) state.SkipWithError("an unchanged page wrote files");
    }
    std::filesystem::remove_all(page->dirPath());
}
BENCHMARK(BM_SaveUnchangedPage)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
