/*
 * Drives an organizer screen in a headless window and checks its layout, its modes and when it
 * asks its mediator for tiles. Each case calls the fixture's open, changes the mediator's fields
 * or the controller's switches, then notifies the view or controller. Item reloads and header
 * rebuilds wait for a later turn, so those cases step the manual clock before they look, while the
 * button switches are checked without a step. Results are read from frames, hidden flags and the
 * mediator's records, and the request counter is cleared before the action it measures.
 */
#include <cstdlib>
#include <string>

#include "framework/Classes/view/tests/organizer_test_fixture.h"
#include "platform/foundation/atomic_file.h"
#include "platform/uikit/image.h"

namespace kpx::testing {
namespace {

using OrganizerView = OrganizerTest;

// Renders the screen; with DORVO_ORGANIZER_PNG set, writes the picture there (prefixed by the case) for a look.
void keepPicture(const cg::ImagePtr& image, const std::string& name) {
    // A failed ASSERT returns from this helper only, so the calling test carries on with its
    // remaining checks.
    ASSERT_TRUE(image);
    if (const char* out = std::getenv("DORVO_ORGANIZER_PNG")) {
        auto data = image->pngData();
        ASSERT_TRUE(data);
        // The variable holds a path prefix and no separator is added: "out/" gives "out/pad.png"
        // and "out/phone.png", while "out" gives "outpad.png".
        ns::writeFileAtomically(std::string(out) + name + ".png", *data);
    }
}

TEST_F(OrganizerView, RendersHeaderGridAndFooter) {
    for (int idiom : {kpx::kUserInterfaceIdiomPad, kpx::kUserInterfaceIdiomPhone}) {
        const bool pad = idiom == kpx::kUserInterfaceIdiomPad;
        open(pad ? cg::Size{1024, 768} : cg::Size{320, 480}, idiom, 12);
        // open has already loaded the tiles by now, so the new thumbnail needs another notify and
        // a step before the tiles can show it.
        mediator->thumbnail = ui::Image::imageNamed("kpx_thumb_folder.png");
        view->notifyItemsDidChange();
        host.step(0.1);
        // Selecting a tile before the snapshot puts a selected tile into the kept picture.
        longPressTile(1);
        EXPECT_EQ(selectedCount(), 1u);
        keepPicture(host.snapshot(window), pad ? "pad" : "phone");
        EXPECT_FALSE(view->gridView()->tileContainerView()->subviews().empty());
    }
}

}  // namespace
}  // namespace kpx::testing

namespace kpx::testing {
namespace {

using OrganizerLayout = OrganizerTest;

// Notifications are merged: two in the same turn cost 6 + 1 = 7 tile requests, where a reload for
// each would cost 14. The second step shows that the reload clears its own pending state.
TEST_F(OrganizerLayout, ItemChangesInOneTurnCostOneReload) {
    open({1024, 768}, kpx::kUserInterfaceIdiomPad, 6);
    // open notifies and steps by itself, so its requests have to be cleared before counting
    // starts.
    mediator->tileRequests = 0;
    view->notifyItemsDidChange();
    view->notifyItemsDidChange();
    host.step(0.1);
    EXPECT_EQ(mediator->tileRequests, 7) << "one reload asks once for each of the six tiles and the cell past them";
    mediator->tileRequests = 0;
    host.step(0.1);
    EXPECT_EQ(mediator->tileRequests, 0) << "nothing pending, nothing reloaded";
}

// While updates are deferred, a notification is remembered but asks for nothing, so the grid keeps
// its 3 old tiles although the mediator already reports 5.
TEST_F(OrganizerLayout, DeferredUpdatesWaitAndReloadWhenReleased) {
    open({1024, 768}, kpx::kUserInterfaceIdiomPad, 3);
    view->setDeferUpdate(true);
    mediator->count = 5;
    mediator->tileRequests = 0;
    view->notifyItemsDidChange();
    host.step(0.2);
    EXPECT_EQ(mediator->tileRequests, 0);
    EXPECT_EQ(view->gridView()->tileContainerView()->subviews().size(), 3u);
    view->setDeferUpdate(false);
    // No clock step follows the release, so layout is forced by hand, the organizer first and then
    // its grid. The five tiles must therefore come from the release itself and not from a later
    // turn.
    view->layoutIfNeeded();
    view->gridView()->layoutIfNeeded();
    EXPECT_EQ(view->gridView()->tileContainerView()->subviews().size(), 5u) << "clearing the deferral reloads at once";
}

// The label is created once and then kept: when the message is no longer wanted it is hidden, and
// the same object is still returned.
TEST_F(OrganizerLayout, EmptyFolderMessageFollowsTheController) {
    open({1024, 768}, kpx::kUserInterfaceIdiomPad, 0);
    EXPECT_FALSE(view->emptyFolderLabel()) << "made on first need only";
    mediator->emptyFolderMessage = true;
    view->notifyItemsDidChange();
    host.step(0.1);
    auto label = view->emptyFolderLabel();
    ASSERT_TRUE(label);
    EXPECT_FALSE(label->isHidden());
    // The label is 80 high and centred on the window's middle: 768 / 2 - 40 = 344, so it spans 344
    // to 424 around 384.
    EXPECT_EQ(label->frame(), cg::Rect(0, 768 * 0.5 - 40, 1024, 80));
    EXPECT_EQ(label->text(), "organizerViewEmptyFolderLabel");
    mediator->emptyFolderMessage = false;
    view->notifyItemsDidChange();
    host.step(0.1);
    EXPECT_EQ(view->emptyFolderLabel(), label);
    EXPECT_TRUE(label->isHidden());
}

// The text holds format specifiers on purpose. Passing it through a formatter would change it or
// read arguments that nobody supplied.
struct PlaceholderStrings : TestHostStrings {
    std::string organizerViewEmptyFolderLabel() const override { return "Nothing %@ here %d %s"; }
};

TEST_F(OrganizerLayout, EmptyFolderTextWithPlaceholdersIsShownAsWritten) {
    // Registered before open so that the screen finds these strings from the start. The fixture's
    // SetUp registers the plain ones again for the next test.
    kpx::RegisterHostStrings(std::make_shared<PlaceholderStrings>());
    open({1024, 768}, kpx::kUserInterfaceIdiomPad, 0);
    mediator->emptyFolderMessage = true;
    view->notifyItemsDidChange();
    host.step(0.1);
    ASSERT_TRUE(view->emptyFolderLabel());
    EXPECT_EQ(view->emptyFolderLabel()->text(), "Nothing %@ here %d %s");
}

TEST_F(OrganizerLayout, HeaderButtonsPackFromTheRightAndAHiddenShareTakesNoRoom) {
    open({1024, 768}, kpx::kUserInterfaceIdiomPad, 0);
    const cg::Float right = view->headerButtonsView()->bounds().maxX();
    // Takes the buttons from right to left and demands that each one's right edge equals its
    // neighbour's left edge, with no gap. With an edge at 300 and buttons 50 wide, the right edges
    // must be 300, 250 and 200.
    auto expectPacked = [&](std::vector<std::shared_ptr<ui::Button>> order) {
        cg::Float edge = right;
        for (const auto& b : order) {
            EXPECT_EQ(b->frame().maxX(), edge);
            edge = b->frame().minX();
        }
    };
    EXPECT_TRUE(view->shareButton()->isHidden()) << "the controller keeps the share button hidden";
    expectPacked({view->settingsButton(), view->deleteButton(), view->duplicateButton(), view->cloudButton()});
    // The share button goes between duplicate and cloud, so only the cloud button has to move. The
    // frames are read without a step, so the switch must lay the header out at once.
    controller->setShowShareButton(true);
    expectPacked({view->settingsButton(), view->deleteButton(), view->duplicateButton(), view->shareButton(),
                  view->cloudButton()});
    controller->setShowShareButton(false);
    expectPacked({view->settingsButton(), view->deleteButton(), view->duplicateButton(), view->cloudButton()});
}

TEST_F(OrganizerLayout, FolderNameAndBackButtonReplaceTheTitleInsideAFolder) {
    open({1024, 768}, kpx::kUserInterfaceIdiomPad, 0);
    EXPECT_FALSE(view->headerLabel()->isHidden());
    EXPECT_EQ(view->headerLabel()->text(), "organizerViewHeaderLabel");
    EXPECT_FALSE(view->backButton());
    // A name of 200 characters is far too long for the header, which makes the truncation and
    // width checks below meaningful.
    mediator->folder = std::string(200, 'n');
    controller->notifyHeaderDidChange();
    EXPECT_FALSE(view->backButton()) << "rebuilt on the next turn";
    host.step(0.05);
    ASSERT_TRUE(view->backButton());
    EXPECT_TRUE(view->headerLabel()->isHidden());
    EXPECT_FALSE(view->backButton()->isHidden());
    EXPECT_EQ(view->folderNameLabel()->text(), std::string(200, 'n'));
    EXPECT_EQ(view->folderNameLabel()->lineBreakMode(), cg::LineBreakMode::TruncateMiddle);
    // The label's width depends on the buttons and not on the name: if they start at x = 700, it
    // is 690, which leaves a gap of 10.
    EXPECT_EQ(view->folderNameLabel()->frame().width(), view->headerButtonsView()->frame().minX() - 10);
    press(view->backButton());
    EXPECT_EQ(mediator->calls, (std::vector<std::string>{"pop"}));
    // The press is checked only through the recorded call, so the test itself clears the folder
    // and notifies to bring the top-level header back.
    mediator->folder.reset();
    controller->notifyHeaderDidChange();
    host.step(0.05);
    // Back at the top level, the button and folder label are hidden rather than destroyed, so a
    // null check alone no longer tells whether the screen is inside a folder.
    EXPECT_TRUE(view->backButton()->isHidden());
    EXPECT_TRUE(view->folderNameLabel()->isHidden());
    EXPECT_FALSE(view->headerLabel()->isHidden());
}

TEST_F(OrganizerLayout, PhoneHeaderStripScrollsInPortraitOnly) {
    open({320, 480}, kpx::kUserInterfaceIdiomPhone, 0);
    auto strip = view->toolbarHeaderView();
    // The strip is 275 wider than the screen, 595 in all. Scrolling moves its left edge to -275,
    // which brings its right end to x = 320, the screen's edge.
    EXPECT_EQ(strip->frame().width(), 320 + 275);
    EXPECT_EQ(strip->frame().minX(), 0);
    EXPECT_FALSE(view->rightArrowButton()->isHidden());
    EXPECT_TRUE(view->leftArrowButton()->isHidden());
    press(view->rightArrowButton());
    EXPECT_TRUE(view->isHeaderScrolled());
    EXPECT_EQ(strip->frame().minX(), -275);
    EXPECT_TRUE(view->rightArrowButton()->isHidden());
    EXPECT_FALSE(view->leftArrowButton()->isHidden());
    // Animated over a quarter second: halfway through the strip is still on its way.
    const auto left = view->leftArrowButton()->convertRectToView(view->leftArrowButton()->bounds(), nullptr);
    // Tapped directly because press steps half a second, which would run past the quarter-second
    // animation and leave nothing to see midway.
    host.tap(window, {left.midX(), left.midY()}, 0.01);
    host.step(0.1);
    EXPECT_EQ(strip->frame().minX(), 0) << "the model value changes at once";
    const double midway = strip->layer()->presentation().position.x;
    // The strip's centre travels from -275 + 297.5 = 22.5 to 297.5, so a presentation value still
    // below 297.5 means that the animation is running.
    EXPECT_LT(midway, strip->frame().midX());
    host.step(0.3);
    EXPECT_EQ(strip->layer()->presentation().position.x, strip->frame().midX());

    // Scrolled again before the rotation, so that the origin of 0 in landscape proves the scrolled
    // state is ignored there.
    view->setHeaderScrolledAnimated(true, false);
    host.resizeWindow(window, {480, 320});
    host.step(0.1);
    EXPECT_EQ(strip->frame(), cg::Rect(0, 0, 480, strip->frame().height())) << "landscape: plain, whatever is scrolled";
    EXPECT_TRUE(view->rightArrowButton()->isHidden());
    EXPECT_TRUE(view->leftArrowButton()->isHidden());
}

TEST_F(OrganizerLayout, BackNewAndImportDoNothingOutsideBrowsing) {
    open({1024, 768}, kpx::kUserInterfaceIdiomPad, 3);
    mediator->folder = "Sketches";
    controller->notifyHeaderDidChange();
    host.step(0.05);
    press(view->deleteButton());
    ASSERT_EQ(view->organizerMode(), KPXOrganizerView::kModeDelete);
    // The handlers are called directly, so they have to check the mode themselves, whatever state
    // their buttons are in.
    view->backButtonClick({});
    view->addItemButtonClick({});
    view->addItemCameraButtonClick({});
    EXPECT_TRUE(mediator->calls.empty());
    // A second press on the delete button leaves delete mode, after which the same three actions
    // reach the mediator in the order pressed.
    press(view->deleteButton());
    ASSERT_EQ(view->organizerMode(), KPXOrganizerView::kModeBrowsing);
    press(view->footerNewItemButton());
    press(view->footerItemCameraButton());
    press(view->backButton());
    EXPECT_EQ(mediator->calls, (std::vector<std::string>{"new", "import", "pop"}));
}

TEST_F(OrganizerLayout, FooterButtonsSitSideBySideOrOneCentred) {
    open({1024, 768}, kpx::kUserInterfaceIdiomPad, 0);
    auto newItem = view->footerNewItemButton();
    auto import = view->footerItemCameraButton();
    EXPECT_EQ(newItem->frame().minX(), 0);
    EXPECT_EQ(import->frame().minX(), newItem->frame().width());
    controller->setShowNewItemFromFilePickerButton(false);
    EXPECT_TRUE(import->isHidden());
    const cg::Rect footer = view->footerButtonContainer()->frame();
    EXPECT_EQ(newItem->center(), cg::Point(footer.width() * 0.5, footer.height() * 0.5));
    // With the import button hidden there is nothing to point at, and the anchor is an empty
    // rectangle.
    EXPECT_EQ(controller->newItemFromImportAnchor(), cg::Rect());
    controller->setShowNewItemFromFilePickerButton(true);
    // The anchor is the button's bounds in the organizer's coordinates, moved down by 10. It is
    // not in window or footer coordinates.
    cg::Rect anchor = import->convertRectToView(import->bounds(), view.get());
    anchor.origin.y += 10;
    EXPECT_EQ(controller->newItemFromImportAnchor(), anchor);
}

// Editing a title turns the deferral on, so the fourth item stays pending until the rotation
// forces a reload. The tile pointer is taken before the rotation, so its field still being first
// responder shows that the edit survived on the same tile.
TEST_F(OrganizerLayout, RotationDuringATitleEditReloadsAPendingChangeAndKeepsTheEdit) {
    open({1024, 768}, kpx::kUserInterfaceIdiomPad, 3);
    auto tile = tileOf(0);
    press(tile->editTitleButton());
    ASSERT_TRUE(tile->documentTitleEdit()->isFirstResponder());
    ASSERT_TRUE(view->deferUpdate());
    mediator->count = 4;
    controller->notifyItemsDidChange();
    host.step(0.1);
    EXPECT_EQ(view->gridView()->tileContainerView()->subviews().size(), 3u);
    host.resizeWindow(window, {768, 1024});
    host.step(0.1);
    EXPECT_EQ(view->gridView()->tileContainerView()->subviews().size(), 4u) << "the pending change was shown";
    EXPECT_TRUE(view->deferUpdate()) << "and the deferral restored after the rotation";
    EXPECT_TRUE(tile->documentTitleEdit()->isFirstResponder());
}

}  // namespace
}  // namespace kpx::testing
