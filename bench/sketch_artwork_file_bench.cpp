// Saves and loads an artwork of 5,000 filled strokes, each a closed outline of 40 cubic
// segments, through the drawing file. Bytes per second are the file's size per save or load.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/sketch_artwork_fixture.h"

namespace {

constexpr int kStrokes = 5000;
constexpr int kSegments = 40;

std::string folder() {
    static const std::string path = bench::benchFolder("dorvo-artwork-bench");
    return path;
}

void fill(artwork::Artwork& artwork) { bench::fillWithStrokes(artwork, kStrokes, kSegments, 7); }

void BM_SaveArtwork(benchmark::State& state) {
    artwork::Artwork artwork(artwork::Artwork::undoPolicyPerLayer);
    fill(artwork);
    const std::string path = folder() + "save.fxg";
    for (auto _ : state) artwork.saveAsFXG(path, 0);
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(std::filesystem::file_size(path)));
}
BENCHMARK(BM_SaveArtwork)->Unit(benchmark::kMillisecond);

void BM_LoadArtwork(benchmark::State& state) {
    const std::string path = folder() + "load.fxg";
    {
        artwork::Artwork artwork(artwork::Artwork::undoPolicyPerLayer);
        fill(artwork);
        artwork.saveAsFXG(path, 0);
    }
    for (auto _ : state) {
        artwork::Artwork artwork(artwork::Artwork::undoPolicyPerLayer);
        artwork.loadFromFXG(path);
        benchmark::DoNotOptimize(artwork.layers().numChildren());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(std::filesystem::file_size(path)));
}
BENCHMARK(BM_LoadArtwork)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
