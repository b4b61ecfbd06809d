// Saves and loads an artwork of 5,000 filled strokes, each a closed outline of 40 cubic
// segments, through the drawing file. Bytes per second are the file's size per save or load.

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>

#include "xplat/libs/sketch/v1/src/artwork/artwork.h"
#include "xplat/libs/sketch/v1/src/graphics/figure_graphic.h"

namespace {

constexpr int kStrokes = 5000;
constexpr int kSegments = 40;

std::string folder() {
    static const std::string path = [] {
        auto p = std::filesystem::temp_directory_path() / ("dorvo-artwork-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        return p.string() + "/";
    }();
    return path;
}

void fill(artwork::Artwork& artwork) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> position(-1800, 1800), size(5, 120), unit(0, 1);
    auto& layer = static_cast<artwork::Layer&>(artwork.layers().childAt(1));
    for (int s = 0; s < kStrokes; ++s) {
        auto graphic = graphics::FigureGraphic::create(nullptr);
        shapes::Figure figure;
        figure.mutablePaint().makeFill(geom::Vector<4, float>(unit(random), unit(random), unit(random), 1));
        shapes::Curve curve;
        curve.degree = 3;
        const float cx = position(random), cy = position(random), r = size(random);
        for (int i = 0; i <= kSegments * 3; ++i) {
            const float a = float(i) / float(kSegments * 3) * 6.2831853f;
            const float wobble = r * (1 + 0.1f * unit(random));
            curve.points.emplace_back(cx + wobble * std::cos(a), cy + wobble * std::sin(a));
        }
        figure.mutablePath().push_back(std::move(curve));
        graphic->setFigure(figure);
        layer.addChild(*graphic);
    }
}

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
