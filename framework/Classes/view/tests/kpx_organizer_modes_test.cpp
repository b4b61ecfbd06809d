/*
 * Takes the organizer's delete, duplicate, save and share modes from the header button through the
 * confirmation and back to browsing. Entering a mode puts up a panel that is looked up by its id;
 * confirming hands the selected items through the controller to a fake mediator, which logs the
 * call as text. Where finishActions is false the fake leaves the action open, and the test reports
 * the end through the controller. Some confirmations reach the mediator on a later pass, so the
 * host must run before the log is read.
 */
#include "framework/Classes/uikit/kpx_confirmation_panel.h"
#include "framework/Classes/uikit/kpx_confirmation_panel_with_options.h"
#include "framework/Classes/view/tests/organizer_test_fixture.h"

namespace kpx::testing {
namespace {

using OrganizerModes = OrganizerTest;

// The button is a pointer to member because the table outlives the view of a single test. The
// panel id is held as a function so that it is fetched when the test runs, not during static
// initialization.
struct SelectionCase {
    std::int32_t mode;
    std::shared_ptr<ui::Button> (KPXOrganizerView::*button)() const;
    const std::string& (*panelId)();
    const char* title;
};

// Save mode belongs to the cloud button, so its handler and its button carry different names.
const SelectionCase kSelectionModes[] = {
    {KPXOrganizerView::kModeDelete, &KPXOrganizerView::deleteButton, &KPXOrganizerView::deletePanelId,
     "organizerViewDeleteConfirmationTitle"},
    {KPXOrganizerView::kModeDuplicate, &KPXOrganizerView::duplicateButton, &KPXOrganizerView::duplicatePanelId,
     "organizerViewDuplicateConfirmationTitle"},
    {KPXOrganizerView::kModeSave, &KPXOrganizerView::cloudButton, &KPXOrganizerView::savePanelId,
     "organizerViewSaveConfirmationTitle"},
};

// Gives null once the panel is hidden, which the tests use as the sign that a mode has put its
// panel away.
std::shared_ptr<KPXConfirmationPanel> panelOf(const KPXOrganizerView& view, const std::string& id) {
    return KPXConfirmationPanel::panelInViewWithId(view, id);
}

TEST_F(OrganizerModes, EachHeaderButtonTogglesItsModeAndOnlyItsButtonStaysUsable) {
    open({1024, 768}, kpx::kUserInterfaceIdiomPad, 4);
    controller->setShowShareButton(true);
    for (const auto& c : kSelectionModes) {
        SCOPED_TRACE(c.title);
        // The view is dereferenced first because shared_ptr has no operator for pointers to
        // members.
        auto button = ((*view).*c.button)();
        press(button);
        EXPECT_EQ(view->organizerMode(), c.mode);
        EXPECT_TRUE(controller->isInModalState());
        EXPECT_TRUE(view->isShowingSelectionConfirmationDialog());
        EXPECT_TRUE(button->isSelected());
        EXPECT_TRUE(button->isEnabled());
        auto panel = panelOf(*view, c.panelId());
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->headerLabel.lock()->text(), c.title);
        for (const auto& other : {view->deleteButton(), view->duplicateButton(), view->cloudButton(),
                                  view->shareButton(), view->settingsButton(), view->footerNewItemButton(),
                                  view->footerItemCameraButton()}) {
            // The mode's own button must stay enabled, since pressing it again is a way out of the
            // mode.
            if (other != button) {
                EXPECT_FALSE(other->isEnabled());
            }
        }
        // The other header buttons refuse to start their modes.
        if (c.mode != KPXOrganizerView::kModeDelete) view->deleteButtonClick({});
        // Handlers are called directly because a disabled button would swallow a tap and hide
        // whether the handler itself refuses. The active mode's own handler is skipped, as it
        // would end the mode.
        if (c.mode != KPXOrganizerView::kModeDuplicate) view->duplicateButtonClick({});
        if (c.mode != KPXOrganizerView::kModeSave) view->saveButtonClick({});
        view->shareButtonClick({});
        view->settingsButtonClick({});
        EXPECT_EQ(view->organizerMode(), c.mode);
        press(button);
        EXPECT_EQ(view->organizerMode(), KPXOrganizerView::kModeBrowsing);
        EXPECT_FALSE(button->isSelected());
        EXPECT_FALSE(panelOf(*view, c.panelId()));
        for (const auto& any : {view->deleteButton(), view->duplicateButton(), view->cloudButton(), view->shareButton(),
                                view->settingsButton(), view->footerNewItemButton(), view->footerItemCameraButton()}) {
            EXPECT_TRUE(any->isEnabled());
        }
    }
}

TEST_F(OrganizerModes, CancelKeepsTheSelection) {
    open({1024, 768}, kpx::kUserInterfaceIdiomPad, 4);
    longPressTile(0);
    longPressTile(2);
    press(view->deleteButton());
    // Cancelling keeps both tiles selected, unlike a confirmed delete, which clears the selection.
    view->cancelDeleteButtonClick({});
    host.step(0.5);
    EXPECT_EQ(view->organizerMode(), KPXOrganizerView::kModeBrowsing);
    EXPECT_EQ(selectedCount(), 2u);
    EXPECT_TRUE(mediator->calls.empty());
}

TEST_F(OrganizerModes, DeleteConfirmShowsTheBlockerAndCallsOnTheNextPassWithAFixedSet) {
    open({1024, 768}, kpx::kUserInterfaceIdiomPad, 4);
    // Holds the action open so that the blocker and the mode can be checked before the end is
    // reported.
    mediator->finishActions = false;
    longPressTile(0);
    longPressTile(3);
    press(view->deleteButton());
    // The blocker goes up inside this call while the work waits for the next pass, so the screen
    // is already blocked when the mediator starts.
    view->confirmDeleteButtonClick({});
    EXPECT_TRUE(KPXActivityBlocker::isShowing()) << "at once";
    EXPECT_TRUE(mediator->calls.empty()) << "the controller hears of it on the next pass";
    host.runUntilIdle();
    ASSERT_EQ(mediator->calls, (std::vector<std::string>{"delete item-0,item-3"}));
    EXPECT_EQ(selectedCount(), 0u);
    // Selects another tile after the handover. Had the mediator been given the grid's live set,
    // that set would now hold item-1.
    longPressTile(1);
    EXPECT_EQ(RecordingOrganizerDataMediator::joined(mediator->itemSets.back()), "item-0,item-3")
        << "the handed set does not follow the grid";
    EXPECT_EQ(view->organizerMode(), KPXOrganizerView::kModeDelete) << "the mode lasts until the end is reported";
    controller->deleteItemsFinished();
    EXPECT_FALSE(KPXActivityBlocker::isShowing());
    EXPECT_EQ(view->organizerMode(), KPXOrganizerView::kModeBrowsing);
    EXPECT_FALSE(view->deleteButton()->isSelected());
}

TEST_F(OrganizerModes, DuplicateEndsAtTheTop) {
    open({1024, 768}, kpx::kUserInterfaceIdiomPad, 40);
    // Scrolls away from the top first, so that the zero offset at the end shows that duplicating
    // scrolled back.
    view->gridView()->setContentOffset({0, 400}, false);
    longPressTile(view->gridView()->tileContainerView()->subviews().empty() ? 0 : 12);
    press(view->duplicateButton());
    // Unlike delete, duplicate reaches the mediator inside this call. The fake then finishes by
    // itself, and the step lets the scroll and the mode end.
    view->confirmDuplicateButtonClick({});
    EXPECT_EQ(mediator->calls, (std::vector<std::string>{"duplicate item-12"})) << "at once, without a pass";
    host.step(1);
    EXPECT_EQ(view->gridView()->contentOffset().y, 0);
    EXPECT_EQ(view->organizerMode(), KPXOrganizerView::kModeBrowsing);
    EXPECT_FALSE(KPXActivityBlocker::isShowing());
}

TEST_F(OrganizerModes, CopyShowsNoBlockerAndKeepsItsPanelUntilTheEnd) {
    open({1024, 768}, kpx::kUserInterfaceIdiomPad, 4);
    mediator->finishActions = false;
    longPressTile(1);
    press(view->cloudButton());
    ASSERT_EQ(view->organizerMode(), KPXOrganizerView::kModeSave);
    view->confirmSaveButtonClick({});
    EXPECT_FALSE(KPXActivityBlocker::isShowing());
    EXPECT_EQ(mediator->calls, (std::vector<std::string>{"save item-1"}));
    EXPECT_EQ(selectedCount(), 1u) << "the selection stays";
    EXPECT_TRUE(panelOf(*view, KPXOrganizerView::savePanelId()));
    // Nothing but this report ends the save here: until it comes, the panel stays up to show that
    // the copy is still going on. The step gives the panel time to go.
    controller->saveItemsFinished();
    host.step(0.5);
    EXPECT_FALSE(panelOf(*view, KPXOrganizerView::savePanelId()));
    EXPECT_EQ(view->organizerMode(), KPXOrganizerView::kModeBrowsing);
    EXPECT_FALSE(view->cloudButton()->isSelected());
}

TEST_F(OrganizerModes, AFinishForAModeNotActiveStillReturnsToBrowsing) {
    open({1024, 768}, kpx::kUserInterfaceIdiomPad, 4);
    press(view->deleteButton());
    // The report is not matched against the active mode, so the end of a duplicate also ends
    // delete mode. A report for another action therefore cannot leave the user stuck behind a
    // panel.
    controller->duplicateItemsFinished();
    host.step(0.5);
    EXPECT_EQ(view->organizerMode(), KPXOrganizerView::kModeBrowsing);
    EXPECT_FALSE(panelOf(*view, KPXOrganizerView::deletePanelId())) << "the registry hides every panel";
}

// The type is the value given to sharePanelButtonClicked. The call is the expected log line: the
// kind of share, the index of the chosen option (0 when there are no options) and the items.
struct ShareCase {
    std::int32_t type;
    bool multiSelect;
    const char* title;
    const char* call;
};

TEST_F(OrganizerModes, ShareTypes) {
    // Tapping tiles 0 and 2 selects both for type 1. Type 2 takes a single item, so the second tap
    // replaces the first and item-2 alone is shared.
    const ShareCase cases[] = {
        {1, true, "organizerViewShareViaEmailConfirmationTitle", "email 0 item-0,item-2"},
        {2, false, "organizerViewShareViaOthersConfirmationTitle", "others 0 item-2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        open({1024, 768}, kpx::kUserInterfaceIdiomPad, 4);
        controller->setShowShareButton(true);
        press(view->shareButton());
        ASSERT_EQ(view->organizerMode(), KPXOrganizerView::kModeShareMenu);
        view->sharePanelButtonClicked(c.type);
        host.step(0.5);
        EXPECT_EQ(view->organizerMode(), KPXOrganizerView::kModeShare) << "the menu's close leaves the share standing";
        EXPECT_TRUE(view->shareButton()->isSelected());
        EXPECT_EQ(view->gridView()->multiSelect(), c.multiSelect);
        auto panel = panelOf(*view, KPXOrganizerView::sharePanelId());
        ASSERT_TRUE(panel);
        EXPECT_FALSE(std::dynamic_pointer_cast<KPXConfirmationPanelWithOptions>(panel)) << "no options: plain panel";
        EXPECT_EQ(panel->headerLabel.lock()->text(), c.title);
        // The panel's second count view is shown just for shares that take several items.
        EXPECT_EQ(!panel->countView2.view.lock()->isHidden(), c.multiSelect);
        tapTile(0);
        tapTile(2);
        EXPECT_EQ(selectedCount(), c.multiSelect ? 2u : 1u);
        view->confirmShareButtonClick({});
        EXPECT_TRUE(KPXActivityBlocker::isShowing());
        host.runUntilIdle();
        EXPECT_EQ(mediator->calls, (std::vector<std::string>{c.call}));
        host.step(0.5);
        EXPECT_EQ(view->organizerMode(), KPXOrganizerView::kModeBrowsing);
        EXPECT_FALSE(KPXActivityBlocker::isShowing());
        // Type 2 switched multiple selection off; the end of the share must restore it, or a later
        // delete could take just one document.
        EXPECT_TRUE(view->gridView()->multiSelect());
        // Closes this case's screen so that the next pass can open a new one. The test framework
        // runs it again after the test, so TearDown must bear two calls in a row.
        TearDown();
    }
}

TEST_F(OrganizerModes, ShareWithOptionsHandsTheChosenFormat) {
    open({1024, 768}, kpx::kUserInterfaceIdiomPad, 4);
    // Options are keyed by share type: type 1 has two formats, type 2 an empty list.
    mediator->shareOptions[1] = {"PNG", "PDF"};
    mediator->shareOptions[2] = {};
    controller->setShowShareButton(true);
    view->shareButtonClick({});
    view->sharePanelButtonClicked(2);
    EXPECT_FALSE(view->isMultipleOptionsAvailableForSharing()) << "an empty list gives the plain panel";
    // The first share has to be fully over before the next one, because the share button's handler
    // refuses to start outside browsing.
    view->cancelShareButtonClick({});
    host.step(0.5);
    view->shareButtonClick({});
    view->sharePanelButtonClicked(1);
    host.step(0.5);
    auto panel = std::dynamic_pointer_cast<KPXConfirmationPanelWithOptions>(
        panelOf(*view, KPXOrganizerView::sharePanelId()));
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->optionsList(), (std::vector<std::string>{"PNG", "PDF"}));
    tapTile(1);
    ASSERT_EQ(selectedCount(), 1u);
    // The drop-down is opened before a row id is taken from it. Row 1 is PDF, and its index
    // becomes the 1 in "email 1 item-1".
    panel->dropDownButtonClick({});
    ASSERT_EQ(panel->optionsBtnId().size(), 2u);
    panel->dropDownListTapped(ns::Variant(std::static_pointer_cast<ns::Object>(panel->optionsBtnId().at(1))));
    view->confirmShareButtonWithOptionsClick(ns::Variant(std::static_pointer_cast<ns::Object>(panel)));
    host.runUntilIdle();
    EXPECT_EQ(mediator->calls, (std::vector<std::string>{"email 1 item-1"}));
}

TEST_F(OrganizerModes, TheAlbumShareEndsAtOnce) {
    open({1024, 768}, kpx::kUserInterfaceIdiomPad, 4);
    controller->setShowShareButton(true);
    view->shareButtonClick({});
    view->sharePanelButtonClicked(0);
    EXPECT_FALSE(view->gridView()->multiSelect());
    tapTile(3);
    // No mediator call stands behind type 0, so nobody will report its end. The confirmation has
    // to clear the mode, the panel and the blocker itself, or the organizer would stay blocked.
    view->confirmShareButtonClick({});
    host.runUntilIdle();
    host.step(0.5);
    EXPECT_FALSE(KPXActivityBlocker::isShowing());
    EXPECT_EQ(view->organizerMode(), KPXOrganizerView::kModeBrowsing);
    EXPECT_FALSE(panelOf(*view, KPXOrganizerView::sharePanelId()));
    EXPECT_TRUE(mediator->calls.empty()) << "nothing takes an album share";
}

}  // namespace
}  // namespace kpx::testing
