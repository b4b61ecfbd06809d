/*
 * Leads the application from start-up to exit by joining the commands, the model and the
 * navigation stack. initializeApplication installs the screens' parts and launches the start-up
 * command, which answers through migratePages; that begins the page migration or, with nothing to
 * migrate, goes straight to migrateFinished. Once set up, finishInitializeApplication observes the
 * model, and changes of its editing state or upsell flag push and pop screens. migrationProgress_
 * links the parts: while it is set a migration is outstanding, so the indicator follows its counts
 * and resumeApplication starts the command again.
 */
#include "app/Classes/brelk_app_delegate.h"

#include "app/Classes/control/commands/initialize_application_command.h"
#include "app/Classes/control/commands/lifecycle_commands.h"
#include "app/Classes/control/commands/migration_command.h"
#include "app/Classes/control/commands/save_page_task.h"
#include "app/Classes/control/commands/stored_color_theme_commands.h"
#include "app/Classes/control/services/brelk_kpx_strings.h"
#include "app/Classes/control/services/external_monitor_manager.h"
#include "app/Classes/model/model.h"
#include "app/Classes/model/tintra_theme_sync_engine.h"
#include "app/Classes/view/application_launch_controller.h"
#include "app/Classes/view/nav/header/nav_sketch_header_view.h"
#include "app/Classes/view/nav/nav_main_view.h"
#include "app/Classes/view/nav/pentip/pen_tip_menu_slot.h"
#include "app/Classes/view/organizer_view_controller.h"
#include "app/Classes/view/sketch/modes/sketch_editing_copy_paste_mode.h"
#include "app/Classes/view/sketch/modes/sketch_editing_eyedropper_mode.h"
#include "app/Classes/view/sketch/sketch_drawing_parts.h"
#include "app/Classes/view/sketch/sketch_view_controller.h"
#include "app/Classes/view/upsell/plumo_upsell_view_controller.h"
#include "assetkit/source/core/device_idiom.h"
#include "assetkit/source/network/kit_session_adapter.h"
#include "framework/Classes/control/kpx_account_command.h"
#include "framework/Classes/iosplus/kpx_device_functions.h"
#include "framework/Classes/services/kpx_localize_z_string.h"
#include "framework/Classes/uikit/colorPicker/kpx_color_picker_view.h"
#include "framework/Classes/uikit/kpx_drag_manager.h"
#include "framework/Classes/uikit/kpx_eyedropper_loupe_view.h"
#include "framework/Classes/view/colorCapture/kpx_color_capture_screen_view.h"
#include "framework/Classes/view/assetpicker/kpx_file_import_menu_impl.h"
#include "framework/Classes/view/assetpicker/kpx_file_save_browser_internal.h"
#include "framework/Classes/view/kpx_authentication_seams.h"
#include "platform/foundation/key_value_observing.h"
#include "platform/foundation/run_loop.h"
#include "platform/uikit/alert_view.h"
#include "platform/uikit/file_url.h"
#include "shared/stylus/Classes/sty_stylus_state_hud.h"

namespace {

// Observed key paths, recognised by the identity of these strings.
const char* const kProgressTotal = "migrationProgress.total";
const char* const kProgressCompleted = "migrationProgress.completed";
// These two paths begin at "instance" because they are observed on Model's class object, not on
// one particular model.
const char* const kSketchEditingState = "instance.sketchEditingState";
const char* const kHasViewedUpsellPage = "instance.appData.hasViewedUpsellPage";

// False for a missing navigation controller as well; a subclass of T on top also counts, since the
// test is a dynamic cast.
template <class T>
bool topIs(const std::shared_ptr<ui::NavigationController>& nav) {
    return nav && std::dynamic_pointer_cast<T>(nav->topViewController()) != nullptr;
}

}  // namespace

std::shared_ptr<BrelkAppDelegate> BrelkAppDelegate::make() { return std::make_shared<BrelkAppDelegate>(); }

BrelkAppDelegate::BrelkAppDelegate() {
    // Key paths and selectors are looked up by text, so the names here must match the observed
    // "migrationProgress." paths and the names given to responders and to performAfterDelay.
    declareProperty("migrationProgress", [this] { return ns::Variant(migrationProgress_); });
    registerSelector("migratePages", [this] { migratePages(); });
    registerSelector("migrateFinished", [this] { migrateFinished(); });
    registerSelector("migrateFailed", [this] { migrateFailed(); });
    registerSelector("showActivityBlocker", [this] { showActivityBlocker(); });
    registerSelector("updateViewControllerVisibility", [this] { updateViewControllerVisibility(); });
}

void BrelkAppDelegate::setMigrationProgress(std::shared_ptr<MigrationProgress> progress) {
    // The assignment happens inside changeValueForKey so that observers of the total and completed
    // paths also hear when the progress object itself is replaced or cleared.
    changeValueForKey("migrationProgress", [&] { migrationProgress_ = std::move(progress); });
}

bool BrelkAppDelegate::useAutorotateNavigationController() const { return kpx::UIDeviceCurrentDeviceIsPhone(); }

std::shared_ptr<KPXAllStrings> BrelkAppDelegate::hostStrings() { return BrelkKPXStrings::stringsInstance(); }

void BrelkAppDelegate::initializeApplication() {
    // The drawing screen's modes, toolbar and header are in place before any page can open.
    installSketchDrawingParts();
    SketchEditingCopyPasteMode::install();
    SketchEditingEyedropperMode::install();
    NavMainView::installInDrawingScreen();
    KPXColorPickerView::setFactory(&KPXColorPickerView::newColorPickerView);
    NavSketchHeaderView::installInDrawingScreen();
    installPenTipMenu();
    KPXEyedropperLoupeView::install();
    KPXColorCaptureScreenView::install();
    // The theme commands and the engine that keeps the themes in step with the colour-theme service;
    // the start-up command initiates the engine once the framework model (and its account) exists.
    StoredColorThemeCommands::install();
    TintraThemeSyncEngine::install();
    // The organizer asks for the expired-sign-in alert; the account command decides whether it shows.
    KPXAuthenticationExpiredAlert::setImplementation([] { KPXAccountCommand::showAuthenticationExpiredAlert(); });
    // The asset picker's screens take the pad or phone layout the rest of the application takes.
    assetra::mui::SetPadIdiom(!kpx::UIDeviceCurrentDeviceIsPhone());
    assetra::mui::InstallKitSessionForNetwork();
    // The organizer's "save to cloud" shows the kit's cloud browser in upload mode.
    KPXFileSaveBrowser::setImplementation(KPXFileSaveBrowserInternal::instance());
    // The drawing screen's "Select photo" and the organizer's "New From" reach the import menu through its seam.
    KPXFileImportMenuImpl::install();
    // Asked before the command runs, because the answer decides how the command is started: it is
    // passed along as the async argument.
    const bool migrate = InitializeApplicationCommand::willPerformMigration();
    auto responder = KPXCommandResponder::withTarget(self(), "migratePages", "");
    InitializeApplicationCommand::performWithResponderAsync(std::move(responder), migrate);
}

// The root depends on how far start-up has come: with a model in place the organizer can be shown
// at once, otherwise the launch screen stands in.
ui::ViewControllerPtr BrelkAppDelegate::createRootController() {
    if (Model::instance()) return OrganizerViewController::createController();
    return ApplicationLaunchController::createController();
}

// Used for the first run and for every resumed one, so both end in the same two methods.
std::shared_ptr<KPXCommandResponder> BrelkAppDelegate::migrationResponder() {
    return KPXCommandResponder::withTarget(self(), "migrateFinished", "migrateFailed");
}

void BrelkAppDelegate::migratePages() {
    setMigrationProgress(MigrationCommand::startMigration());
    // No progress object means there is nothing to migrate. migrateFinished still has to run, as
    // it hides the indicator and finishes the start-up command.
    if (!migrationProgress_) {
        migrateFinished();
        return;
    }
    MigrationCommand::performMigrationResponderAsync(migrationProgress_, migrationResponder(), true);
    observeMigrationProgress();
}

void BrelkAppDelegate::observeMigrationProgress() {
    // Kept for the life of the delegate, as the migration may resume after any suspension.
    auto weak = std::weak_ptr<BrelkAppDelegate>(std::static_pointer_cast<BrelkAppDelegate>(self()));
    auto changed = [weak](const ns::KeyValueChange&) {
        if (auto s = weak.lock()) s->migrationProgressChanged();
    };
    // The isActive checks let this be called again without a second observation, which would
    // report each change twice. The callback ignores the change it is given;
    // migrationProgressChanged reads both counts afresh.
    if (!progressTotalObservation_.isActive()) progressTotalObservation_ = ns::observeKeyPath(self(), kProgressTotal, 0, changed);
    if (!progressCompletedObservation_.isActive())
        progressCompletedObservation_ = ns::observeKeyPath(self(), kProgressCompleted, 0, changed);
}

void BrelkAppDelegate::migrateFinished() {
    // With 3 of 8 pages done the progress object is kept, and that is what makes resumeApplication
    // run the migration again. With no progress object, or with 8 of 8, the code goes on to the
    // full clean-up below.
    if (migrationProgress_ && migrationProgress_->completed() < migrationProgress_->total()) {
        // Ended early (a suspension cancelled it): the indicator stays until the resumed run ends.
        InitializeApplicationCommand::finish();
        return;
    }
    // Clearing the progress marks the migration as over, so a later resume does not start it
    // again. The observers fire on this change too, and migrationProgressChanged returns at once
    // on null.
    setMigrationProgress(nullptr);
    ApplicationLaunchController::hideMigratingIndicator();
    InitializeApplicationCommand::finish();
}

// Unlike migrateFinished this does not look at the counts: after a failure the progress is dropped
// even when pages remain, so resuming does not try again. The start-up command is finished all the
// same.
void BrelkAppDelegate::migrateFailed() {
    setMigrationProgress(nullptr);
    ApplicationLaunchController::hideMigratingIndicator();
    InitializeApplicationCommand::finish();
}

void BrelkAppDelegate::showActivityBlocker() { ApplicationLaunchController::showMigratingIndicator(); }

void BrelkAppDelegate::migrationProgressChanged() {
    if (!migrationProgress_) return;
    const int completed = migrationProgress_->completed();
    const int total = migrationProgress_->total();
    // Counts are shown from the first finished page on: 0 of 8 leaves the indicator as it is, 1 of
    // 8 shows both numbers.
    if (completed >= 1 && total >= 1) ApplicationLaunchController::showMigratingIndicator(completed, total);
}

void BrelkAppDelegate::finishInitializeApplication() {
    auto monitor = ExternalMonitorManager::instance();
    if (monitor && monitor->needToControlExternalMonitor()) monitor->showDefaultView();

    auto weak = std::weak_ptr<BrelkAppDelegate>(std::static_pointer_cast<BrelkAppDelegate>(self()));
    // Weak again, for the same reason as in observeMigrationProgress: the tokens belong to the
    // delegate.
    editingStateObservation_ = ns::observeKeyPath(Model::classObject(), kSketchEditingState, 0,
                                                  [weak](const ns::KeyValueChange&) {
                                                      if (auto s = weak.lock()) s->sketchEditingStateChanged();
                                                  });
    upsellObservation_ = ns::observeKeyPath(Model::classObject(), kHasViewedUpsellPage, 0,
                                            [weak](const ns::KeyValueChange&) {
                                                if (auto s = weak.lock()) s->updateViewControllerVisibility();
                                            });

    backgroundSave_ = BackgroundSaveScheduler::install();
    KPXDragManager::instance()->initializeWithWindow(window());
    // The zero delay puts the indicator off to a later turn of the main run loop, after this
    // set-up has returned. The method is found by its registered name.
    if (migrationProgress_) ns::RunLoop::main().performAfterDelay(self(), "showActivityBlocker", 0);
    STYStylusStateHUD::startMonitoringWithDelegate(BrelkKPXStrings::stringsInstance());
    // The observation above is for later changes; this call applies the flag's present value, so
    // that an unseen upsell screen appears at start.
    updateViewControllerVisibility();
}

void BrelkAppDelegate::sketchEditingStateChanged() {
    auto model = Model::instance();
    const auto& nav = navigationController();
    // A change can arrive while there is no model or no navigation stack; there is then no screen
    // to move.
    if (!model || !nav) return;
    if (model->sketchEditingState()) {
        // The check of the top screen keeps repeated notifications from stacking a second drawing
        // screen, and nothing is pushed while another screen, such as the upsell, covers the
        // organizer.
        if (topIs<OrganizerViewController>(nav)) nav->pushViewController(SketchViewController::createController(), true);
    } else if (topIs<SketchViewController>(nav)) {
        // Popped only when the drawing screen itself is on top, so that the end of editing cannot
        // remove some other screen.
        nav->popViewControllerAnimated(true);
    }
}

// Brings the stack into line with the flag and can be called at any time: a second call with the
// same flag finds the wanted screen already on top and changes nothing.
void BrelkAppDelegate::updateViewControllerVisibility() {
    auto model = Model::instance();
    const auto& nav = navigationController();
    if (!model || !model->appData() || !nav) return;
    if (model->appData()->hasViewedUpsellPage()) {
        if (topIs<PlumoUpsellViewController>(nav)) nav->popViewControllerAnimated(true);
    } else if (topIs<OrganizerViewController>(nav)) {
        // Pushed without animation, so the upsell covers the organizer at once; its removal above
        // is animated.
        nav->pushViewController(std::make_shared<PlumoUpsellViewController>(), false);
    }
}

bool BrelkAppDelegate::handleOpenURL(const std::string& url) {
    // The base class has the first say. Only a file URL that it did not take brings up the alert;
    // other URLs are refused silently, and the result is false in both cases.
    if (KPXNavigationApplicationDelegate::handleOpenURL(url)) return true;
    if (ui::pathFromFileURL(url)) {
        ui::AlertView::make(kpx::LocalizeZString(kCantImportTitle), kpx::LocalizeZString(kCantImportMessage), {},
                            kpx::LocalizeZString(kCantImportOk))
            ->show();
    }
    return false;
}

void BrelkAppDelegate::activateApplication() { ActivateApplicationCommand::perform(); }

void BrelkAppDelegate::willSuspendApplication() { PrepareSuspendApplicationCommand::performAsync(true); }

void BrelkAppDelegate::suspendApplication() { SuspendApplicationCommand::performAsync(true); }

void BrelkAppDelegate::resumeApplication() {
    ResumeApplicationCommand::perform();
    // A progress object still held here means the migration has not ended. The command gets that
    // same object back, so the observations already in place go on following it.
    if (migrationProgress_)
        MigrationCommand::performMigrationResponderAsync(migrationProgress_, migrationResponder(), true);
}

void BrelkAppDelegate::exitApplication() {
    // The order matters: the observations go first, so that a change of the model during shutdown
    // moves no screens; then the scheduler is released, a running save is waited for, and the exit
    // command comes last.
    editingStateObservation_.remove();
    upsellObservation_.remove();
    backgroundSave_.reset();
    // A save still writing the page ends before the process does.
    SavePageTask::finishBackgroundSave();
    ExitApplicationCommand::perform();
}

void BrelkAppDelegate::memoryWarning() { MemoryWarningCommand::perform(); }
