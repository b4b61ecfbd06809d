// Strokes drawn on a layer of 2,000 fitted strokes (about 380 points each, in rows), the layer being a
// drawing layer of a page with per-layer undo, and each stroke one undo group as in the application:
// - a 500-sample brush stroke across the layer: the cost of each preview sample (median, 99th
//   percentile) and of the end of the stroke (fit, flattening into atomic regions, commit, closing
//   the undo group, which saves the layer's children), median and slowest;
// - the same brush stroke as the first stroke of fresh processes (each builds the page, then draws),
//   beside the second and third strokes of those processes;
// - an eraser stroke straight through one column of the rows, crossing 200 strokes and cutting each,
//   median and slowest (wall, this thread's processor time, and all threads' processor time).
// Run with --default-heap to measure with the C library's default allocator settings instead of
// the ones the application makes at start-up.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/hand_strokes.h"
#include "bench/latency.h"
#include "xplat/libs/sketch/v1/src/artwork/artwork.h"
#include "xplat/libs/sketch/v1/src/base/heap_retention.h"

extern char** environ;

namespace {

using bench::HandSample;
using bench::percentile;
using bench::threadCpuMs;
using Clock = bench::LatencyClock;
using Vec2 = geom::Vector<2, float>;

constexpr int kStrokeSamples = 500;
constexpr int kLayerStrokes = 2000;
constexpr int kFreshProcesses = 10;
constexpr const char* kFirstStrokesFlag = "--first-strokes";
constexpr const char* kDefaultHeapFlag = "--default-heap";
bool defaultHeap = false;

struct EndCost {
    double wallMs;
    double cpuMs;
    // All threads' processor time: the eraser cuts figures on helper threads too.
    double processCpuMs = 0;
};

// 2,000 strokes of 40 kinds, short wavy lines stacked in rows of ten, 250 apart and 15 above each
// other, from (-1200, -1500).
std::vector<shapes::Figure> layerFigures(operators::StrokeBuilder& builder) {
    const std::vector<shapes::Figure> kinds = bench::strokeKinds(builder, 40, 200, 5);
    std::vector<shapes::Figure> figures;
    for (int i = 0; i < kLayerStrokes; ++i)
        figures.push_back(bench::moved(kinds[std::size_t(i) % kinds.size()],
                                       Vec2(float(i % 10) * 250 - 1200, float(i / 10) * 15 - 1500)));
    return figures;
}

// A page whose drawing layer holds the layer's strokes; every stroke is one undo group of the
// layer's journal.
struct Page {
    artwork::Artwork artwork{artwork::Artwork::undoPolicyPerLayer};
    graphics::Group& layer = static_cast<graphics::Group&>(artwork.layers().childAt(1));
    std::size_t points = 0;

    explicit Page(operators::StrokeBuilder& builder) {
        const std::vector<shapes::Figure> figures = layerFigures(builder);
        for (const shapes::Curve& c : figures[0].path()) points += c.points.size();
        bench::fillGroup(layer, figures);
    }
    artwork::Journal& journal() { return dynamic_cast<artwork::Partition&>(*layer.collective()).journal(); }

    // Draws one stroke in its own undo group; returns the cost of its end (the commit and the
    // group's close), and adds the per-sample times to `perSample`.
    EndCost draw(operators::StrokeBuilder& builder, const std::vector<HandSample>& samples, bool eraser,
                 std::vector<double>* perSample, int* changed = nullptr) {
        journal().beginGroup();
        journal().mark();
        bench::configureBrush(builder, eraser ? 0 : 10);
        if (eraser)
            builder.beginEraser(layer, samples[0].point, samples[0].width);
        else
            builder.beginBrush(layer, samples[0].point, geom::Vector<4, float>(0.2, 0.3, 0.4, 1.0), samples[0].width,
                               Vec2(1, 0.6f), 30);
        for (std::size_t i = 1; i < samples.size(); ++i) {
            const auto t0 = Clock::now();
            builder.addSample(layer, samples[i].point, samples[i].width);
            if (perSample) perSample->push_back(bench::msSince(t0));
        }
        const auto t0 = Clock::now();
        const double cpu0 = threadCpuMs();
        const double processCpu0 = bench::processCpuMs();
        builder.finishSamples(layer, true);
        const int count = builder.endStroke(layer, 1);
        journal().endGroup();
        journal().trimBack();
        if (changed) *changed = count;
        return {bench::msSince(t0), threadCpuMs() - cpu0, bench::processCpuMs() - processCpu0};
    }
    // Undoes the last stroke and forgets it, so the next starts from the same layer.
    void undo() {
        journal().rollBack();
        journal().clear();
    }
};

std::vector<HandSample> brushStroke() { return bench::wavyStroke(Vec2(-1500, 0), 3000, kStrokeSamples); }

// Straight up through the first column of rows: 200 strokes crossed.
std::vector<HandSample> eraserStroke() {
    std::vector<HandSample> stroke;
    for (int i = 0; i < kStrokeSamples; ++i)
        stroke.push_back({Vec2(-1100, -1510 + 3020.0f * float(i) / float(kStrokeSamples - 1)), 20});
    return stroke;
}

void report(benchmark::State& state, const char* name, const std::vector<double>& ms) {
    state.counters[std::string(name) + "_median_ms"] = percentile(ms, 0.5);
    state.counters[std::string(name) + "_max_ms"] = percentile(ms, 1.0);
}

void BM_BrushStroke(benchmark::State& state) {
    operators::StrokeBuilder builder;
    Page page(builder);
    const std::vector<HandSample> stroke = brushStroke();
    std::vector<double> perSample, ends, endsCpu;
    for (auto _ : state) {
        const EndCost end = page.draw(builder, stroke, false, &perSample);
        ends.push_back(end.wallMs);
        endsCpu.push_back(end.cpuMs);
        state.PauseTiming();
        page.undo();
        state.ResumeTiming();
    }
    state.counters["points_per_stroke"] = double(page.points);
    state.counters["sample_median_ms"] = percentile(perSample, 0.5);
    state.counters["sample_p99_ms"] = percentile(perSample, 0.99);
    report(state, "end", ends);
    report(state, "end_cpu", endsCpu);
}
BENCHMARK(BM_BrushStroke)->Unit(benchmark::kMillisecond)->Iterations(20);

// The child's side: build the page, draw three strokes, print each end's wall and processor ms.
int firstStrokes() {
    if (!defaultHeap) base::keepHeapBetweenStrokes();
    operators::StrokeBuilder builder;
    Page page(builder);
    const std::vector<HandSample> stroke = brushStroke();
    for (int i = 0; i < 3; ++i) {
        const EndCost end = page.draw(builder, stroke, false, nullptr);
        std::printf("%f %f\n", end.wallMs, end.cpuMs);
        page.undo();
    }
    return 0;
}

// Runs this program again as a fresh process that draws its first strokes; returns its ends.
std::vector<EndCost> freshProcessStrokes() {
    int fds[2];
    if (pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::string self = "/proc/self/exe";
    std::vector<char*> argv{self.data(), const_cast<char*>(kFirstStrokesFlag)};
    if (defaultHeap) argv.push_back(const_cast<char*>(kDefaultHeapFlag));
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::vector<EndCost> ends;
    if (spawned == 0) {
        std::FILE* in = fdopen(fds[0], "r");
        EndCost end{};
        while (std::fscanf(in, "%lf %lf", &end.wallMs, &end.cpuMs) == 2) ends.push_back(end);
        std::fclose(in);
        int status = 0;
        waitpid(child, &status, 0);
    } else {
        close(fds[0]);
    }
    return ends;
}

void BM_BrushStrokeFreshProcess(benchmark::State& state) {
    std::vector<double> first, firstCpu, third, thirdCpu;
    for (auto _ : state) {
        for (int p = 0; p < kFreshProcesses; ++p) {
            const std::vector<EndCost> ends = freshProcessStrokes();
            if (ends.size() != 3) {
                state.SkipWithError("the fresh process did not report its strokes");
                return;
            }
            first.push_back(ends[0].wallMs);
            firstCpu.push_back(ends[0].cpuMs);
            third.push_back(ends[2].wallMs);
            thirdCpu.push_back(ends[2].cpuMs);
        }
    }
    state.counters["processes"] = double(first.size());
    report(state, "first_end", first);
    report(state, "first_end_cpu", firstCpu);
    report(state, "third_end", third);
    report(state, "third_end_cpu", thirdCpu);
}
BENCHMARK(BM_BrushStrokeFreshProcess)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_EraserStroke(benchmark::State& state) {
    operators::StrokeBuilder builder;
    Page page(builder);
    const std::vector<HandSample> stroke = eraserStroke();
    std::vector<double> perSample, ends, endsCpu, endsProcessCpu;
    int changed = 0;
    for (auto _ : state) {
        const EndCost end = page.draw(builder, stroke, true, &perSample, &changed);
        ends.push_back(end.wallMs);
        endsCpu.push_back(end.cpuMs);
        endsProcessCpu.push_back(end.processCpuMs);
        state.PauseTiming();
        page.undo();
        state.ResumeTiming();
    }
    state.counters["figures_changed"] = changed;
    state.counters["sample_median_ms"] = percentile(perSample, 0.5);
    state.counters["sample_p99_ms"] = percentile(perSample, 0.99);
    report(state, "end", ends);
    report(state, "end_cpu", endsCpu);
    report(state, "end_process_cpu", endsProcessCpu);
}
BENCHMARK(BM_EraserStroke)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args;
    bool child = false;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], kDefaultHeapFlag) == 0)
            defaultHeap = true;
        else if (std::strcmp(argv[i], kFirstStrokesFlag) == 0)
            child = true;
        else
            args.push_back(argv[i]);
    }
    if (child) return firstStrokes();
    if (!defaultHeap) base::keepHeapBetweenStrokes();
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
