// The organizer view's drop-down menus (settings, share, cloud), the header's cloud button that follows the
// account and the synchronised file system, and the prompts offered when the application becomes active.

#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "framework/Classes/model/kpx_model.h"
#include "framework/Classes/services/kpx_host_strings.h"
#include "framework/Classes/uikit/kpx_view_constants.h"
#include "framework/Classes/view/kpx_organizer_view.h"
#include "framework/Classes/view/kpx_organizer_view_controller.h"
#include "platform/foundation/key_value_observing.h"
#include "platform/net/url.h"
#include "platform/uikit/application.h"
#include "platform/uikit/image.h"

namespace {

// The three menus work alike: each is made on first use, hung below the header at the right edge,
// and sets organizerMode_ when shown. Closing comes back through a method registered by name,
// which returns to browsing only if that menu's mode still holds. The cloud button is repainted
// from the model whenever one of the observed key paths changes. The first-launch prompts come one
// at a time: an answer to the tracking alert is stored with the controller, and the check then
// runs again and may go on to the settings.
constexpr const char* kCloudKeyPaths[] = {
    "instance.organizerData.fileSystem.isSynchronizing",
    "instance.organizerData.fileSystem.isSynchronizingOn",
    "instance.accountData.authenticationState",
    "instance.organizerData.fileSystem.synchronizationErrorCode",
    "instance.organizerData.fileSystem.quotaExceeded",
    "instance.organizerData.fileSystem.fileSystemFull",
    "instance.accountData.networkState",
};

constexpr std::int32_t kSignedIn = 2;
constexpr std::int32_t kNoNetwork = 0;

// Takes the question as a member pointer, so that the missing-strings case is handled in one
// place: the text is then empty.
std::string menuText(std::string (KPXOrganizerViewStrings::*question)() const) {
    auto strings = kpx::HostStrings();
    return strings ? ((*strings).*question)() : std::string();
}

// Only a web address is opened: the text may come from a downloaded language pack.
bool isWebAddress(const std::string& text) {
    const auto url = net::URL::URLWithString(text);
    // Text that does not parse is refused before its scheme is read, and an address without a host
    // is refused too.
    return url && (url->scheme() == "http" || url->scheme() == "https") && !url->host().empty();
}

}  // namespace

// --- A. Settings menu ----------------------------------------------------------------------------------

void KPXOrganizerView::settingsButtonClick(const ns::Variant&) {
    // In any other mode, such as an open menu or a running selection, the click is dropped.
    if (organizerMode_ != kModeBrowsing) return;
    if (auto grid = gridView()) grid->clearTileSelectionSet();
    auto button = settingsButton();
    showSettingsAnimated(!(button && button->isSelected()), true);
}

void KPXOrganizerView::showSettingsAnimated(bool show, bool animated) {
    if (auto button = settingsButton()) button->setSelected(show);
    // In the phone's portrait layout the header is first scrolled to its action buttons, where the
    // settings button is.
    if (show && KPXViewConstants::layoutType() == 0 && kpx::UIDeviceIsPortraitOrientation()) {
        setHeaderScrolledAnimated(true, false);
    }
    // The request goes through the controller because its showSettingsPanelAnimated is virtual: a
    // subclass can step in before a panel appears.
    if (auto controller = organizerController()) controller->showSettingsPanelAnimated(show, animated);
}

void KPXOrganizerView::showSettingsPanelAnimated(bool show, bool animated) {
    // The menu is made once and kept. Its delegate and close target are set before it is first
    // filled and shown, so its questions and its closing already have somewhere to go.
    if (!settingsMenuView_) {
        settingsMenuView_ = KPXSettingsMenuView::make();
        settingsMenuView_->setSettingsMenuDelegate(
            std::static_pointer_cast<KPXOrganizerView>(shared_from_this()));
        addSubview(settingsMenuView_);
        // The target is weak because this view owns the menu, and a strong reference back would
        // keep both alive. The method is found by its name, so renaming settingsMenuWillClose
        // means changing this string too.
        settingsMenuView_->setCloseTargetSelector(weak_from_this(), "settingsMenuWillClose");
    }
    if (auto button = settingsButton()) button->setSelected(show);
    // Hiding leaves the mode alone: settingsMenuWillClose resets it and would return early if it
    // had already been changed here.
    if (show) {
        organizerMode_ = kModeSettingsMenu;
        settingsMenuView_->updateSettingsCustomView();
        updateSettingsMenuDisplay();
    }
    settingsMenuView_->showDialogAnimated(show, animated);
}

void KPXOrganizerView::updateSettingsMenuDisplay() {
    if (!settingsMenuView_) return;
    // The point is the menu's top right corner: a width of 320 and a header height of 44 give
    // {320, 44}. It depends on the current width, so it must be set again after a rotation.
    settingsMenuView_->setTopRightPosition({bounds().size.width, headerBarHeight()});
    settingsMenuView_->updateSettingsOrientation();
}

void KPXOrganizerView::settingsMenuWillClose() {
    // If another mode has taken over by the time the menu closes, that mode and its button states
    // must not be reset.
    if (organizerMode_ != kModeSettingsMenu) return;
    organizerMode_ = kModeBrowsing;
    disableButtons(false);
    if (auto button = settingsButton()) button->setSelected(false);
}

ui::ViewPtr KPXOrganizerView::settingsMenuGetCustomContentView(float width) {
    auto controller = organizerController();
    return controller ? controller->getCustomSettingsView(width) : nullptr;
}

void KPXOrganizerView::settingsMenuShowMyAccountAction() {
    if (auto controller = organizerController()) controller->showMyAccountSettingsAction();
}

void KPXOrganizerView::settingsMenuShowPreferencesAction() {
    if (auto controller = organizerController()) controller->showPreferencesSettingsAction();
}

// --- B. Share menu --------------------------------------------------------------------------------------

void KPXOrganizerView::showSharePanelAnimated(bool show, bool animated) {
    if (auto button = shareButton()) button->setSelected(show);
    // The mode must be set for shareMenuWillClose to do its work; without it, closing would leave
    // the share button selected.
    if (show) organizerMode_ = kModeShareMenu;
    if (!sharePanelView_) {
        sharePanelView_ = KPXShareMenuView::make();
        sharePanelView_->setDelegate(std::static_pointer_cast<KPXOrganizerView>(shared_from_this()));
        addSubview(sharePanelView_);
        sharePanelView_->setCloseTargetSelector(weak_from_this(), "shareMenuWillClose");
    }
    // The position is refreshed on each call, since the kept panel may have been placed for
    // another width.
    updateShareMenuDisplay();
    sharePanelView_->showDialogAnimated(show, animated);
}

void KPXOrganizerView::updateShareMenuDisplay() {
    if (sharePanelView_) sharePanelView_->setTopRightPosition({bounds().size.width, headerBarHeight()});
}

void KPXOrganizerView::shareMenuWillClose() {
    if (organizerMode_ != kModeShareMenu) return;
    organizerMode_ = kModeBrowsing;
    disableButtons(false);
    if (auto button = shareButton()) button->setSelected(false);
}

// --- C. Cloud menu --------------------------------------------------------------------------------------

void KPXOrganizerView::showCloudMenuAnimated(bool show, bool animated) {
    if (!cloudPanelView_) {
        cloudPanelView_ = KPXCloudDropDownMenu::make();
        addSubview(cloudPanelView_);
        cloudPanelView_->setCloseTargetSelector(weak_from_this(), "cloudMenuWillClose");
    }
    updateCloudMenuDisplay();
    if (auto button = cloudButton()) button->setSelected(show);
    // As with the other menus, only showing sets the mode; cloudMenuWillClose takes it back to
    // browsing.
    if (show) organizerMode_ = kModeCloudMenu;
    cloudPanelView_->showDialogAnimated(show, animated);
}

void KPXOrganizerView::updateCloudMenuDisplay() {
    if (!cloudPanelView_) return;
    cloudPanelView_->setTopRightPosition({bounds().size.width, headerBarHeight()});
    cloudPanelView_->updateCloudOrientation();
}

void KPXOrganizerView::cloudMenuWillClose() {
    if (organizerMode_ != kModeCloudMenu) return;
    organizerMode_ = kModeBrowsing;
    disableButtons(false);
    if (auto button = cloudButton()) button->setSelected(false);
}

// --- D, E. Cloud button ---------------------------------------------------------------------------------

void KPXOrganizerView::attachCloudObservers() {
    // Dropping the old observers first means a second call does not leave two for each path.
    detachCloudObservers();
    // The observers are stored in this view, so a strong capture would keep it alive through its
    // own callbacks. shared_from_this also means this cannot be called from the constructor.
    const std::weak_ptr<KPXOrganizerView> weak = std::static_pointer_cast<KPXOrganizerView>(shared_from_this());
    for (const char* path : kCloudKeyPaths) {
        // Observation starts at the model's class object and passes through "instance". The
        // options are 0, so, as in key-value observing generally, no first notification comes; the
        // button's initial look needs its own updateCloudButton call.
        cloudObservers_.push_back(ns::observeKeyPath(KPXModel::classObject(), path, 0,
                                                     [weak](const ns::KeyValueChange&) {
                                                         if (auto view = weak.lock()) view->updateCloudButton();
                                                     }));
    }
}

void KPXOrganizerView::detachCloudObservers() { cloudObservers_.clear(); }

// The first matching case wins, so the order sets the priority: a missing model part,
// synchronisation turned off or a signed-out account comes before the network, and the network
// before the file system's own state.
void KPXOrganizerView::updateCloudButton() {
    auto model = KPXModel::instance();
    auto account = model ? model->accountData() : nullptr;
    auto organizer = model ? model->organizerData() : nullptr;
    auto fileSystem = organizer ? organizer->fileSystem() : nullptr;
    if (!fileSystem || !account || !fileSystem->isSynchronizingOn() || account->authenticationState() != kSignedIn) {
        cloudButtonStateOff();
    } else if (account->networkState() == kNoNetwork) {
        cloudButtonNetworkStateOffline();
    } else if (fileSystem->isSynchronized()) {
        cloudButtonStateSynchronized();
    } else if (fileSystem->isSynchronizing()) {
        // A running synchronisation is shown as such even when the quota is exceeded; the error
        // pictures can come only once it stops.
        cloudButtonStateSynchronizingInProgess();
    } else if (fileSystem->isQuotaExceeded() || fileSystem->isFileSystemFull()) {
        // With neither limit reached, the error code decides: 0 gives the dimmed pictures, 5 the
        // error ones.
        cloudButtonStateSyncError();
    } else if (fileSystem->synchronizationErrorCode() < 1) {
        cloudButtonNetworkStateOffline();
    } else {
        cloudButtonStateSyncError();
    }
}

// All four names are plain strings in the order normal, selected, highlighted, disabled; swapping
// two still compiles and shows the wrong picture.
void KPXOrganizerView::setCloudButtonImages(const std::string& normal, const std::string& selected,
                                            const std::string& highlighted, const std::string& disabled) {
    auto button = cloudButton();
    if (!button) return;
    button->setImage(ui::Image::imageNamed(normal), ui::ControlStateNormal);
    button->setImage(ui::Image::imageNamed(selected), ui::ControlStateSelected);
    button->setImage(ui::Image::imageNamed(highlighted), ui::ControlStateHighlighted);
    button->setImage(ui::Image::imageNamed(disabled), ui::ControlStateDisabled);
}

void KPXOrganizerView::cloudButtonStateOff() {
    // The selected state borrows the highlighted picture here, unlike in the other cloud states.
    setCloudButtonImages("kpx_btn_Sync-off_normal.png", "kpx_btn_Sync-off_highlighted.png",
                         "kpx_btn_Sync-off_highlighted.png", "kpx_btn_Sync-off_disabled.png");
}

void KPXOrganizerView::cloudButtonStateSynchronized() {
    setCloudButtonImages("kpx_btn_Sync-on_normal.png", "kpx_btn_Sync-on_selected.png",
                         "kpx_btn_Sync-on_highlighted.png", "kpx_btn_Sync-on_disabled.png");
}

void KPXOrganizerView::cloudButtonStateSynchronizingInProgess() {
    setCloudButtonImages("kpx_btn_Sync-process_normal.png", "kpx_btn_Sync-process_selected.png",
                         "kpx_btn_Sync-process_highlighted.png", "kpx_btn_Sync-process_disabled.png");
}

void KPXOrganizerView::cloudButtonStateSyncError() {
    setCloudButtonImages("kpx_btn_Sync-issue_normal.png", "kpx_btn_Sync-issue_selected.png",
                         "kpx_btn_Sync-issue_highlighted.png", "kpx_btn_Sync-issue_disabled.png");
}

void KPXOrganizerView::cloudButtonNetworkStateOffline() {
    setCloudButtonImages("kpx_btn_Sync-process-dimmed_normal.png", "kpx_btn_Sync-process-dimmed_selected.png",
                         "kpx_btn_Sync-process-dimmed_highlighted.png", "kpx_btn_Sync-process-dimmed_disabled.png");
}

// --- F, G. First-launch pop-ups -------------------------------------------------------------------------

void KPXOrganizerView::showFirstLaunchPopUps() {
    // Prompts wait for browsing mode, so they do not interrupt an open menu or a selection.
    if (organizerMode_ != kModeBrowsing) return;
    auto controller = organizerController();
    if (!controller) return;
    // At most one prompt comes per call, and the settings get their turn only when the tracking
    // question is no longer due.
    if (controller->shouldAutoShowTrackingOptIn()) {
        showUsageTrackingAlert();
    } else if (controller->shouldAutoShowSettings()) {
        showSettingsAnimated(true, true);
    }
}

void KPXOrganizerView::showUsageTrackingAlert() {
    // The application can become active again while the alert is still up; the flag stops a second
    // one from being stacked on it.
    if (isShowingUsageTrackingAlert_) return;
    isShowingUsageTrackingAlert_ = true;
    usageTrackingAlert_ = ui::AlertView::make(
        menuText(&KPXOrganizerViewStrings::organizerViewUsageTrackingAlertTitle),
        menuText(&KPXOrganizerViewStrings::organizerViewUsageTrackingAlertMessage),
        std::static_pointer_cast<KPXOrganizerView>(shared_from_this()), std::string(),
        {menuText(&KPXOrganizerViewStrings::organizerViewUsageTrackingAlertAllowButton),
         menuText(&KPXOrganizerViewStrings::organizerViewUsageTrackingAlertDontAllowButton),
         menuText(&KPXOrganizerViewStrings::organizerViewUsageTrackingAlertLearnMoreButton)});
    usageTrackingAlert_->show();
}

void KPXOrganizerView::alertViewClickedButtonAtIndex(ui::AlertView&, int index) {
    // Cleared before anything else, so that the alert can be shown again after each of the
    // answers.
    isShowingUsageTrackingAlert_ = false;
    if (index == 2) {
        const std::string address = menuText(&KPXOrganizerViewStrings::organizerViewUsageTrackingLearnMoreURL);
        auto app = ui::Application::sharedApplication();
        if (app && isWebAddress(address)) app->openURL(address);
        // Learn more stores no answer, so the controller's state is unchanged and the question can
        // come back at the next check.
        return;
    }
    // The answer must be stored before the check below. In the base controller this sets
    // optInSet_, for a refusal as well, so shouldAutoShowTrackingOptIn turns false and the check
    // moves on to the settings; in the reverse order the same alert would appear again.
    if (auto controller = organizerController()) controller->setUsageTrackingOptIn(index == 0);
    showFirstLaunchPopUps();
}
