#include <algorithm>
#include <filesystem>

#include "app/Classes/view/nav/nav_main_view.h"
#include "app/Classes/view/nav/share/tests/share_header_fixture.h"
#include "platform/graphics/image.h"
#include "platform/uikit/photo_library.h"

namespace share_testing {
namespace {

class ShareDialogTest : public ShareHeaderTest {
protected:
    void SetUp() override {
        ShareHeaderTest::SetUp();
        makeDialog();
    }
    void TearDown() override {
        dialog.reset();
        ShareHeaderTest::TearDown();
    }
    void makeDialog() {
        // The earlier dialog's view leaves the header first, so a second call never leaves two
        // dialog views there.
        if (dialog) dialog->view()->removeFromSuperview();
        dialog = NavShareDialog::make(header);
        // The header's share button, as the header wires it.
        header->button->removeFromSuperview();
        // A new button at the same frame carries no actions. Reusing the old one would add a
        // second handler beside the one bound to the earlier dialog.
        header->button = std::make_shared<ui::Button>(header->button->frame());
        header->bar->addSubview(header->button);
        header->button->addAction(
            [weak = std::weak_ptr<NavShareDialog>(dialog)](ui::Control&) {
                if (auto d = weak.lock()) d->didTapShareButton();
            },
            ui::ControlEventTouchUpInside);
    }
    NavShareDialogView& view() { return *dialog->view(); }
    std::shared_ptr<KPXConfirmationPanel> panel() {
        return KPXConfirmationPanel::panelInViewWithId(*header->header, NavShareDialog::emailSettingsPanelId());
    }
    // Opens the dialog with the share button and lets it arrive.
    void openDialog() {
        tapControl(header->button);
        host.step(0.5);
        ASSERT_TRUE(dialog->isDialogShowing());
    }
    // The resting state after a close: hidden, a full dialog height above the header's top, with
    // the button unselected. Alpha must be back at 1 because closing by a fade takes it to 0.
    void expectParked() {
        EXPECT_TRUE(view().isHidden());
        EXPECT_EQ(view().frame().origin.y, -NavShareDialogView::kHeight);
        EXPECT_EQ(view().alpha(), 1);
        EXPECT_FALSE(header->button->isSelected());
    }

    std::shared_ptr<NavShareDialog> dialog;
};

TEST_F(ShareDialogTest, TextsFollowTheSystemVersion) {
    // The value 0 is what the base fixture's teardown sets, and it must give the same texts as 6.
    // Only 5 gets the album wording.
    struct Case {
        int osMajor;
        std::string message, share;
    } cases[] = {
        {0, "Send Dorvo as an email attachment or share it to another app.", "Share"},
        {6, "Send Dorvo as an email attachment or share it to another app.", "Share"},
        {5, "Send Dorvo as an email attachment or save to your album.", "Save to Album"},
    };
    for (const auto& c : cases) {
        kpx::SetCurrentOSMajorVersionForTesting(c.osMajor);
        makeDialog();
        EXPECT_EQ(view().shareDialogMessageLabel()->text(), c.message) << c.osMajor;
        EXPECT_EQ(view().shareOpenInButtonLabel()->text(), c.share) << c.osMajor;
        EXPECT_EQ(view().emailButtonLabel()->text(), "Email");
        EXPECT_EQ(view().sendToVNButtonLabel()->text(), "Send to Vectrane");
        expectParked();
        // It lies beneath the bar it drops from.
        const auto& subviews = header->header->subviews();
        // A lower index lies further back. A view that isn't in the list gives the end position,
        // which is not less than the bar's, so a missing dialog fails the check as well.
        auto at = [&](const ui::View* v) {
            return std::find_if(subviews.begin(), subviews.end(), [v](const auto& s) { return s.get() == v; });
        };
        EXPECT_LT(at(&view()), at(header->bar.get()));
    }
}

TEST_F(ShareDialogTest, TheShareButtonTogglesTheDialogUnderTheBar) {
    tapControl(header->button);
    // Visibility and selection change with the tap itself, while the position is read only after
    // the host has stepped; 44 is the bar's height.
    EXPECT_FALSE(view().isHidden());
    EXPECT_TRUE(header->button->isSelected());
    host.step(0.5);
    EXPECT_EQ(view().frame().origin.y, 44);
    EXPECT_EQ(header->commits, 1);
    tapControl(header->button);
    EXPECT_FALSE(header->button->isSelected());
    host.step(0.5);
    expectParked();
}

TEST_F(ShareDialogTest, TheShareButtonIsGatedByAnimationTitleAndVisibility) {
    // The commit counts pin the order of the checks. An animation stops the tap before the title
    // is committed (0), a refused name stops it at the commit (1), and a hidden bar is noticed
    // only after the commit (1).
    struct Case {
        const char* what;
        bool animating, commitAccepted, visible;
        int commits;
    } cases[] = {
        {"animating", true, true, true, 0},
        {"name refused", false, false, true, 1},
        {"bar hidden", false, true, false, 1},
    };
    for (const auto& c : cases) {
        header->animating = c.animating;
        header->commitAccepted = c.commitAccepted;
        header->visible = c.visible;
        header->commits = 0;
        dialog->didTapShareButton();
        host.step(0.5);
        EXPECT_FALSE(dialog->isDialogShowing()) << c.what;
        EXPECT_EQ(header->commits, c.commits) << c.what;
    }
}

TEST_F(ShareDialogTest, AHideAllClosesTheDialogUnlessItSparesThePanel) {
    struct Case {
        const char* name;  // null: no "Exclude"
        bool staysOpen;
    } cases[] = {{"SharePanel", true}, {"DrawingTools", false}, {"StylusPanel", false}, {nullptr, false}};
    for (const auto& c : cases) {
        // The case that spares the panel leaves the dialog open, and another tap on the button
        // would close it, so it is opened only when needed.
        if (!dialog->isDialogShowing()) openDialog();
        if (c.name)
            NavMainView::hideAllPanelsExcept(c.name);
        else
            NavMainView::hideAllPanelsExcept(nullptr);
        host.step(0.5);
        EXPECT_EQ(dialog->isDialogShowing(), c.staysOpen) << (c.name ? c.name : "none");
        if (!c.staysOpen) expectParked();
    }
}

TEST_F(ShareDialogTest, OnThePhoneTheDialogIsCentredInTheHeader) {
    kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPhone);
    header->header->setFrame({0, 0, 320, 300});
    header->bar->setFrame({0, 0, 320, 44});
    header->button->setFrame({270, 0, 44, 44});
    openDialog();
    // Half of the 320-point header is 160. Centring on the button would give 270 + 22 = 292
    // instead.
    EXPECT_EQ(view().frame().midX(), 160);
}

TEST_F(ShareDialogTest, WithoutMailTheSettingsPanelOffersTheMailSetUp) {
    ui::MailComposeViewController::setCanSendMailForTesting(false);
    // The three ways out of the panel must leave the same state behind, since each pass opens the
    // dialog again from where the last one ended.
    for (const char* choice : {"Configure", "Cancel", "close"}) {
        openDialog();
        tapControl(view().emailButton());
        // The dialog went at once.
        EXPECT_TRUE(view().isHidden()) << choice;
        host.step(0.5);
        auto p = panel();
        ASSERT_TRUE(p) << choice;
        EXPECT_TRUE(dialog->emailSettingsPanelIsShowing());
        // The button stays selected although the dialog is hidden, because the settings panel now
        // stands in its place.
        EXPECT_TRUE(header->button->isSelected());
        EXPECT_EQ(p->headerLabel.lock()->text(), "No Email Account");
        EXPECT_EQ(p->infoLabel.lock()->text(), "Touch configure to set up an email\naccount now.");
        EXPECT_EQ(p->button1Label.lock()->text(), "Cancel");
        EXPECT_EQ(p->button2Label.lock()->text(), "Configure");
        EXPECT_FALSE(KPXActivityBlocker::isShowing());
        const std::string c = choice;
        tapControl(c == "Configure" ? p->button2.lock() : c == "Cancel" ? p->button1.lock() : p->closeButton.lock());
        host.step(0.5);
        EXPECT_FALSE(panel()) << choice;
        EXPECT_FALSE(dialog->emailSettingsPanelIsShowing());
        EXPECT_FALSE(header->button->isSelected());
        // Only Configure opens a URL. The list is cleared after each pass so that the next one is
        // judged by its own taps.
        EXPECT_EQ(openedURLs, c == "Configure" ? std::vector<std::string>{"mailto:"} : std::vector<std::string>{});
        openedURLs.clear();
    }
    EXPECT_EQ(header->delegate->mails, 0);
}

TEST_F(ShareDialogTest, TheShareButtonSwapsTheSettingsPanelForTheDialog) {
    ui::MailComposeViewController::setCanSendMailForTesting(false);
    openDialog();
    tapControl(view().emailButton());
    host.step(0.5);
    ASSERT_TRUE(panel());
    // With the panel up, the button's tap opens the dialog in place of the panel, so the button
    // ends selected and not toggled off.
    tapControl(header->button);
    host.step(0.5);
    EXPECT_FALSE(panel());
    EXPECT_FALSE(dialog->emailSettingsPanelIsShowing());
    EXPECT_TRUE(dialog->isDialogShowing());
    EXPECT_TRUE(header->button->isSelected());
}

TEST_F(ShareDialogTest, ANewLayoutReshowsThePanelPlacedForTheNewWidth) {
    ui::MailComposeViewController::setCanSendMailForTesting(false);
    dialog->showEmailSettingsConfirmationPanel(false);
    auto first = panel();
    ASSERT_TRUE(first);
    // The width is read from the panel, so the expected offset depends only on the parent's width.
    // For a panel 300 wide it would be 1024 - 300 + 5 = 729 before the change and 768 - 300 + 5 =
    // 473 after it.
    const double width = first->frame().size.width;
    EXPECT_EQ(first->panelOffset(), (cg::Point{1024 - width + 5, 16}));
    // The dialog asks the header for the parent's bounds separately from its view, so both are
    // changed before the layout call.
    header->parentBounds = {0, 0, 768, 1024};
    header->header->setFrame({0, 0, 768, 300});
    dialog->headerDidLayout();
    auto second = panel();
    ASSERT_TRUE(second);
    // Layout replaces the panel and doesn't move the old one. Holding the first panel here keeps
    // its address from being reused, so the inequality does mean another object.
    EXPECT_NE(second, first);
    EXPECT_EQ(second->panelOffset(), (cg::Point{768 - width + 5, 16}));
    EXPECT_TRUE(dialog->emailSettingsPanelIsShowing());
    EXPECT_TRUE(header->button->isSelected());
    // Without a panel, a layout shows none.
    dialog->hideConfirmationPanel(false);
    dialog->headerDidLayout();
    host.step(0.5);
    EXPECT_FALSE(panel());
}

TEST_F(ShareDialogTest, OnThePhoneThePanelSitsAtTheLeft) {
    kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPhone);
    dialog->showEmailSettingsConfirmationPanel(false);
    ASSERT_TRUE(panel());
    EXPECT_EQ(panel()->panelOffset(), (cg::Point{0, 16}));
}

TEST_F(ShareDialogTest, WithMailTheBlockerGoesUpAndTheScreenComposesOnTheNextTurn) {
    openDialog();
    tapControl(view().emailButton());
    // The blocker is up as soon as the tap returns, while the delegate is asked for the mail
    // screen only when the host steps.
    EXPECT_TRUE(KPXActivityBlocker::isShowing());
    EXPECT_EQ(header->delegate->mails, 0);
    EXPECT_TRUE(view().isHidden());
    host.step(0.1);
    EXPECT_EQ(header->delegate->mails, 1);
    EXPECT_FALSE(panel());
}

TEST_F(ShareDialogTest, TheDialogsShareButtonFadesOnNewSystemsAndSlidesBefore) {
    for (int osMajor : {7, 6}) {
        kpx::SetCurrentOSMajorVersionForTesting(osMajor);
        openDialog();
        tapControl(view().shareOpenInButton());
        EXPECT_TRUE(KPXActivityBlocker::isShowing()) << osMajor;
        EXPECT_FALSE(header->button->isSelected());
        // Read before any step, these are the values the close is heading for. Version 7 fades, so
        // alpha is 0 and the dialog stays at 44; version 6 slides, so alpha stays 1 and the origin
        // is already above the header.
        if (osMajor == 7) {
            EXPECT_EQ(view().alpha(), 0);
            EXPECT_EQ(view().frame().origin.y, 44);
        } else {
            EXPECT_EQ(view().alpha(), 1);
            EXPECT_EQ(view().frame().origin.y, -NavShareDialogView::kHeight);
        }
        // The sheet comes on the next turn, and the blocker goes.
        EXPECT_FALSE(dialog->sharePopoverShowing());
        host.step(0.5);
        expectParked();
        EXPECT_TRUE(dialog->sharePopoverShowing()) << osMajor;
        EXPECT_FALSE(KPXActivityBlocker::isShowing());
        // Ends this sheet before the next pass, which opens the dialog again under the other
        // version.
        dialog->sheet()->sharePopover()->dismissPopoverAnimated(false);
        dialog->sheet()->sheetDidFinish("", false);
    }
}

TEST_F(ShareDialogTest, BeforeSixTheDialogSavesThePageToTheAlbumWithoutABlocker) {
    kpx::SetCurrentOSMajorVersionForTesting(5);
    makeDialog();
    // The fractions are dropped before doubling: 300.7 becomes 300 and then 600, 200.2 becomes 200
    // and then 400. Doubling first would give 601 for the width.
    header->parentBounds = {0, 0, 300.7, 200.2};
    openDialog();
    tapControl(view().shareOpenInButton());
    EXPECT_FALSE(KPXActivityBlocker::isShowing());
    EXPECT_TRUE(dialog->shareDialogResponder());
    host.step(0.5);
    EXPECT_FALSE(dialog->sharePopoverShowing());
    const auto pictures = ui::picturesInFolder(ui::savedPhotosAlbumDirectory());
    ASSERT_EQ(pictures.size(), 1u);
    auto picture = cg::Image::fromFile(pictures[0]);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), 600u);
    EXPECT_EQ(picture->height(), 400u);
    EXPECT_TRUE(alerts->errors.empty());
    expectParked();
}

TEST_F(ShareDialogTest, TheDialogsButtonsDoNothingWhileTheBarAnimatesButTheDialogStillCloses) {
    openDialog();
    // Set only after the dialog is open, because the same flag would have stopped it from opening.
    header->animating = true;
    tapControl(view().shareOpenInButton());
    host.step(0.5);
    EXPECT_FALSE(KPXActivityBlocker::isShowing());
    EXPECT_FALSE(dialog->sharePopoverShowing());
    expectParked();
}

}  // namespace
}  // namespace share_testing
