/*
 * Tests the drawables and the partition without any render groups. Small scenes are built from
 * groups and rectangles, changed or deleted, and then examined through equality, damage, the cut
 * into parts and the calls a recording context receives. Together they pin down which changes
 * count as a different drawable, which ones need repainting, and when a layer being stroked is
 * shown as two drawables.
 */
#include "xplat/libs/sketch/v1/src/view/impl/partition.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "xplat/libs/sketch/v1/src/graphics/group.h"
#include "xplat/libs/sketch/v1/src/graphics/tests/leaves.h"
#include "xplat/libs/sketch/v1/src/renderer/tests/recording_context.h"

namespace view::impl {
namespace {

using Box = geom::Box<float>;
using graphics::testing::figureGraphic;
using graphics::testing::rectangle;

// A target with two layers, each holding one figure; layer 1's figure sits at (0..10)², layer 2's at (50..60)².
struct Scene {
    std::shared_ptr<graphics::Group> root = graphics::Group::create(nullptr);
    std::shared_ptr<graphics::Group> layer1 = graphics::Group::create(nullptr);
    std::shared_ptr<graphics::Group> layer2 = graphics::Group::create(nullptr);
    // The scene shares ownership of the layers, so a test that wants one deleted must both remove
    // it from root and reset the pointer here.
    Scene() {
        root->addChild(*layer1);
        root->addChild(*layer2);
        layer1->addChild(*figureGraphic(rectangle(0, 0, 10, 10)));
        layer2->addChild(*figureGraphic(rectangle(50, 50, 60, 60)));
    }
};

TEST(DrawableGraphic, FiltersAreNotCompared) {
    Scene s;
    DrawableGraphic whole(*s.layer1, graphics::NoFigureFilter), under(*s.layer1, graphics::ExceptTopFigure);
    EXPECT_TRUE(AnyDrawable(whole) == AnyDrawable(under));
    EXPECT_FALSE(AnyDrawable(whole) == AnyDrawable(DrawableGraphic(*s.layer2, graphics::NoFigureFilter)));
    // Drawable's own comparison casts without checking, so drawables of different kinds have to be
    // told apart by AnyDrawable before it is reached.
    EXPECT_FALSE(AnyDrawable(whole) == AnyDrawable(DrawableBackground(Box(0, 1, 0, 1))));
    EXPECT_TRUE(AnyDrawable(DrawableBackground(Box(0, 1, 0, 1))) == AnyDrawable(DrawableBackground(Box(0, 1, 0, 1))));
}

TEST(DrawableGraphic, DamageDependsOnFilterAndOnBeingAlone) {
    Scene s;
    graphics::Damage::ChildCollector collector;
    collector.listener().setRoot(s.root.get());
    // Reset comes after the scene is built and before the two changes, so that the test is about
    // those changes; update then has to run before the collector is asked.
    collector.listener().reset();
    s.layer1->setVisible(false);
    s.layer1->setOpacity(0.5f);
    collector.listener().update();

    DrawableGraphic whole(*s.layer1, graphics::NoFigureFilter);
    EXPECT_TRUE(whole.changed(collector));
    // Visibility and opacity are both the layer's own properties, so ownCount equals count and a
    // layer alone adds nothing. The same damage in a larger part is added in full.
    Box alone;
    whole.addDamage(collector, true, alone);
    EXPECT_TRUE(alone.isEmpty());  // reaches the group as visibility and alpha instead
    Box inPart;
    whole.addDamage(collector, false, inPart);
    EXPECT_FALSE(inPart.isEmpty());

    // Starts non-empty to show that the filtered layer clears the box instead of merely adding
    // nothing to it.
    Box under(0, 5, 0, 5);
    DrawableGraphic(*s.layer1, graphics::ExceptTopFigure).addDamage(collector, false, under);
    EXPECT_TRUE(under.isEmpty());
    EXPECT_FALSE(whole.visible());
    EXPECT_FLOAT_EQ(whole.alpha(), 0.5f);
}

TEST(DrawableGraphic, DeletedGraphicIsInert) {
    auto layer = graphics::Group::create(nullptr);
    layer->addChild(*figureGraphic(rectangle(0, 0, 10, 10)));
    // Hidden before it is deleted, so that visible() returning true below can only come from the
    // default for a missing graphic.
    layer->setVisible(false);
    DrawableGraphic d(*layer, graphics::NoFigureFilter);
    // Copied while the layer is alive; the last check shows that the copy and the original still
    // match by address once both handles are null.
    AnyDrawable before(d);
    layer.reset();
    EXPECT_EQ(d.graphic(), nullptr);
    EXPECT_TRUE(d.visible());
    EXPECT_EQ(d.alpha(), 1);
    // No root is set: for a deleted graphic both calls return before they consult the collector.
    graphics::Damage::ChildCollector collector;
    EXPECT_FALSE(d.changed(collector));
    Box box;
    d.addDamage(collector, false, box);
    EXPECT_TRUE(box.isEmpty());
    std::unique_ptr<Snapshot> snap(d.snap(false));
    renderer::testing::RecordingContext ctx;
    snap->draw(ctx, false, geom::Affinity<float>::identity(), geom::Affinity<float>::identity(), Box(0, 1, 0, 1),
               Box(0, 1, 0, 1));
    EXPECT_EQ(ctx.figures.size(), 0u);
    EXPECT_TRUE(before == AnyDrawable(d));
}

TEST(DrawableGraphic, SnapshotReplaysUnderTheTransformAfterTheSceneChanges) {
    Scene s;
    std::unique_ptr<Snapshot> snap(DrawableGraphic(*s.layer2, graphics::NoFigureFilter).snap(false));
    // Takes layer2, the second child, out of the root; with the reset that follows, neither the
    // root nor the scene holds it any more.
    s.root->removeChild(s.root->begin() + 1);
    s.layer2.reset();  // the recording holds no reference to the scene graph
    renderer::testing::RecordingContext ctx;
    snap->draw(ctx, false, geom::Affinity<float>::translation(3, 0), geom::Affinity<float>::translation(-3, 0),
               Box(0, 100, 0, 100), Box(0, 100, 0, 100));
    ASSERT_EQ(ctx.figures.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // first call begins with "push". With "pop" last, the figure is drawn inside the pushed
    // transform.
    EXPECT_EQ(ctx.calls.front().rfind("push", 0), 0u);
    EXPECT_EQ(ctx.calls.back(), "pop");
}

TEST(DrawableBackground, PaintsGreyAndABorderOnlyWhenTheDirtyBoxLeavesTheCanvas) {
    std::unique_ptr<Snapshot> snap(DrawableBackground(Box(0, 100, 0, 50)).snap(true));
    const auto I = geom::Affinity<float>::identity();
    renderer::testing::RecordingContext inside, outside;
    snap->draw(inside, true, I, I, Box(10, 20, 10, 20), Box(10, 20, 10, 20));
    // The box lies inside the canvas, so a single white fill is enough.
    EXPECT_EQ(inside.calls.size(), 1u);
    snap->draw(outside, true, I, I, Box(-10, 20, 10, 20), Box(-10, 20, 10, 20));
    // The box reaches 10 to the left of the canvas, which takes a grey fill, a white fill and the
    // border.
    EXPECT_EQ(outside.calls.size(), 3u);
}

TEST(Partition, SplitTable) {
    Scene s;
    Partition p;
    // Each background gets another width, so no two of the five drawables are equal.
    for (int i = 0; i < 5; ++i) p.add(DrawableBackground(Box(0, float(i), 0, 1)));
    p.finish();
    p.split(std::size_t(0));  // at a part's begin: nothing
    p.split(std::size_t(5));  // at the end: nothing
    ASSERT_EQ(p.parts().size(), 1u);
    // Cuts [0, 5) into [0, 2) and [2, 5); the next split finds index 3 in the second of these and
    // leaves [2, 3) and [3, 5).
    p.split(std::size_t(2));
    p.split(std::size_t(3));
    std::vector<std::pair<std::size_t, std::size_t>> got;
    for (const auto& part : p.parts()) got.emplace_back(part.beginIndex(), part.endIndex());
    EXPECT_EQ(got, (std::vector<std::pair<std::size_t, std::size_t>>{{0, 2}, {2, 3}, {3, 5}}));
    // Parts without a partition have size 0 and compare equal before any iterator is used.
    EXPECT_TRUE(Partition::Part() == Partition::Part());
    EXPECT_FALSE(Partition::Part().valid());
    EXPECT_TRUE(p.parts()[0].valid());
}

TEST(Partition, StrokedLayerBecomesTwoDrawablesOnlyAtFullOpacity) {
    Scene s;
    {
        Partition p;
        p.add(*s.root, graphics::Handle<const graphics::Graphic>(*s.layer1), true);
        // Two drawables for the stroked layer and one for the other layer.
        ASSERT_EQ(p.size(), 3u);
        // The cast is valid because adding a group creates nothing but DrawableGraphic entries.
        EXPECT_EQ(static_cast<const DrawableGraphic&>(*p.begin()[0]).filter(), graphics::ExceptTopFigure);
        EXPECT_EQ(static_cast<const DrawableGraphic&>(*p.begin()[1]).filter(), graphics::OnlyTopFigure);
    }
    // Below full opacity the layer stays whole: two groups faded separately would let the layer
    // show through the stroke where they overlap.
    s.layer1->setOpacity(0.5f);
    Partition p;
    p.add(*s.root, graphics::Handle<const graphics::Graphic>(*s.layer1), true);
    EXPECT_EQ(p.size(), 2u);
    Partition q;
    q.add(*s.root, graphics::Handle<const graphics::Graphic>(*s.layer1), false);
    EXPECT_EQ(q.size(), 2u);
    // Without finish there are no parts, and parts()[0] would read past the end of an empty
    // vector.
    p.finish();
    q.finish();
    // A translucent layer gives the same drawables whether or not it is being stroked, so its
    // group can be kept.
    EXPECT_TRUE(p.parts()[0] == q.parts()[0]);
}

}  // namespace
}  // namespace view::impl

namespace view::impl {
namespace {

TEST(Partition, LayerBeingErasedStaysOneDrawableSoThePreviewShows) {
    auto root = graphics::Group::create(nullptr);
    auto layer = graphics::Group::create(nullptr);
    root->addChild(*layer);
    layer->addChild(*graphics::testing::figureGraphic(graphics::testing::rectangle(0, 0, 10, 10)));
    shapes::Figure eraser = graphics::testing::rectangle(2, 2, 8, 8);
    eraser.mutablePaint().makeEraser(3);
    // Added last, so the eraser is the top figure, the only one looked at when deciding whether to
    // split the layer.
    layer->addChild(*graphics::testing::figureGraphic(eraser));
    Partition p;
    p.add(*root, graphics::Handle<const graphics::Graphic>(*layer), true);
    // The layer is active, stroked and fully opaque, which would normally give two drawables; the
    // eraser on top alone keeps it at one, without a filter.
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(static_cast<const DrawableGraphic&>(**p.begin()).filter(), graphics::NoFigureFilter);
}

}  // namespace
}  // namespace view::impl
