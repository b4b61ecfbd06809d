#pragma once
// Converts the legacy drawing of every document to the current drawing file: each document is opened,
// converted in the background and closed, packed again only when its drawing was converted. A
// document too damaged to open is skipped; any other failure ends the migration. Once it has run
// (also after a fault, but not after a cancel) the documents count as converted.

#include <memory>
#include <string>

#include "app/Classes/control/commands/migration_progress.h"
#include "framework/Classes/control/kpx_command_responder.h"
#include "framework/Classes/model/kpx_document.h"
#include "framework/Classes/model/kpx_model_task.h"
#include "platform/foundation/error.h"

class MigrationFrom_2_0_0_Task : public KPXModelTask {
public:
    MigrationFrom_2_0_0_Task(std::shared_ptr<KPXCommandResponder> responder,
                             std::shared_ptr<MigrationFrom_2_0_0_Progress> progress);

    // A corrupt or unreadable package.
    static bool shouldIgnoreOpenError(const ns::ErrorPtr& error);

    void start() override;
    void startPageMigration();
    void continuePageMigration();
    // Background.
    void migratePageArtwork();
    void closePage();
    void finishPageMigration();

    const std::shared_ptr<MigrationFrom_2_0_0_Progress>& progress() const { return progress_; }
    const ns::ErrorPtr& error() const { return error_; }

private:
    bool currentMigrated_ = false;
    std::shared_ptr<KPXCommandResponder> responder_;
    std::shared_ptr<MigrationFrom_2_0_0_Progress> progress_;
    std::shared_ptr<KPXDocument> currentDocument_;
    std::string currentPath_;
    ns::ErrorPtr error_;
};
