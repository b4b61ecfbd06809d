/*
 * Checks the undo and redo history of one partition whose root is a single layer. Property changes
 * are recorded inside a group once a step has been marked, and nested groups merge into the
 * outermost one. Undo and redo exchange saved state with live state and move the step between the
 * back and forward sides. The tests share the fixture's layer and journal, do their setup outside
 * groups so that it goes unrecorded, and then check counts, property values and object lifetime.
 */
#include "xplat/libs/sketch/v1/src/artwork/journal.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "xplat/libs/sketch/v1/src/artwork/layers.h"
#include "xplat/libs/sketch/v1/src/artwork/partition.h"
#include "xplat/libs/sketch/v1/src/graphics/tests/recording.h"

namespace artwork {
namespace {

using graphics::testing::TestLeaf;

// Only tx differs from identity, so a single number tells which state a leaf is in.
geom::Affinity<float> shift(float x) {
    auto m = geom::Affinity<float>::identity();
    m.tx = x;
    return m;
}

// Member order matters: the partition must exist before the layer is created in it, and it is
// destroyed after the layer. The journal reference is bound to that partition.
struct JournalTest : ::testing::Test {
    Partition partition;
    std::shared_ptr<Layer> layer = Layer::create(&partition);
    Journal& journal = partition.journal();

    JournalTest() { partition.setRoot(*layer); }

    void begin() {
        // The mark has to follow, because a group without one records nothing.
        journal.beginGroup();
        journal.mark();
    }
    void end() {
        journal.endGroup();
        // Trimming after the group has closed drops an empty step at the back of the history.
        journal.trimBack();
    }
    std::shared_ptr<TestLeaf> addLeaf() {
        // Created without a collective, the leaf joins the partition through addChild. Called
        // outside a group, this is unrecorded setup.
        auto leaf = TestLeaf::create(nullptr);
        layer->addChild(*leaf);
        return leaf;
    }
};

TEST_F(JournalTest, NewJournalIsEmptyAndDoesNotRecordOutsideGroups) {
    EXPECT_EQ(journal.numBack(false), 0);
    EXPECT_EQ(journal.numBack(true), 0);
    EXPECT_EQ(journal.numForward(), 0);
    // Undo and redo on an empty history do nothing and do not throw.
    journal.rollBack();
    journal.rollForward();
    layer->setOpacity(0.5f);
    journal.mark();
    layer->setOpacity(0.25f);
    EXPECT_EQ(journal.numBack(true), 0);
    journal.rollBack();
    EXPECT_EQ(layer->opacity(), 0.25f);
}

TEST_F(JournalTest, UndoAndRedoAProperty) {
    begin();
    layer->setOpacity(0.5f);
    end();
    EXPECT_EQ(journal.numBack(false), 1);
    journal.rollBack();
    EXPECT_EQ(layer->opacity(), 1.0f);
    EXPECT_EQ(journal.numBack(false), 0);
    EXPECT_EQ(journal.numForward(), 1);
    journal.rollForward();
    EXPECT_EQ(layer->opacity(), 0.5f);
    EXPECT_EQ(journal.numForward(), 0);
}

TEST_F(JournalTest, GroupWithoutMarkRecordsNothing) {
    journal.beginGroup();
    layer->setOpacity(0.5f);
    journal.endGroup();
    EXPECT_EQ(journal.numBack(false), 0);
}

TEST_F(JournalTest, EmptyStepKeepsRedoAndRealStepDropsIt) {
    begin();
    layer->setOpacity(0.5f);
    end();
    journal.rollBack();
    // A step without changes leaves the redo side alone. The 0.75 step then discards it, so the
    // undone 0.5 step is gone and one step remains.
    begin();
    end();
    EXPECT_EQ(journal.numForward(), 1);
    begin();
    layer->setOpacity(0.75f);
    end();
    EXPECT_EQ(journal.numForward(), 0);
    EXPECT_EQ(journal.numBack(false), 1);
}

TEST_F(JournalTest, AddedGraphicIsRemovedByUndoAndItsOwnChangesAreNotSaved) {
    begin();
    auto leaf = addLeaf();
    // The leaf is new in this step, so its move is not saved separately. Undo just takes it out,
    // and redo puts the same object back with tx still 3.
    leaf->setTransform(shift(3));
    end();
    journal.rollBack();
    EXPECT_EQ(layer->numChildren(), 0u);
    journal.rollForward();
    ASSERT_EQ(layer->numChildren(), 1u);
    EXPECT_EQ(layer->getFirstChild(), leaf.get());
    EXPECT_EQ(leaf->transform().tx, 3.0f);
    EXPECT_EQ(leaf->parent(), layer.get());
}

TEST_F(JournalTest, GraphicChangedTwiceReturnsToItsFirstState) {
    auto leaf = addLeaf();
    begin();
    leaf->setTransform(shift(1));
    leaf->setTransform(shift(2));
    end();
    journal.rollBack();
    // Only the first state within a step counts: tx went 0, 1, 2, and undo returns to 0, not 1.
    // Redo brings back 2, the value that was live when undo ran.
    EXPECT_EQ(leaf->transform().tx, 0.0f);
    journal.rollForward();
    EXPECT_EQ(leaf->transform().tx, 2.0f);
}

TEST_F(JournalTest, NestedGroupsMergeIntoOneStep) {
    auto leaf = addLeaf();
    begin();
    leaf->setTransform(shift(1));
    begin();
    layer->setOpacity(0.5f);
    // Inner groups close with a bare endGroup, leaving the trim to the outermost end. Their marks
    // do not survive as separate steps.
    journal.endGroup();
    begin();
    leaf->setVisible(false);
    journal.endGroup();
    end();
    EXPECT_EQ(journal.numBack(false), 1);
    journal.rollBack();
    EXPECT_EQ(leaf->transform().tx, 0.0f);
    EXPECT_EQ(layer->opacity(), 1.0f);
    EXPECT_TRUE(leaf->visible());
}

TEST_F(JournalTest, AbortUndoesAtOnce) {
    begin();
    layer->setOpacity(0.5f);
    end();
    begin();
    layer->setOpacity(0.25f);
    auto leaf = addLeaf();
    // Reverts the open group at once, taking opacity from 0.25 to 0.5 and removing the leaf, while
    // the earlier step stays undoable.
    journal.abortGroup();
    EXPECT_EQ(layer->opacity(), 0.5f);
    EXPECT_EQ(layer->numChildren(), 0u);
    EXPECT_EQ(journal.numBack(false), 1);
}

TEST_F(JournalTest, EndOrAbortWithoutGroupThrows) {
    // Returns the exception text for exact comparison. An exception of another type escapes and
    // fails the test.
    auto message = [](auto&& call) -> std::string {
        try {
            call();
        } catch (const std::logic_error& e) {
            return e.what();
        }
        return "no exception";
    };
    EXPECT_EQ(message([&] { journal.endGroup(); }), "Journal::endGroup()");
    EXPECT_EQ(message([&] { journal.abortGroup(); }), "Journal::endGroup()");
}

TEST_F(JournalTest, StepsWithOnlyNewGraphicMarkersAreEmpty) {
    begin();
    layer->setOpacity(0.5f);
    end();
    // Inside a group the empty step is dropped when the group ends.
    begin();
    // Creating a graphic directly in the partition leaves a marker in the journal, but nothing
    // that undo could restore.
    auto orphan = TestLeaf::create(&partition);
    journal.endGroup();
    EXPECT_EQ(journal.numBack(false), 1);
    // A step marked straight on the main history stays until trimmed.
    journal.mark();
    auto another = TestLeaf::create(&partition);
    EXPECT_EQ(journal.numBack(false), 2);
    // Passing true leaves out steps with nothing to undo, so the count is 1 where false gives 2.
    EXPECT_EQ(journal.numBack(true), 1);
    journal.trimBack();
    EXPECT_EQ(journal.numBack(false), 1);
    journal.rollBack();
    EXPECT_EQ(layer->opacity(), 1.0f);
}

TEST_F(JournalTest, PopFrontWithNothingToUndoKeepsRedo) {
    for (float o : {0.5f, 0.25f}) {
        begin();
        layer->setOpacity(o);
        end();
    }
    journal.rollBack();
    journal.rollBack();
    // Both steps are undone, so there is nothing at the back to drop. After one redo, popFront
    // discards the 0.5 step, and the 0.25 step can still be redone.
    journal.popFront();
    EXPECT_EQ(journal.numForward(), 2);
    journal.rollForward();
    journal.popFront();
    EXPECT_EQ(journal.numBack(false), 0);
    EXPECT_EQ(journal.numForward(), 1);
    journal.rollForward();
    EXPECT_EQ(layer->opacity(), 0.25f);
}

TEST_F(JournalTest, ClearForgetsEverything) {
    begin();
    layer->setOpacity(0.5f);
    journal.clear();
    // Clearing also discards the open group, so there is none left to end.
    EXPECT_THROW(journal.endGroup(), std::logic_error);
    EXPECT_EQ(journal.numBack(false), 0);
}

// A group's own properties and its children changing in one step, in either order.
TEST_F(JournalTest, GroupPropertiesAndChildrenInOneStepAreBothRestored) {
    for (bool propertiesFirst : {true, false}) {
        begin();
        if (propertiesFirst) layer->setOpacity(0.5f);
        auto leaf = addLeaf();
        if (!propertiesFirst) layer->setOpacity(0.5f);
        end();
        journal.rollBack();
        EXPECT_EQ(layer->opacity(), 1.0f) << propertiesFirst;
        EXPECT_EQ(layer->numChildren(), 0u) << propertiesFirst;
        journal.rollForward();
        EXPECT_EQ(layer->opacity(), 0.5f) << propertiesFirst;
        EXPECT_EQ(layer->numChildren(), 1u) << propertiesFirst;
        // Forget the history before resetting by hand, so that the second pass starts from opacity
        // 1 and no children.
        journal.clear();
        layer->removeLastChild();
        layer->setOpacity(1.0f);
    }
}

TEST_F(JournalTest, AbortAfterUndoInsideTheGroupSwapsOnlyWhatIsApplied) {
    auto leaf = addLeaf();
    begin();
    leaf->setTransform(shift(1));
    // This second mark splits the group into two steps. The undo takes tx from 2 to 1, so the
    // abort may swap only the first step, 1 to 0; swapping the undone one again would bring 2
    // back.
    journal.mark();
    leaf->setTransform(shift(2));
    journal.rollBack();
    EXPECT_EQ(leaf->transform().tx, 1.0f);
    journal.abortGroup();
    EXPECT_EQ(leaf->transform().tx, 0.0f);
    EXPECT_EQ(journal.numBack(false), 0);
}

// At -1 it is idle. Set to 2, it lets one event pass and throws on the second, then stays at 0 and
// never throws again until it is rearmed.
struct ThrowOnNthChange {
    int countdown = -1;
    void onChanging(const graphics::Changing&) {
        if (countdown > 0 && --countdown == 0) throw std::runtime_error("listener failed");
    }
};

TEST_F(JournalTest, FailedUndoLeavesDrawingAndHistoryInStep) {
    auto a = addLeaf();
    auto b = addLeaf();
    begin();
    a->setTransform(shift(1));
    b->setTransform(shift(2));
    end();
    ThrowOnNthChange thrower;
    layer->addEventListener(thrower, &ThrowOnNthChange::onChanging);
    thrower.countdown = 2;  // the second swap fails
    // The listener's exception does not leave rollBack. The swap already made is reversed, so both
    // leaves keep their new values and the step can still be undone by the next call.
    journal.rollBack();
    EXPECT_EQ(a->transform().tx, 1.0f);
    EXPECT_EQ(b->transform().tx, 2.0f);
    EXPECT_EQ(journal.numBack(false), 1);
    journal.rollBack();
    EXPECT_EQ(a->transform().tx, 0.0f);
    EXPECT_EQ(b->transform().tx, 0.0f);
    EXPECT_EQ(journal.numForward(), 1);
    layer->removeEventListener(thrower, &ThrowOnNthChange::onChanging);
}

TEST_F(JournalTest, UndoOfRemovalKeepsTheGraphicAliveAndRestoresIt) {
    auto leaf = addLeaf();
    std::weak_ptr<TestLeaf> weak = leaf;
    begin();
    layer->removeLastChild();
    end();
    // The layer has let go of the leaf too, so the journal is now its only owner.
    leaf.reset();
    ASSERT_FALSE(weak.expired());
    journal.rollBack();
    ASSERT_EQ(layer->numChildren(), 1u);
    journal.rollForward();
    // After the redo the leaf is out of the layer again, so clearing the journal releases the last
    // reference.
    journal.clear();
    EXPECT_TRUE(weak.expired());
}

TEST_F(JournalTest, CompressedStepStillUndoesAndRedoes) {
    auto a = addLeaf();
    begin();
    auto b = addLeaf();
    // Removes a, the first child, so one step holds both an addition and a removal.
    layer->removeChild(layer->begin());
    end();
    begin();  // compresses the finished step
    journal.endGroup();
    journal.rollBack();
    ASSERT_EQ(layer->numChildren(), 1u);
    EXPECT_EQ(layer->getFirstChild(), a.get());
    journal.rollForward();
    ASSERT_EQ(layer->numChildren(), 1u);
    EXPECT_EQ(layer->getFirstChild(), b.get());
    EXPECT_EQ(a->parent(), nullptr);
}

}  // namespace
}  // namespace artwork
