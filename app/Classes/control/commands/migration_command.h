#pragma once
// Decides which document migration is due at start-up and runs it as a model task. Queued, the task
// is cancelled by a suspension and is run again with the same progress on return.

#include <memory>

#include "app/Classes/control/commands/any_command.h"
#include "app/Classes/control/commands/migration_progress.h"
#include "framework/Classes/control/kpx_command_responder.h"

class MigrationCommand : public AnyCommand {
public:
    // Legacy "Page" records in the store: the 1.x migration. Else documents that may hold legacy
    // drawings: the 2.0.0 migration. Else (or without a store) none.
    static std::shared_ptr<MigrationProgress> startMigration();
    // Nothing for no progress.
    static void performMigrationResponderAsync(const std::shared_ptr<MigrationProgress>& progress,
                                               std::shared_ptr<KPXCommandResponder> responder, bool async);
    // Run to completion with no responder of its own.
    static void performMigration(const std::shared_ptr<MigrationProgress>& progress);
};
