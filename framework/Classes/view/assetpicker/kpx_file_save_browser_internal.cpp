/*
 * Saves documents through the kit's cloud browser, one save at a time. A prepare call notes who
 * presents and who listens, and sets the kit up for the current account; the show call then copies
 * the documents, lists the copies as uploads and presents the browser. The upload's completion
 * handler reports the result and removes the copies, while the browser's own request to be
 * dismissed takes the screen down and lets go of the controller. Closing from outside runs through
 * the same two steps, so prepare has to come before show.
 */
#include "framework/Classes/view/assetpicker/kpx_file_save_browser_internal.h"

#include "assetkit/source/api_impl/assetra_api.h"
#include "assetkit/source/core/session.h"
#include "framework/Classes/model/kpx_file.h"
#include "framework/Classes/model/kpx_model.h"
#include "framework/Classes/services/kpx_localize_z_string.h"
#include "framework/Classes/view/assetpicker/tavex_assetra_account_token_bridge.h"
#include "framework/Classes/view/kpx_navigation_application_delegate.h"
#include "framework/Classes/uikit/kpx_view_constants.h"
#include "platform/foundation/file_manager.h"
#include "platform/uikit/application.h"
#include "platform/uikit/file_url.h"
#include "platform/uikit/navigation_controller.h"

namespace {

using assetra::mui::Session;

// A missing model, account or token gives null. The bridge is installed even then, and answers
// with no token and empty strings.
std::shared_ptr<KPXAccountToken> CurrentAccountToken() {
    const auto model = KPXModel::instance();
    const auto& account = model ? model->accountData() : nullptr;
    return account ? account->getAccountToken() : nullptr;
}

void RemoveTemporaryCopies(const std::vector<std::string>& paths) {
    for (const auto& path : paths) ns::FileManager::defaultManager()->removeItemAtPath(path);
}

}  // namespace

// The static is a pointer that is never deleted, so no destructor runs at process exit. Being made
// by make_shared also matters: setDelegate is later handed weak_from_this.
const std::shared_ptr<KPXFileSaveBrowserInternal>& KPXFileSaveBrowserInternal::instance() {
    // Kept for the life of the process.
    static const auto* internal = new std::shared_ptr<KPXFileSaveBrowserInternal>(std::make_shared<KPXFileSaveBrowserInternal>());
    return *internal;
}

void KPXFileSaveBrowserInternal::prepareBrowserForViewController(const ui::ViewControllerPtr& controller,
                                                                 std::weak_ptr<KPXFileSaveBrowserDelegate> delegate) {
    // Held weakly, like the delegate, so a closed organizer is not kept alive by this process-wide
    // object.
    presentingViewController_ = controller;
    delegate_ = std::move(delegate);
    setUpBrowser();
}

void KPXFileSaveBrowserInternal::setUpBrowser() {
    // This first-call flag is the save browser's own; the import menu keeps another.
    if (!kitTranslationInstalled_) {
        kitTranslationInstalled_ = true;
        AssetraChangeHandler_TranslateZString([](const std::string& text) { return kpx::LocalizeZString(text); });
        if (KPXViewConstants::layoutType() == 0)
            AssetraChangeValidInterfaceOrientations(AssetraInterfaceOrientationPortrait |
                                                    AssetraInterfaceOrientationPortraitUpsideDown);
    }
    // The account may have changed since the last save.
    AssetraChangeQISInterface(std::make_shared<TavexAssetraAccountTokenBridge>(CurrentAccountToken()));
}

void KPXFileSaveBrowserInternal::showSkyvaultFileBrowserMimeType(const std::vector<std::shared_ptr<KPXFile>>& items,
                                                                 const std::string& mimeType) {
    // A controller is still here only if the last save's browser was not dismissed; it is then
    // reused with new options.
    if (!skyvaultController_) skyvaultController_ = TavexAssetraSVBCreate();

    auto options = std::make_shared<TavexAssetraSVBOptions>();
    options->asset_upload_mode = true;
    std::vector<std::string> temporaryPaths;
    bool missed = false;
    for (const auto& file : items) {
        // A null entry counts as a failed copy. With three items of which the second fails, two
        // copies are uploaded and one alert is shown, however many were missed.
        const auto copy = file ? file->duplicateToTemporaryDirectory() : std::nullopt;
        if (!copy) {
            // That document stays out of the save; the others still go.
            missed = true;
            continue;
        }
        temporaryPaths.push_back(*copy);
        options->upload_asset_list.push_back(std::make_shared<TavexAssetraUploadAssetSpecification>(
            TavexAssetraAssetSpecification::MetaData(file->name(), mimeType), ui::fileURLWithPath(*copy)));
    }
    if (missed)
        Session::Acquire().ShowAlertBox(
            Session::GetAlertBoxMessage(Session::kServiceCloudStorage, assetra::mui::cloud::NetworkTask::kResultNotFound)
                .value_or(std::string()),
            Session::kAlertButtonOK);

    // The handler captures this copy, so a later prepare with another delegate cannot redirect the
    // answer of this save.
    auto delegate = delegate_;
    if (options->upload_asset_list.empty()) {
        // Nothing to copy: no browser, and the organizer hears that nothing was saved.
        if (auto d = delegate.lock()) d->fileSaveBrowserDidCompleteFileSave(false);
        return;
    }
    // The handler does not use the browser object itself. The copies must last until the upload is
    // done, so they go here, whether or not the delegate is still alive.
    options->setUpload_completion_handler([delegate, temporaryPaths](AssetraResult result) {
        if (auto d = delegate.lock()) d->fileSaveBrowserDidCompleteFileSave(result == AssetraResultSuccess);
        RemoveTemporaryCopies(temporaryPaths);
    });
    skyvaultController_->setOptions(options);
    skyvaultController_->setDelegate(weak_from_this());
    if (auto presenting = presentingViewController_.lock())
        presenting->presentViewController(skyvaultController_->view_controller(), true);
}

void KPXFileSaveBrowserInternal::DataSourceShouldBeDismissed(const ui::ViewControllerPtr& controller) {
    // A null controller must not reach the comparison below.
    if (!controller) return;
    controller->dismissViewControllerAnimated(true);
    // The next save starts with a browser of its own.
    if (skyvaultController_ && controller == skyvaultController_->view_controller()) skyvaultController_.reset();
}

void KPXFileSaveBrowserInternal::dismissSkyvaultFilePickerIfShowing() {
    if (!skyvaultController_) return;
    const auto application = std::dynamic_pointer_cast<KPXNavigationApplicationDelegate>(
        ui::Application::sharedApplication()->delegate());
    const auto& navigation = application ? application->navigationController() : nullptr;
    if (!navigation) return;
    const auto browser = skyvaultController_->view_controller();
    auto visible = navigation->visibleViewController();
    // The organizer inside the navigation controller presents the browser itself.
    if (visible && visible != browser) visible = visible->presentedViewController();
    // Another screen is in front, or none at all, so the browser is left alone.
    if (visible != browser) return;
    // Closed from outside, the save ends as a cancelled one: the organizer leaves its save mode and the
    // temporary copies go, through the browser's completion.
    const auto kept = skyvaultController_;
    // The local reference keeps the controller alive while it ends. If ending it already led to
    // the dismissal, the member no longer equals it and a second dismissal is skipped.
    if (const auto controller = std::dynamic_pointer_cast<TavexAssetraSVBController>(browser))
        controller->endAsCancelled();
    if (skyvaultController_ == kept) DataSourceShouldBeDismissed(browser);
}
