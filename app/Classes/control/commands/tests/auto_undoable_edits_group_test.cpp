/*
 * Checks that an edit group opened on a layer ends either as exactly one undo step or with its
 * changes gone, and that no edit stays open behind it. The tests compare the layer's child count
 * and the edit state's undo count after each kind of ending: an exception, finishing with true or
 * false, a failed open, a failed close, and no edit state at all. Each test gets its own page.
 */
#include "app/Classes/control/commands/auto_undoable_edits_group.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "app/Classes/model/tests/page_test_drawings.h"
#include "testing/app/fake_page_instance.h"
#include "xplat/libs/sketch/v1/src/base/platform/fault.h"

namespace {

using namespace page_testing;

struct AutoUndoableEditsGroupTest : ::testing::Test {
    void SetUp() override { page->contents()->setArtwork(drawingWithLayers(3)); }
    // The active layer, whose counts the edit state keeps.
    artwork::Layer& layer() { return *state().activeLayer(); }
    PageEditState& state() { return *page->editState(); }
    int children() { return layer().numChildren(); }

    std::shared_ptr<FakePageInstance> page = FakePageInstance::make();
};

TEST_F(AutoUndoableEditsGroupTest, AnExceptionBeforeFinishDropsTheEdit) {
    addFigure(layer());
    // The group lives inside the thrown-through block, so that unwinding destroys it before the
    // counts below are read.
    EXPECT_THROW(
        {
            AutoUndoableEditsGroup group(page->editState(), layer());
            EXPECT_TRUE(state().editInProgress());
            addFigure(layer());
            EXPECT_EQ(children(), 2);
            throw std::runtime_error("midway");
        },
        std::runtime_error);
    // The figure added before the group stays and the one added inside it goes, which takes the
    // count from 2 back to 1.
    EXPECT_EQ(children(), 1);
    EXPECT_FALSE(state().editInProgress());
    EXPECT_EQ(state().undoCount(), 0);
}

TEST_F(AutoUndoableEditsGroupTest, FinishTrueKeepsOneUndoStep) {
    {
        AutoUndoableEditsGroup group(page->editState(), layer());
        addFigure(layer());
        group.finish(true);
        EXPECT_FALSE(group.isOpen());
        EXPECT_FALSE(state().editInProgress());
    }
    EXPECT_EQ(children(), 1);
    EXPECT_EQ(state().undoCount(), 1);
    // A null result means the undo worked; it takes the figure away again, from 1 child to 0.
    ASSERT_EQ(state().undoChanges(), nullptr);
    EXPECT_EQ(children(), 0);
}

TEST_F(AutoUndoableEditsGroupTest, FinishFalseTwiceDropsOnce) {
    // An edit kept before, which a second drop must not touch.
    stroke(state(), layer());
    {
        AutoUndoableEditsGroup group(page->editState(), layer());
        addFigure(layer());
        group.finish(false);
        EXPECT_EQ(children(), 1);
        // Another edit opened by someone else is not the group's to drop.
        ASSERT_EQ(state().beginEditingCanUndo(&layer(), true), nullptr);
        addFigure(layer());
        group.finish(false);
        EXPECT_TRUE(state().editInProgress());
        ASSERT_EQ(state().endEditing(), nullptr);
    }
    // The first stroke leaves 1 child and 1 step, the dropped figure adds neither, and the edit
    // opened after it adds one of each, giving 2 and 2.
    EXPECT_EQ(children(), 2);
    EXPECT_EQ(state().undoCount(), 2);
}

TEST_F(AutoUndoableEditsGroupTest, AFailedOpenThrowsTheEditStatesErrorAndHoldsNothing) {
    // A layer outside any drawing has no journal.
    auto loose = artwork::Layer::create(nullptr);
    // The edit is opened by the group's constructor, so FAIL() is reached only when no fault was
    // thrown.
    try {
        AutoUndoableEditsGroup group(page->editState(), *loose);
        FAIL() << "no fault";
    } catch (const base::Fault& fault) {
        ASSERT_NE(fault.error(), nullptr);
        EXPECT_EQ(fault.error()->domain(), "SketchError");
    }
    EXPECT_FALSE(state().editInProgress());
}

TEST_F(AutoUndoableEditsGroupTest, AFailedCloseGivesTheErrorInAFaultAndLeavesNoOpenGroup) {
    try {
        AutoUndoableEditsGroup group(page->editState(), layer());
        addFigure(layer());
        // The journal loses its group underneath the edit state, so closing it fails.
        journalOf(layer()).abortGroup();
        // The fault comes out of finish() while the group still exists, so its destructor runs
        // during unwinding; a second exception escaping from there would end the process.
        group.finish(true);
        FAIL() << "no fault";
    } catch (const base::Fault& fault) {
        ASSERT_NE(fault.error(), nullptr);
        EXPECT_EQ(fault.error()->domain(), "SketchError");
        EXPECT_EQ(fault.error()->code(), -1);
    }
    EXPECT_FALSE(state().editInProgress());
    // No group is open: a fresh one opens and closes into exactly one step.
    stroke(state(), layer());
    EXPECT_EQ(state().undoCount(), 1);
}

TEST_F(AutoUndoableEditsGroupTest, NoEditStateOpensNothing) {
    AutoUndoableEditsGroup group(nullptr, layer());
    EXPECT_FALSE(group.isOpen());
    // Even a request to keep the edit must pass quietly when the group never opened one.
    group.finish(true);
    EXPECT_FALSE(state().editInProgress());
}

}  // namespace
