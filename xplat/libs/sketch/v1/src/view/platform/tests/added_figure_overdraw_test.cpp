// A figure added on top of the active layer is painted over the pixels the layer's render group
// keeps, instead of repainting the damaged area from every figure under it. Whatever the edit, the
// screen must show what a view painting the same page from scratch shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/foundation/run_loop.h"
#include "platform/quartz/compositor.h"
#include "platform/quartz/tiled_layer.h"
#include "xplat/libs/sketch/v1/src/graphics/group.h"
#include "xplat/libs/sketch/v1/src/graphics/tests/leaves.h"
#include "xplat/libs/sketch/v1/src/view/platform/ios_sketch_graphic_view.h"

namespace {

using graphics::testing::figureGraphic;

constexpr double kWidth = 160, kHeight = 120;

// A view of the page on its own compositor, brought up to date as a screen shows it.
struct Screen {
    std::shared_ptr<IOSCompositedGraphicView> view = IOSCompositedGraphicView::make({0, 0, kWidth, kHeight});
    ca::Compositor compositor;

    Screen(const graphics::Group& root, const graphics::Graphic* active, const cg::AffineTransform& transform) {
        view->setTarget(&root);
        view->setFrameRect({-70, -50, 140, 100});
        view->setActiveChild(active);
        view->setTargetToViewTransform(transform);
        compositor.setSize({kWidth, kHeight}, 1);
        compositor.setRootLayer(view->layer());
        settle();
    }
    void settle() {
        ns::RunLoop::main().runUntilIdle();
        compositor.render();
        ca::TiledLayer::waitForAllTiles();
        compositor.render();
    }
};

// The largest difference of one channel between the two screens, and where it is.
struct Difference {
    int most = 0;
    int x = 0, y = 0;
};

Difference compare(const ca::Compositor& a, const ca::Compositor& b) {
    Difference d;
    for (int y = 0; y < a.pixelHeight(); ++y) {
        for (int x = 0; x < a.pixelWidth(); ++x) {
            const std::size_t i = std::size_t(y) * std::size_t(a.pixelWidth()) + std::size_t(x);
            const std::uint32_t p = a.pixels()[i], q = b.pixels()[i];
            for (int shift = 0; shift < 32; shift += 8) {
                const int diff = std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF));
                if (diff > d.most) d = Difference{diff, x, y};
            }
        }
    }
    return d;
}

// Random figures of every paint kind: fills and strokes of colours seen through each other, and
// erasers that cut what lies below them in their layer.
class Figures {
public:
    explicit Figures(unsigned seed) : random_(seed) {}

    shapes::Figure next() {
        shapes::Figure figure;
        const geom::Vector<4, float> colour(uniform(0, 1), uniform(0, 1), uniform(0, 1),
                                            pick(3) == 0 ? 1.0f : uniform(0.2f, 0.9f));
        switch (pick(4)) {
            case 0: figure.mutablePaint().makeFill(colour); break;
            case 1: figure.mutablePaint().makeEraser(uniform(2, 12)); break;
            default: figure.mutablePaint().makeStroke(colour, uniform(0.5f, 9)); break;
        }
        shapes::Path& path = figure.mutablePath();
        geom::Vector<2, float> p(uniform(-80, 80), uniform(-60, 60));
        path.moveTo(p);
        const int segments = 1 + pick(4);
        for (int i = 0; i < segments; ++i) {
            const auto near = [&] { return geom::Vector<2, float>(p[0] + uniform(-40, 40), p[1] + uniform(-40, 40)); };
            const geom::Vector<2, float> c1 = near(), c2 = near(), end = near();
            if (pick(3) == 0) path.lineTo(end);
            else path.curveTo(c1, c2, end);
            p = end;
        }
        return figure;
    }

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    float uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(random_); }

private:
    std::mt19937 random_;
};

std::shared_ptr<graphics::Group> layerOf(Figures& figures, int count) {
    auto layer = graphics::Group::create(nullptr);
    layer->setIsolated(true);
    for (int i = 0; i < count; ++i) layer->addChild(*figureGraphic(figures.next()));
    return layer;
}

graphics::Group::generic_iterator childAt(graphics::Group& group, std::size_t index) {
    auto it = group.begin();
    for (std::size_t i = 0; i < index; ++i) ++it;
    return it;
}

// One random edit of the page; returns its name for the failure message.
std::string edit(Figures& figures, graphics::Group& active, graphics::Group& other) {
    const int kind = figures.pick(10);
    const std::size_t n = active.numChildren();
    switch (kind) {
        case 0:
            if (n == 0) break;
            active.insertChild(childAt(active, std::size_t(figures.pick(int(n)))), *figureGraphic(figures.next()));
            return "insert below the top";
        case 1:
            active.removeLastChild();
            return "remove the top figure (undo of an add)";
        case 2:
            if (n == 0) break;
            active.removeChild(childAt(active, std::size_t(figures.pick(int(n)))));
            return "remove a figure";
        case 3:
            if (n == 0) break;
            static_cast<graphics::FigureGraphic&>(*childAt(active, std::size_t(figures.pick(int(n)))))
                .setFigure(figures.next());
            return "change a figure";
        case 4:
            active.setOpacity(active.opacity() == 1 ? 0.5f : 1.0f);
            active.addChild(*figureGraphic(figures.next()));
            return "change the layer's opacity and add";
        case 5:
            other.addChild(*figureGraphic(figures.next()));
            return "add to another layer";
        default:
            break;
    }
    active.addChild(*figureGraphic(figures.next()));
    return "add on top";
}

void expectSameAsFromScratch(Screen& live, const graphics::Group& root, const graphics::Graphic* active,
                             const std::string& what) {
    Screen fresh(root, active, live.view->targetToViewTransform());
    const Difference d = compare(live.compositor, fresh.compositor);
    // Antialiasing may round one unit apart where coverage is accumulated in another order.
    EXPECT_LE(d.most, 1) << what << ": channel differs by " << d.most << " at (" << d.x << ", " << d.y << ")";
}

class AddedFigureOverdraw : public ::testing::Test {
protected:
    void SetUp() override {
        ns::RunLoop::main().resetForTesting();
        ns::RunLoop::main().useManualClock(0);
    }
    void TearDown() override { ns::RunLoop::main().resetForTesting(); }
};

TEST_F(AddedFigureOverdraw, RandomEditsShowWhatAFreshViewPaints) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
        Figures figures(seed);
        auto root = graphics::Group::create(nullptr);
        auto below = layerOf(figures, 15);
        auto active = layerOf(figures, 40);
        auto above = layerOf(figures, 5);
        root->addChild(*below);
        root->addChild(*active);
        root->addChild(*above);
        // Odd seeds zoom in and turn the page a little, so pixels fall between drawing units.
        cg::AffineTransform t{1, 0, 0, -1, kWidth / 2, kHeight / 2};
        if (seed % 2) t = cg::AffineTransform{1.3, 0.2, 0.2, -1.3, kWidth / 2 + 0.4, kHeight / 2 - 0.3};
        Screen live(*root, active.get(), t);
        for (int step = 0; step < 12; ++step) {
            const std::string what = edit(figures, *active, *above);
            live.settle();
            expectSameAsFromScratch(live, *root, active.get(), "seed " + std::to_string(seed) + " step " +
                                                                   std::to_string(step) + ", " + what);
        }
    }
}

TEST_F(AddedFigureOverdraw, SeveralAddsBeforeOneFrameAndAHiddenLayer) {
    Figures figures(42);
    auto root = graphics::Group::create(nullptr);
    auto active = layerOf(figures, 30);
    root->addChild(*active);
    Screen live(*root, active.get(), cg::AffineTransform{1, 0, 0, -1, kWidth / 2, kHeight / 2});
    for (int i = 0; i < 3; ++i) {
        active->addChild(*figureGraphic(figures.next()));
        ns::RunLoop::main().runUntilIdle();  // one update each, painted in one frame
    }
    live.settle();
    expectSameAsFromScratch(live, *root, active.get(), "three adds, one frame");

    active->setVisible(false);
    active->addChild(*figureGraphic(figures.next()));
    live.settle();
    active->setVisible(true);
    live.settle();
    expectSameAsFromScratch(live, *root, active.get(), "added while hidden");

    // An add followed at once by a change below it: the change repaints the whole area.
    active->addChild(*figureGraphic(figures.next()));
    ns::RunLoop::main().runUntilIdle();
    static_cast<graphics::FigureGraphic&>(*childAt(*active, 3)).setFigure(figures.next());
    live.settle();
    expectSameAsFromScratch(live, *root, active.get(), "add then change below, one frame");
}

}  // namespace
