/*
 * Picks the one migration that this start needs and runs its task, either queued or to completion
 * before returning. The choice only reads the store and the application data; the progress object
 * it returns is then handed to the run, where it makes the task.
 */
#include "app/Classes/control/commands/migration_command.h"

#include <utility>

#include "app/Classes/model/model.h"
#include "app/Classes/model/model_storage_models.h"
#include "framework/Classes/model/kpx_data_folder_error.h"
#include "framework/Classes/model/kpx_model_task_queue.h"
#include "platform/store/fetch_request.h"
#include "platform/store/store_errors.h"

std::shared_ptr<MigrationProgress> MigrationCommand::startMigration() {
    auto model = Model::instance();
    if (!model || !model->storage()) return nullptr;
    // Where the documents cannot be reached the migration would fail, and a failed 2.0.0 migration is not
    // tried again: it waits for a start at which the data folder can be used.
    if (kpx::InstalledDataFolderError()) return nullptr;
    if (const auto& context = model->storage()->context()) {
        const std::int64_t pages =
            context->countForFetchRequest(store::FetchRequest(model_storage_models::kPageEntity), nullptr);
        // Pages left, say 3, win over the version test below. A failed count comes back as
        // NSNotFound, is not taken for pages and falls through to that test, as 0 does.
        if (pages != 0 && pages != store::NSNotFound) return MigrationFrom_1_x_Progress::create();
    }
    // A storage version of 0 makes this migration due; 1 does not.
    if (model->appData() && model->appData()->documentStorageVersion() < 1) return MigrationFrom_2_0_0_Progress::create();
    return nullptr;
}

void MigrationCommand::performMigrationResponderAsync(const std::shared_ptr<MigrationProgress>& progress,
                                                      std::shared_ptr<KPXCommandResponder> responder, bool async) {
    if (!progress) return;
    auto task = progress->createTask(errorResponder(std::move(responder)));
    if (!task) return;
    if (async)
        KPXModelTaskQueue::mainQueue()->scheduleTask(task);
    else
        task->runToCompletion();
}

void MigrationCommand::performMigration(const std::shared_ptr<MigrationProgress>& progress) {
    performMigrationResponderAsync(progress, nullptr, false);
}
