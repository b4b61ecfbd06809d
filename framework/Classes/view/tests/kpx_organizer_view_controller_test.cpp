/*
 * Checks the organizer's view controller itself: its answers without a data mediator, the launch
 * image that holds back the first prompts, the choice of that image by size, and its visibility
 * and opt-in state. Making a controller the root of a window gives it a working organizer view.
 * Timed behaviour moves on when the host is stepped, so the step lengths are part of what is
 * tested.
 */
#include "framework/Classes/view/tests/organizer_test_fixture.h"

namespace kpx::testing {
namespace {

using OrganizerController = OrganizerTest;

TEST_F(OrganizerController, WithoutAMediatorTheGridIsEmptyAndActionsFinishAtOnce) {
    window = host.makeWindow();
    auto c = KPXOrganizerViewController::make();
    ui::setRootViewController(window, c);
    auto v = c->organizerView();
    ASSERT_TRUE(v);
    EXPECT_EQ(v->organizerController(), c);
    v->notifyItemsDidChange();
    host.step(0.1);
    EXPECT_TRUE(v->gridView()->tileContainerView()->subviews().empty());
    // With no mediator to ask, the controller falls back on plain answers: no folder name, no
    // share options, no selecting or renaming and no custom settings view.
    EXPECT_FALSE(c->folderName());
    EXPECT_FALSE(c->showEmptyFolderMessage());
    EXPECT_FALSE(c->isMultipleOptionsAvailableForSharing(1));
    EXPECT_TRUE(c->getOptionsListForSharing(1).empty());
    auto tile = KPXOrganizerViewTile::make();
    EXPECT_FALSE(c->allowSelection(*tile));
    EXPECT_FALSE(c->allowRenaming(*tile));
    EXPECT_EQ(c->thumbnailContentMode(), 0);
    EXPECT_TRUE(c->scaleSmallThumbs());
    EXPECT_FALSE(c->shouldAutoShowSettings());
    EXPECT_FALSE(c->getCustomSettingsView(320));

    // Pairs the handler that enters a mode with the one that confirms it, so that one loop covers
    // all three modes.
    const struct {
        void (KPXOrganizerView::*enter)(const ns::Variant&);
        void (KPXOrganizerView::*confirm)(const ns::Variant&);
    } actions[] = {
        {&KPXOrganizerView::deleteButtonClick, &KPXOrganizerView::confirmDeleteButtonClick},
        {&KPXOrganizerView::duplicateButtonClick, &KPXOrganizerView::confirmDuplicateButtonClick},
        {&KPXOrganizerView::saveButtonClick, &KPXOrganizerView::confirmSaveButtonClick},
    };
    for (const auto& a : actions) {
        ((*v).*a.enter)({});
        EXPECT_TRUE(c->isInModalState());
        ((*v).*a.confirm)({});
        // Nobody is there to do the work or report its end, so the controller must finish the
        // action itself, or the modal state and the blocker would remain. The host has to run
        // because a confirmed delete is passed on in a later pass.
        host.runUntilIdle();
        EXPECT_FALSE(c->isInModalState());
        EXPECT_FALSE(KPXActivityBlocker::isShowing());
    }
    for (std::int32_t type : {1, 2}) {
        v->sharePanelButtonClicked(type);
        v->confirmShareButtonClick({});
        host.runUntilIdle();
        EXPECT_FALSE(c->isInModalState()) << type;
        EXPECT_FALSE(KPXActivityBlocker::isShowing());
    }
}

struct SplashStrings : TestHostStrings {
    bool organizerViewSplashScreenLaunchAnimation() const override { return true; }
};

// Being asked about the tracking question is the sign that the prompts were tried. Answering false
// keeps the alert itself from showing.
struct PromptCounter : KPXOrganizerViewController {
    int prompts = 0;
    bool shouldAutoShowTrackingOptIn() override {
        ++prompts;
        return false;
    }
};

TEST_F(OrganizerController, PromptsComeAfterTheLaunchImageSlidesAway) {
    kpx::RegisterHostStrings(std::make_shared<SplashStrings>());
    window = host.makeWindow();
    auto c = std::make_shared<PromptCounter>();
    EXPECT_TRUE(c->displaySplashScreenAnimation());
    ui::setRootViewController(window, c);
    auto splash = c->splashScreen();
    ASSERT_TRUE(splash);
    EXPECT_EQ(splash->superview(), c->organizerView());
    // Becoming active asks for the prompts, but they have to wait until the launch image is gone.
    c->handleDidBecomeActive();
    EXPECT_EQ(c->prompts, 0) << "nothing while the launch image waits";
    // The image still stands at 0.2 seconds. At 0.3 the quarter second is over and the frame
    // already holds its final place, one window width to the left, while the slide runs. By 0.9
    // the image is removed and the prompts have been tried once.
    host.step(0.2);
    EXPECT_EQ(splash->frame().minX(), 0);
    host.step(0.1);
    EXPECT_EQ(splash->frame().minX(), -window->bounds().width()) << "sliding after a quarter second";
    EXPECT_EQ(c->prompts, 0);
    host.step(0.6);
    EXPECT_FALSE(c->splashScreen());
    EXPECT_FALSE(splash->superview());
    EXPECT_EQ(c->prompts, 1) << "the prompts follow the slide";
}

TEST_F(OrganizerController, LaunchImageNames) {
    kpx::UIDeviceSetUserInterfaceIdiom(kpx::kUserInterfaceIdiomPhone);
    // The longer side decides: 320 by 568 and 568 by 320 give the same image in both orientations,
    // while a longer side of 480 gives the plain one.
    EXPECT_EQ(KPXOrganizerViewController::launchImageNameForFrame({0, 0, 320, 568}), "Default-568h.png");
    EXPECT_EQ(KPXOrganizerViewController::launchImageNameForFrame({0, 0, 568, 320}), "Default-568h.png");
    EXPECT_EQ(KPXOrganizerViewController::launchImageNameForFrame({0, 0, 320, 480}), "Default.png");
}

TEST_F(OrganizerController, VisibleAndTheOptInAnswer) {
    open({1024, 768}, kpx::kUserInterfaceIdiomPad, 0);
    controller->viewDidAppear(false);
    EXPECT_TRUE(controller->isVisible());
    // Reads the same state by key, the way an observer would, so the property and the key must
    // agree.
    EXPECT_TRUE(controller->valueForKey("visible").boolValue(false));
    EXPECT_TRUE(controller->shouldAutoShowTrackingOptIn());
    controller->setUsageTrackingOptIn(false);
    EXPECT_FALSE(controller->shouldAutoShowTrackingOptIn()) << "a NO is an answer too";
    view->settingsButtonClick({});
    ASSERT_EQ(view->organizerMode(), KPXOrganizerView::kModeSettingsMenu);
    // The menu is still open at this point; without the close it would be up again when the
    // organizer returns.
    controller->viewDidDisappear(false);
    EXPECT_FALSE(controller->isVisible());
    EXPECT_TRUE(view->settingsMenuView()->isHidden()) << "leaving closes the settings menu";
}

}  // namespace
}  // namespace kpx::testing
