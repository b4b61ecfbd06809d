// The editing view showing 5,000 strokes: time from one added stroke to the repainted frame, and a
// pan by 100 points without content change (moves cached groups, repaints nothing).

#include <benchmark/benchmark.h>

#include "platform/foundation/run_loop.h"
#include "platform/quartz/compositor.h"
#include "platform/quartz/tiled_layer.h"
#include "xplat/libs/sketch/v1/src/graphics/figure_graphic.h"
#include "xplat/libs/sketch/v1/src/graphics/group.h"
#include "xplat/libs/sketch/v1/src/view/platform/ios_sketch_graphic_view.h"

namespace {

shapes::Figure stroke(float x, float y) {
    shapes::Figure figure;
    figure.mutablePaint().makeFill(geom::Vector<4, float>(0.0, 0.0, 0.0, 1.0));
    figure.mutablePath().moveTo({x, y});
    figure.mutablePath().lineTo({x + 12, y + 3});
    figure.mutablePath().lineTo({x + 14, y + 6});
    figure.mutablePath().lineTo({x + 1, y + 4});
    return figure;
}

std::shared_ptr<graphics::FigureGraphic> graphic(const shapes::Figure& f) {
    auto g = graphics::FigureGraphic::create(nullptr);
    g->setFigure(f);
    return g;
}

struct Scene {
    std::shared_ptr<IOSCompositedGraphicView> view = IOSCompositedGraphicView::make({0, 0, 768, 1024});
    std::shared_ptr<graphics::Group> root = graphics::Group::create(nullptr);
    std::shared_ptr<graphics::Group> base = graphics::Group::create(nullptr);
    std::shared_ptr<graphics::Group> active = graphics::Group::create(nullptr);
    ca::Compositor compositor;

    Scene() {
        root->addChild(*base);
        root->addChild(*active);
        for (int i = 0; i < 5000; ++i) base->addChild(*graphic(stroke(float(i % 70) * 10 - 350, float(i / 70) * 13 - 480)));
        view->setTarget(root.get());
        view->setFrameRect({-384, -512, 768, 1024});
        view->setActiveChild(active.get());
        view->scheduleUpdate();
        compositor.setSize({768, 1024}, 1);
        compositor.setRootLayer(view->layer());
        compositor.render();
        ca::TiledLayer::waitForAllTiles();
        compositor.render();
    }
};

void BM_AddStrokeToFrame(benchmark::State& state) {
    ns::RunLoop::main().resetForTesting();
    Scene s;
    int i = 0;
    for (auto _ : state) {
        s.active->addChild(*graphic(stroke(float(i % 50) * 5 - 100, float(i % 40) * 5)));
        ++i;
        s.view->scheduleUpdate();
        s.compositor.render();
    }
}
BENCHMARK(BM_AddStrokeToFrame)->Unit(benchmark::kMillisecond);

void BM_PanWithoutRepaint(benchmark::State& state) {
    ns::RunLoop::main().resetForTesting();
    Scene s;
    s.view->setApplyTransforms(false);
    s.view->scheduleUpdate();
    s.compositor.render();
    float dx = 100;
    for (auto _ : state) {
        cg::AffineTransform t = s.view->targetToViewTransform();
        t.tx += dx;
        dx = -dx;
        s.view->setTargetToViewTransform(t);
        s.view->scheduleUpdate();
        s.compositor.render();
    }
}
BENCHMARK(BM_PanWithoutRepaint)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
