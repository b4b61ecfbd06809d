#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/foundation/run_loop.h"
#include "platform/quartz/compositor.h"
#include "platform/quartz/tiled_layer.h"

namespace {

using ca::Layer;

struct Probe {
    int r, g, b, a;
};

Probe at(const ca::Compositor& c, int x, int y) {
    auto p = c.image()->pixel(x, y);
    return {p[0], p[1], p[2], p[3]};
}

class CompositorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ns::RunLoop::main().resetForTesting();
        clock = ns::RunLoop::main().useManualClock(0);
        root = Layer::make();
        root->setFrame({0, 0, 100, 100});
        root->setBackgroundColor(cg::Color::rgb(1, 1, 1));
        comp.setRootLayer(root);
        comp.setSize({100, 100}, 1);
    }
    std::shared_ptr<ns::ManualClock> clock;
    ca::LayerPtr root;
    ca::Compositor comp;
};

TEST_F(CompositorTest, OpacityTransformAndClipping) {
    auto red = Layer::make();
    red->setFrame({10, 10, 20, 20});
    red->setBackgroundColor(cg::Color::rgb(1, 0, 0));
    red->setOpacity(0.5);
    root->addSublayer(red);

    auto clipper = Layer::make();
    clipper->setFrame({50, 50, 20, 20});
    clipper->setMasksToBounds(true);
    auto blue = Layer::make();
    blue->setFrame({10, 10, 40, 40});  // spills out of its parent, which clips it
    blue->setBackgroundColor(cg::Color::rgb(0, 0, 1));
    clipper->addSublayer(blue);
    root->addSublayer(clipper);

    auto green = Layer::make();
    green->setBounds({0, 0, 10, 10});
    green->setPosition({20, 80});
    green->setAffineTransform(cg::AffineTransform::makeScale(2, 1));  // 20 wide around its centre
    green->setBackgroundColor(cg::Color::rgb(0, 1, 0));
    root->addSublayer(green);

    comp.render(0);
    Probe p = at(comp, 15, 15);
    EXPECT_NEAR(p.r, 255, 2);
    EXPECT_NEAR(p.g, 128, 2);  // half red over white
    p = at(comp, 65, 65);
    EXPECT_EQ(p.b, 255);
    EXPECT_EQ(p.r, 0);
    p = at(comp, 75, 75);  // outside the clipping parent
    EXPECT_EQ(p.r, 255);
    EXPECT_EQ(p.b, 255);
    p = at(comp, 12, 80);  // only inside after the scale
    EXPECT_EQ(p.g, 255);
    EXPECT_EQ(p.r, 0);
    p = at(comp, 5, 80);
    EXPECT_EQ(p.r, 255);
}

TEST_F(CompositorTest, CornerRadiusMasksTheCorners) {
    auto l = Layer::make();
    l->setFrame({20, 20, 40, 40});
    l->setCornerRadius(15);
    l->setMasksToBounds(true);
    l->setBackgroundColor(cg::Color::rgb(0, 0, 0));
    root->addSublayer(l);
    comp.render(0);
    EXPECT_EQ(at(comp, 21, 21).r, 255);  // the corner stays white
    EXPECT_EQ(at(comp, 40, 40).r, 0);
}

class CountingDelegate : public ca::LayerDelegate {
public:
    void drawLayerInContext(Layer&, cg::Context& ctx) override {
        ++draws;
        ctx.setFillColor(cg::Color::rgb(0, 0, 1));
        ctx.fillRect({0, 0, 5, 5});  // the top-left corner of the layer
    }
    int draws = 0;
};

TEST_F(CompositorTest, MovingALayerDoesNotRedrawItsContent) {
    auto delegate = std::make_shared<CountingDelegate>();
    auto l = Layer::make();
    l->setFrame({10, 10, 20, 20});
    l->setDelegate(delegate);
    l->setNeedsDisplay();
    root->addSublayer(l);
    comp.render(0);
    EXPECT_EQ(delegate->draws, 1);
    EXPECT_EQ(at(comp, 11, 11).b, 255);
    EXPECT_EQ(at(comp, 11, 11).r, 0);
    EXPECT_EQ(at(comp, 20, 20).r, 255);

    l->setPosition({60, 60});  // now covers 50..70
    cg::Rect repainted = comp.render(0);
    EXPECT_EQ(delegate->draws, 1);
    EXPECT_EQ(comp.layersDrawnLastFrame(), 0u);
    EXPECT_EQ(at(comp, 51, 51).b, 255);
    EXPECT_EQ(at(comp, 11, 11).r, 255);  // the old place is repainted
    EXPECT_TRUE(cg::Rect(10, 10, 60, 60).contains(repainted));

    EXPECT_TRUE(comp.render(0).isNull());  // nothing changed
}

TEST_F(CompositorTest, RemovedAndHiddenLayersLeaveTheFrame) {
    auto l = Layer::make();
    l->setFrame({10, 10, 20, 20});
    l->setBackgroundColor(cg::Color::rgb(0, 0, 0));
    root->addSublayer(l);
    comp.render(0);
    EXPECT_EQ(at(comp, 15, 15).r, 0);
    l->setHidden(true);
    comp.render(0);
    EXPECT_EQ(at(comp, 15, 15).r, 255);
    l->setHidden(false);
    comp.render(0);
    EXPECT_EQ(at(comp, 15, 15).r, 0);
    l->removeFromSuperlayer();
    comp.render(0);
    EXPECT_EQ(at(comp, 15, 15).r, 255);
}

class ThreadRecordingDelegate : public ca::LayerDelegate {
public:
    void drawLayerInContext(Layer&, cg::Context& ctx) override {
        if (ns::RunLoop::isMainThread()) onMain = true;
        ++draws;
        ctx.setFillColor(cg::Color::rgb(0, 1, 0));
        ctx.fillRect(ctx.clipBoundingBox());
    }
    std::atomic<bool> onMain{false};
    std::atomic<int> draws{0};
};

TEST_F(CompositorTest, TilesAreDrawnOffTheMainThreadAndComposited) {
    auto delegate = std::make_shared<ThreadRecordingDelegate>();
    auto tiled = ca::TiledLayer::make();
    tiled->setTileSize({32, 32});
    tiled->setFrame({0, 0, 500, 500});  // larger than the frame: only visible tiles are drawn
    tiled->setDelegate(delegate);
    root->addSublayer(tiled);
    comp.render(0);
    ca::TiledLayer::waitForAllTiles();
    EXPECT_EQ(delegate->draws.load(), 16);  // 100 × 100 points in 32-point tiles
    EXPECT_FALSE(delegate->onMain.load());
    comp.render(0);
    EXPECT_EQ(at(comp, 50, 50).g, 255);
    EXPECT_EQ(at(comp, 50, 50).r, 0);

    tiled->setNeedsDisplayInRect({0, 0, 10, 10});
    comp.render(0);
    ca::TiledLayer::waitForAllTiles();
    EXPECT_EQ(delegate->draws.load(), 17);
}

TEST_F(CompositorTest, TiledLevelsOfDetailFollowTheMagnification) {
    auto tiled = ca::TiledLayer::make();
    tiled->setLevelsOfDetail(8);
    tiled->setLevelsOfDetailBias(0);
    EXPECT_DOUBLE_EQ(tiled->levelScaleFor(1), 1);
    EXPECT_DOUBLE_EQ(tiled->levelScaleFor(0.3), 0.5);
    EXPECT_DOUBLE_EQ(tiled->levelScaleFor(0.005), 1.0 / 128);
    EXPECT_DOUBLE_EQ(tiled->levelScaleFor(4), 1);  // no magnified levels without a bias
    tiled->setLevelsOfDetailBias(2);
    EXPECT_DOUBLE_EQ(tiled->levelScaleFor(3), 4);
}

}  // namespace
