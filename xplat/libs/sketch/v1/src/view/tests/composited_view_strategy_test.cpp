/*
 * Tests how a strategy cuts a background and the children of its target into parts, with one
 * render group for each part, and which groups it repaints after a change. Setters and layer edits
 * only record what changed; scheduleUpdate() computes the cut and applies it to the sequence,
 * unless an animation is running. Scene supplies the layers and a FakeSequence, so the tests can
 * compare the sizes of the parts and the repaint requests that reached the groups.
 */
#include "xplat/libs/sketch/v1/src/view/composited_view_strategy.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "xplat/libs/sketch/v1/src/graphics/group.h"
#include "xplat/libs/sketch/v1/src/graphics/tests/leaves.h"
#include "xplat/libs/sketch/v1/src/renderer/tests/recording_context.h"
#include "xplat/libs/sketch/v1/src/view/tests/fake_render_groups.h"

namespace view {
namespace {

using testing::Box;
using testing::FakeSequence;
using renderer::RenderGroup;
using graphics::testing::figureGraphic;
using graphics::testing::rectangle;

struct Told {
    int calls = 0;
    void told(const GraphicViewStrategy&) { ++calls; }
};

// Four layers, L0 to L3, of two figures each, under one root. Layer i occupies x from 10i to 10i +
// 5, so L2 lies at 20 to 25. With the background from the frame that makes five things to cut.
// Like the listener's target `told`, a Scene must not be copied or moved once built.
struct Scene {
    std::shared_ptr<FakeSequence> seq = std::make_shared<FakeSequence>();
    CompositedViewStrategy strategy = CompositedViewStrategy::create(RenderGroup::Sequence(seq.get()));
    Told told;
    std::shared_ptr<graphics::Group> root = graphics::Group::create(nullptr);
    std::vector<std::shared_ptr<graphics::Group>> layers;

    Scene() {
        for (int i = 0; i < 4; ++i) {
            layers.push_back(graphics::Group::create(nullptr));
            root->addChild(*layers.back());
            layers.back()->addChild(*figureGraphic(rectangle(10.f * i, 0, 10.f * i + 5, 5)));
            layers.back()->addChild(*figureGraphic(rectangle(10.f * i, 10, 10.f * i + 5, 15)));
        }
        strategy.setListener(base::closure<GraphicViewStrategy>(
            base::Closure<Told, GraphicViewStrategy>(&told, &Told::told)));
        strategy.setTarget(root.get());
        strategy.setFrame(Box(0, 100, 0, 100));
    }

    CompositedViewStrategy::Impl& impl() { return *static_cast<CompositedViewStrategy::Impl*>(strategy.impl()); }

    // The parts as sizes, e.g. "1 1 1 1 1".
    std::string cut() {
        strategy.scheduleUpdate();
        std::string s;
        for (const auto& part : impl().currentPartition()->parts()) s += (s.empty() ? "" : " ") + std::to_string(part.size());
        return s;
    }
};

TEST(CompositedViewStrategy, CutTable) {
    struct Case {
        CompositedViewStrategy::PartitionStrategy strategy;
        bool stroking;
        float opacity;
        const char* expected;
    };
    // The active child is L2 in each row. "3 1 1" is the background with L0 and L1, then L2, then
    // L3; the other strategy also keeps the background, L0 and L1 apart. Stroking adds a sixth
    // part at full opacity, but not when the active layer is at 0.5.
    const Case cases[] = {
        {CompositedViewStrategy::partitionActiveAndBase, false, 1, "1 1 1 1 1"},
        {CompositedViewStrategy::partitionActive, false, 1, "3 1 1"},
        {CompositedViewStrategy::partitionActiveAndBase, true, 1, "1 1 1 1 1 1"},
        {CompositedViewStrategy::partitionActiveAndBase, true, 0.5f, "1 1 1 1 1"},
    };
    for (const Case& c : cases) {
        // A fresh scene for each row, because the cut can depend on what was shown before.
        Scene s;
        s.strategy.setPartitionStrategy(c.strategy);
        s.layers[2]->setOpacity(c.opacity);
        s.strategy.setActiveChild(s.layers[2].get());
        s.strategy.setIsStroking(c.stroking);
        EXPECT_EQ(s.cut(), c.expected) << c.strategy << " " << c.stroking << " " << c.opacity;
        // The sequence must hold exactly one group per part, with none left over from an earlier
        // cut.
        EXPECT_EQ(s.seq->count(), int(s.impl().currentPartition()->parts().size()));
    }
}

TEST(CompositedViewStrategy, WithoutActiveChildTheFirstChangedRunIsIsolated) {
    Scene s;
    s.strategy.setPartitionStrategy(CompositedViewStrategy::partitionActiveAndBase);
    // Shows everything once, so that L1 is the only layer changed since the last update. The next
    // cut is then the background with L0, L1 alone, and L2 with L3.
    s.cut();
    s.layers[1]->addChild(*figureGraphic(rectangle(0, 0, 1, 1)));
    EXPECT_EQ(s.cut(), "2 1 2");
}

TEST(CompositedViewStrategy, SwitchingToTheBottomLayerAndBackRepaintsNothing) {
    Scene s;
    s.strategy.setPartitionStrategy(CompositedViewStrategy::partitionActiveAndBase);
    s.strategy.setActiveChild(s.layers[2].get());
    s.cut();
    s.told.calls = 0;
    // L0 already has a part of its own while L2 is active, so the present cut serves both choices
    // and the listener hears nothing. Moving on to L3 is the first step that is told.
    s.strategy.setActiveChild(s.layers[0].get());
    EXPECT_EQ(s.told.calls, 0);
    s.cut();
    s.strategy.setActiveChild(s.layers[2].get());
    EXPECT_EQ(s.told.calls, 0);
    s.cut();
    s.strategy.setActiveChild(s.layers[2].get());  // the same again
    EXPECT_EQ(s.told.calls, 0);
    s.strategy.setActiveChild(s.layers[3].get());
    EXPECT_EQ(s.told.calls, 1);
}

TEST(CompositedViewStrategy, SameValuesDoNothing) {
    Scene s;
    s.cut();
    s.told.calls = 0;
    // These three repeat the values in effect: the default transform, and the frame and target set
    // by Scene. Only the translation that follows differs, and it makes the single call.
    s.strategy.setTransform(geom::Affinity<float>::identity());
    s.strategy.setFrame(Box(0, 100, 0, 100));
    s.strategy.setTarget(s.root.get());
    EXPECT_EQ(s.told.calls, 0);
    s.strategy.setTransform(geom::Affinity<float>::translation(1, 0));
    EXPECT_EQ(s.told.calls, 1);
}

TEST(CompositedViewStrategy, UpdatesWaitForAnimationsToEnd) {
    Scene s;
    s.cut();
    // `made` keeps the groups that were ever created, so an equal size at the end proves that the
    // new frame was shown with the existing groups.
    const std::size_t before = s.seq->made.size();
    // Message 0 holds updates back and message 1 lets them run. Both scheduleUpdate() calls fall
    // in between, so the old background of 0 to 100 stays until message 1 arrives.
    s.impl().handleAnimation(RenderGroup::ObserverMsg(0));
    s.strategy.setFrame(Box(0, 50, 0, 50));
    s.strategy.scheduleUpdate();
    s.strategy.scheduleUpdate();
    // The cast relies on the background being the first entry, which holds as long as a frame is
    // set.
    EXPECT_EQ(static_cast<const impl::DrawableBackground&>(**s.impl().currentPartition()->begin()) ==
                  impl::DrawableBackground(Box(0, 100, 0, 100)),
              true);
    s.impl().handleAnimation(RenderGroup::ObserverMsg(1));
    EXPECT_TRUE(static_cast<const impl::DrawableBackground&>(**s.impl().currentPartition()->begin()) ==
                impl::DrawableBackground(Box(0, 50, 0, 50)));
    const impl::Partition* shown = s.impl().currentPartition();
    // A second round of messages without a request in between must leave the same partition object
    // in place.
    s.impl().handleAnimation(RenderGroup::ObserverMsg(0));
    s.impl().handleAnimation(RenderGroup::ObserverMsg(1));
    EXPECT_EQ(s.impl().currentPartition(), shown);  // no update was asked for
    EXPECT_EQ(s.seq->made.size(), before);
}

// Which repaint an edit of the active layer asks of the layer's group: figures added on top are
// painted alone over the kept pixels; any other change repaints the area from every figure.
TEST(CompositedViewStrategy, OnlyFiguresAddedOnTopPaintOverTheKeptPixels) {
    using Edit = std::function<void(graphics::Group&)>;
    // The new figures lie at y 50 to 54, clear of the existing ones, which end at y 15. The x
    // value identifies them later in the recorded painting.
    const auto add = [](float x) { return figureGraphic(rectangle(x, 50, x + 4, 54)); };
    struct Case {
        const char* edit;
        Edit apply;
        const char* expected;  // over, area, whole or none
        int figuresOver;
    };
    // Adding on top is the only edit that can keep the old pixels. The mixed case adds a figure
    // too, but the removal below it needs old pixels erased, so it falls back to the area. Opacity
    // and visibility of the layer ask for no repaint at all, whereas moving it repaints the whole
    // group.
    const Case cases[] = {
        {"add on top", [&](graphics::Group& l) { l.addChild(*add(60)); }, "over", 1},
        {"two adds", [&](graphics::Group& l) { l.addChild(*add(60)); l.addChild(*add(70)); }, "over", 2},
        {"insert below", [&](graphics::Group& l) { l.insertChild(l.begin(), *add(60)); }, "area", 0},
        {"undo of an add", [](graphics::Group& l) { l.removeLastChild(); }, "area", 0},
        {"add and remove below",
         [&](graphics::Group& l) { l.addChild(*add(60)); l.removeChild(l.begin()); }, "area", 0},
        {"change a figure",
         [](graphics::Group& l) { static_cast<graphics::FigureGraphic&>(*l.begin()).setFigure(rectangle(1, 1, 2, 2)); },
         "area", 0},
        {"hide a figure", [](graphics::Group& l) { (*l.begin()).setVisible(false); }, "area", 0},
        {"layer opacity", [](graphics::Group& l) { l.setOpacity(0.5f); }, "none", 0},
        {"layer hidden", [](graphics::Group& l) { l.setVisible(false); }, "none", 0},
        {"layer moved", [](graphics::Group& l) { l.setTransform(geom::Affinity<float>::translation(3, 0)); },
         "whole", 0},
    };
    for (const Case& c : cases) {
        Scene s;
        s.strategy.setPartitionStrategy(CompositedViewStrategy::partitionActiveAndBase);
        s.strategy.setActiveChild(s.layers[2].get());
        s.cut();
        // Drops the requests of the first showing, so that those found later come from the edit
        // alone.
        s.seq->clearAll();
        c.apply(*s.layers[2]);
        s.cut();
        // Looked up only after the second cut, so that it is the group in place once the edit has
        // been shown.
        const testing::FakeGroup& g = *s.seq->at(3);  // background, L0, L1, L2, L3
        const std::string got = !g.overs.empty() ? "over" : !g.boxes.empty() ? "area" : g.whole ? "whole" : "none";
        EXPECT_EQ(got, c.expected) << c.edit;
        // An edit of L2 must not cost the background or the other layers a repaint.
        for (int i = 0; i < 5; ++i)
            if (i != 3) { EXPECT_FALSE(s.seq->at(i)->needsUpdate()) << c.edit << ": group " << i; }
        // clear() emptied `over`, so it is set only if the edit asked for painting over the kept
        // pixels.
        if (!g.over) continue;
        // The painter over the kept pixels draws the added figures and nothing else; the group's
        // own delegate still paints the whole layer.
        renderer::testing::RecordingContext over, whole;
        // The box is far larger than the scene, so no figure is left out for lying outside the
        // dirty area. After "two adds" the over painter draws 2 figures and the delegate 2 + 2 =
        // 4.
        g.over->handleUpdateGroup(RenderGroup::UpdateMsg(over, Box(-1000, 1000, -1000, 1000)));
        g.delegate->handleUpdateGroup(RenderGroup::UpdateMsg(whole, Box(-1000, 1000, -1000, 1000)));
        EXPECT_EQ(int(over.figures.size()), c.figuresOver) << c.edit;
        EXPECT_EQ(whole.figures.size(), s.layers[2]->numChildren()) << c.edit;
        // The first figure must be the one at x 60, which for "two adds" also checks that the
        // lower one is painted first.
        if (!over.figures.empty()) { EXPECT_EQ(over.figures.front().tightBounds().x0, 60) << c.edit; }
    }
}

TEST(CompositedViewStrategy, TargetThatIsNotAGroupShowsOnlyTheBackground) {
    Scene s;
    auto leaf = figureGraphic(rectangle(0, 0, 1, 1));
    s.strategy.setTarget(leaf.get());
    // A leaf has no children to cut into parts, so only the background from Scene's frame remains.
    EXPECT_EQ(s.cut(), "1");
}

}  // namespace
}  // namespace view
