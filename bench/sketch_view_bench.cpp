// The editing view showing a page of 5,000 strokes fitted by the stroke builder (about 380 points
// each, overlapping as in a dense drawing), all on the layer being drawn on:
// - time from one more fitted stroke committed to that layer to the repainted frame (median and
//   slowest); a frame that draws nothing fails the benchmark;
// - a pan by 100 points without content change, which moves the cached groups and must repaint
//   nothing: a frame that draws any layer fails the benchmark.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/hand_strokes.h"
#include "bench/latency.h"
#include "platform/foundation/run_loop.h"
#include "platform/quartz/compositor.h"
#include "platform/quartz/tiled_layer.h"
#include "xplat/libs/sketch/v1/src/graphics/figure_graphic.h"
#include "xplat/libs/sketch/v1/src/graphics/group.h"
#include "xplat/libs/sketch/v1/src/view/platform/ios_sketch_graphic_view.h"

namespace {

using Vec2 = geom::Vector<2, float>;

constexpr int kPageStrokes = 5000;

std::shared_ptr<graphics::FigureGraphic> graphic(const shapes::Figure& f) {
    auto g = graphics::FigureGraphic::create(nullptr);
    g->setFigure(f);
    return g;
}

// 40 kinds of stroke about 90 points long, fitted once; the page places them on a 70 x 72 grid
// over the view, 10 and 13 points apart, so each overlaps its neighbours.
const std::vector<shapes::Figure>& strokeKinds() {
    static const std::vector<shapes::Figure> kinds = [] {
        operators::StrokeBuilder builder;
        return bench::strokeKinds(builder, 40, 90, 3);
    }();
    return kinds;
}

shapes::Figure pageStroke(int i) {
    const std::vector<shapes::Figure>& kinds = strokeKinds();
    return bench::moved(kinds[std::size_t(i * 7) % kinds.size()],
                        Vec2(float(i % 70) * 10 - 390, float(i / 70) * 13 - 500));
}

// Tiles asked of the workers and not yet installed, in the layer and all below it.
std::size_t tilesQueued(const ca::Layer& layer) {
    std::size_t n = 0;
    if (const auto* tiled = dynamic_cast<const ca::TiledLayer*>(&layer)) n += tiled->pendingTileCount();
    for (const ca::LayerPtr& sub : layer.sublayers()) n += tilesQueued(*sub);
    return n;
}

struct Scene {
    std::shared_ptr<IOSCompositedGraphicView> view = IOSCompositedGraphicView::make({0, 0, 768, 1024});
    std::shared_ptr<graphics::Group> root = graphics::Group::create(nullptr);
    std::shared_ptr<graphics::Group> background = graphics::Group::create(nullptr);
    std::shared_ptr<graphics::Group> active = graphics::Group::create(nullptr);
    ca::Compositor compositor;

    Scene() {
        root->addChild(*background);
        root->addChild(*active);
        for (int i = 0; i < kPageStrokes; ++i) active->addChild(*graphic(pageStroke(i)));
        view->setTarget(root.get());
        view->setFrameRect({-384, -512, 768, 1024});
        view->setActiveChild(active.get());
        compositor.setSize({768, 1024}, 1);
        compositor.setRootLayer(view->layer());
        frame();
    }
    // Brings the screen up to date: a frame is composited, and when it asked the workers for tiles,
    // they are drawn and the frame that shows them is composited too. Returns what was repainted:
    // the layers drawn on the main thread and the tiles drawn by the workers.
    std::size_t frame() {
        view->scheduleUpdate();
        compositor.render();
        const std::size_t tiles = tilesQueued(*view->layer());
        const std::size_t repainted = compositor.layersDrawnLastFrame() + tiles;
        if (tiles > 0) {
            ca::TiledLayer::waitForAllTiles();
            compositor.render();
        }
        return repainted;
    }
};

void BM_AddStrokeToFrame(benchmark::State& state) {
    ns::RunLoop::main().resetForTesting();
    Scene s;
    std::vector<double> frames;
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A stroke where the page is crowded, placed anew each time.
        auto stroke = graphic(bench::moved(strokeKinds()[std::size_t(i) % strokeKinds().size()],
                                           Vec2(float(i % 30) * 11 - 200, float(i % 23) * 17 - 150)));
        ++i;
        state.ResumeTiming();
        const auto t0 = bench::LatencyClock::now();
        s.active->addChild(*stroke);
        const std::size_t repainted = s.frame();
        frames.push_back(bench::msSince(t0));
        state.PauseTiming();
        if (repainted == 0) {
            state.SkipWithError("a new stroke repainted nothing");
            return;
        }
        s.active->removeLastChild();
        s.frame();
        state.ResumeTiming();
    }
    state.counters["frame_median_ms"] = bench::percentile(frames, 0.5);
    state.counters["frame_max_ms"] = bench::percentile(frames, 1.0);
}
BENCHMARK(BM_AddStrokeToFrame)->Unit(benchmark::kMillisecond)->Iterations(100);

void BM_PanWithoutRepaint(benchmark::State& state) {
    ns::RunLoop::main().resetForTesting();
    Scene s;
    s.view->setApplyTransforms(false);
    s.frame();
    float dx = 100;
    auto pan = [&] {
        cg::AffineTransform t = s.view->targetToViewTransform();
        t.tx += dx;
        dx = -dx;
        s.view->setTargetToViewTransform(t);
        return s.frame();
    };
    // The first pan each way may bring margin tiles into view for the first time.
    pan();
    pan();
    for (auto _ : state) {
        const std::size_t repainted = pan();
        if (repainted != 0) {
            state.SkipWithError(("a pan repainted " + std::to_string(repainted) + " layers or tiles").c_str());
            return;
        }
    }
}
BENCHMARK(BM_PanWithoutRepaint)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
