// Loads an artwork of 20,000 strokes, each a closed outline of 120 cubic segments as the stroke
// fitting makes them, from its drawing file. Beside the time it reports, in MiB, the file's size,
// the memory the loaded drawing holds (resident after the load, less before) and the peak
// resident memory the load reached above where it started.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/sketch_artwork_fixture.h"

namespace {

constexpr int kStrokes = 20000;
constexpr int kSegments = 120;
constexpr double kMiB = 1024.0 * 1024.0;

std::string folder() {
    static const std::string path = bench::benchFolder("dorvo-load-memory-bench");
    return path;
}

// A line of /proc/self/status ("VmRSS", "VmHWM") in bytes.
double status(const char* key) {
    std::ifstream in("/proc/self/status");
    const std::string prefix = std::string(key) + ":";
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, prefix.size(), prefix) == 0) return std::stod(line.substr(prefix.size())) * 1024.0;
    return 0;
}

// Hands freed memory back to the system, then starts the peak afresh from the resident size, so
// that what a load takes shows as growth rather than as reuse of what an earlier drawing left.
void resetPeak() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

void fill(artwork::Artwork& artwork) { bench::fillWithStrokes(artwork, kStrokes, kSegments, 11); }

void BM_LoadLargeArtwork(benchmark::State& state) {
    const std::string path = folder() + "large.fxg";
    {
        artwork::Artwork artwork(artwork::Artwork::undoPolicyPerLayer);
        fill(artwork);
        artwork.saveAsFXG(path, 0);
    }
    double peak = 0, held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        resetPeak();
        const double before = status("VmRSS");
        state.ResumeTiming();
        {
            artwork::Artwork artwork(artwork::Artwork::undoPolicyPerLayer);
            artwork.loadFromFXG(path);
            state.PauseTiming();
            held = std::max(held, status("VmRSS") - before);
            peak = std::max(peak, status("VmHWM") - before);
            state.ResumeTiming();
        }
    }
    state.counters["file_MiB"] = double(std::filesystem::file_size(path)) / kMiB;
    state.counters["drawing_MiB"] = held / kMiB;
    state.counters["peak_MiB"] = peak / kMiB;
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(std::filesystem::file_size(path)));
    std::filesystem::remove_all(folder());
}
BENCHMARK(BM_LoadLargeArtwork)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
