/*
 * Tests a strategy that paints its whole target through one render group. Changes to the target,
 * the transform or a figure reach the strategy, which tells its listener; scheduleUpdate() then
 * turns the collected damage into repaint requests, and a FakeGroup records them. Painting is
 * tested apart from that, by handing an UpdateMsg with a recording context straight to the group's
 * delegate.
 */
#include "xplat/libs/sketch/v1/src/view/basic_view_strategy.h"

#include <gtest/gtest.h>

#include <vector>

#include "xplat/libs/sketch/v1/src/graphics/group.h"
#include "xplat/libs/sketch/v1/src/graphics/tests/leaves.h"
#include "xplat/libs/sketch/v1/src/renderer/tests/recording_context.h"
#include "xplat/libs/sketch/v1/src/view/tests/fake_render_groups.h"

namespace view {
namespace {

using Box = geom::Box<float>;
using renderer::RenderGroup;

using view::testing::FakeGroup;

// Counts the listener calls. The count shows whether a change was noticed and whether several
// changes were merged into one call.
struct Told {
    int calls = 0;
    void told(const GraphicViewStrategy&) { ++calls; }
};

// A strategy with two figures far apart, already updated once. The listener holds the address of
// this object's own `told`, so a Fixture must stay where it was built and not be copied.
struct Fixture {
    std::shared_ptr<FakeGroup> group = std::make_shared<FakeGroup>();
    // Members are initialised in the order of declaration, so `group` has to stand above this
    // line, which reads its pointer.
    BasicViewStrategy strategy = BasicViewStrategy::create(RenderGroup(group.get()));
    Told told;
    std::shared_ptr<graphics::Group> root = graphics::Group::create(nullptr);
    std::shared_ptr<graphics::FigureGraphic> a =
        graphics::testing::figureGraphic(graphics::testing::rectangle(0, 0, 10, 10));
    std::shared_ptr<graphics::FigureGraphic> b =
        graphics::testing::figureGraphic(graphics::testing::rectangle(50, 50, 60, 60));

    Fixture() {
        root->addChild(*a);
        root->addChild(*b);
        strategy.setListener(base::closure<GraphicViewStrategy>(
            base::Closure<Told, GraphicViewStrategy>(&told, &Told::told)));
        strategy.setTarget(root.get());
        // Flushes the first full repaint and then zeroes both records, so that a test sees only
        // what its own changes cause. clear() leaves the delegate in place, which the painting
        // tests need.
        strategy.scheduleUpdate();
        group->clear();
        told.calls = 0;
    }
};

TEST(BasicViewStrategy, NewTargetRepaintsEverythingOnce) {
    Fixture f;
    EXPECT_EQ(f.strategy.target(), f.root.get());
    f.strategy.setTarget(f.root.get());  // the same target again
    EXPECT_EQ(f.told.calls, 0);
    // Removing the target counts as a change like any other: one call, then one repaint of the
    // whole group without boxes, which wipes the old picture.
    f.strategy.setTarget(nullptr);
    EXPECT_EQ(f.told.calls, 1);
    f.strategy.scheduleUpdate();
    EXPECT_EQ(f.group->whole, 1);
    EXPECT_TRUE(f.group->boxes.empty());
}

TEST(BasicViewStrategy, SameTransformIsNoChange) {
    Fixture f;
    // Identity is already in effect, since the fixture sets no transform. A real change such as
    // the translation below moves all the pixels, so it asks for the whole group and not for a
    // box.
    f.strategy.setTransform(geom::Affinity<float>::identity());
    EXPECT_EQ(f.told.calls, 0);
    f.strategy.scheduleUpdate();
    EXPECT_FALSE(f.group->needsUpdate());  // no damage touches nothing
    f.strategy.setTransform(geom::Affinity<float>::translation(5, 0));
    EXPECT_EQ(f.told.calls, 1);
    f.strategy.scheduleUpdate();
    EXPECT_EQ(f.group->whole, 1);
}

TEST(BasicViewStrategy, ChangesAreToldOnceAndRepaintTheirBoxInViewCoordinates) {
    Fixture f;
    f.strategy.setTransform(geom::Affinity<float>::scaling(2, 2));
    f.strategy.scheduleUpdate();
    f.group->clear();
    f.told.calls = 0;

    f.a->setFigure(graphics::testing::rectangle(0, 0, 20, 10));
    f.a->setFigure(graphics::testing::rectangle(0, 0, 30, 10));
    // The second edit is silent because the first has been told and no update has run in between.
    EXPECT_EQ(f.told.calls, 1);
    f.strategy.scheduleUpdate();
    EXPECT_EQ(f.group->whole, 0);
    ASSERT_EQ(f.group->boxes.size(), 1u);
    const Box& d = f.group->boxes[0];
    // The box is in view coordinates: the figure now reaches (30, 10), which the scaling by 2
    // takes to (60, 20). The other figure starts at 50 * 2 = 100, so a box that ends before 100
    // leaves it out. The comparisons are inequalities, so the box may be somewhat larger than the
    // figure.
    EXPECT_LE(d.x0, 0);
    EXPECT_GE(d.x1, 60);
    EXPECT_LT(d.x1, 100);  // the untouched figure is not repainted
    EXPECT_GE(d.y1, 20);
}

TEST(BasicViewStrategy, IgnoringRootPropertiesSkipsRootOnlyChanges) {
    Fixture f;
    f.strategy.setIgnoresRootProperties(true);
    EXPECT_TRUE(f.strategy.ignoresRootProperties());
    f.strategy.scheduleUpdate();
    f.group->clear();
    // Visibility is a property of the root itself, so with the flag set it causes no damage, while
    // an edit of a child still does.
    f.root->setVisible(false);
    f.strategy.scheduleUpdate();
    EXPECT_FALSE(f.group->needsUpdate());
    f.a->setFigure(graphics::testing::rectangle(0, 0, 5, 5));
    f.strategy.scheduleUpdate();
    EXPECT_EQ(f.group->boxes.size(), 1u);

    // Painting still shows the hidden target's children.
    renderer::testing::RecordingContext ctx;
    ASSERT_TRUE(f.group->delegate);
    f.group->delegate->handleUpdateGroup(RenderGroup::UpdateMsg(ctx, Box(0, 100, 0, 100)));
    int figures = 0;
    // rfind with position 0 tests for a prefix, and the resulting bool adds 0 or 1 to the count.
    for (const auto& c : ctx.calls) figures += c.rfind("figure", 0) == 0;
    EXPECT_EQ(figures, 2);
}

TEST(BasicViewStrategy, PaintsOnlyWhatMeetsTheDirtyBoxUnderTheTransform) {
    Fixture f;
    f.strategy.setTransform(geom::Affinity<float>::translation(100, 0));
    renderer::testing::RecordingContext ctx;
    // The dirty box is in view coordinates, x from 95 to 115 and y from 0 to 20. Moved by 100, the
    // first figure covers x 100 to 110 and meets it; the second covers 150 to 160 and is skipped.
    // No scheduleUpdate() is needed, as painting uses the new transform directly.
    f.group->delegate->handleUpdateGroup(RenderGroup::UpdateMsg(ctx, Box(95, 115, 0, 20)));
    ASSERT_FALSE(ctx.calls.empty());
    EXPECT_EQ(ctx.calls.front().rfind("push", 0), 0u);
    int figures = 0;
    for (const auto& c : ctx.calls) figures += c.rfind("figure", 0) == 0;
    EXPECT_EQ(figures, 1);
}

TEST(BasicViewStrategy, DestroyedStrategyLeavesTheGroupWithoutDelegate) {
    auto group = std::make_shared<FakeGroup>();
    {
        BasicViewStrategy s = BasicViewStrategy::create(RenderGroup(group.get()));
        EXPECT_TRUE(group->delegate);
    }
    // The group outlives the strategy here, so a delegate left behind could still be asked to
    // paint for an owner that is gone.
    EXPECT_FALSE(group->delegate);
}

}  // namespace
}  // namespace view
