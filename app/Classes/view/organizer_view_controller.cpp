/*
 * Adds the application's own behaviour to the framework's organizer screen. Becoming-active
 * handling that meets a showing blocker is parked in pendingDidBecomeActive_ and released by the
 * observation set up in init. For the settings panel, shouldAutoShowSettings turns off the hide
 * flag that getCustomSettingsView tests before it supplies the what's-new view. The rating request
 * runs from viewDidAppear through showAppRatingAlert to the button handler, which may open the
 * store page. Model state is fetched afresh through appData() each time, and a null result means
 * there is nothing to show or store.
 */
#include "app/Classes/view/organizer_view_controller.h"

#include "app/Classes/control/commands/brush_settings_commands.h"
#include "app/Classes/control/commands/whats_new_commands.h"
#include "app/Classes/control/services/analytic_service.h"
#include "app/Classes/model/model.h"
#include "app/Classes/view/settings/preferences_view_controller.h"
#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "framework/Classes/services/kpx_localize_z_string.h"
#include "framework/Classes/uikit/kpx_activity_blocker.h"
#include "framework/Classes/view/kpx_file_import_seams.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/key_value_observing.h"
#include "platform/uikit/application.h"
#include "platform/uikit/navigation_controller.h"

namespace {

// Null while there is no model, so callers test the result before using it.
std::shared_ptr<AppData> appData() {
    auto model = Model::instance();
    return model ? model->appData() : nullptr;
}

}  // namespace

std::shared_ptr<OrganizerViewController> OrganizerViewController::createController() {
    auto controller = std::make_shared<OrganizerViewController>();
    controller->init(false);
    return controller;
}

std::shared_ptr<OrganizerViewController> OrganizerViewController::createControllerWithPendingActivate() {
    auto controller = std::make_shared<OrganizerViewController>();
    controller->init(true);
    return controller;
}

// Runs after make_shared has returned, because self() and weakSelf() need an object that a
// shared_ptr already owns. With pendingActivate true, the first blocker change that finds it
// hidden runs the becoming-active handling, without an earlier handleDidBecomeActive call.
void OrganizerViewController::init(bool pendingActivate) {
    pendingDidBecomeActive_ = pendingActivate;
    mediator_ = OrganizerDataMediator::createWithOrganizer(std::static_pointer_cast<OrganizerViewController>(self()));
    std::weak_ptr<ns::Object> weak = weakSelf();
    // The callback keeps only a weak reference, so observing does not hold the controller alive
    // and a late change does nothing.
    blockerObservation_ =
        ns::observeKeyPath(KPXActivityBlocker::classObject(), "isShowing", 0, [weak](const ns::KeyValueChange&) {
            if (auto s = std::static_pointer_cast<OrganizerViewController>(weak.lock())) s->blockerShowingChanged();
        });
}

OrganizerViewController::~OrganizerViewController() {
    // The mediator is shared through the accessors and can outlive this controller, so it is told
    // before the organizer goes away.
    if (mediator_) mediator_->organizerViewControllerDeallocating();
}

void OrganizerViewController::viewDidUnload() {
    KPXOrganizerViewController::viewDidUnload();
    // Dropping the cached view makes the next getCustomSettingsView build a new one.
    whatsNewView_ = nullptr;
}

void OrganizerViewController::viewDidAppear(bool animated) {
    KPXOrganizerViewController::viewDidAppear(animated);
    auto nav = navigationController();
    auto data = appData();
    // Asks only while this screen is on top of the navigation stack, and no more once a rating
    // answer has been recorded.
    if (nav && nav->topViewController() == self() && data && !data->appRatingPerformed()) showAppRatingAlert();
}

bool OrganizerViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const {
    return kpx::UIDeviceCurrentDeviceIsPad() || o == ui::InterfaceOrientation::Portrait;
}

void OrganizerViewController::willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation o, double duration) {
    KPXOrganizerViewController::willAnimateRotationToInterfaceOrientation(o, duration);
    KPXFileImportMenu::willAnimateRotation();
}

void OrganizerViewController::handleDidBecomeActive() {
    if (KPXActivityBlocker::isShowing()) {
        pendingDidBecomeActive_ = true;
        return;
    }
    KPXOrganizerViewController::handleDidBecomeActive();
}

void OrganizerViewController::blockerShowingChanged() {
    if (!pendingDidBecomeActive_ || KPXActivityBlocker::isShowing()) return;
    // The blocker is known to be down here, so the call passes its own blocker check and reaches
    // the framework's handling.
    handleDidBecomeActive();
    pendingDidBecomeActive_ = false;
}

bool OrganizerViewController::shouldAutoShowTrackingOptIn() {
    return AnalyticService::privacyStatus() == kAnalyticPrivacyUnknown;
}

void OrganizerViewController::setUsageTrackingOptIn(bool optIn) {
    AnalyticService::updatePrivacyStatus(optIn ? kAnalyticPrivacyOptedIn : kAnalyticPrivacyOptedOut);
}

bool OrganizerViewController::shouldAutoShowSettings() {
    auto data = appData();
    if (!data || data->appVersionState().whatsNewDisplayed()) return false;
    // Must come before the panel is built: getCustomSettingsView returns null while the hide flag
    // is set.
    HideNewButtonCommand::performWithHideFlag(false);
    return true;
}

ui::ViewPtr OrganizerViewController::getCustomSettingsView(float width) {
    auto data = appData();
    if (!data || data->hideWhatsNewInformationButton()) return nullptr;
    // The view is built once and kept; later calls only adjust its width when it differs and
    // refresh its state.
    if (!whatsNewView_) whatsNewView_ = WhatsNewView::createWhatsNewView(width);
    if (!whatsNewView_) return nullptr;
    if (whatsNewView_->frame().width() != width) whatsNewView_->updateWidth(width);
    whatsNewView_->updateState();
    WhatsNewDisplayedCommand::perform();
    return whatsNewView_;
}

void OrganizerViewController::showPreferencesSettingsAction() {
    if (auto nav = navigationController()) nav->pushViewController(PreferencesViewController::createController(), true);
    AnalyticService::trackActionWithId(kAnalyticTrackShowPreferences);
}

void OrganizerViewController::showAppRatingAlert() {
    auto data = appData();
    // 4999 strokes do not bring up the alert, 5000 do.
    if (!data || data->brushStrokeCounter() < kRatingStrokeCount) return;
    // Resetting before the alert is shown means that "Remind me later" leads to another request
    // only after a fresh run of strokes.
    ResetBrushStrokeCounterCommand::perform();
    appRatingAlert_ = ui::AlertView::make(
        kpx::LocalizeZString(kRatingTitle), "",
        std::static_pointer_cast<OrganizerViewController>(self()), kpx::LocalizeZString(kRatingDontAsk),
        {kpx::LocalizeZString(kRatingOk), kpx::LocalizeZString(kRatingRemindMeLater)});
    appRatingAlert_->show();
}

void OrganizerViewController::alertViewClickedButtonAtIndex(ui::AlertView&, int index) {
    auto data = appData();
    // Index 0 is the "don't ask" button, 1 is "rate now" and 2 is "remind me later", in the order
    // given to AlertView::make. Only 0 and 1 record the rating as performed, which stops
    // viewDidAppear from asking again.
    switch (index) {
    case 0:
        if (data) data->setAppRatingPerformed(true);
        AnalyticService::trackActionWithId(kAnalyticTrackAppRatingNeverRate);
        break;
    case 1:
        if (data) data->setAppRatingPerformed(true);
        AnalyticService::trackActionWithId(kAnalyticTrackAppRatingLaunchAppStore);
        redirectToAppStoreForRating();
        break;
    case 2: AnalyticService::trackActionWithId(kAnalyticTrackAppRatingRemindMeLater); break;
    default: break;
    }
    appRatingAlert_ = nullptr;
}

std::string OrganizerViewController::appStoreReviewURL() {
    auto bundle = ns::Bundle::main();
    if (!bundle) return {};
    const std::string link = bundle->objectForInfoDictionaryKey("AppStoreReviewURL").stringValue();
    const std::string identifier = bundle->objectForInfoDictionaryKey("AppStoreIdentifier").stringValue();
    // Both parts are needed, since they are joined with nothing between them: "review?id=" and
    // "42" give "review?id=42". An empty result makes redirectToAppStoreForRating do nothing.
    if (link.empty() || identifier.empty()) return {};
    return link + identifier;
}

void OrganizerViewController::redirectToAppStoreForRating() {
    const std::string url = appStoreReviewURL();
    if (!url.empty()) ui::Application::sharedApplication()->openURL(url);
}
