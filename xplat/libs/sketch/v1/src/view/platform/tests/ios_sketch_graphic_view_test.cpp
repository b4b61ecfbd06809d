/*
 * Tests how the iOS views map target points, batch their updates and size their render group
 * layers. Setting a target on a composited view leaves an update pending; it runs when the main
 * run loop is driven, or at once through scheduleUpdate(). The tests then read the outcome from
 * the partition held by the strategy's impl, or from the sublayers of the view's layer. The main
 * loop is shared state, so tests that make such a view first declare a LoopReset.
 */
#include "xplat/libs/sketch/v1/src/view/platform/ios_sketch_graphic_view.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/foundation/run_loop.h"
#include "xplat/libs/sketch/v1/src/renderer/platform/render_group_layers.h"
#include "xplat/libs/sketch/v1/src/graphics/group.h"
#include "xplat/libs/sketch/v1/src/graphics/tests/leaves.h"

namespace {

using graphics::testing::figureGraphic;
using graphics::testing::rectangle;

// Resets the main loop at both ends of a test and starts its manual clock at 0, so that loop state
// does not pass between tests. Declare it before the view: locals are destroyed in reverse order,
// so the loop is then reset after the view is gone.
struct LoopReset {
    LoopReset() {
        ns::RunLoop::main().resetForTesting();
        ns::RunLoop::main().useManualClock(0);
    }
    ~LoopReset() { ns::RunLoop::main().resetForTesting(); }
};

TEST(IOSSketchGraphicView, TargetOriginSitsAtTheCentreWithYUp) {
    LoopReset loop;
    auto v = IOSCompositedGraphicView::make({0, 0, 768, 1024});
    // The centre of a 768 by 1024 view is (384, 512). Target y grows upwards and view y downwards,
    // so (10, 10) lands at 384 + 10 = 394 and 512 - 10 = 502.
    const cg::Point o = v->targetToView({0, 0}), p = v->targetToView({10, 10});
    EXPECT_FLOAT_EQ(o.x, 384);
    EXPECT_FLOAT_EQ(o.y, 512);
    EXPECT_FLOAT_EQ(p.x, 394);
    EXPECT_FLOAT_EQ(p.y, 502);
    const cg::Point back = v->viewToTarget(v->targetToView({12.5, -7.25}));
    EXPECT_NEAR(back.x, 12.5, 1e-4);
    EXPECT_NEAR(back.y, -7.25, 1e-4);
    const cg::AffineTransform id = v->viewFromCenteredTransform(v->centeredFromViewTransform({}));
    EXPECT_TRUE(id.isIdentity());
}

TEST(IOSSketchGraphicView, PlainViewHasNoStrategy) {
    IOSSketchGraphicView plain({0, 0, 10, 10});
    EXPECT_THROW(plain.strategy(), std::logic_error);
}

TEST(IOSSketchGraphicView, ChangesInOneTurnCauseOneUpdate) {
    LoopReset loop;
    auto v = IOSCompositedGraphicView::make({0, 0, 200, 100});
    auto root = graphics::Group::create(nullptr);
    auto layer = graphics::Group::create(nullptr);
    root->addChild(*layer);
    v->setTarget(root.get());
    EXPECT_TRUE(v->hasPendingUpdate());
    ns::RunLoop::main().runUntilIdle();
    EXPECT_FALSE(v->hasPendingUpdate());
    // The cast is unchecked, so it is right only for a view whose strategy is a
    // CompositedViewStrategy.
    auto* impl = static_cast<view::CompositedViewStrategy::Impl*>(v->strategy()->impl());
    const view::impl::Partition* first = impl->currentPartition();
    ASSERT_TRUE(first);

    layer->addChild(*figureGraphic(rectangle(0, 0, 10, 10)));
    layer->addChild(*figureGraphic(rectangle(20, 0, 30, 10)));
    EXPECT_TRUE(v->hasPendingUpdate());
    // An edit only marks the update as pending; the shown partition stays the same object until
    // that update runs.
    EXPECT_EQ(impl->currentPartition(), first);
    v->scheduleUpdate();  // at once, and nothing follows
    EXPECT_FALSE(v->hasPendingUpdate());
    const view::impl::Partition* second = impl->currentPartition();
    EXPECT_NE(second, first);
    // Driving the loop now must not build a third partition, because the direct call has already
    // dealt with both edits.
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(impl->currentPartition(), second);
}

TEST(IOSCompositedGraphicView, NullFrameRemovesTheBackground) {
    LoopReset loop;
    auto v = IOSCompositedGraphicView::make({0, 0, 200, 100});
    auto root = graphics::Group::create(nullptr);
    v->setTarget(root.get());
    // The root has no children, so the single entry counted below can only be the background that
    // this frame brings.
    v->setFrameRect({-50, -25, 100, 50});
    EXPECT_EQ(v->frameRect(), cg::Rect(-50, -25, 100, 50));
    v->scheduleUpdate();
    auto* impl = static_cast<view::CompositedViewStrategy::Impl*>(v->strategy()->impl());
    EXPECT_EQ(impl->currentPartition()->size(), 1u);
    v->setFrameRect(cg::Rect::null());
    v->scheduleUpdate();
    EXPECT_EQ(impl->currentPartition()->size(), 0u);
}

TEST(IOSSketchGraphicView, NewSizeResizesEveryRenderGroupLayer) {
    LoopReset loop;
    auto v = IOSCompositedGraphicView::make({0, 0, 200, 100});
    auto root = graphics::Group::create(nullptr);
    root->addChild(*graphics::Group::create(nullptr));
    v->setTarget(root.get());
    v->setFrameRect({-50, -25, 100, 50});
    v->scheduleUpdate();
    // Without this guard the loop at the end would pass on an empty list and prove nothing.
    ASSERT_FALSE(v->layer()->sublayers().empty());
    // Lays out once at 200 by 100, so that the second layout has to react to a real change of
    // size.
    v->layoutSubviews();
    v->setBounds({0, 0, 100, 200});
    v->layoutSubviews();
    for (const auto& l : v->layer()->sublayers()) EXPECT_EQ(l->bounds(), cg::Rect(0, 0, 100, 200));
}

TEST(IOSBasicGraphicView, ShowsItsTargetInOneBoundedGroup) {
    LoopReset loop;
    auto v = IOSBasicGraphicView::make({0, 0, 64, 48});
    ASSERT_EQ(v->layer()->sublayers().size(), 1u);
    EXPECT_NE(dynamic_cast<BoundedRenderGroupLayer*>(v->layer()->sublayers()[0].get()), nullptr);
    v->setIgnoresRootProperties(true);
    EXPECT_TRUE(v->ignoresRootProperties());
    v->setFrameRect({0, 0, 10, 10});
    EXPECT_EQ(v->frameRect(), cg::Rect(0, 0, 10, 10));
}

}  // namespace
