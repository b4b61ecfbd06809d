/*
 * Checks that duplicating a group's children gives a flat row of figure copies in another group,
 * with nested groups opened up, images left out and the source unchanged. Layer supplies the
 * source tree, and duplicateChildren appends to the target while multiplying an alpha factor into
 * the copied colours. The last test records the events a copy raises as it enters the target's
 * collective and then the target itself.
 */
#include <gtest/gtest.h>

#include "xplat/libs/sketch/v1/src/graphics/collective.h"
#include "xplat/libs/sketch/v1/src/graphics/graphic_duplicator.h"
#include "xplat/libs/sketch/v1/src/graphics/tests/leaves.h"
#include "xplat/libs/sketch/v1/src/graphics/tests/recording.h"

namespace graphics {
namespace {

using Log = std::vector<std::string>;

// The figures are squares with sides 1, 2 and 3, so the areas 1, 4 and 9 tell the copies apart.
// Just f1 has an alpha other than 1.
struct Layer {
    std::shared_ptr<Group> group = Group::create(nullptr);
    std::shared_ptr<FigureGraphic> f1 = testing::figureGraphic(testing::rectangle(0, 0, 1, 1, 0.8f));
    std::shared_ptr<FigureGraphic> f2 = testing::figureGraphic(testing::rectangle(0, 0, 2, 2));
    std::shared_ptr<FigureGraphic> f3 = testing::figureGraphic(testing::rectangle(0, 0, 3, 3));
    std::shared_ptr<Group> inner = Group::create(nullptr);
    std::shared_ptr<ImageGraphic> image = testing::imageGraphic(5, 5);

    // [F1, G[F2, F3], I], with a transformed inner group and a hidden F2.
    Layer() {
        group->addChild(*f1);
        inner->addChild(*f2);
        inner->addChild(*f3);
        // The shift here and the hidden f2 give the copies something to lose: they must come out
        // visible and with an identity transform.
        inner->setTransform(geom::Affinity<float>::translation(100, 0));
        f2->setVisible(false);
        group->addChild(*inner);
        group->addChild(*image);
    }
};

// The cast is unchecked, so the index must be in range and the child a figure. Callers assert the
// number of children first.
const FigureGraphic& child(const Group& group, int i) { return static_cast<const FigureGraphic&>(*(group.begin() + i)); }

TEST(GraphicDuplicator, FlattensFiguresAndDropsImages) {
    Layer layer;
    auto target = Group::create(nullptr);
    GraphicDuplicator::duplicateChildren(*layer.group, *target, 1.0f);
    ASSERT_EQ(target->numChildren(), 3u);
    const float areas[] = {1, 4, 9};
    for (int i = 0; i < 3; ++i) {
        const FigureGraphic& copy = child(*target, i);
        EXPECT_EQ(copy.figure().signedArea(), areas[i]);
        EXPECT_TRUE(copy.visible());
        EXPECT_EQ(copy.transform(), geom::Affinity<float>::identity());
        EXPECT_EQ(copy.parent(), target.get());
    }
    // Factor 1 shares the records until one side changes.
    EXPECT_TRUE(child(*target, 0).figure().sharesRecordWith(layer.f1->figure()));
    // The inner group counts as one child here: F1, G and I.
    EXPECT_EQ(layer.group->numChildren(), 3u);
}

TEST(GraphicDuplicator, BakesTheAlphaFactorIntoCopies) {
    Layer layer;
    auto target = Group::create(nullptr);
    GraphicDuplicator::duplicateChildren(*layer.group, *target, 0.5f);
    ASSERT_EQ(target->numChildren(), 3u);
    // 0.8 × 0.5 = 0.4 for the first figure and 1 × 0.5 = 0.5 for the second, while the source
    // keeps 0.8.
    EXPECT_FLOAT_EQ(child(*target, 0).figure().paint().color[3], 0.4f);
    EXPECT_FLOAT_EQ(child(*target, 1).figure().paint().color[3], 0.5f);
    EXPECT_EQ(layer.f1->figure().paint().color[3], 0.8f);
    // A changed colour needs a record of its own, unlike the copies made with factor 1.
    EXPECT_FALSE(child(*target, 0).figure().sharesRecordWith(layer.f1->figure()));
}

TEST(GraphicDuplicator, AppendsAfterExistingChildrenWithEvents) {
    Collective collective;
    testing::Names names;
    Log log;
    auto target = Group::create(&collective);
    names.names[target.get()] = "T";
    auto existing = testing::figureGraphic(testing::rectangle(0, 0, 7, 7), &collective);
    target->addChild(*existing);
    auto source = Group::create(nullptr);
    source->addChild(*testing::figureGraphic(testing::rectangle(0, 0, 1, 1)));

    // The recorders are attached after `existing` was added, so the log holds the duplication
    // alone.
    testing::Recorder onCollective("C", names, log);
    onCollective.listenTo(collective);
    onCollective.listenToMembers(collective);
    testing::Recorder onTarget("T", names, log);
    onTarget.listenTo(*target);
    GraphicDuplicator::duplicateChildren(*source, *target, 1.0f);
    // The copy joins the collective and is written while it has no parent, so the target's
    // listeners hear nothing until it is added. It has no name, hence "?", and "had 1" is the
    // number of children before it.
    EXPECT_EQ(log, (Log{"C insert ?", "C changing ?", "T adding ? to T (had 1)", "C adding ? to T (had 1)"}));
    ASSERT_EQ(target->numChildren(), 2u);
    EXPECT_EQ(child(*target, 1).collective(), &collective);
    EXPECT_EQ(child(*target, 0).figure().signedArea(), 49.0f);

    GroupDuplicatorVisitor visitor(*target, 1.0f);
    EXPECT_EQ(&visitor.duplicatedGroup(), target.get());
    target.reset();  // members leave the collective before it goes
    // `existing` has a reference of its own, so dropping the group does not destroy this graphic.
    existing.reset();
}

}  // namespace
}  // namespace graphics
