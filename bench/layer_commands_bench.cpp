// The two heavy layer commands on an open page: merging two layers of 1,000 strokes each (cancelled
// after each run, outside the timing, so every merge meets the same layers), and placing a 4000 x 3000
// photo decoded from a JPEG into the photo layer, which stores it as a new JPEG resource and loads it
// back.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Classes/control/commands/merge_layers_commands.h"
#include "app/Classes/control/commands/photo_layer_commands.h"
#include "app/Classes/model/model.h"
#include "bench/open_page_fixture.h"
#include "bench/sketch_artwork_fixture.h"
#include "framework/Classes/iosplus/kpx_file_functions.h"
#include "platform/host/headless_host.h"
#include "xplat/libs/sketch/v1/src/graphics/graphic_duplicator.h"

namespace {

constexpr int kLayerStrokes = 1000;

void BM_MergeTwoLayers(benchmark::State& state) {
    auto drawing = std::make_unique<artwork::Artwork>(artwork::Artwork::undoPolicyPerLayer);
    drawing->layers().addChild(*drawing->createLayer());
    drawing->layers().addChild(*drawing->createLayer());
    bench::fillWithStrokes(*drawing, kLayerStrokes, 40, 7);
    auto& lower = static_cast<artwork::Layer&>(drawing->layers().childAt(1));
    auto& upper = static_cast<artwork::Layer&>(drawing->layers().childAt(2));
    graphics::GraphicDuplicator::duplicateChildren(lower, upper, 1.0f);
    bench::OpenPage open("dorvo-merge-bench", std::move(drawing));
    PageEditState& edit = *open.page->editState();
    for (auto _ : state) {
        MergeSketchLayersCommand::performFromIndexToIndex(2, 1);
        state.PauseTiming();
        if (edit.editMode() != PageEditState::kEditModeMergePending ||
            edit.activeLayer()->numChildren() != 2 * kLayerStrokes)
            state.SkipWithError("the layers were not merged");
        CancelMergeSketchLayersCommand::perform();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MergeTwoLayers)->Unit(benchmark::kMillisecond)->Iterations(20);

// A 4000 x 3000 photo with smooth gradients, as a camera's JPEG decodes.
cg::ImagePtr decodedPhoto() {
    const std::size_t w = 4000, h = 3000;
    std::vector<std::uint8_t> pixels(w * h * 4);
    for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; ++x) {
            std::uint8_t* p = &pixels[(y * w + x) * 4];
            p[0] = std::uint8_t(x * 255 / w);
            p[1] = std::uint8_t(y * 255 / h);
            p[2] = std::uint8_t((x + y) % 256);
            p[3] = 255;
        }
    auto raw = cg::Image::fromPixels(pixels.data(), w, h, w * 4, cg::PixelFormat::RGBAPremultiplied);
    return cg::Image::fromData(*raw->jpegData(0.9));
}

void BM_PlacePhoto(benchmark::State& state) {
    bench::OpenPage open("dorvo-photo-bench", std::make_unique<artwork::Artwork>(artwork::Artwork::undoPolicyPerLayer));
    const cg::ImagePtr photo = decodedPhoto();
    artwork::Layer& layer = *open.page->editState()->imageLayer();
    for (auto _ : state) {
        SetImageForImageLayerCommand::performWithImageAndDestinationWithTransformAsync(
            photo, {-1800, -1800, 3600, 3600}, cg::AffineTransform::identity(), false);
        if (!layer.hasLayerImage()) state.SkipWithError("the photo was not placed");
    }
}
BENCHMARK(BM_PlacePhoto)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
