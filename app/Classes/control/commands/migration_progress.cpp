/*
 * Keeps the counters of a migration as observable properties and makes the task that carries it
 * out. Each progress object passes itself to its task, so the counts the task writes stay here
 * after it has gone.
 */
#include "app/Classes/control/commands/migration_progress.h"

#include <utility>

#include "app/Classes/control/commands/migration_from_1_x_task.h"
#include "app/Classes/control/commands/migration_from_2_0_0_task.h"
#include "app/Classes/model/model.h"

MigrationProgress::MigrationProgress() {
    declareProperty("total", [this] { return ns::Variant(static_cast<std::int64_t>(total_)); });
    declareProperty("completed", [this] { return ns::Variant(static_cast<std::int64_t>(completed_)); });
}

void MigrationProgress::setTotal(std::int32_t total) {
    // The assignment runs inside the change call, and its key must be the one declared in the
    // constructor.
    changeValueForKey("total", [&] { total_ = total; });
}

void MigrationProgress::setCompleted(std::int32_t completed) {
    changeValueForKey("completed", [&] { completed_ = completed; });
}

std::shared_ptr<KPXModelTask> MigrationProgress::createTask(std::shared_ptr<KPXCommandResponder>) { return nullptr; }

std::shared_ptr<MigrationFrom_1_x_Progress> MigrationFrom_1_x_Progress::create() {
    return std::make_shared<MigrationFrom_1_x_Progress>();
}

std::shared_ptr<KPXModelTask> MigrationFrom_1_x_Progress::createTask(std::shared_ptr<KPXCommandResponder> responder) {
    auto model = Model::instance();
    // shared_from_this needs an object that a shared_ptr already owns, which create() provides.
    // Without a model the task gets a null storage.
    return std::make_shared<MigrationFrom_1_x_Task>(std::move(responder), model ? model->storage() : nullptr,
                                                    std::static_pointer_cast<MigrationProgress>(shared_from_this()));
}

std::shared_ptr<MigrationFrom_2_0_0_Progress> MigrationFrom_2_0_0_Progress::create() {
    return std::make_shared<MigrationFrom_2_0_0_Progress>();
}

std::shared_ptr<KPXModelTask> MigrationFrom_2_0_0_Progress::createTask(
    std::shared_ptr<KPXCommandResponder> responder) {
    // The task needs the derived type, since the list of document paths is kept there.
    return std::make_shared<MigrationFrom_2_0_0_Task>(
        std::move(responder), std::static_pointer_cast<MigrationFrom_2_0_0_Progress>(shared_from_this()));
}
