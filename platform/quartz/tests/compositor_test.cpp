#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/foundation/run_loop.h"
#include "platform/quartz/compositor.h"
#include "platform/quartz/tests/filling_delegate.h"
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

// The frame's image shares the frame's pixels; a later render paints on a copy of its own, so an image
// taken before keeps showing its frame, partial repaints included.
TEST_F(CompositorTest, AFrameImageKeepsItsPictureWhileLaterFramesChange) {
    auto square = Layer::make();
    square->setFrame({10, 10, 20, 20});
    square->setBackgroundColor(cg::Color::rgb(1, 0, 0));
    root->addSublayer(square);
    comp.render(0);
    const cg::ImagePtr first = comp.image();
    EXPECT_EQ(first->pixel(15, 15), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));

    square->setBackgroundColor(cg::Color::rgb(0, 0, 1));
    comp.render(0);
    const cg::ImagePtr second = comp.image();
    EXPECT_EQ(first->pixel(15, 15), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
    EXPECT_EQ(second->pixel(15, 15), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));
    EXPECT_EQ(second->pixel(50, 50), (std::array<std::uint8_t, 4>{255, 255, 255, 255}));  // kept from before
}

// A frame at a screen's size lies in memory of its own kind: the picture taken from it outlives the
// compositor, and a resized frame starts again from the clear colour (black unless told transparent).
TEST_F(CompositorTest, AScreenSizedPictureOutlivesItsCompositorAndAResizeClearsTheFrame) {
    cg::ImagePtr picture;
    {
        ca::Compositor large;
        large.setSize({1024, 768}, 2);
        auto rootLayer = Layer::make();
        rootLayer->setFrame({0, 0, 1024, 768});
        auto corner = Layer::make();
        corner->setFrame({1000, 700, 24, 68});
        corner->setBackgroundColor(cg::Color::rgb(0, 1, 0));
        rootLayer->addSublayer(corner);
        large.setRootLayer(rootLayer);
        large.render(0);
        picture = large.image();
        large.setSize({640, 480}, 2);
        large.render(0);
        ASSERT_TRUE(large.image());
        EXPECT_EQ(large.image()->pixel(1279, 959), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
    }
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width(), 2048u);
    ASSERT_EQ(picture->height(), 1536u);
    EXPECT_EQ(picture->pixel(2047, 1535), (std::array<std::uint8_t, 4>{0, 255, 0, 255}));
    EXPECT_EQ(picture->pixel(1999, 1399), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
    EXPECT_EQ(picture->pixel(0, 0), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
}

TEST_F(CompositorTest, OpacityAppliesToALayerAndItsSublayersAsAGroup) {
    auto group = Layer::make();
    group->setFrame({10, 10, 40, 40});
    group->setBackgroundColor(cg::Color::rgb(0, 0, 0));
    group->setOpacity(0.5);
    auto child = Layer::make();
    child->setFrame({0, 0, 20, 20});
    child->setBackgroundColor(cg::Color::rgb(0, 0, 0));
    group->addSublayer(child);
    auto nested = Layer::make();
    nested->setFrame({20, 20, 20, 20});
    nested->setBackgroundColor(cg::Color::rgb(0, 0, 0));
    nested->setOpacity(0.5);
    nested->addSublayer(Layer::make());  // makes it a group of its own
    group->addSublayer(nested);
    root->addSublayer(group);
    comp.render(0);
    // Black over black inside the group stays one black laid down at half strength.
    EXPECT_NEAR(at(comp, 15, 15).r, 128, 2);
    EXPECT_NEAR(at(comp, 40, 15).r, 128, 2);
    EXPECT_NEAR(at(comp, 45, 45).r, 128, 2);
    // Moving the group repaints it the same way.
    group->setPosition({60, 60});
    comp.render(0);
    EXPECT_NEAR(at(comp, 45, 45).r, 128, 2);
    EXPECT_EQ(at(comp, 15, 15).r, 255);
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

TEST_F(CompositorTest, APartialRepaintIsCompositedAgainOnlyWhereItPainted) {
    auto delegate = std::make_shared<ca::test_support::FillingDelegate>();
    auto l = Layer::make();
    l->setFrame({10, 10, 60, 60});
    l->setDelegate(delegate);
    l->setNeedsDisplay();
    root->addSublayer(l);
    comp.render(0);
    EXPECT_EQ(at(comp, 50, 50).b, 255);

    delegate->colour = cg::Color::rgb(1, 0, 0);
    l->setNeedsDisplayInRect({5, 5, 10, 10});  // frame pixels 15..25
    cg::Rect repainted = comp.render(0);
    EXPECT_TRUE(cg::Rect(13, 13, 14, 14).contains(repainted)) << repainted.origin.x << " " << repainted.size.width;
    EXPECT_EQ(at(comp, 20, 20).r, 255);
    EXPECT_EQ(at(comp, 50, 50).b, 255);

    // Two partial paints before one frame: both areas; an overdraw counts as one.
    l->setNeedsDisplayInRect({0, 0, 2, 2});
    l->displayIfNeeded();
    l->setNeedsDisplayOverInRect({40, 40, 5, 5}, [](cg::Context& ctx) {
        ctx.setFillColor(cg::Color::rgb(0, 1, 0));
        ctx.fillRect({0, 0, 60, 60});
    });
    repainted = comp.render(0);
    EXPECT_TRUE(cg::Rect(8, 8, 59, 59).contains(repainted));
    EXPECT_TRUE(repainted.contains(cg::Rect(10, 10, 45, 45)));
    EXPECT_EQ(at(comp, 52, 52).g, 255);
    EXPECT_EQ(at(comp, 58, 58).b, 255);

    // A change of how the layer looks besides its content recomposites all of it.
    l->setBorderWidth(1);
    repainted = comp.render(0);
    EXPECT_TRUE(repainted.contains(cg::Rect(10, 10, 60, 60)));
    // A small repaint composites a little; then nothing is left to do.
    l->setNeedsDisplayInRect({0, 0, 1, 1});
    EXPECT_FALSE(comp.render(0).isNull());
    EXPECT_TRUE(comp.render(0).isNull());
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
    // The frame that shows the new tile composites just that tile's area.
    const cg::Rect repainted = comp.render(0);
    EXPECT_FALSE(repainted.isNull());
    EXPECT_TRUE(cg::Rect(0, 0, 34, 34).contains(repainted));
}

// Holds each tile until a second one is being drawn at the same time (or a generous timeout passes).
class RendezvousDelegate : public ca::LayerDelegate {
public:
    void drawLayerInContext(Layer&, cg::Context&) override {
        std::unique_lock<std::mutex> lock(mutex);
        ++inside;
        most = std::max(most, inside);
        changed.notify_all();
        changed.wait_for(lock, std::chrono::seconds(5), [&] { return most >= 2; });
        --inside;
    }
    std::mutex mutex;
    std::condition_variable changed;
    int inside = 0;
    int most = 0;
};

TEST_F(CompositorTest, SeveralTilesOfOneLayerAreDrawnAtOnce) {
    auto delegate = std::make_shared<RendezvousDelegate>();
    auto tiled = ca::TiledLayer::make();
    tiled->setTileSize({50, 50});
    tiled->setFrame({0, 0, 100, 100});
    tiled->setDelegate(delegate);
    root->addSublayer(tiled);
    comp.render(0);
    ca::TiledLayer::waitForAllTiles();
    EXPECT_GE(delegate->most, 2);
    EXPECT_EQ(tiled->tileCount(), 4u);
}

TEST_F(CompositorTest, TilesOutOfSightAreDroppedBeyondTheBudget) {
    auto delegate = std::make_shared<ThreadRecordingDelegate>();
    auto tiled = ca::TiledLayer::make();
    tiled->setTileSize({10, 10});
    tiled->setAnchorPoint({0, 0});
    tiled->setBounds({0, 0, 2000, 100});
    tiled->setDelegate(delegate);
    root->addSublayer(tiled);
    for (int x = 0; x <= 1900; x += 100) {  // pan along the layer
        tiled->setPosition({-double(x), 0});
        comp.render(0);
        ca::TiledLayer::waitForAllTiles();
        EXPECT_LE(tiled->tileCount(), ca::TiledLayer::kMaxTiles);
    }
    comp.render(0);
    EXPECT_EQ(at(comp, 50, 50).g, 255);  // what shows is still there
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
