#pragma once
// The application's delegate: start-up and the page migration with its indicator, the organizer as the
// root, the drawing screen pushed while a page is open, the upsell screen until it has been seen, URLs
// refused, and the platform's life-cycle events handed to the life-cycle commands.

#include <memory>
#include <string>

#include "app/Classes/control/commands/background_save_scheduler.h"
#include "app/Classes/control/commands/migration_progress.h"
#include "framework/Classes/view/kpx_navigation_application_delegate.h"
#include "platform/foundation/observer_token.h"

class BrelkAppDelegate : public KPXNavigationApplicationDelegate {
public:
    static constexpr const char* kCantImportTitle = "$$$/Application/OpenURL/Import/Cant=Cannot Import";
    static constexpr const char* kCantImportMessage =
        "$$$/Application/OpenURL/Import/BadState=You must return to the organizer in order to import data.";
    static constexpr const char* kCantImportOk = "$$$/Application/OpenURL/Import/OK=Ok";

    static std::shared_ptr<BrelkAppDelegate> make();
    BrelkAppDelegate();

    const std::shared_ptr<MigrationProgress>& migrationProgress() const { return migrationProgress_; }
    void setMigrationProgress(std::shared_ptr<MigrationProgress> progress);

    // --- Hooks ---------------------------------------------------------------------------------------
    bool useAutorotateNavigationController() const override;
    std::shared_ptr<KPXAllStrings> hostStrings() override;
    void initializeApplication() override;
    ui::ViewControllerPtr createRootController() override;
    void finishInitializeApplication() override;
    bool handleOpenURL(const std::string& url) override;
    void activateApplication() override;
    void willSuspendApplication() override;
    void suspendApplication() override;
    void resumeApplication() override;
    void exitApplication() override;
    void memoryWarning() override;

    // --- Responder targets and delayed selectors -----------------------------------------------------
    void migratePages();
    void migrateFinished();
    void migrateFailed();
    void showActivityBlocker();
    void updateViewControllerVisibility();
    // Follows the pending migration's counts on the indicator (once; kept for the delegate's life).
    void observeMigrationProgress();

private:
    void migrationProgressChanged();
    void sketchEditingStateChanged();
    std::shared_ptr<KPXCommandResponder> migrationResponder();

    std::shared_ptr<MigrationProgress> migrationProgress_;
    ns::ObserverToken progressTotalObservation_;
    ns::ObserverToken progressCompletedObservation_;
    ns::ObserverToken editingStateObservation_;
    ns::ObserverToken upsellObservation_;
    // Saves the open page once its edits settle: a desktop is never suspended while the user draws.
    std::shared_ptr<BackgroundSaveScheduler> backgroundSave_;
};
