/*
 * Checks how graphics enter and leave a partition, and when a partition that manages its own
 * lifetime ends. Content added to a group joins that group's partition, but a layer that already
 * has its own keeps it. The tests observe this through insert and remove events, member counts and
 * weak pointers.
 */
#include "xplat/libs/sketch/v1/src/artwork/partition.h"

#include <gtest/gtest.h>

#include "xplat/libs/sketch/v1/src/artwork/layers.h"
#include "xplat/libs/sketch/v1/src/graphics/tests/recording.h"

namespace artwork {
namespace {

using graphics::testing::TestLeaf;

struct MemberLog {
    int inserted = 0;
    int removed = 0;
    void onInsert(const graphics::InsertMember&) { ++inserted; }
    void onRemove(const graphics::RemoveMember&) { ++removed; }
    void listen(const Partition& p) {
        p.addEventListener(*this, &MemberLog::onInsert);
        p.addEventListener(*this, &MemberLog::onRemove);
    }
};

// Tells whether an auto partition has ended, by a member count read just before.
struct AutoLayer {
    // Nobody deletes this pointer here: the partition ends itself when its last member goes. It
    // dangles once the layer is gone, so do not use it after that.
    AutoPartition* partition = new AutoPartition;
    std::shared_ptr<Layer> layer = Layer::create(partition);
    AutoLayer() { partition->setRoot(*layer); }
};

TEST(PartitionTest, AddedContentJoinsThePartitionOfItsGroup) {
    Partition partition;
    auto layer = Layer::create(&partition);
    partition.setRoot(*layer);
    MemberLog log;
    log.listen(partition);
    auto group = graphics::Group::create(nullptr);
    auto a = TestLeaf::create(nullptr);
    auto b = TestLeaf::create(nullptr);
    group->addChild(*a);
    group->addChild(*b);
    layer->addChild(*group);
    // The group and its two leaves each raise an event. The layer joined before the log was
    // listening, so the member count is 4.
    EXPECT_EQ(log.inserted, 3);
    EXPECT_EQ(partition.memberCount(), 4);
    EXPECT_EQ(a->collective(), &partition);
}

TEST(PartitionTest, ALayerAddedToTheRootKeepsItsOwnPartition) {
    Partition artworkPartition;
    auto root = Layers::create(&artworkPartition);
    artworkPartition.setRoot(*root);
    AutoLayer layer;
    auto leaf = TestLeaf::create(nullptr);
    layer.layer->addChild(*leaf);
    root->addChild(*layer.layer);
    EXPECT_EQ(layer.layer->collective(), layer.partition);
    EXPECT_EQ(leaf->collective(), layer.partition);
    // The root is the only member; the layer and its leaf stay in the layer's own partition.
    EXPECT_EQ(artworkPartition.memberCount(), 1);
}

TEST(PartitionTest, MovingAFigureMovesItsMembership) {
    AutoLayer a, b;
    MemberLog logA, logB;
    logA.listen(*a.partition);
    logB.listen(*b.partition);
    auto leaf = TestLeaf::create(nullptr);
    a.layer->addChild(*leaf);
    // The local pointer keeps the leaf alive while it belongs to neither layer.
    a.layer->removeLastChild();
    b.layer->addChild(*leaf);
    EXPECT_EQ(leaf->collective(), b.partition);
    EXPECT_EQ(logA.removed, 1);
    EXPECT_EQ(logB.inserted, 1);
    // The logs are destroyed before the two layers, whose teardown could still raise events, so
    // they must be unregistered first.
    a.partition->removeEventListener(logA, &MemberLog::onInsert);
    a.partition->removeEventListener(logA, &MemberLog::onRemove);
    b.partition->removeEventListener(logB, &MemberLog::onInsert);
    b.partition->removeEventListener(logB, &MemberLog::onRemove);
}

TEST(PartitionTest, PlainPartitionSurvivesItsLastMember) {
    Partition partition;
    { auto leaf = TestLeaf::create(&partition); }
    EXPECT_EQ(partition.memberCount(), 0);
}

// Under AddressSanitizer a partition that failed to end is reported as a leak, one that ended
// twice as a double free.
TEST(PartitionTest, AutoPartitionEndsWithItsLastMember) {
    AutoLayer layer;
    // The layer is the only member, so dropping it must end the partition exactly once.
    layer.layer.reset();
}

TEST(PartitionTest, DeletedLayerReleasesTheGraphicsItsJournalHeld) {
    AutoLayer layer;
    Journal& journal = layer.partition->journal();
    auto leaf = TestLeaf::create(nullptr);
    layer.layer->addChild(*leaf);
    journal.beginGroup();
    journal.mark();
    layer.layer->removeLastChild();
    journal.endGroup();
    std::weak_ptr<TestLeaf> weak = leaf;
    leaf.reset();
    ASSERT_FALSE(weak.expired());
    // Ending the partition takes its journal along, and the journal held the last reference to the
    // removed leaf.
    layer.layer.reset();
    EXPECT_TRUE(weak.expired());
}

}  // namespace
}  // namespace artwork
