/*
 * Runs the import menu from preparation to its answer: it builds the buttons the delegate allows,
 * shows them as a phone sheet, popover or drop-down, opens the source picked and passes the result
 * back. A prepare must come before a show, since it sets the controller, the delegate and the
 * view. A show sets showPending_, and the paths that end it clear that flag before calling the
 * delegate, so closing the menu after an answer does not add a cancel. Source screens outlive the
 * menu's own view, so hiding the view and ending the show are separate steps.
 */
#include "framework/Classes/view/assetpicker/kpx_file_import_menu_internal.h"

#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "framework/Classes/uikit/kpx_image_picker.h"
#include "framework/Classes/uikit/kpx_view_constants.h"
#include "framework/Classes/view/kpx_navigation_application_delegate.h"
#include "platform/foundation/run_loop.h"
#include "platform/uikit/application.h"

namespace {

constexpr double kPhoneShowDuration = 0.4;
constexpr double kPhoneHideDuration = 0.25;
constexpr unsigned kAnyArrowDirection = 15;
constexpr int kPhotoLibrarySource = 0;
const cg::Rect kDefaultAnchor{0, 0, 40, 40};

bool isPhoneLayout() { return KPXViewConstants::layoutType() == 0; }

}  // namespace

KPXFileImportSources KPXFileImportSources::kit() {
    KPXFileImportSources sources;
    sources.skyvault = &TavexAssetraSVBCreate;
    sources.google = &TavexAssetraGoogleCreate;
    sources.flickr = &TavexAssetraFlickrCreate;
    sources.cameraRoll = &TavexAssetraCameraRollCreate;
    sources.camera = &TavexAssetraCameraCreate;
    // Kept as a function so that availability is asked each time the buttons are built, not once
    // when the sources are assembled.
    sources.cameraAvailable = [] {
        return ui::ImagePickerController::isSourceTypeAvailable(ui::ImagePickerControllerSourceType::Camera);
    };
    return sources;
}

// Copies the kit's asset into the menu's own record, so delegates depend on the record type and
// not on the kit's.
KPXFileImportMenuAsset KPXFileImportMenuAssetFromKitAsset(const TavexAssetraAsset& asset) {
    KPXFileImportMenuAsset record;
    record.image = asset.image();
    record.file_path = asset.file_path();
    record.al_asset = asset.al_asset();
    record.asset_type = asset.asset_type();
    record.sv_asset_id = asset.sv_asset_id();
    record.flickr_license = asset.flickr_license();
    record.flickr_public_url = asset.flickr_public_url();
    record.google_unescaped_url = asset.google_unescaped_url();
    record.google_original_context_url = asset.google_original_context_url();
    record.google_original_not_found = asset.google_original_not_found();
    return record;
}

// Use this rather than the constructor: the buttons and the drop-down call back by selector name,
// and those names are registered only here. They must match the strings given to addTarget and
// setCloseTargetSelector letter for letter. The menu must also be owned by a shared pointer,
// because its methods call shared_from_this.
std::shared_ptr<KPXFileImportMenuInternal> KPXFileImportMenuInternal::make(KPXFileImportSources sources) {
    auto menu = std::make_shared<KPXFileImportMenuInternal>(std::move(sources));
    // The handlers belong to the menu itself, so a shared pointer in them would keep it alive for
    // good.
    auto* raw = menu.get();
    menu->registerSelector("showSkyvaultFilePicker:", [raw] { raw->showSkyvaultFilePicker(); });
    menu->registerSelector("showCameraRollFilePicker:", [raw] { raw->showCameraRollFilePicker(); });
    menu->registerSelector("showCameraFilePicker:", [raw] { raw->showCameraFilePicker(); });
    menu->registerSelector("showGoogleFilePicker:", [raw] { raw->showGoogleFilePicker(); });
    menu->registerSelector("showFlickrFilePicker:", [raw] { raw->showFlickrFilePicker(); });
    menu->registerSelector("showCustomOption:", [raw](const ns::Variant& sender) { raw->showCustomOption(sender); });
    menu->registerSelector("hideView:", [raw] { raw->hideView(); });
    menu->registerSelector("dropDownClosed", [raw] { raw->dropDownClosed(); });
    return menu;
}

KPXFileImportMenuInternal::KPXFileImportMenuInternal(KPXFileImportSources sources) : sources_(std::move(sources)) {}

// --- Preparing ------------------------------------------------------------------------------------

void KPXFileImportMenuInternal::prepare(const ui::ViewControllerPtr& controller,
                                        std::weak_ptr<KPXFileImportMenuDelegate> delegate, bool multiSelect,
                                        const std::set<std::string>& acceptableMimeTypes,
                                        const std::string& originalMimeType) {
    // Must run before the fields below are overwritten, or the cancel would go to the new
    // delegate.
    if (isShowing()) {
        hideAndAnimate(false);
        // The show on screen ends here, for the delegate that asked for it.
        cancelShow();
    }
    presentingViewController_ = controller;
    delegate_ = std::move(delegate);
    multiSelectEnabled_ = multiSelect;
    originalMimeType_ = originalMimeType;
    // A name left from an earlier pick would otherwise send the next result down the
    // original-asset path.
    originalAssetName_.reset();
    // An empty set means the defaults, not that nothing is accepted.
    acceptableMimeTypes_ =
        acceptableMimeTypes.empty() ? kpx::file_import::defaultAcceptableMimeTypes() : acceptableMimeTypes;
    createView();
}

// Rebuilds the view from nothing on each prepare. The old popover and drop-down are detached from
// the menu before they are released, so that their closing is not reported as part of the new
// show. Both pointers end up null, which lets the next show choose its container afresh.
void KPXFileImportMenuInternal::createView() {
    if (popOver_) {
        popOver_->setDelegate({});
        popOver_.reset();
    }
    if (fileDropDown_) {
        fileDropDown_->setCloseTargetSelector({}, "");
        fileDropDown_->removeFromSuperview();
        fileDropDown_.reset();
    }
    if (fimView_) fimView_->removeFromSuperview();
    createButtons();
    contentViewController_ = std::make_shared<ui::ViewController>();
    contentViewController_->setView(fimView_);
    // On the phone the hidden flag is what isShowing reads, so a prepared view must start hidden.
    if (isPhoneLayout()) fimView_->setHidden(true);
}

void KPXFileImportMenuInternal::createButtons() {
    auto d = delegate();
    // A delegate that gives no answer offers the source; only an explicit false removes the
    // button. With no delegate at all, the same default holds.
    auto offered = [](const std::optional<bool>& answer) { return answer.value_or(true); };
    const bool skyvault = !d || offered(d->shouldShowSkyvaultButton());
    const bool photoLibrary = !d || offered(d->shouldShowPhotoLibraryButton());
    // The camera needs the device's agreement as well as the delegate's, and a missing
    // availability function counts as no camera.
    const bool camera = sources_.cameraAvailable && sources_.cameraAvailable() && (!d || offered(d->shouldShowCameraButton()));
    const bool google = !d || offered(d->shouldShowGoogleButton());
    const bool flickr = !d || offered(d->shouldShowFlickrButton());
    fimView_ = KPXFileImportMenuView::makeWithSkyvaultPhotoLibraryCameraGoogleFlickr(skyvault, photoLibrary, camera,
                                                                                   google, flickr);
    auto connect = [this](const std::shared_ptr<ui::Button>& button, const char* action) {
        // A source that is not offered may have no button to connect.
        if (button) button->addTarget(weakSelf(), action, ui::ControlEventTouchUpInside);
    };
    connect(fimView_->skyvaultButton(), "showSkyvaultFilePicker:");
    connect(fimView_->photoLibraryButton(), "showCameraRollFilePicker:");
    connect(fimView_->cameraButton(), "showCameraFilePicker:");
    connect(fimView_->googleButton(), "showGoogleFilePicker:");
    connect(fimView_->flickrButton(), "showFlickrFilePicker:");
    connect(fimView_->cancelButton(), "hideView:");
}

void KPXFileImportMenuInternal::setTitle(const std::string& title) {
    if (fimView_) fimView_->setTitle(title);
}

// The tag is the option's whole identity: showCustomOption reads it back from the pressed button
// and passes it to the delegate. Options live in the current view, so they have to be added again
// after each prepare.
void KPXFileImportMenuInternal::addCustomOptionWithLabel(int tag, const std::string& label) {
    if (!fimView_) return;
    auto button = fimView_->addCustomButton(label);
    button->setTag(tag);
    button->addTarget(weakSelf(), "showCustomOption:", ui::ControlEventTouchUpInside);
}

// --- Showing and hiding ---------------------------------------------------------------------------

void KPXFileImportMenuInternal::setUseDropDown() {
    fileDropDown_ = KPXAnyDropDownDialog::makeWithView(fimView_);
    fileDropDown_->setCloseTargetSelector(weakSelf(), "dropDownClosed");
}

// Runs for the user's closing and for the menu's own. hideAndAnimate raises closingDropDown_
// first, so a raised flag means the menu closed it and the caller settles the show; a lowered one
// means the user did, and the show is cancelled. The flag is lowered here, ready for the next
// close.
void KPXFileImportMenuInternal::dropDownClosed() {
    const bool userClosed = !closingDropDown_;
    closingDropDown_ = false;
    if (fileDropDown_) fileDropDown_->removeFromSuperview();
    if (auto d = delegate()) d->fileImportMenuDropDownClosed();
    if (userClosed) cancelShow();
}

// Each container keeps its own visibility, so the answer is read from the one in use rather than
// from showPending_. The two differ while a source's screen is open: the menu is hidden but the
// show still waits for its answer.
bool KPXFileImportMenuInternal::isShowing() const {
    if (isPhoneLayout()) return fimView_ && !fimView_->isHidden();
    if (popOver_) return popOver_->isPopoverVisible();
    return fileDropDown_ && !fileDropDown_->isHidden();
}

void KPXFileImportMenuInternal::show(bool dropDown) {
    // The drop-down request is ignored on a phone device.
    if (dropDown && !kpx::UIDeviceCurrentDeviceIsPhone()) setUseDropDown();
    // From here the show owes its delegate one answer; the first path to end it clears the flag.
    showPending_ = true;
    showAndAnimate(true);
}

// Serves both the first show and the repositioning after a rotation, so it must work on a menu
// that is already up. It does not touch showPending_, which show sets before coming here.
void KPXFileImportMenuInternal::showAndAnimate(bool animated) {
    auto presenting = presentingViewController();
    if (!presenting || !fimView_) return;
    auto d = delegate();
    if (!isPhoneLayout()) {
        if (fileDropDown_) {
            // Without a position from the delegate, the drop-down keeps the one it has.
            if (auto corner = d ? d->fileImportMenuTopRightPosition() : std::nullopt)
                fileDropDown_->setTopRightPosition(*corner);
            presenting->view()->addSubview(fileDropDown_);
            fileDropDown_->showDialogAnimated(true, animated);
            return;
        }
        // Made on the first show after a prepare and kept, so a rotation presents the same popover
        // again with a newly asked anchor.
        if (!popOver_) {
            popOver_ = KPXAnyPopoverView::makeWithContentViewController(contentViewController_);
            popOver_->setDelegate(std::static_pointer_cast<KPXFileImportMenuInternal>(shared_from_this()));
        }
        const cg::Rect anchor = (d ? d->fileImportMenuPopUpArrowAnchor() : std::nullopt).value_or(kDefaultAnchor);
        const unsigned directions = (d ? d->fileImportMenuPopUpArrowDirection() : std::nullopt).value_or(kAnyArrowDirection);
        popOver_->presentPopoverFromRectInViewPermittedArrowDirectionsAnimated(anchor, presenting->view().get(),
                                                                              directions, animated);
        popOver_->setAdjustForUiPopoverConsistency(true);
        return;
    }
    const ui::ViewPtr& host = presenting->view();
    // On a rotation the view is already in its host and stays there; only its position is worked
    // out again.
    if (fimView_->superview() != host) {
        fimView_->removeFromSuperview();
        host->addSubview(fimView_);
    }
    fimView_->positionFileImportMenuView(host->bounds());
    fimView_->setHidden(false);
    // The animation holds its own reference, because a prepare in the meantime can replace
    // fimView_.
    auto view = fimView_;
    if (animated)
        ui::View::animateWithDuration(kPhoneShowDuration, [view] { view->showMenuView(true); });
    else
        view->showMenuView(true);
}

// Takes the menu off the screen without ending the show. Callers that give up call cancelShow
// themselves; those that have opened a source leave the show pending for its result.
void KPXFileImportMenuInternal::hideAndAnimate(bool animated) {
    if (!isPhoneLayout()) {
        if (fileDropDown_) {
            closingDropDown_ = true;
            fileDropDown_->showDialogAnimated(false, animated);
        } else if (popOver_) {
            // Raised around the call so that a dismissal reported during it is not taken by
            // popoverDismissed for the user's own.
            closingPopover_ = true;
            popOver_->dismissPopoverAnimated(true);
            closingPopover_ = false;
        }
        return;
    }
    if (!fimView_) return;
    auto view = fimView_;
    if (animated) {
        auto weak = std::weak_ptr<KPXFileImportMenuInternal>(std::static_pointer_cast<KPXFileImportMenuInternal>(shared_from_this()));
        ui::View::animateWithDuration(kPhoneHideDuration, [view] { view->showMenuView(false); }, [weak, view](bool) {
            // A new prepare meanwhile has its own view.
            if (auto menu = weak.lock(); menu && menu->fimView_ == view) menu->hideDidStop();
        });
    } else {
        view->showMenuView(false);
        hideDidStop();
    }
}

// Hiding makes isShowing false, and leaving the superview makes the next show add the view to its
// host again.
void KPXFileImportMenuInternal::hideDidStop() {
    if (!fimView_) return;
    fimView_->setHidden(true);
    fimView_->removeFromSuperview();
}

void KPXFileImportMenuInternal::popoverDismissed() {
    if (!closingPopover_) cancelShow();
}

void KPXFileImportMenuInternal::dismiss() {
    hideAndAnimate(true);
    cancelShow();
}

// Shows again without animation, so that the anchor or bounds are taken from the rotated layout. A
// menu that is not visible is left alone.
void KPXFileImportMenuInternal::willAnimateRotation() {
    if (isShowing()) showAndAnimate(false);
}

// --- The show's one delegate call ---------------------------------------------------------------

void KPXFileImportMenuInternal::finishShow() { showPending_ = false; }

// May be called more than once for the same show: the first call clears the flag and answers, and
// later ones find it lowered and stay silent.
void KPXFileImportMenuInternal::cancelShow() {
    if (showPending_) answerCancel();
}

void KPXFileImportMenuInternal::answerCancel() {
    // Cleared before the delegate is called: if the delegate starts a new show from the callback,
    // that show's flag must not be wiped afterwards.
    finishShow();
    if (auto d = delegate()) d->fileImportMenuDidCancelFileImport();
}

void KPXFileImportMenuInternal::deliverAssets(const std::vector<KPXFileImportMenuAsset>& assets) {
    finishShow();
    if (auto d = delegate()) d->fileImportMenuDidSelectAssets(assets);
}

// Turns a source's completion into one delegate call. Any result but success is a cancel. A
// success becomes records, with null assets skipped, and goes either to the original-asset call or
// to the plain selection call, which may receive an empty list.
void KPXFileImportMenuInternal::handleAssetSelectionWithAssets(AssetraResult result,
                                                               const std::optional<TavexAssetraAssetArray>& assets) {
    // Every completion of a source is answered, whatever the show's state.
    if (result != AssetraResultSuccess) {
        answerCancel();
        return;
    }
    std::vector<KPXFileImportMenuAsset> records;
    if (assets)
        for (const auto& asset : *assets)
            if (asset) records.push_back(KPXFileImportMenuAssetFromKitAsset(*asset));
    auto d = delegate();
    // originalAssetName_ is set only when downloadChoiceFor chose type 0, so a PNG or a rendition
    // goes to the plain call even if an original type was given. The original call carries one
    // record, the first, and an empty result becomes a cancel because there is nothing to pass.
    if (!originalMimeType_.empty() && originalAssetName_ && d && d->implementsFileImportMenuDidSelectOriginalAsset()) {
        if (records.empty()) {
            answerCancel();
            return;
        }
        finishShow();
        d->fileImportMenuDidSelectOriginalAssetAssetName(records.front(), *originalAssetName_);
        return;
    }
    deliverAssets(records);
}

// Decides by exact match on the MIME type alone; the file's name and metadata play no part.
bool KPXFileImportMenuInternal::fileFilter(const std::string&, const std::string& mimeType, const ns::Value&) const {
    return acceptableMimeTypes_.count(mimeType) != 0;
}

kpx::file_import::DownloadChoice KPXFileImportMenuInternal::downloadChoiceFor(const std::string& assetType,
                                                                              const std::string& assetName) {
    auto d = delegate();
    auto choice = kpx::file_import::chooseDownload(assetType, assetName, originalMimeType_,
                                                   d ? d->fileImportMenuSizeForCloudImages() : std::nullopt);
    // Stored as a side effect, because the completion handler later needs the name and the kit's
    // download options do not carry it.
    if (choice.originalAssetName) originalAssetName_ = choice.originalAssetName;
    return choice;
}

// --- Sources ----------------------------------------------------------------------------------------

template <class Source, class Options>
void KPXFileImportMenuInternal::openKitSource(std::shared_ptr<Source>& holder,
                                              const std::function<std::shared_ptr<Source>()>& factory,
                                              const std::function<void(Options&)>& configure) {
    // The source is made on first use and kept in its member, while the options are new for each
    // opening, so that settings and handler belong to the current show.
    if (!holder && factory) holder = factory();
    auto presenting = presentingViewController();
    if (holder && presenting) {
        auto options = std::make_shared<Options>();
        auto weak = std::weak_ptr<KPXFileImportMenuInternal>(std::static_pointer_cast<KPXFileImportMenuInternal>(shared_from_this()));
        // The options own the handler, so a shared pointer to them inside it would keep them alive
        // for good.
        std::weak_ptr<Options> weakOptions = options;
        // Points at a member of the menu, so it may be followed only after weak has been locked.
        std::shared_ptr<Source>* slot = &holder;
        options->setCompletion_handler([weak, weakOptions, slot](AssetraResult result,
                                                                 const std::optional<TavexAssetraAssetArray>& assets) {
            auto menu = weak.lock();
            if (!menu) return;
            menu->handleAssetSelectionWithAssets(result, assets);
            // The options go once the source has finished with them, unless a new show has replaced them.
            ns::RunLoop::main().performOnMainThread([weak, weakOptions, slot] {
                auto m = weak.lock();
                auto spent = weakOptions.lock();
                // Posted to the main loop rather than done in the handler, since dropping the
                // options could destroy the handler while it is still running. The comparison
                // leaves alone options set by a newer opening.
                if (m && spent && *slot && (*slot)->options() == spent) (*slot)->setOptions(nullptr);
            });
        });
        // Filled in before the source receives them, and the source is given options and delegate
        // before its screen is presented.
        configure(*options);
        holder->setOptions(options);
        holder->setDelegate(std::static_pointer_cast<KPXFileImportMenuInternal>(shared_from_this()));
        presenting->presentViewController(holder->view_controller(), true);
        // No cancelShow here: the show stays pending until the source completes or asks to be
        // dismissed.
        hideAndAnimate(false);
        return;
    }
    hideAndAnimate(false);
    // Nothing could be shown: the show ends here.
    cancelShow();
}

void KPXFileImportMenuInternal::showSkyvaultFilePicker() {
    auto weak = std::weak_ptr<KPXFileImportMenuInternal>(std::static_pointer_cast<KPXFileImportMenuInternal>(shared_from_this()));
    // The configuring function may use this, as it runs before openKitSource returns. The filter
    // and the download block stay in the options for later, so they hold the menu weakly, and the
    // filter refuses every file once the menu is gone.
    openKitSource<TavexAssetraSVB, TavexAssetraSVBOptions>(
        skyvaultController_, sources_.skyvault, [this, weak](TavexAssetraSVBOptions& options) {
            options.allow_multi_selection = multiSelectEnabled_;
            options.file_filter = [weak](const std::string& name, const std::string& type, const ns::Value& metadata) {
                auto menu = weak.lock();
                return menu && menu->fileFilter(name, type, metadata);
            };
            installDownloadOptions(options, weak);
        });
}

void KPXFileImportMenuInternal::showGoogleFilePicker() {
    openKitSource<TavexAssetraGoogle, TavexAssetraGoogleOptions>(
        googleController_, sources_.google,
        [this](TavexAssetraGoogleOptions& options) { options.allow_multi_selection = multiSelectEnabled_; });
}

void KPXFileImportMenuInternal::showFlickrFilePicker() {
    openKitSource<TavexAssetraFlickr, TavexAssetraFlickrOptions>(
        flickrController_, sources_.flickr,
        [this](TavexAssetraFlickrOptions& options) { options.allow_multi_selection = multiSelectEnabled_; });
}

void KPXFileImportMenuInternal::showCameraFilePicker() {
    // Follows the same steps as openKitSource but is written out, because there is no delegate to
    // set and the completion must close the screen.
    if (!cameraController_ && sources_.camera) cameraController_ = sources_.camera();
    auto presenting = presentingViewController();
    if (!cameraController_ || !presenting) {
        hideAndAnimate(false);
        // Nothing could be shown: the show ends here.
        cancelShow();
        return;
    }
    auto options = std::make_shared<TavexAssetraCameraOptions>();
    options->save_to_camera_roll = true;
    auto weak = std::weak_ptr<KPXFileImportMenuInternal>(std::static_pointer_cast<KPXFileImportMenuInternal>(shared_from_this()));
    std::weak_ptr<TavexAssetraCameraOptions> weakOptions = options;
    options->setCompletion_handler([weak, weakOptions](AssetraResult result,
                                                       const std::optional<TavexAssetraAssetArray>& assets) {
        auto menu = weak.lock();
        if (!menu) return;
        menu->handleAssetSelectionWithAssets(result, assets);
        // The camera has no delegate: the menu takes its screen down itself.
        if (auto camera = menu->cameraController_) {
            if (camera->options() == weakOptions.lock()) camera->setOptions(nullptr);
            if (auto screen = camera->view_controller()) screen->dismissViewControllerAnimated(true);
        }
    });
    cameraController_->setOptions(options);
    presenting->presentViewController(cameraController_->view_controller(), true);
    hideAndAnimate(false);
}

// Several photos need the kit's library screen; a single one uses the system picker, whose results
// come back through the two imagePickerController callbacks below rather than through a completion
// handler.
void KPXFileImportMenuInternal::showCameraRollFilePicker() {
    if (multiSelectEnabled_) {
        showPhotoLibraryFilePicker();
        return;
    }
    auto presenting = presentingViewController();
    auto d = delegate();
    const cg::Rect anchor = (d ? d->fileImportMenuPopUpArrowAnchor() : std::nullopt).value_or(kDefaultAnchor);
    const unsigned directions = (d ? d->fileImportMenuPopUpArrowDirection() : std::nullopt).value_or(kAnyArrowDirection);
    KPXImagePicker::presentPickerForFromRectSourceDelegatePermittedArrowDirection(
        presenting, anchor, kPhotoLibrarySource,
        std::static_pointer_cast<KPXFileImportMenuInternal>(shared_from_this()), directions);
    hideAndAnimate(true);
    if (!presenting) cancelShow();
}

void KPXFileImportMenuInternal::showPhotoLibraryFilePicker() {
    openKitSource<TavexAssetraCameraRoll, TavexAssetraCameraRollOptions>(
        cameraRollController_, sources_.cameraRoll,
        [this](TavexAssetraCameraRollOptions& options) { options.allow_multi_selection = multiSelectEnabled_; });
}

void KPXFileImportMenuInternal::imagePickerControllerDidFinishPickingMediaWithInfo(ui::ImagePickerController&,
                                                                                   const ui::ImagePickerMediaInfo& info) {
    // The delegate may let go of the menu while being called, so this reference keeps it alive to
    // the end of the method.
    auto keep = shared_from_this();
    // The user's edited picture wins over the original; with neither, the show is cancelled.
    const ui::ImagePtr image = info.editedImage ? info.editedImage : info.originalImage;
    if (image)
        deliverAssets({KPXFileImportMenuAsset::assetWithImage(image)});
    else
        cancelShow();
    // Comes after the answer, when showPending_ is already lowered, so closing the menu cannot add
    // a cancel to a delivered image.
    hideAndAnimate(false);
    KPXImagePicker::dismissPickerFor(presentingViewController());
}

void KPXFileImportMenuInternal::imagePickerControllerDidCancel(ui::ImagePickerController&) {
    auto keep = shared_from_this();
    KPXImagePicker::dismissPickerFor(presentingViewController());
    cancelShow();
}

void KPXFileImportMenuInternal::showCustomOption(const ns::Variant& sender) {
    auto button = sender.objectAs<ui::View>();
    // Ends the show before the menu is hidden, so a custom choice is not followed by a cancel.
    finishShow();
    if (auto d = delegate(); d && button) d->fileImportMenuDidSelectCustomOption(button->tag());
    hideAndAnimate(false);
}

void KPXFileImportMenuInternal::hideView() {
    hideAndAnimate(true);
    cancelShow();
}

void KPXFileImportMenuInternal::DataSourceShouldBeDismissed(const ui::ViewControllerPtr& controller) {
    if (!controller) return;
    auto keep = shared_from_this();
    controller->dismissViewControllerAnimated(true);
    // Only this source is dropped, so its next opening makes a new controller; the others are kept
    // and reused. The test is needed because several sources share this callback.
    if (skyvaultController_ && skyvaultController_->view_controller() == controller) skyvaultController_.reset();
    // A source closed without its completion (from outside) ends the show unpicked.
    cancelShow();
}

// Finds the screen on top: it starts from the navigation's visible controller and follows
// presented controllers to the last one. If A presents B and B presents C, the answer is C.
// Without a navigation controller it is null.
ui::ViewControllerPtr KPXFileImportMenuInternal::visibleViewController() const {
    auto app = ui::Application::sharedApplication();
    auto delegate = app ? std::dynamic_pointer_cast<KPXNavigationApplicationDelegate>(app->delegate()) : nullptr;
    const auto& navigation = delegate ? delegate->navigationController() : nullptr;
    ui::ViewControllerPtr visible = navigation ? navigation->visibleViewController() : nullptr;
    // Controllers presented by a screen inside the navigation cover it.
    while (visible && visible->presentedViewController()) visible = visible->presentedViewController();
    return visible;
}

void KPXFileImportMenuInternal::dismissSkyvaultFilePickerIfShowing() {
    if (!skyvaultController_) return;
    auto visible = visibleViewController();
    // Acts only when the picker itself is on top; one covered by another screen stays open.
    // Closing goes through the delegate callback, so the controller is dropped and a pending show
    // is cancelled in the same way.
    if (visible && visible == skyvaultController_->view_controller()) DataSourceShouldBeDismissed(visible);
}
