/*
 * Runs the organizer screen as a go-between. Questions from the view, such as item count, tiles,
 * folder name and permissions, go on to the data mediator, with a plain answer (0, null or false)
 * when there is none. User actions go the same way, and the reports that an action is done come
 * back through here to the view, which then returns to browsing. The controller holds the view
 * strongly from viewDidLoad to viewDidUnload, and the view holds only a weak link back. It also
 * covers the view with a launch image that slides away after the first appearance, and holds the
 * first-launch pop-ups until then.
 */
#include "framework/Classes/view/kpx_organizer_view_controller.h"

#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "framework/Classes/services/kpx_host_strings.h"
#include "framework/Classes/view/kpx_organizer_view_tile.h"
#include "framework/Classes/view/settings/kpx_my_account_settings_view_controller.h"
#include "platform/foundation/run_loop.h"
#include "platform/uikit/image.h"
#include "platform/uikit/navigation_controller.h"
#include "platform/uikit/screen.h"

std::shared_ptr<KPXOrganizerViewController> KPXOrganizerViewController::make() {
    return std::make_shared<KPXOrganizerViewController>();
}

// The selectors are registered by name because the run loop's delayed calls in viewDidAppear and
// animateSplashScreen send them as strings. A renamed method needs its string changed in both
// places.
KPXOrganizerViewController::KPXOrganizerViewController() {
    if (auto strings = kpx::HostStrings()) displaySplashScreenAnimation_ = strings->organizerViewSplashScreenLaunchAnimation();
    declareProperty("visible", [this] { return ns::Variant(visible_); });
    registerSelector("animateSplashScreen", [this] { animateSplashScreen(); });
    registerSelector("handleDidBecomeActive", [this] { handleDidBecomeActive(); });
    // The data mediator's duplicate responder sends this for both the result and the fault.
    registerSelector("duplicateItemsFinished", [this] { duplicateItemsFinished(); });
}

// The view may be held elsewhere and outlive the controller, so its link back is cleared here as
// well as in viewDidUnload.
KPXOrganizerViewController::~KPXOrganizerViewController() {
    if (organizerView_) organizerView_->setOrganizerController({});
}

// --- View life -----------------------------------------------------------------------------------------

void KPXOrganizerViewController::loadView() {
    auto screen = ui::Screen::mainScreen();
    // Without a main screen the view still gets a usable landscape size of 1024 by 768.
    const cg::Rect frame = screen ? screen->applicationFrame() : cg::Rect{0, 0, 1024, 768};
    auto view = KPXOrganizerView::make(frame);
    setView(view);
    // Added after the view has built its own parts, so the launch image lies on top of them.
    if (displaySplashScreenAnimation_) {
        splashScreen_ = std::make_shared<ui::ImageView>(view->frame());
        splashScreen_->setImage(launchImageForFrame(view->frame()));
        view->addSubview(splashScreen_);
    }
}

void KPXOrganizerViewController::viewDidLoad() {
    // The cast is unchecked and relies on loadView having set a KPXOrganizerView.
    organizerView_ = std::static_pointer_cast<KPXOrganizerView>(view());
    organizerView_->setOrganizerController(
        std::static_pointer_cast<KPXOrganizerViewController>(shared_from_this()));
    // Both footer buttons are switched on at each load, whatever was set before, while the share
    // button keeps the value stored in showShareButton_.
    setShowNewItemButton(true);
    setShowNewItemFromFilePickerButton(true);
    organizerView_->updateShareButtonDisplay(showShareButton_);
}

void KPXOrganizerViewController::viewDidUnload() {
    // The link must be cleared before the reset, which drops the pointer needed to reach the view.
    if (organizerView_) organizerView_->setOrganizerController({});
    organizerView_.reset();
    splashScreen_.reset();
}

void KPXOrganizerViewController::viewWillAppear(bool) {
    if (organizerView_) organizerView_->setNeedsLayout();
}

// Keeps the launch image fitted while it waits, so a rotation swaps the portrait picture for the
// landscape one. Once animateSplashScreen has cleared the flag this does nothing, so a layout
// during the slide cannot pull the image back to its start.
void KPXOrganizerViewController::viewWillLayoutSubviews() {
    if (!displaySplashScreenAnimation_ || !splashScreen_ || !isViewLoaded()) return;
    splashScreen_->setImage(launchImageForFrame(view()->frame()));
    splashScreen_->setFrame(view()->frame());
}

void KPXOrganizerViewController::viewDidAppear(bool) {
    // The change is wrapped so that observers of the "visible" property declared in the
    // constructor hear of it.
    changeValueForKey("visible", [&] { visible_ = true; });
    // The flag stays set until the delayed call runs. If the view appears twice before that, two
    // calls are queued and the second returns at once.
    if (displaySplashScreenAnimation_) ns::RunLoop::main().performAfterDelay(self(), "animateSplashScreen", kSplashDelay);
}

void KPXOrganizerViewController::viewDidDisappear(bool) {
    showSettingsAnimated(false, false);
    changeValueForKey("visible", [&] { visible_ = false; });
}

void KPXOrganizerViewController::animateSplashScreen() {
    if (!displaySplashScreenAnimation_) return;
    // Cleared before anything else: it stops a second run and the refitting in
    // viewWillLayoutSubviews, and lets handleDidBecomeActive through when finish asks for it.
    displaySplashScreenAnimation_ = false;
    auto splash = splashScreen_;
    const std::weak_ptr<ns::Object> weakSelf = weak_from_this();
    // The image is captured strongly, so it is taken off the screen even if the controller has
    // gone. The controller is captured weakly, so a running animation does not keep it alive.
    auto finish = [weakSelf, splash](bool) {
        if (splash) splash->removeFromSuperview();
        auto strong = std::static_pointer_cast<KPXOrganizerViewController>(weakSelf.lock());
        if (!strong) return;
        if (strong->splashScreen_ == splash) strong->splashScreen_.reset();
        ns::RunLoop::main().performAfterDelay(strong, "handleDidBecomeActive", 0);
    };
    // With nothing to slide, finish is called directly so that the pop-ups still follow.
    if (!splash || !isViewLoaded()) {
        finish(true);
        return;
    }
    const cg::Float width = view()->frame().size.width;
    // The block captures width and splash by reference, so it relies on being run before this call
    // returns, as UIKit does. A view 1024 wide sends the image to x = -1024, just off the left
    // edge.
    ui::View::animateWithDuration(
        kSplashDuration, 0, ui::ViewAnimationOptionCurveEaseIn,
        [&] {
            cg::Rect f = splash->frame();
            f.origin.x = -width;
            splash->setFrame(f);
        },
        finish);
}

// On a pad, 768 by 1024 gives the portrait picture, and a square frame counts as landscape. If
// that picture is not in the bundle, the phone names are tried, and 1024 then gives
// "Default-568h.png". On a phone either side may reach 568, so both orientations of a tall screen
// match, while 320 by 480 gives "Default.png".
std::string KPXOrganizerViewController::launchImageNameForFrame(const cg::Rect& frame) {
    const cg::Size s = frame.size;
    if (kpx::UIDeviceCurrentDeviceIsPad()) {
        const std::string pad = s.height > s.width ? "Default-Portrait.png" : "Default-Landscape.png";
        if (ui::Image::imageNamed(pad)) return pad;
    }
    return (s.height >= 568 || s.width >= 568) ? "Default-568h.png" : "Default.png";
}

ui::ImagePtr KPXOrganizerViewController::launchImageForFrame(const cg::Rect& frame) {
    return ui::Image::imageNamed(launchImageNameForFrame(frame));
}

void KPXOrganizerViewController::willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation, double) {
    if (organizerView_) organizerView_->willRotateInterface();
}

void KPXOrganizerViewController::didRotateFromInterfaceOrientation(ui::InterfaceOrientation) {
    if (organizerView_) organizerView_->didRotateInterface();
}

// While the launch image is still due, the call is dropped. No pop-up is lost by this, since
// animateSplashScreen queues the same call when it ends.
void KPXOrganizerViewController::handleDidBecomeActive() {
    if (displaySplashScreenAnimation_) return;
    if (organizerView_) organizerView_->showFirstLaunchPopUps();
}

// --- Settings shown on the view ---------------------------------------------------------------------

void KPXOrganizerViewController::setShowShareButton(bool show) {
    showShareButton_ = show;
    if (organizerView_) organizerView_->updateShareButtonDisplay(show);
}

void KPXOrganizerViewController::setShowNewItemButton(bool show) {
    showNewItemButton_ = show;
    updateFooterButtons();
}

void KPXOrganizerViewController::setShowNewItemFromFilePickerButton(bool show) {
    showNewItemFromFilePickerButton_ = show;
    updateFooterButtons();
}

// Both flags go to the view together, so each setter also resends the other's current value.
// Without a view they are just stored.
void KPXOrganizerViewController::updateFooterButtons() {
    if (organizerView_) {
        organizerView_->updateNewItemFooterButtonDisplayWithShowNewItemShowNewItemFromFilePicker(
            showNewItemButton_, showNewItemFromFilePickerButton_);
    }
}

// Gives the import button's rectangle in the organizer view's coordinates, moved 10 points down,
// so a button at y = 700 gives 710. The result is an empty rectangle when the button is switched
// off or there is no view or button, and callers must be ready for that.
cg::Rect KPXOrganizerViewController::newItemFromImportAnchor() const {
    if (!showNewItemFromFilePickerButton_ || !organizerView_) return {};
    auto button = organizerView_->footerItemCameraButton();
    if (!button) return {};
    cg::Rect r = button->convertRectToView(button->bounds(), organizerView_.get());
    r.origin.y += 10;
    return r;
}

cg::Float KPXOrganizerViewController::headerBarHeight() const {
    return organizerView_ ? organizerView_->headerBarHeight() : 0;
}

// Any mode but browsing counts, so an open cloud, settings or share menu is modal just as a delete
// selection is.
bool KPXOrganizerViewController::isInModalState() const {
    return organizerView_ && organizerView_->organizerMode() != KPXOrganizerView::kModeBrowsing;
}

// --- Questions -------------------------------------------------------------------------------------

std::int32_t KPXOrganizerViewController::getNumberOfItems() {
    auto mediator = organizerDataMediator();
    return mediator ? mediator->getNumberOfItems() : 0;
}

std::shared_ptr<KPXOrganizerViewTile> KPXOrganizerViewController::getTileViewForItem(std::int32_t index) {
    auto mediator = organizerDataMediator();
    return mediator ? mediator->getTileViewForItem(index) : nullptr;
}

std::optional<std::string> KPXOrganizerViewController::folderName() const {
    auto mediator = organizerDataMediator();
    return mediator ? mediator->folderName() : std::nullopt;
}

bool KPXOrganizerViewController::allowSelection(KPXOrganizerViewTile& tile) {
    auto mediator = organizerDataMediator();
    return mediator && mediator->allowSelection(tile);
}

bool KPXOrganizerViewController::allowRenaming(KPXOrganizerViewTile& tile) {
    auto mediator = organizerDataMediator();
    return mediator && mediator->allowRenaming(tile);
}

bool KPXOrganizerViewController::showEmptyFolderMessage() {
    auto mediator = organizerDataMediator();
    return mediator && mediator->showEmptyFolderMessage();
}

bool KPXOrganizerViewController::isMultipleOptionsAvailableForSharing(std::int32_t shareType) {
    auto mediator = organizerDataMediator();
    return mediator && mediator->isMultipleOptionsAvailableForSharing(shareType);
}

std::vector<std::string> KPXOrganizerViewController::getOptionsListForSharing(std::int32_t shareType) {
    auto mediator = organizerDataMediator();
    return mediator ? mediator->getOptionsListForSharing(shareType) : std::vector<std::string>{};
}

// --- Actions ---------------------------------------------------------------------------------------

void KPXOrganizerViewController::editItemAction(const ns::Variant& identifier) {
    if (auto mediator = organizerDataMediator()) mediator->editItemAction(identifier);
}

void KPXOrganizerViewController::popFolderAction() {
    if (auto mediator = organizerDataMediator()) mediator->popFolderAction();
}

void KPXOrganizerViewController::newItemAction() {
    if (auto mediator = organizerDataMediator()) mediator->newItemAction();
}

void KPXOrganizerViewController::newItemFromImportAction() {
    if (auto mediator = organizerDataMediator()) mediator->newItemFromImportAction();
}

// The view leaves its selection mode on deleteItemsFinished. With a mediator, that report is left
// to the mediator; without one it is sent here, or the view would stay in delete mode. The
// duplicate, save and share actions below follow the same rule.
void KPXOrganizerViewController::deleteItemsAction(const KPXOrganizerItemSet& items) {
    if (auto mediator = organizerDataMediator()) {
        mediator->deleteItemsAction(items);
    } else {
        deleteItemsFinished();
    }
}

void KPXOrganizerViewController::duplicateItemsAction(const KPXOrganizerItemSet& items) {
    if (auto mediator = organizerDataMediator()) {
        mediator->duplicateItemsAction(items);
    } else {
        duplicateItemsFinished();
    }
}

void KPXOrganizerViewController::saveItemsAction(const KPXOrganizerItemSet& items) {
    if (auto mediator = organizerDataMediator()) {
        mediator->saveItemsAction(items);
    } else {
        saveItemsFinished();
    }
}

void KPXOrganizerViewController::shareItemsViaEmailActionFormatType(const KPXOrganizerItemSet& items,
                                                                    std::int32_t format) {
    if (auto mediator = organizerDataMediator()) {
        mediator->shareItemsViaEmailActionFormatType(items, format);
    } else {
        shareItemsFinished();
    }
}

void KPXOrganizerViewController::shareItemsViaOthersActionFormatType(const KPXOrganizerItemSet& items,
                                                                     std::int32_t format) {
    if (auto mediator = organizerDataMediator()) {
        mediator->shareItemsViaOthersActionFormatType(items, format);
    } else {
        shareItemsFinished();
    }
}

// --- Calls to the view -----------------------------------------------------------------------------

void KPXOrganizerViewController::deleteItemsFinished() {
    if (organizerView_) organizerView_->deleteItemsFinished();
}

void KPXOrganizerViewController::duplicateItemsFinished() {
    if (organizerView_) organizerView_->duplicateItemsFinished();
}

void KPXOrganizerViewController::saveItemsFinished() {
    if (organizerView_) organizerView_->saveItemsFinished();
}

void KPXOrganizerViewController::shareItemsFinished() {
    if (organizerView_) organizerView_->shareItemsFinished();
}

void KPXOrganizerViewController::notifyHeaderDidChange() {
    if (organizerView_) organizerView_->notifyHeaderDidChange();
}

void KPXOrganizerViewController::notifyItemsDidChange() {
    if (!organizerView_) return;
    auto grid = organizerView_->gridView();
    auto mediator = organizerDataMediator();
    if (grid && mediator) {
        // The mediator edits a copy, and the grid is given the new set only if something was
        // removed or changed. This comes before the view is told, so the selection is already
        // valid when the grid reloads.
        KPXOrganizerItemSet selection = grid->selectedTiles();
        mediator->validateTileSelectionSet(selection);
        if (selection != grid->selectedTiles()) grid->setSelectedTiles(std::move(selection));
    }
    organizerView_->notifyItemsDidChange();
}

KPXGridViewTilePtr KPXOrganizerViewController::dequeueReusableTileWithIdentifier(const std::string& identifier) {
    return organizerView_ ? organizerView_->dequeueReusableTileWithIdentifier(identifier) : nullptr;
}

// The header rebuild is queued even when the animation is null. The animation is put on the grid's
// layer alone, so the header and footer stay still while the tiles move.
void KPXOrganizerViewController::animateFolderTransitionForKey(const ca::AnimationPtr& animation,
                                                              const std::string& key) {
    if (!organizerView_) return;
    organizerView_->notifyHeaderDidChange();
    if (auto grid = organizerView_->gridView(); grid && animation) grid->layer()->addAnimation(animation, key);
}

void KPXOrganizerViewController::showSettingsAnimated(bool show, bool animated) {
    if (organizerView_) organizerView_->showSettingsAnimated(show, animated);
}

void KPXOrganizerViewController::showSettingsPanelAnimated(bool show, bool animated) {
    if (organizerView_) organizerView_->showSettingsPanelAnimated(show, animated);
}

// Outside a navigation controller nothing is shown, and the new screen is released on return.
void KPXOrganizerViewController::showMyAccountSettingsAction() {
    auto navigation = navigationController();
    auto screen = KPXMyAccountSettingsViewController::createController();
    if (navigation && screen) navigation->pushViewController(screen, true);
}
