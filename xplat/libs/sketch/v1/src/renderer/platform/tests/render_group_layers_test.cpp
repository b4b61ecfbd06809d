/*
 * Checks how the layers behind render groups split into tiles, track dirty areas, call their
 * delegate and share one drawer. Most tests set geometry first, then call layoutIfNeeded to create
 * the tiles and displayIfNeeded to paint and clear their dirty state, so this order matters. The
 * drawer is the shared state: it holds the delegate and is the source of each layer's cache mark.
 * Two tests paint on a second thread, to show that layers can come and go, and the delegate can be
 * replaced, while a paint is running.
 */
#include "xplat/libs/sketch/v1/src/renderer/platform/render_group_layers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/foundation/run_loop.h"

namespace {

using renderer::RenderGroup;

// The checked at() throws when a tile is missing instead of reading past the end.
cg::Rect boundsAt(const std::shared_ptr<ca::Layer>& layer, std::size_t i) { return layer->sublayers().at(i)->bounds(); }

// One geometry with the number of tiles it must give and the bounds of the first and last one,
// which together pin down the grid.
struct LayoutCase {
    double w, h, scale;
    std::size_t count;
    cg::Rect first, last;
};

TEST(BoundedRenderGroupLayer, SplitsLargeBackingStores) {
    // At scale 2, 320 x 480 becomes 2 columns by 3 rows of 160 x 160, so the last tile starts at
    // (160, 320). For 1024 x 768 there are 3 columns by 2 rows: 1024 / 3 is rounded up to 342, and
    // the last column starts at 684 and takes the remaining 340.
    const LayoutCase cases[] = {
        {320, 480, 1, 1, {0, 0, 320, 480}, {0, 0, 320, 480}},
        {320, 480, 2, 6, {0, 0, 160, 160}, {160, 320, 160, 160}},
        {1024, 768, 1, 6, {0, 0, 342, 384}, {684, 384, 340, 384}},
        {100, 100, 1, 1, {0, 0, 100, 100}, {0, 0, 100, 100}},
    };
    for (const LayoutCase& c : cases) {
        auto layer = BoundedRenderGroupLayer::make(std::make_shared<RenderGroupLayerDrawer>());
        // The scale must be set before the layout, because it affects the split: 320 x 480 is one
        // tile at scale 1 and six at scale 2.
        layer->setContentsScale(c.scale);
        layer->setBounds({0, 0, c.w, c.h});
        layer->layoutIfNeeded();
        ASSERT_EQ(layer->sublayers().size(), c.count) << c.w << "x" << c.h << "@" << c.scale;
        EXPECT_EQ(boundsAt(layer, 0), c.first);
        EXPECT_EQ(boundsAt(layer, c.count - 1), c.last);
        for (const auto& tile : layer->sublayers()) {
            EXPECT_EQ(tile->contentsScale(), c.scale);
            EXPECT_EQ(tile->frame(), tile->bounds());  // tiles share the parent's coordinates
            EXPECT_TRUE(tile->needsDisplay());
        }
    }
}

TEST(BoundedRenderGroupLayer, ShrinkingBelowTheThresholdDropsTheExtraTiles) {
    auto layer = BoundedRenderGroupLayer::make(std::make_shared<RenderGroupLayerDrawer>());
    layer->setBounds({0, 0, 1024, 768});
    layer->layoutIfNeeded();
    ASSERT_EQ(layer->sublayers().size(), 6u);
    // A weak pointer lets the test see the tile being freed without keeping it alive itself.
    std::weak_ptr<ca::Layer> dropped = layer->sublayers().back();
    layer->setBounds({0, 0, 100, 100});
    layer->layoutIfNeeded();
    EXPECT_EQ(layer->sublayers().size(), 1u);
    EXPECT_TRUE(dropped.expired());
}

TEST(BoundedRenderGroupLayer, PartialUpdatesReachOnlyTheTilesThatIntersect) {
    auto layer = BoundedRenderGroupLayer::make(std::make_shared<RenderGroupLayerDrawer>());
    layer->setBounds({0, 0, 1024, 768});
    layer->layoutIfNeeded();
    // New tiles start out dirty, so they are displayed first. Otherwise the partial update below
    // could not be told apart from the initial one.
    for (const auto& tile : layer->sublayers()) tile->displayIfNeeded();
    EXPECT_FALSE(layer->hasPendingUpdates());
    // The rectangle ends at (15, 15), well inside the first tile of 342 x 384, so the other five
    // must stay clean.
    layer->setNeedsUpdateInRect({10, 10, 5, 5});
    EXPECT_TRUE(layer->hasPendingUpdates());
    EXPECT_TRUE(layer->sublayers()[0]->needsDisplay());
    for (std::size_t i = 1; i < 6; ++i) EXPECT_FALSE(layer->sublayers()[i]->needsDisplay()) << i;
}

TEST(UnboundedRenderGroupLayer, MarginsCoverASquareAroundTheCanvas) {
    auto layer = UnboundedRenderGroupLayer::make(std::make_shared<RenderGroupLayerDrawer>());
    layer->setContentsScale(2);
    layer->setBounds({0, 0, 100, 50});
    layer->layoutIfNeeded();
    ASSERT_EQ(layer->sublayers().size(), 5u);
    EXPECT_NE(dynamic_cast<BoundedRenderGroupLayer*>(layer->sublayers()[0].get()), nullptr);
    EXPECT_EQ(boundsAt(layer, 0), cg::Rect(0, 0, 100, 50));
    EXPECT_EQ(layer->sublayers()[0]->contentsScale(), 2);
    // The strips and the canvas form a square with sides of 6500: 3200 + 100 + 3200 across and
    // 3225 + 50 + 3225 down. The side strips are only as high as the canvas, so no two strips
    // overlap.
    const cg::Rect expected[4] = {{-3200, -3225, 6500, 3225}, {-3200, 0, 3200, 50}, {100, 0, 3200, 50},
                                  {-3200, 50, 6500, 3225}};
    for (int i = 0; i < 4; ++i) {
        auto tiled = std::dynamic_pointer_cast<TiledRenderGroupLayer>(layer->sublayers()[i + 1]);
        ASSERT_TRUE(tiled);
        EXPECT_EQ(tiled->bounds(), expected[i]) << i;
        EXPECT_EQ(tiled->position().x, expected[i].origin.x);
        EXPECT_EQ(tiled->position().y, expected[i].origin.y);
        // The margins stay at scale 1 although the parent and the canvas layer use 2.
        EXPECT_EQ(tiled->contentsScale(), 1);
        EXPECT_EQ(tiled->levelsOfDetail(), 8u);
    }
}

struct Heard {
    std::vector<int> messages;
    void observe(const RenderGroup::ObserverMsg& m) { messages.push_back(m.value()); }
};

TEST(UnboundedRenderGroupLayer, TransformAnimatesOnlyInsideAnAnimatedBracket) {
    auto& loop = ns::RunLoop::main();
    // The main run loop is shared by the whole process, so it is reset before and after the test
    // to keep the manual clock from leaking into others.
    loop.resetForTesting();
    loop.useManualClock(0);
    for (bool animate : {true, false}) {
        auto layer = UnboundedRenderGroupLayer::make(std::make_shared<RenderGroupLayerDrawer>());
        Heard heard;
        // The observer keeps the plain address of heard, which must stay alive as long as the
        // layer may still report.
        layer->setObserver(base::closure<RenderGroup::ObserverMsg>(
            base::Closure<Heard, RenderGroup::ObserverMsg>(&heard, &Heard::observe)));
        layer->lock(animate);
        layer->setAffineTransform(cg::AffineTransform::makeTranslation(10, 0));
        layer->unlock();
        EXPECT_EQ(bool(layer->animationForKey("transform")), animate);
        // The start is reported by the time unlock returns. Without animation nothing is reported,
        // neither now nor later.
        EXPECT_EQ(heard.messages, animate ? std::vector<int>{0} : std::vector<int>{});
        // Moving the manual clock by 0.2 ends the animation without real waiting, and the stop
        // message 1 follows the start message 0.
        loop.advance(0.2);
        EXPECT_EQ(heard.messages, animate ? (std::vector<int>{0, 1}) : std::vector<int>{});
        EXPECT_FALSE(layer->animationForKey("transform"));
    }
    loop.resetForTesting();
}

TEST(RenderGroupLayers, OpaqueColourShowsOnlyOnOpaqueTiledLayers) {
    auto drawer = std::make_shared<RenderGroupLayerDrawer>();
    auto simple = SimpleRenderGroupLayer::make(drawer);
    auto tiled = TiledRenderGroupLayer::make(drawer);
    const cg::Color red = cg::Color::rgb(1, 0, 0, 1);
    simple->setOpaqueColor(true, red);
    tiled->setOpaqueColor(true, red);
    EXPECT_TRUE(simple->isOpaque());
    EXPECT_FALSE(simple->backgroundColor());
    EXPECT_TRUE(tiled->isOpaque());
    EXPECT_TRUE(tiled->backgroundColor() == std::optional<cg::Color>(red));
    // Turning opacity off removes the background even though a colour is passed again.
    tiled->setOpaqueColor(false, red);
    EXPECT_FALSE(tiled->isOpaque());
    EXPECT_FALSE(tiled->backgroundColor());
}

TEST(RenderGroupLayers, LayersTakeAndGiveBackCacheMarks) {
    auto drawer = std::make_shared<RenderGroupLayerDrawer>();
    unsigned a, b;
    {
        // Both layers live only in this block, and their destruction is what returns the marks to
        // the drawer.
        auto first = SimpleRenderGroupLayer::make(drawer);
        auto second = TiledRenderGroupLayer::make(drawer);
        a = first->mark();
        b = second->mark();
        EXPECT_NE(a, b);
    }
    auto again = SimpleRenderGroupLayer::make(drawer);
    EXPECT_EQ(again->mark(), a);  // the lowest free mark comes back
}

// Records the dirty boxes it is asked to paint and fills them.
class BoxRecorder : public RenderGroup::Delegate {
public:
    void handleUpdateGroup(const RenderGroup::UpdateMsg& msg) override {
        boxes.push_back(msg.bounds());
        const auto& b = msg.bounds();
        // The box stores edges while fillRect takes an origin and a size, hence width() and
        // height().
        msg.context().fillRect(b.x0, b.y0, b.width(), b.height(), geom::Vector<4, float>(0, 0, 1, 1));
    }
    std::vector<geom::Box<float>> boxes;
};

TEST(RenderGroupLayers, PaintingCallsTheDelegateWithTheDirtyBox) {
    auto drawer = std::make_shared<RenderGroupLayerDrawer>();
    auto layer = SimpleRenderGroupLayer::make(drawer);
    layer->setBounds({0, 0, 40, 30});
    // This display happens before the recorder is installed, so it cannot add to the count checked
    // below.
    layer->displayIfNeeded();  // nothing marked, nobody paints
    auto recorder = std::make_shared<BoxRecorder>();
    layer->setDrawingDelegate(recorder);
    layer->setNeedsUpdate();
    EXPECT_TRUE(layer->hasPendingUpdates());
    layer->displayIfNeeded();
    ASSERT_EQ(recorder->boxes.size(), 1u);
    // Box lists its edges as x0, x1, y0, y1, so a 40 x 30 layer gives (0, 40, 0, 30).
    EXPECT_TRUE((recorder->boxes[0] == geom::Box<float>(0, 40, 0, 30)));
    layer->setNeedsUpdateInRect({5, 6, 7, 8});
    layer->displayIfNeeded();
    ASSERT_EQ(recorder->boxes.size(), 2u);
    const auto& b = recorder->boxes[1];
    // The box may be larger than the request, so only coverage is required: 5 + 7 = 12 and 6 + 8 =
    // 14. It must still be smaller than the whole layer.
    EXPECT_LE(b.x0, 5);
    EXPECT_GE(b.x1, 12);
    EXPECT_LE(b.y0, 6);
    EXPECT_GE(b.y1, 14);
    EXPECT_LT(b.width() * b.height(), 40 * 30);
}

// Makes and releases a layer of the same drawer while painting, as a delegate tearing down part of a
// view from its paint would.
class LayerChurner : public RenderGroup::Delegate {
public:
    explicit LayerChurner(const std::shared_ptr<RenderGroupLayerDrawer>& drawer) : drawer_(drawer) {}
    void handleUpdateGroup(const RenderGroup::UpdateMsg&) override {
        // The layer is destroyed when this handler returns, so its mark is both taken and given
        // back while the drawer is painting.
        auto passing = SimpleRenderGroupLayer::make(drawer_.lock());
        marks.push_back(passing->mark());
    }
    std::vector<unsigned> marks;

private:
    std::weak_ptr<RenderGroupLayerDrawer> drawer_;  // the drawer holds its delegate
};

TEST(RenderGroupLayers, LayersMadeAndReleasedDuringAPaintDoNotDeadlock) {
    auto drawer = std::make_shared<RenderGroupLayerDrawer>();
    auto layer = SimpleRenderGroupLayer::make(drawer);
    layer->setBounds({0, 0, 10, 10});
    auto churner = std::make_shared<LayerChurner>(drawer);
    layer->setDrawingDelegate(churner);
    // Run on a thread so that a deadlock fails the test instead of hanging it.
    std::atomic<bool> done{false};
    std::thread painter([&] {
        layer->setNeedsUpdate();
        layer->displayIfNeeded();
        done = true;
    });
    // Polls up to 500 times with pauses of 10 ms, so the wait is about 5 seconds at most.
    for (int i = 0; i < 500 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!done) {
        // Destroying a thread that is still joinable would terminate the process, so it is
        // detached before the test gives up.
        painter.detach();  // it holds the lock for good; the process ends with the test run
        FAIL() << "the paint never returned";
    }
    // Joining also makes the painter's writes to marks visible here before they are read.
    painter.join();
    ASSERT_EQ(churner->marks.size(), 1u);
    EXPECT_NE(churner->marks[0], layer->mark());
    EXPECT_EQ(SimpleRenderGroupLayer::make(drawer)->mark(), churner->marks[0]) << "its mark was given back";
}

// Blocks inside its paint until told, so that the delegate can be replaced mid-paint.
class SlowPainter : public RenderGroup::Delegate {
public:
    void handleUpdateGroup(const RenderGroup::UpdateMsg&) override {
        ++calls;
        while (!release.load()) std::this_thread::yield();
    }
    // The paint raises calls on entry, which tells the test that it is under way, and then spins
    // until release is set.
    std::atomic<int> calls{0};
    std::atomic<bool> release{false};
};

TEST(RenderGroupLayers, ReplacedDelegateFinishesATileInProgress) {
    auto drawer = std::make_shared<RenderGroupLayerDrawer>();
    auto slow = std::make_shared<SlowPainter>();
    std::weak_ptr<SlowPainter> weak = slow;
    drawer->setDelegate(slow);
    // From here on the drawer holds the only lasting reference, so the weak pointer shows when the
    // delegate is really let go.
    slow.reset();
    auto ctx = cg::BitmapContext::create(8, 8, cg::PixelFormat::RGBAPremultiplied);
    ASSERT_TRUE(ctx);
    std::thread painter([&] { drawer->drawInContextWithMark(*ctx, 1); });
    while (weak.expired() || weak.lock()->calls.load() == 0) std::this_thread::yield();
    // This has to return while the paint is still blocked, because release is set only afterwards.
    // Waiting for the paint here would hang both threads.
    drawer->setDelegate(nullptr);
    {
        // The strong reference is confined to this block, or it would keep the delegate alive past
        // the final check.
        auto still = weak.lock();
        ASSERT_TRUE(still);  // the paint in progress keeps it
        still->release = true;
    }
    // The paint's own reference is gone only once the thread has finished, so the join must come
    // before the check.
    painter.join();
    EXPECT_TRUE(weak.expired());
}

}  // namespace

namespace {

TEST(BoundedRenderGroupLayer, LayoutForUnchangedGeometryRepaintsNothing) {
    auto layer = BoundedRenderGroupLayer::make(std::make_shared<RenderGroupLayerDrawer>());
    layer->setBounds({0, 0, 1024, 768});
    layer->layoutIfNeeded();
    for (const auto& tile : layer->sublayers()) tile->displayIfNeeded();
    layer->layoutIfNeeded();  // adding the tiles asked for another layout
    EXPECT_FALSE(layer->hasPendingUpdates());
    // A new scale changes the tiles needed for the same bounds, so this layout does leave
    // something to repaint.
    layer->setContentsScale(2);
    layer->setNeedsLayout();
    layer->layoutIfNeeded();
    EXPECT_TRUE(layer->hasPendingUpdates());
}

}  // namespace
