// The toolbar's undo and redo control in its two forms, on a page with real undo steps and the manual clock.

#include "app/Classes/view/nav/nav_main_view.h"
#include "app/Classes/view/nav/tests/toolbar_fixture.h"
#include "app/Classes/view/nav/toolbar/pop_out_undo_redo_button.h"
#include "app/Classes/view/nav/toolbar/split_undo_redo_button.h"

namespace {

class PopOutUndoRedoTest : public ToolbarTest {
protected:
    void SetUp() override {
        ToolbarTest::SetUp();
        control = PopOutUndoRedoButton::make({100, 200, 60, 60});
        ground->addSubview(control);
        control->awakeFromNib();
        // Side 0 is the left edge; the right-hand test passes 1.
        control->positionUndoRedo(0);
        control->updateUndoStatus(false);
    }
    void TearDown() override {
        control->cancelTimers();
        control.reset();
        ToolbarTest::TearDown();
    }
    // One undo step left to redo; the control expands as it hears the counts.
    void oneRedoStep() {
        // Leaves one step to undo and one to redo, so both buttons have something to do.
        strokes(2);
        UndoDrawingCommand::perform();
    }

    std::shared_ptr<PopOutUndoRedoButton> control;
};

TEST_F(PopOutUndoRedoTest, ButtonsFollowCountsEditAndCollapsedWish) {
    // The first four fields are set up, the other five expected. Undo is enabled when there is
    // something to undo, edit or not; redo also needs the edit to be closed. An enabled redo
    // expands the control unless it is collapsed, in which case the expand button replaces undo.
    // Thus 1 and 1 gives an expanded control, the same counts when collapsed give the expand
    // button, and during an edit they give neither.
    struct Case {
        int undo, redo;
        bool editing, collapsed;
        bool undoEnabled, redoEnabled, expandShown, undoHidden, expanded;
    } cases[] = {
        {0, 0, false, false, false, false, false, false, false},
        {2, 0, false, false, true, false, false, false, false},
        {1, 1, false, false, true, true, false, false, true},
        {0, 3, false, false, false, true, false, false, true},
        {1, 1, true, false, true, false, false, false, false},
        {1, 1, false, true, true, true, true, true, false},
        {1, 0, false, true, true, false, false, false, false},
        {1, 1, true, true, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.undo << " " << c.redo << " " << c.editing << " " << c.collapsed);
        // A new control for each row, since the expanded and collapsed states would otherwise
        // carry over from the row before.
        auto fresh = PopOutUndoRedoButton::make({100, 200, 60, 60});
        ground->addSubview(fresh);
        fresh->awakeFromNib();
        fresh->positionUndoRedo(0);
        // A broadcast that spares nobody puts the control into its collapsed state. It has to come
        // before the counts are set, because those could expand it.
        if (c.collapsed) NavMainView::hideAllPanelsExcept(nullptr);
        state().setEditMode(c.editing ? PageEditState::kEditModeEditing : PageEditState::kEditModeNone);
        state().setUndoCount(c.undo);
        state().setRedoCount(c.redo);
        fresh->updateUndoStatus(false);
        EXPECT_EQ(fresh->undoButton()->isEnabled(), c.undoEnabled);
        EXPECT_EQ(fresh->redoButton()->isEnabled(), c.redoEnabled);
        EXPECT_EQ(!fresh->expandButton()->isHidden(), c.expandShown);
        EXPECT_EQ(fresh->undoButton()->isHidden(), c.undoHidden);
        EXPECT_EQ(fresh->isExpanded(), c.expanded);
        EXPECT_EQ(fresh->frame().width(), c.expanded ? 120 : 60);
        // An expanded control has a fold pending, which must not run on into the next row.
        fresh->cancelTimers();
        fresh->removeFromSuperview();
        state().setEditMode(PageEditState::kEditModeNone);
    }
}

TEST_F(PopOutUndoRedoTest, AnUndoExpandsAndFoldsFiveSecondsAfterTheLastChange) {
    strokes(2);
    control->updateUndoStatus(false);
    tap(*control->undoButton());
    EXPECT_EQ(state().undoCount(), 1);
    EXPECT_TRUE(control->isExpanded());
    // Expanding also starts the five-second timer that will fold the control again.
    EXPECT_EQ(control->pendingAction(), PopOutUndoRedoButton::kCollapseButtons);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back().exclude, "UndoRedo");
    // The control's own broadcast leaves it open.
    EXPECT_FALSE(control->collapsed());
    // Checked on both sides of the deadline: open after 4.8 seconds, folded after 5.1.
    host.step(4.8);
    EXPECT_TRUE(control->isExpanded());
    host.step(0.3);
    EXPECT_FALSE(control->isExpanded());
    EXPECT_TRUE(control->collapsed());
    // Still something to redo: the expand button stands in the undo button's place until tapped.
    EXPECT_FALSE(control->expandButton()->isHidden());
    EXPECT_TRUE(control->undoButton()->isHidden());
    tap(*control->expandButton());
    EXPECT_TRUE(control->isExpanded());
    EXPECT_FALSE(control->collapsed());
    EXPECT_TRUE(control->expandButton()->isHidden());
}

TEST_F(PopOutUndoRedoTest, UsingUpTheLastRedoFoldsHalfASecondLater) {
    oneRedoStep();
    ASSERT_TRUE(control->isExpanded());
    tap(*control->redoButton());
    EXPECT_EQ(state().redoCount(), 0);
    EXPECT_FALSE(control->redoButton()->isEnabled());
    EXPECT_TRUE(control->isExpanded());
    // The redo button is disabled at once, but the fold waits: the pending action changes from the
    // five-second collapse to the short update, so the button doesn't vanish under the finger.
    EXPECT_EQ(control->pendingAction(), PopOutUndoRedoButton::kUpdateButtonsNow);
    host.step(0.4);
    EXPECT_TRUE(control->isExpanded());
    // 0.55 seconds in all, just past the half second.
    host.step(0.15);
    EXPECT_FALSE(control->isExpanded());
    // The delayed update starts the five-second timer anew, even though the control is already
    // folded.
    EXPECT_EQ(control->pendingAction(), PopOutUndoRedoButton::kCollapseButtons);
}

TEST_F(PopOutUndoRedoTest, AnEditFoldsAfterHalfASecondUnlessImmediate) {
    oneRedoStep();
    state().setEditMode(PageEditState::kEditModeEditing);
    // With animation the redo button is disabled immediately while the fold is put off by half a
    // second.
    control->updateUndoStatus(true);
    EXPECT_FALSE(control->redoButton()->isEnabled());
    EXPECT_TRUE(control->isExpanded());
    host.step(0.55);
    EXPECT_FALSE(control->isExpanded());

    // Closing the edit makes redo available again, and the control expands: the fold caused by the
    // edit did not mark it as collapsed.
    state().setEditMode(PageEditState::kEditModeNone);
    control->updateUndoStatus(false);
    ASSERT_TRUE(control->isExpanded());
    state().setEditMode(PageEditState::kEditModeEditing);
    // The clock is not stepped before the check, so the fold has to happen within this call.
    control->updateButtonsImmediate(true, true);
    EXPECT_FALSE(control->isExpanded());
}

TEST_F(PopOutUndoRedoTest, UpdateWithoutAnimationCancelsAPendingFold) {
    oneRedoStep();
    // Redoes the last step through the command rather than the button; the control reacts to the
    // counts, so the short update is pending all the same.
    RedoDrawingCommand::perform();
    ASSERT_EQ(control->pendingAction(), PopOutUndoRedoButton::kUpdateButtonsNow);
    // Without animation the update is immediate: it folds now and leaves only the five-second timer.
    control->updateUndoStatus(false);
    EXPECT_FALSE(control->isExpanded());
    EXPECT_EQ(control->pendingAction(), PopOutUndoRedoButton::kCollapseButtons);
}

TEST_F(PopOutUndoRedoTest, BroadcastFoldsAtOnceUnlessItSparesTheControl) {
    oneRedoStep();
    ASSERT_TRUE(control->isExpanded());
    NavMainView::hideAllPanelsExcept(NavNotification::kUndoRedo);
    EXPECT_TRUE(control->isExpanded());
    EXPECT_FALSE(control->collapsed());
    // Another control's name does not spare this one. It folds without a clock step and keeps the
    // expand button, because there is still a step to redo.
    NavMainView::hideAllPanelsExcept(NavNotification::kPanMove);
    EXPECT_FALSE(control->isExpanded());
    EXPECT_TRUE(control->collapsed());
    EXPECT_FALSE(control->expandButton()->isHidden());
}

TEST_F(PopOutUndoRedoTest, ATouchOnTheControlItselfRestartsTheFoldTimer) {
    oneRedoStep();
    ASSERT_EQ(control->pendingAction(), PopOutUndoRedoButton::kCollapseButtons);
    host.step(4.0);
    // The margin above the buttons is the control's own area.
    auto touch = host.touchDown(window, control->convertPointToView({30, 0.5}, nullptr));
    host.touchUp(touch);
    // Eight seconds after expanding, well past the original deadline but four after the touch. The
    // 1.1 seconds that follow pass the new one.
    host.step(4.0);
    EXPECT_TRUE(control->isExpanded());
    host.step(1.1);
    EXPECT_FALSE(control->isExpanded());
}

TEST_F(PopOutUndoRedoTest, RightHandControlGrowsTowardsTheDrawing) {
    control->positionUndoRedo(1);
    oneRedoStep();
    ASSERT_TRUE(control->isExpanded());
    // Growing from 60 to 120 wide keeps the right edge at 160, so the origin moves from 100 to 40.
    // The undo button's offset of 60 puts it at 100 again: it stays where it was on screen and the
    // room for redo opens on its left.
    EXPECT_EQ(control->frame(), cg::Rect(40, 200, 120, 60));
    EXPECT_EQ(control->undoButton()->frame().origin.x, 60);
    EXPECT_EQ(control->clippingView()->frame().origin.x, 0);
    control->collapseButtons();
    EXPECT_EQ(control->frame(), cg::Rect(100, 200, 60, 60));
    EXPECT_EQ(control->undoButton()->frame().origin.x, 0);
    EXPECT_EQ(control->clippingView()->frame().origin.x, -60);
    EXPECT_EQ(control->redoButton()->frame().origin.x, 60);
}

TEST_F(PopOutUndoRedoTest, CancelTimersStopsAPendingFold) {
    oneRedoStep();
    control->cancelTimers();
    // Longer than the five-second timer, which would have folded the control by now.
    host.step(6);
    EXPECT_TRUE(control->isExpanded());
}

class SplitUndoRedoTest : public ToolbarTest {
protected:
    // Called by each test instead of a SetUp because the side varies. The layout is set before the
    // control is made and positioned.
    void make(int side) {
        setLayout(false, side == 0);
        control = SplitUndoRedoButton::make({10, 200, 44, 44});
        ground->addSubview(control);
        control->awakeFromNib();
        control->positionUndoRedo(side);
        control->updateUndoStatus(false);
    }
    void TearDown() override {
        // The control is null if a test ended before calling make.
        if (control) control->cancelTimers();
        control.reset();
        ToolbarTest::TearDown();
    }
    // The badge is hidden by sliding it out of its clip view, so its x position tells whether it
    // shows.
    double badgeX() const { return control->badge()->frame().origin.x; }

    std::shared_ptr<SplitUndoRedoButton> control;
};

TEST_F(SplitUndoRedoTest, ThreeUndosShowTheLastCountUntilTwoSecondsAfterTheThird) {
    make(0);
    // One more than the three undos, so that both buttons are still enabled at the end.
    strokes(4);
    const double hidden = badgeX();
    // Just past the clip view's left edge: a badge as wide as its offset shows nothing.
    EXPECT_EQ(hidden, -control->badge()->frame().width());
    for (int i = 1; i <= 3; ++i) {
        tap(*control->undoButton());
        EXPECT_EQ(control->redoCount()->text(), std::to_string(i));
        EXPECT_EQ(badgeX(), SplitUndoRedoButton::kBadgeLeftX);
        // The second after the third undo counts as well, so the checks below fall 1.9 and 2.1
        // seconds after it. Had the timer not been restarted by each undo, the badge would be gone
        // by the first of them.
        host.step(1.0);
    }
    host.step(0.9);
    EXPECT_EQ(badgeX(), SplitUndoRedoButton::kBadgeLeftX);
    host.step(0.2);
    EXPECT_EQ(badgeX(), hidden);
    EXPECT_TRUE(control->undoButton()->isEnabled());
    EXPECT_TRUE(control->redoButton()->isEnabled());
}

TEST_F(SplitUndoRedoTest, RedoStaysEnabledDuringAnEdit) {
    make(0);
    strokes(1);
    // Undoing the single stroke leaves 0 to undo and 1 to redo, so the undo button has nothing to
    // act on. Redo stays enabled here, whereas the pop-out form disables it during an edit.
    UndoDrawingCommand::perform();
    state().setEditMode(PageEditState::kEditModeEditing);
    control->updateUndoStatus(true);
    EXPECT_TRUE(control->redoButton()->isEnabled());
    EXPECT_FALSE(control->undoButton()->isEnabled());
    // The command refuses while the edit is open.
    tap(*control->redoButton());
    EXPECT_EQ(state().redoCount(), 1);
    state().setEditMode(PageEditState::kEditModeNone);
}

TEST_F(SplitUndoRedoTest, RightHandBadgeSlidesFromTheClipViewsFarEdgeAndABroadcastHidesIt) {
    make(1);
    strokes(2);
    const double clipWidth = control->redoCountClipView()->frame().width();
    // On the right-hand side the clip view lies to the left of the control, and the hidden badge
    // waits past its right edge, next to the buttons.
    EXPECT_EQ(control->redoCountClipView()->frame().origin.x, -clipWidth);
    EXPECT_EQ(badgeX(), clipWidth);
    tap(*control->undoButton());
    EXPECT_EQ(badgeX(), SplitUndoRedoButton::kBadgeRightX);
    NavMainView::hideAllPanelsExcept(NavNotification::kUndoRedo);
    EXPECT_EQ(badgeX(), SplitUndoRedoButton::kBadgeRightX);
    // Sparing nobody hides the badge at once, without waiting for its two seconds.
    NavMainView::hideAllPanelsExcept(nullptr);
    EXPECT_EQ(badgeX(), clipWidth);
}

}  // namespace
