/*
 * Checks render groups and sequences made by the factory over a plain parent layer. Results are
 * read from two sides: from the ca:: layer behind a group, for geometry, properties and order, and
 * from the boxes a recording delegate is given when the layers paint. Painting happens only where
 * a test calls paint(), which lays out and displays the tree by hand, so what is pending can be
 * examined in between.
 */
#include "xplat/libs/sketch/v1/src/renderer/platform/ios_cg_layer_render_group.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace renderer {
namespace {

class BoxRecorder : public RenderGroup::Delegate {
public:
    // Adds one entry per delegate call, so the length of the list tells how many paints took
    // place.
    void handleUpdateGroup(const RenderGroup::UpdateMsg& msg) override { boxes.push_back(msg.bounds()); }
    std::vector<geom::Box<float>> boxes;
};

ca::LayerPtr makeParent(double w, double h) {
    auto parent = ca::Layer::make();
    parent->setBounds({0, 0, w, h});
    return parent;
}

// Paints whatever is pending in the group's simple layers.
void paint(const ca::LayerPtr& parent) {
    // Layout has to come first: it creates the canvas tiles and marks them, and without them there
    // would be nothing to display.
    parent->layoutIfNeeded();
    std::vector<ca::Layer*> stack{parent.get()};
    while (!stack.empty()) {
        ca::Layer* l = stack.back();
        stack.pop_back();
        l->displayIfNeeded();
        for (const auto& s : l->sublayers()) stack.push_back(s.get());
    }
}

TEST(IOSCGLayerRenderGroup, PartialUpdatesAreRoundedOutAndGrown) {
    // This is far below the size at which a canvas is split, so one partial update should give
    // exactly one paint.
    auto parent = makeParent(100, 100);
    RenderGroup group = IOSCGLayerRenderGroup::Factory::createGroup(parent, true);
    auto recorder = std::make_shared<BoxRecorder>();
    group.setDelegate(recorder);
    paint(parent);
    // The first paint covers the whole canvas; dropping its box leaves just those of the updates
    // below.
    recorder->boxes.clear();
    EXPECT_FALSE(group.needsUpdate());

    group.setNeedsUpdate(geom::Box<float>(10.2f, 20.7f, 5.5f, 9.1f));
    EXPECT_TRUE(group.needsUpdate());
    paint(parent);
    ASSERT_EQ(recorder->boxes.size(), 1u);
    const auto& b = recorder->boxes[0];
    // Box takes x0, x1, y0, y1. Each edge is rounded outwards and then moved out by one more unit:
    // 10.2 to 10 to 9, 20.7 to 21 to 22, 5.5 to 5 to 4, and 9.1 to 10 to 11.
    EXPECT_TRUE((b == geom::Box<float>(9, 22, 4, 11))) << b.x0 << " " << b.x1 << " " << b.y0 << " " << b.y1;

    recorder->boxes.clear();
    // One box lies wholly outside the 100 x 100 canvas and the other is empty; neither may leave
    // an update pending.
    group.setNeedsUpdate(geom::Box<float>(200, 300, 200, 300));
    group.setNeedsUpdate(geom::Box<float>::empty());
    EXPECT_FALSE(group.needsUpdate());
    paint(parent);
    EXPECT_TRUE(recorder->boxes.empty());
}

TEST(IOSCGLayerRenderGroup, GroupLayerTakesTheParentsGeometry) {
    auto parent = makeParent(120, 80);
    parent->setContentsScale(2);
    RenderGroup group = IOSCGLayerRenderGroup::Factory::createGroup(parent, false);
    ca::LayerPtr layer = IOSCGLayerRenderGroup::layerOf(group);
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->superlayer(), parent.get());
    // No layout has been run, so the size and scale must have been taken over when the group was
    // created.
    EXPECT_EQ(layer->bounds(), cg::Rect(0, 0, 120, 80));
    EXPECT_EQ(layer->contentsScale(), 2);
    EXPECT_NE(dynamic_cast<UnboundedRenderGroupLayer*>(layer.get()), nullptr);
}

TEST(IOSCGLayerRenderGroup, PropertiesAreLayerProperties) {
    // A group can be made without a parent; its properties still live on its own layer.
    RenderGroup group = IOSCGLayerRenderGroup::Factory::createGroup(nullptr, true);
    ca::LayerPtr layer = IOSCGLayerRenderGroup::layerOf(group);
    group.setVisible(false);
    EXPECT_TRUE(layer->isHidden());
    EXPECT_FALSE(group.visible());
    group.setAlpha(0.25f);
    EXPECT_FLOAT_EQ(layer->opacity(), 0.25f);
    // Six different values, so that any two swapped entries show up. Affinity lists its matrix by
    // rows and cg::AffineTransform by columns, which is why b is m10 (5) and c is m01 (3).
    const geom::Affinity<float> m(2, 3, 5, 7, 11, 13);
    group.setTransform(m);
    const cg::AffineTransform t = layer->affineTransform();
    EXPECT_EQ(t.a, 2);
    EXPECT_EQ(t.b, 5);
    EXPECT_EQ(t.c, 3);
    EXPECT_EQ(t.d, 7);
    const geom::Affinity<float> back = group.transform();
    EXPECT_EQ(back.m00, 2);
    EXPECT_EQ(back.m01, 3);
    EXPECT_EQ(back.m10, 5);
    EXPECT_EQ(back.m11, 7);
    EXPECT_EQ(back.ty, 13);
    group.setOpaque(true);
    EXPECT_TRUE(group.opaque());
}

// Names each group by its place in `names`, A for the first, and lists the letters in sublayer
// order. Layers that belong to none of the groups are left out.
std::string layerOrder(const ca::LayerPtr& parent, const std::vector<RenderGroup>& names) {
    std::string s;
    for (const auto& l : parent->sublayers())
        for (std::size_t i = 0; i < names.size(); ++i)
            if (IOSCGLayerRenderGroup::layerOf(names[i]) == l) s += char('A' + i);
    return s;
}

TEST(IOSCGLayerRenderGroupSequence, MovesReorderTheLayers) {
    struct Case {
        int from, to;
        const char* expected;
    };
    // `to` is an insertion point counted before the group is taken out: 0 to 2 puts A in front of
    // C, and 0 to 3 puts it at the end. Moving to its own index or the one after it changes
    // nothing.
    for (const Case& c : {Case{0, 2, "BAC"}, Case{2, 0, "CAB"}, Case{1, 1, "ABC"}, Case{1, 2, "ABC"},
                          Case{0, 3, "BCA"}}) {
        auto parent = makeParent(50, 50);
        RenderGroup::Sequence seq = IOSCGLayerRenderGroup::Factory::createSequence(parent, false);
        std::vector<RenderGroup> names;
        for (int i = 0; i < 3; ++i) {
            names.push_back(seq.createGroup());
            seq.append(names.back());
        }
        seq.move(c.from, c.to);
        EXPECT_EQ(layerOrder(parent, names), c.expected) << c.from << " -> " << c.to;
        // The sequence's own order is read separately, since it and the parent's sublayers must
        // agree after a move.
        std::string listed;
        for (int i = 0; i < seq.count(); ++i)
            for (std::size_t n = 0; n < names.size(); ++n)
                if (seq.groupAt(i) == names[n]) listed += char('A' + n);
        EXPECT_EQ(listed, c.expected);
    }
}

TEST(IOSCGLayerRenderGroupSequence, CreatedGroupsStayOffTheParentUntilAppended) {
    auto parent = makeParent(50, 40);
    RenderGroup::Sequence seq = IOSCGLayerRenderGroup::Factory::createSequence(parent, true);
    RenderGroup g = seq.createGroup();
    EXPECT_EQ(IOSCGLayerRenderGroup::layerOf(g)->superlayer(), nullptr);
    // The index is 0 here before the append as well as after it, so it does not tell whether the
    // group has been added; the superlayer does.
    EXPECT_EQ(seq.indexOf(g), 0);
    seq.append(g);
    EXPECT_EQ(IOSCGLayerRenderGroup::layerOf(g)->superlayer(), parent.get());
    EXPECT_EQ(IOSCGLayerRenderGroup::layerOf(g)->bounds(), cg::Rect(0, 0, 50, 40));
    EXPECT_EQ(seq.indexOf(g), 0);
    EXPECT_EQ(seq.count(), 1);
    seq.erase(0);
    EXPECT_EQ(seq.count(), 0);
    // `g` still holds the group, so its layer outlives the erase and can be seen to be detached.
    EXPECT_EQ(IOSCGLayerRenderGroup::layerOf(g)->superlayer(), nullptr);
    EXPECT_TRUE(parent->sublayers().empty());
}

}  // namespace
}  // namespace renderer
