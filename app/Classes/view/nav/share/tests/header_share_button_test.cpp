/*
 * Drives the header's share button with taps and simulated time, and checks where the dialog
 * lands, what closes it and how an open share sheet holds back full screen. Each test builds its
 * header first, then steps the host after an action so that delayed work can finish before the
 * expectations are read.
 */
#include <gtest/gtest.h>

#include "app/Classes/view/nav/header/tests/header_fixture.h"
#include "app/Classes/view/nav/nav_main_view.h"
#include "app/Classes/view/nav/share/nav_share_dialog.h"
#include "framework/Classes/uikit/kpx_activity_blocker.h"

namespace header_testing {
namespace {

class HeaderShareButtonTest : public HeaderTest {
protected:
    void TearDown() override {
        // The popover is reached through the header's dialog, so it has to go while the header
        // still exists. Each link is tested first because a test may end before a dialog or a
        // sheet was made.
        if (header && header->shareDialog() && header->shareDialog()->sheet()->sharePopover())
            header->shareDialog()->sheet()->sharePopover()->dismissPopoverAnimated(false);
        KPXActivityBlocker::hide();
        host->step(1);
        HeaderTest::TearDown();
    }
    std::shared_ptr<NavShareDialogView> dialogView() {
        return header->shareDialog() ? header->shareDialog()->view() : nullptr;
    }
};

TEST_F(HeaderShareButtonTest, ATapOnTheShareButtonDropsTheDialogUnderTheBar) {
    makeHeader();
    tap(*header->shareButton());
    host->step(0.5);
    auto dialog = dialogView();
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->isHidden());
    EXPECT_TRUE(header->shareButton()->isSelected());
    EXPECT_EQ(dialog->superview(), header);
    EXPECT_EQ(dialog->frame().minY(), header->headerToolbar()->frame().height());
    // Under the share button, inside the header.
    const cg::Rect button = header->shareButton()->convertRectToView(header->shareButton()->bounds(), header.get());
    EXPECT_LE(dialog->frame().minX(), button.midX());
    EXPECT_GE(dialog->frame().maxX(), button.midX());
    EXPECT_LE(dialog->frame().maxX(), header->bounds().width());
    // Its buttons take touches through the header.
    tap(*dialog->shareOpenInButton());
    EXPECT_TRUE(KPXActivityBlocker::isShowing());
    host->step(0.5);
    EXPECT_TRUE(dialog->isHidden());
    EXPECT_TRUE(header->sharePopoverShowing());
    // The full-screen button waits while the sheet is up.
    header->didTapFullScreenButton();
    // The same call is counted once the sheet is cancelled below, which proves that this zero
    // comes from the open sheet.
    EXPECT_EQ(delegate->count("fullScreen"), 0);
    auto sheet = header->shareDialog()->sheet()->sheet();
    ASSERT_TRUE(sheet);
    sheet->cancel();
    host->step(0.5);
    EXPECT_FALSE(header->sharePopoverShowing());
    header->didTapFullScreenButton();
    EXPECT_EQ(delegate->count("fullScreen"), 1);
}

TEST_F(HeaderShareButtonTest, TheShareButtonWaitsForTheBarAndAnotherPanelClosesTheDialog) {
    makeHeader();
    header->showSketchHeaderViewAnimatedDelay(NavSketchHeaderView::kModeFullScreen, false, 0);
    header->didTapShareButton();
    host->step(0.5);
    // A dialog that was never made and one that is made but hidden both count as not shown.
    EXPECT_FALSE(dialogView() && !dialogView()->isHidden());
    header->showSketchHeaderViewAnimatedDelay(NavSketchHeaderView::kModeShown, false, 0);
    tap(*header->shareButton());
    host->step(0.5);
    ASSERT_TRUE(dialogView());
    EXPECT_FALSE(dialogView()->isHidden());
    // The stylus panel is the one spared here, so the share dialog is among those that must close.
    NavMainView::hideAllPanelsExcept(NavNotification::kStylusPanel);
    host->step(0.5);
    EXPECT_TRUE(dialogView()->isHidden());
    EXPECT_FALSE(header->shareButton()->isSelected());
}

}  // namespace
}  // namespace header_testing
