// The photo-library screen on a pad-sized window over a pictures folder holding one album of 300 JPEG
// pictures of 4000 × 3000 pixels (the screen opens a single album directly).
//
// BM_CameraRollFirstTiles: from presenting the screen to the first photo tile showing its picture
// (first_tile_ms; target 300 ms) and to every tile of the first screenful showing one (screenful_ms), with
// the main loop driven as the desktop host drives it: a pass, then a layout.
//
// BM_CameraRollScroll: scrolls the loaded album from top to bottom and back in 40-point steps at 60 frames a
// second, each frame a content offset, a layout and a pass of the main loop that takes in the copies that
// arrived. The counters give the main thread's processor time per frame (p50, p99, max) next to the time one
// full decode of a picture takes on this machine (full_decode_ms): a frame that decoded a whole picture would
// cost at least that. copies_arrived counts the album's tiles that had their picture by the end.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <thread>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "assetkit/source/api_impl/assetra_api.h"
#include "assetkit/source/core/device_idiom.h"
#include "assetkit/source/views/tavex_assetra_camera_roll_controller.h"
#include "bench/latency.h"
#include "platform/foundation/atomic_file.h"
#include "platform/foundation/run_loop.h"
#include "platform/host/headless_host.h"
#include "platform/uikit/photo_library.h"
#include "platform/uikit/window.h"
#include "platform/graphics/image.h"

namespace {

namespace fs = std::filesystem;
constexpr int kPictures = 300;

// A 4000 × 3000 JPEG with the detail of a photograph (smooth shading under fine grain), so that decoding
// costs what a camera's picture costs; a flat picture decodes several times faster.
ns::Data CameraLikeJPEG() {
    constexpr std::size_t w = 4000, h = 3000;
    std::vector<std::uint8_t> pixels(w * h * 4);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> grain(-24, 24);
    for (std::size_t y = 0; y < h; ++y)
        for (std::size_t x = 0; x < w; ++x) {
            std::uint8_t* p = &pixels[(y * w + x) * 4];
            const int base = static_cast<int>(60 + 120 * x / w + 40 * std::sin(double(y) / 37.0));
            p[0] = static_cast<std::uint8_t>(std::clamp(base + grain(random), 0, 255));
            p[1] = static_cast<std::uint8_t>(std::clamp(200 - base / 2 + grain(random), 0, 255));
            p[2] = static_cast<std::uint8_t>(std::clamp(int(80 + 100 * y / h) + grain(random), 0, 255));
            p[3] = 255;
        }
    auto image = cg::Image::fromPixels(pixels.data(), w, h, w * 4, cg::PixelFormat::RGBAPremultiplied);
    return *image->jpegData(0.9);
}

// A fresh home with the album, made once for the process.
const std::vector<std::string>& Album() {
    static const std::vector<std::string> paths = [] {
        const fs::path home = fs::temp_directory_path() / ("dorvo-camera-roll-bench-" + std::to_string(::getpid()));
        fs::remove_all(home);
        ::setenv("DORVO_HOME", home.c_str(), 1);
        const fs::path album = fs::path(ui::picturesDirectory()) / "Camera";
        fs::create_directories(album);
        const ns::Data jpeg = CameraLikeJPEG();
        std::vector<std::string> made;
        for (int i = 0; i < kPictures; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "IMG_%04d.jpg", i);
            made.push_back((album / name).string());
            ns::writeFileAtomically(made.back(), jpeg);
        }
        std::atexit([] {
            if (const char* h = std::getenv("DORVO_HOME")) fs::remove_all(h);
        });
        return made;
    }();
    return paths;
}

struct Screen {
    host::HeadlessHost host;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<TavexAssetraCameraRollController> screen;

    Screen() {
        assetra::mui::SetPadIdiom(true);
        window = host.makeWindow({0, 0, 768, 1004});
    }
    void Present() {
        screen = TavexAssetraCameraRollController::init();
        auto options = std::make_shared<TavexAssetraCameraRollOptions>();
        options->allow_multi_selection = true;
        screen->setOptions(options);
        ui::setRootViewController(window, screen);
    }
    void Pass() {
        ns::RunLoop::main().runOnce();
        window->layoutIfNeeded();
    }
    // The photo tiles on screen, and how many of them show a picture. Until the screen has opened the album
    // its tiles are albums, whose folder picture shows at once: they do not count.
    std::pair<int, int> VisibleTiles() const {
        const auto& items = screen->rootItem()->item_list();
        if (items.empty() || !items.front()->IsItem()) return {0, 0};
        int tiles = 0, shown = 0;
        const cg::Rect visible = screen->gridView()->bounds();
        for (const auto& view : screen->gridView()->tileContainerView()->subviews()) {
            auto tile = std::dynamic_pointer_cast<TavexAssetraCameraRollTile>(view);
            if (!tile || tile->isHidden() || !tile->frame().intersects(visible)) continue;
            ++tiles;
            if (tile->thumbnail()->image()) ++shown;
        }
        return {tiles, shown};
    }
    void Dismiss() {
        screen->viewWillDisappear(false);
        ns::RunLoop::main().runUntilIdle();
        screen.reset();
    }
};

void BM_CameraRollFirstTiles(benchmark::State& state) {
    Album();
    AssetraChangeHandler_TranslateZString(nullptr);
    std::vector<double> first, screenful;
    for (auto _ : state) {
        ui::PictureThumbnails::forgetCached();
        Screen s;
        const auto t0 = bench::LatencyClock::now();
        s.Present();
        double firstMs = -1;
        for (;;) {
            s.Pass();
            const auto [tiles, shown] = s.VisibleTiles();
            if (shown > 0 && firstMs < 0) firstMs = bench::msSince(t0);
            if (tiles > 0 && shown == tiles && s.screen->rootItem()->item_list().size() == kPictures) break;
        }
        screenful.push_back(bench::msSince(t0));
        first.push_back(firstMs);
        state.PauseTiming();
        s.Dismiss();
        state.ResumeTiming();
    }
    state.counters["first_tile_ms"] = bench::percentile(first, 0.5);
    state.counters["first_tile_max_ms"] = bench::percentile(first, 1.0);
    state.counters["screenful_ms"] = bench::percentile(screenful, 0.5);
}
BENCHMARK(BM_CameraRollFirstTiles)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CameraRollScroll(benchmark::State& state) {
    const auto& album = Album();
    AssetraChangeHandler_TranslateZString(nullptr);
    double fullDecodeMs = 0;
    {
        const double c0 = bench::threadCpuMs();
        auto full = ui::Image::imageWithContentsOfFile(album.front());
        fullDecodeMs = bench::threadCpuMs() - c0;
        benchmark::DoNotOptimize(full);
    }
    std::vector<double> steps;
    std::size_t decodedOnTheWay = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ui::PictureThumbnails::forgetCached();
        Screen s;
        s.Present();
        while (s.screen->rootItem()->item_list().size() < kPictures ||
               s.screen->rootItem()->groupState() != TavexAssetraCameraRollItemIdentifier::kLoaded)
            s.Pass();
        state.ResumeTiming();
        const auto grid = s.screen->gridView();
        const double bottom = grid->contentSize().height - grid->bounds().size.height;
        for (int direction : {1, -1})
            for (double y = 0; y <= bottom; y += 40) {
                // One frame of a fast flick at 60 frames a second: the step, then the rest of the frame idle.
                const auto frame = bench::LatencyClock::now();
                const double c0 = bench::threadCpuMs();
                grid->setContentOffset({0, direction > 0 ? y : bottom - y});
                grid->layoutIfNeeded();
                s.Pass();
                steps.push_back(bench::threadCpuMs() - c0);
                std::this_thread::sleep_until(frame + std::chrono::microseconds(16667));
            }
        state.PauseTiming();
        for (const auto& node : s.screen->rootItem()->item_list()) decodedOnTheWay += node->thumbnail() ? 1 : 0;
        s.Dismiss();
        state.ResumeTiming();
    }
    state.counters["step_cpu_p50_ms"] = bench::percentile(steps, 0.5);
    state.counters["step_cpu_p99_ms"] = bench::percentile(steps, 0.99);
    state.counters["step_cpu_max_ms"] = bench::percentile(steps, 1.0);
    state.counters["full_decode_ms"] = fullDecodeMs;
    state.counters["file_mb"] = static_cast<double>(fs::file_size(album.front())) / 1e6;
    state.counters["steps"] = static_cast<double>(steps.size());
    state.counters["copies_arrived"] = static_cast<double>(decodedOnTheWay) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CameraRollScroll)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
