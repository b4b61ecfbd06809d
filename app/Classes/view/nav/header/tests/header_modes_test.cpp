// The header's modes (shown, hidden, full screen), the full-screen strip and its buttons, and the layout.

#include "app/Classes/view/nav/header/tests/header_fixture.h"
#include "app/Classes/view/nav/nav_main_view.h"

namespace header_testing {
namespace {

using ModesTest = HeaderTest;

// The rows run in order on one header, so each starts from the mode the row before left. That is
// why mode 0 appears several times: it is entered from hidden and from full screen, with and
// without animation.
TEST_F(ModesTest, ModesTable) {
    makeHeader();
    // Hiding moves the bar up by exactly its own height, so its bottom edge comes to rest at y 0
    // and none of it stays on the screen.
    const double barHeight = header->headerToolbar()->frame().height();
    const struct {
        int mode;
        bool animated;
        double y;
        bool visible;
        bool stripShown;
    } cases[] = {
        {1, false, -barHeight, false, false}, {0, false, 0, true, false}, {2, false, -barHeight, false, true},
        {0, true, 0, true, false},            {2, true, -barHeight, false, true}, {1, true, -barHeight, false, false},
        {0, true, 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.animated ? " animated" : ""));
        // Read before the mode changes, since a sliding bar is judged against the old state. The
        // fourth row leaves full screen with animation: the strip was showing, so it must still
        // show during the slide, although the row ends with it hidden.
        const bool stripBefore = !header->fullScreenButtonContainer()->isHidden();
        header->showSketchHeaderViewAnimatedDelay(c.mode, c.animated, 0);
        // The frame holds its final position as soon as the call returns, even in the animated
        // rows, where no time has been stepped yet.
        EXPECT_EQ(header->headerToolbar()->frame().minY(), c.y);
        EXPECT_EQ(header->fullScreenAnimationInProgress(), c.animated);
        if (c.animated) {
            // Until the animation completes the visible flag and the strip keep their old state, except
            // that full screen shows its strip at once.
            EXPECT_EQ(!header->fullScreenButtonContainer()->isHidden(), c.mode == 2 || stripBefore);
            // Showing the bar is given 0.45 seconds and the other two modes 0.3. The step has to
            // reach the end of the slide, because the checks below expect the final state.
            host->step(c.mode == 0 ? 0.45 : 0.3);
        }
        EXPECT_FALSE(header->fullScreenAnimationInProgress());
        EXPECT_EQ(header->navHeaderVisible(), c.visible);
        EXPECT_EQ(!header->fullScreenButtonContainer()->isHidden(), c.stripShown);
    }
}

TEST_F(ModesTest, FullScreenAndRestoreGoThroughTheScreenAndWaitForAnimations) {
    makeHeader();
    tap(*header->fullScreenButton());
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"fullScreen"});
    ASSERT_TRUE(header->fullScreenAnimationInProgress());
    // While the bar slides neither button acts.
    header->didTapFullScreenButton();
    // The handlers are called directly, not through taps, so it is their own check of the running
    // animation that is tested and not the way touches are delivered.
    header->didTapRestoreButton();
    EXPECT_EQ(delegate->calls.size(), 1u);
    host->step(0.3);
    tap(*header->restoreButton());
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"fullScreen", "restore"}));
    // The bar is coming back, so the longer 0.45 second step is needed before the visible flag and
    // the strip take their final state.
    host->step(0.45);
    EXPECT_TRUE(header->navHeaderVisible());
    EXPECT_TRUE(header->fullScreenButtonContainer()->isHidden());

    // Not while the share sheet's popover is up.
    header->setSharePopoverShowing(true);
    // The bar is shown again and its slide is over, so the popover flag alone can hold this tap
    // back. The count stays at the 1 left by the first tap.
    tap(*header->fullScreenButton());
    EXPECT_EQ(delegate->count("fullScreen"), 1);
}

TEST_F(ModesTest, FullScreenCommitsAnOpenTitleFirstAndStopsOnADuplicate) {
    makeDocument("/Other.dorvo", 0);
    makeHeader();
    // Another document already has this name, so the commit made on the way to full screen fails.
    // The edit then stays open and the delegate is not asked for full screen.
    editTitle("Other");
    header->didTapFullScreenButton();
    EXPECT_EQ(delegate->count("fullScreen"), 0);
    EXPECT_TRUE(header->isEditingTitle());
    // The edit is still open after the refusal, so changing the field's text is enough for the
    // next attempt to commit a free name and go on.
    header->sketchTitleEdit()->setText("Wide");
    header->didTapFullScreenButton();
    EXPECT_EQ(name(), "Wide");
    EXPECT_EQ(delegate->count("fullScreen"), 1);
}

TEST_F(ModesTest, TheStripSwallowsTouchesOnlyInsideUndoAndRedo) {
    makeHeader();
    header->showSketchHeaderViewAnimatedDelay(NavSketchHeaderView::kModeFullScreen, false, 0);
    // Nothing to undo or redo: both buttons are disabled and take no touch themselves.
    ASSERT_FALSE(header->fullScreenUndoButton()->isEnabled());
    ASSERT_FALSE(header->fullScreenRedoButton()->isEnabled());
    // Takes the centre of a view into the header's own coordinates, which hitTest expects.
    auto hitAt = [&](const ui::View& v) { return header->hitTest(header->convertPointFromView(centerOf(v), nullptr), nullptr); };
    // The header answers in place of a disabled button, so the touch ends here and does not reach
    // whatever lies under the strip.
    EXPECT_EQ(hitAt(*header->fullScreenUndoButton()), header);
    EXPECT_EQ(hitAt(*header->fullScreenRedoButton()), header);
    EXPECT_EQ(hitAt(*header->restoreButton()), header->restoreButton());
    // Between the buttons the answer is null, which lets the touch go on to the views beneath.
    EXPECT_EQ(header->hitTest({500, 20}, nullptr), nullptr);
    // Below the bar the header passes everything on.
    EXPECT_EQ(header->hitTest({500, 200}, nullptr), nullptr);
}

TEST_F(ModesTest, StripUndoAndRedoFollowTheCountsAndRunTheCommands) {
    makeHeader();
    header->showSketchHeaderViewAnimatedDelay(NavSketchHeaderView::kModeFullScreen, false, 0);
    // Two strokes are needed so that one undo leaves something on both sides: the counts go from 2
    // and 0 to 1 and 1, and both buttons are enabled together.
    strokeOpenPage();
    strokeOpenPage();
    EXPECT_TRUE(header->fullScreenUndoButton()->isEnabled());
    EXPECT_FALSE(header->fullScreenRedoButton()->isEnabled());
    tap(*header->fullScreenUndoButton());
    auto state = model->sketchEditingState();
    EXPECT_EQ(state->undoCount(), 1);
    EXPECT_EQ(state->redoCount(), 1);
    EXPECT_TRUE(header->fullScreenRedoButton()->isEnabled());
    tap(*header->fullScreenRedoButton());
    EXPECT_EQ(state->undoCount(), 2);
    EXPECT_FALSE(header->fullScreenRedoButton()->isEnabled());

    // With no page open both are disabled.
    model->setSketchEditingState(nullptr);
    // The local state still has two strokes to undo, so the undo button goes off because the model
    // has no editing state, not because a count fell to zero.
    EXPECT_FALSE(header->fullScreenUndoButton()->isEnabled());
    EXPECT_FALSE(header->fullScreenRedoButton()->isEnabled());
}

TEST_F(ModesTest, LayoutTakesTheParentsWidthOnBothDevices) {
    for (bool pad : {true, false}) {
        SCOPED_TRACE(pad ? "pad" : "phone");
        // The first pass has no header yet. On the second the pad's header must leave its parent
        // before the phone's is made.
        if (header) header->removeFromSuperview();
        makeHeader(pad);
        const double w = pad ? 1024 : 320;
        EXPECT_EQ(header->frame().width(), w);
        EXPECT_EQ(header->parentBounds(), screenBounds(pad));
        const auto& strip = header->fullScreenButtonContainer();
        EXPECT_EQ(strip->frame().width(), w);
        // The restore button keeps a margin to the strip's right edge of 2 on the pad and 1 on the
        // phone. On the phone's 320 wide strip it therefore ends at 319 and, being 54 wide, starts
        // at 265.
        EXPECT_EQ(strip->frame().width() - header->restoreButton()->frame().maxX(), pad ? 2 : 1);
        if (!pad) {
            EXPECT_EQ(header->fullScreenUndoButton()->frame().minX(), 1);
            EXPECT_EQ(header->fullScreenRedoButton()->frame().minX(), 59);
            EXPECT_EQ(header->restoreButton()->frame().width(), 54);
            // The title runs from the back button to just before the share button, the field on to the
            // full-screen button.
            const double back = header->backButton()->frame().maxX();
            EXPECT_EQ(header->backButton()->frame().minX(), 0);
            EXPECT_EQ(header->sketchTitle()->frame().minX(), back);
            EXPECT_EQ(header->sketchTitle()->frame().maxX(), header->shareButton()->frame().minX() - 5);
            // The edit button lies exactly over the title, so a tap anywhere on the name reaches
            // it.
            EXPECT_EQ(header->editTitleButton()->frame(), header->sketchTitle()->frame());
            EXPECT_EQ(header->sketchTitleEdit()->frame().minX(), back);
            EXPECT_EQ(header->sketchTitleEdit()->frame().maxX(), header->fullScreenButton()->frame().minX());
        }
    }
}

TEST_F(ModesTest, TheShareButtonTakesTheStylusButtonsPlaceWhenThereIsNoStylus) {
    makeHeader();
    const bool stylusShown = !header->stylusButton()->isHidden();
    // Whether the stylus button shows at first is left open here, so the expected frame is chosen
    // from what the header did.
    EXPECT_EQ(header->shareButton()->frame(),
              stylusShown ? header->initialShareButonFrame() : header->stylusButton()->frame());
    setPreference("prefEnableNonProductionStyli", true);
    // The layout is run again by hand so that the new preference counts. The share button must
    // then go back to its first frame, whichever one it had before.
    header->positionButtons();
    EXPECT_FALSE(header->stylusButton()->isHidden());
    EXPECT_EQ(header->shareButton()->frame(), header->initialShareButonFrame());
}

}  // namespace
}  // namespace header_testing
