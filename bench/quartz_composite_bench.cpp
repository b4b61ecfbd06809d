// Frame time of the compositor for a tablet-sized window of 40 layers, 10 of them tiled layers of
// 2048 x 2048 points, when one layer moves and no content changes. The target is under 4 ms.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>

#include "platform/foundation/run_loop.h"
#include "platform/quartz/compositor.h"
#include "platform/quartz/tiled_layer.h"

namespace {

// Measures compositor frames over a fixed scene of 40 layers that share one painting delegate.
// Building the scene renders it up front, so the first painting falls outside the loops. One
// benchmark moves a single layer per frame and afterwards uses the delegate's counter to check
// that nothing was painted again; the other invalidates the compositor before each frame.
class Stripes : public ca::LayerDelegate {
public:
    void drawLayerInContext(ca::Layer&, cg::Context& ctx) override {
        ++draws;
        cg::Rect r = ctx.clipBoundingBox();
        ctx.setFillColor(cg::Color::rgb(0.2, 0.4, 0.8, 0.5));
        ctx.fillRect(r);
        ctx.setStrokeColor(cg::Color::rgb(0, 0, 0));
        ctx.strokeRect(r.insetBy(2, 2));
    }
    // Atomic because tiles may be painted away from the thread that reads the count.
    std::atomic<int> draws{0};
};

struct Scene {
    std::shared_ptr<Stripes> delegate = std::make_shared<Stripes>();
    ca::LayerPtr root = ca::Layer::make();
    ca::LayerPtr mover;
    ca::Compositor compositor;

    Scene() {
        root->setFrame({0, 0, 1024, 768});
        root->setBackgroundColor(cg::Color::rgb(1, 1, 1));
        for (int i = 0; i < 10; ++i) {
            auto tiled = ca::TiledLayer::make();
            tiled->setAnchorPoint({0, 0});
            tiled->setBounds({0, 0, 2048, 2048});
            // Anchored at its corner, even the tenth layer spans -332 to 1716 across and -377 to
            // 1671 down, so all ten cover the whole window.
            tiled->setPosition({-512.0 + i * 20, -512.0 + i * 15});
            tiled->setOpacity(0.3f);
            tiled->setDelegate(delegate);
            root->addSublayer(tiled);
        }
        for (int i = 0; i < 30; ++i) {
            auto l = ca::Layer::make();
            l->setFrame({40.0 + (i % 6) * 160, 40.0 + (i / 6) * 140, 120, 100});
            l->setBackgroundColor(cg::Color::rgb(0.9, 0.3, 0.1, 0.8));
            l->setCornerRadius(i % 3 == 0 ? 12 : 0);
            l->setMasksToBounds(i % 3 == 0);
            l->setBorderWidth(i % 2);
            l->setDelegate(delegate);
            l->setNeedsDisplay();
            root->addSublayer(l);
            // Ends as the last layer added, which lies on top of the rest.
            mover = l;
        }
        compositor.setRootLayer(root);
        compositor.setSize({1024, 768}, 1);
        // The first render asks for the tiles, the wait lets them finish and the second takes them
        // in; otherwise that work could spill into the timed frames.
        compositor.render(0);
        ca::TiledLayer::waitForAllTiles();
        compositor.render(0);
    }
};

void BM_CompositeAfterMovingOneLayer(benchmark::State& state) {
    ns::RunLoop::main().useManualClock(0);
    Scene scene;
    int i = 0;
    // Read after the scene is built, so its own painting is not counted.
    int drawsBefore = scene.delegate->draws;
    for (auto _ : state) {
        ++i;
        scene.mover->setPosition({500 + 100 * std::sin(i * 0.1), 400 + 80 * std::cos(i * 0.1)});
        benchmark::DoNotOptimize(scene.compositor.render(0));
    }
    // The layer count covers just the last frame, the delegate's count the whole run.
    if (scene.compositor.layersDrawnLastFrame() != 0 || scene.delegate->draws != drawsBefore)
        state.SkipWithError("layer content was repainted");
}
BENCHMARK(BM_CompositeAfterMovingOneLayer)->Unit(benchmark::kMillisecond);

void BM_CompositeFullFrame(benchmark::State& state) {
    ns::RunLoop::main().useManualClock(0);
    Scene scene;
    for (auto _ : state) {
        scene.compositor.invalidate();
        benchmark::DoNotOptimize(scene.compositor.render(0));
    }
}
BENCHMARK(BM_CompositeFullFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
