// Colour capture on a photograph-like picture: smooth sky and ground gradients, a few soft coloured
// shapes and grain, 2048 × 2048 pixels.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "framework/Classes/control/kpx_capture_color_theme_from_image_task.h"
#include "framework/Classes/iosplus/kpx_image_pixel_data.h"
#include "framework/Classes/model/kpx_color_capture_state.h"
#include "framework/Classes/model/kpx_model.h"
#include "platform/foundation/key_value_observing.h"
#include "platform/graphics/image.h"
#include "themes/tintra/image_harmony.h"

namespace {

constexpr int kSide = 2048;

// The picture is built once, on the first call, and then shared. Callers fetch it before their
// timing loop, so the cost of painting it is not measured. The generator has a fixed seed, so
// repeated runs of one build work on identical pixels.
const ui::ImagePtr& photograph() {
    static const ui::ImagePtr image = [] {
        std::mt19937 random(20261217);
        std::normal_distribution<double> grain(0, 6);
        struct Blob {
            double x, y, r, red, green, blue;
        };
        std::uniform_real_distribution<double> unit(0, 1);
        std::vector<Blob> blobs;
        // Draws inside the braces are evaluated left to right, so each blob takes its centre,
        // radius (80 to 380 pixels) and colour from the generator in a fixed order.
        for (int i = 0; i < 12; ++i)
            blobs.push_back({unit(random) * kSide, unit(random) * kSide, 80 + unit(random) * 300, unit(random) * 255,
                             unit(random) * 255, unit(random) * 255});
        std::vector<std::uint8_t> bytes(std::size_t(kSide) * kSide * 4);
        for (int y = 0; y < kSide; ++y) {
            const double t = double(y) / kSide;
            for (int x = 0; x < kSide; ++x) {
                double r, g, b;
                // The sky covers rows 0 to 1126 (0.55 × 2048 = 1126.4). It runs from (90, 150,
                // 230) at the top to about (156, 183, 219), then jumps to (70, 110, 40), which
                // leaves a hard horizon.
                if (t < 0.55) {  // sky
                    r = 90 + 120 * t, g = 150 + 60 * t, b = 230 - 20 * t;
                } else {  // ground
                    r = 70 + 60 * (t - 0.55), g = 110 - 40 * (t - 0.55), b = 40;
                }
                // Blobs are mixed in list order, so a later one covers an earlier one where they
                // overlap. The weight is 1 at the centre, 0.75 at half the radius and 0 at the
                // rim, so no edge shows.
                for (const Blob& blob : blobs) {
                    const double d = std::hypot(x - blob.x, y - blob.y) / blob.r;
                    if (d < 1) {
                        const double k = 1 - d * d;
                        r += (blob.red - r) * k, g += (blob.green - g) * k, b += (blob.blue - b) * k;
                    }
                }
                // The clamp must come before the cast, because converting a double outside 0 to
                // 255 to a byte is undefined. Each channel draws its own grain.
                auto channel = [&](double v) { return std::uint8_t(std::clamp(v + grain(random), 0.0, 255.0)); };
                std::uint8_t* p = &bytes[(std::size_t(y) * kSide + x) * 4];
                // With alpha at 255, the premultiplied and plain colour values are the same, so no
                // scaling is needed.
                p[0] = channel(r), p[1] = channel(g), p[2] = channel(b), p[3] = 255;
            }
        }
        return std::make_shared<ui::Image>(
            cg::Image::fromPixels(bytes.data(), kSide, kSide, kSide * 4, cg::PixelFormat::RGBAPremultiplied));
    }();
    return image;
}

void BM_CaptureBackgroundShare(benchmark::State& state) {
    const auto& image = photograph();
    // The factor depends only on the image size, so it is worked out once. The loop times the
    // reduction to pixel data together with the extraction.
    const float factor = KPXCaptureColorThemeFromImageTask::reductionFactorForSize(image->size());
    std::uint32_t count = 0;
    for (auto _ : state) {
        const auto data = KPXImagePixelData::createFromImageReductionFactor(image, factor);
        std::uint32_t hex[5], places[10];
        tintra::extractColorFromImage(data->data(), data->xsize(), data->ysize(), &count, hex, places, 0);
        benchmark::DoNotOptimize(hex);
    }
    state.counters["colours"] = count;
}
BENCHMARK(BM_CaptureBackgroundShare)->Unit(benchmark::kMillisecond);

void BM_CaptureMainThreadShare(benchmark::State& state) {
    auto model = std::make_shared<KPXModel>();
    KPXModel::setInstance(model);
    std::vector<ns::ObserverToken> tokens;
    int notices = 0;
    for (const char* key : {"colors", "points", "task", "selectedSwatch"})
        tokens.push_back(ns::observeKeyPath(KPXModel::classObject(), std::string("instance.colorCaptureState.") + key,
                                            ns::NSKeyValueObservingOptionNew,
                                            [&](const ns::KeyValueChange&) { ++notices; }));
    const std::uint32_t hex[] = {0xEE05F2, 0x0511F2, 0x0DF205, 0xF2E205, 0xF20505};
    for (auto _ : state) {
        auto capture = std::make_shared<KPXColorCaptureState>();
        // The task is set before the state is attached to the model, so the later setters,
        // including the one that clears the task, are the changes made under observation.
        capture->setTask(std::make_shared<KPXModelTask>());
        model->setColorCaptureState(capture);
        KPXColorCaptureState::Colors colors;
        KPXColorCaptureState::Points points;
        for (int i = 0; i < 5; ++i) {
            colors.push_back(KPXCaptureColorThemeFromImageTask::colorWithPackedValue(hex[i]));
            // The divisors are doubles; integer division would put all five points at (0, 0).
            points.push_back({i / 5.0, i / 7.0});
        }
        capture->setColors(std::move(colors));
        capture->setPoints(std::move(points));
        capture->setTask(nullptr);
    }
    benchmark::DoNotOptimize(notices);
    // The callbacks write to notices, which is declared after tokens and so destroyed first. The
    // tokens are therefore dropped here, while the counter still exists.
    tokens.clear();
    KPXModel::setInstance(nullptr);
}
BENCHMARK(BM_CaptureMainThreadShare)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
