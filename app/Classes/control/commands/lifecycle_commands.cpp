/*
 * The commands reach the shared model and service instances and pass the application event on to
 * them. Saving is governed by one slot that holds the save task in flight: preparing to suspend
 * fills it, and the task's outcome, sent back through a selector, empties it. While it is full,
 * preparing again starts no second save but still suspends the stylus manager.
 */
#include "app/Classes/control/commands/lifecycle_commands.h"

#include "app/Classes/control/commands/layers_operations.h"
#include "app/Classes/control/commands/save_page_task.h"
#include "app/Classes/model/model.h"
#include "app/Classes/model/tintra_sync_engine.h"
#include "framework/Classes/control/kpx_command_responder.h"
#include "framework/Classes/model/kpx_model.h"
#include "framework/Classes/model/kpx_model_task_queue.h"
#include "framework/Classes/services/kpx_background_task_manager.h"
#include "shared/stylus/Classes/sty_stylus_manager.h"

namespace {

std::shared_ptr<SavePageTask>& pendingSaveSlot() {
    static std::shared_ptr<SavePageTask> task;
    return task;
}

// The target of the save's outcome; it stands for the command class.
const std::shared_ptr<ns::Object>& saveOutcomeTarget() {
    static const auto target = [] {
        auto object = std::make_shared<ns::Object>();
        object->registerSelector("result:", [](const ns::Variant& outcome) {
            PrepareSuspendApplicationCommand::result(outcome);
        });
        return object;
    }();
    return target;
}

}  // namespace

void ActivateApplicationCommand::perform() { STYStylusManager::instance()->resume(); }

void PrepareSuspendApplicationCommand::performAsync(bool async) {
    const auto model = Model::instance();
    if (model && model->sketchEditingState() && !pendingSaveSlot()) {
        LayersOperations::rollbackMerge();
        // Success and failure share one selector, so a failed save empties the slot too and cannot
        // block later ones.
        auto responder = errorResponder(KPXCommandResponder::withTarget(saveOutcomeTarget(), "result:", "result:"));
        auto task = SavePageTask::taskWithResponderCloseDocument(std::move(responder), false);
        // Filled before the task runs: a save run to completion may answer at once, and filling
        // the slot afterwards would leave it full and stop later saves.
        pendingSaveSlot() = task;
        if (async) {
            task->setCancelOnSuspend(false);
            KPXModelTaskQueue::mainQueue()->scheduleTask(task);
        } else {
            task->runToCompletion();
        }
    }
    STYStylusManager::instance()->suspend();
}

void PrepareSuspendApplicationCommand::result(const ns::Variant&) { pendingSaveSlot() = nullptr; }

std::shared_ptr<SavePageTask> PrepareSuspendApplicationCommand::pendingSave() { return pendingSaveSlot(); }

void SuspendApplicationCommand::performAsync(bool async) {
    if (!async) KPXModelTaskQueue::mainQueue()->prepareAllTasksForSuspend();
    KPXBackgroundTaskManager::instance()->appSuspendWithCompletionHandler([] {
        // The models are looked up when the handler runs, not when the command was given, so one
        // that is gone by then is skipped.
        if (auto model = Model::instance()) model->save();
        if (auto framework = KPXModel::instance()) framework->suspend();
        TintraSyncEngine::instance()->suspendApplication();
    });
}

void ResumeApplicationCommand::perform() {
    KPXBackgroundTaskManager::instance()->appResume();
    if (auto framework = KPXModel::instance()) framework->resume();
    if (auto model = Model::instance()) {
        // Settings are re-read first, so the stylus manager gets the value as it stands after the
        // suspension.
        model->appData()->resumeSettings();
        STYStylusManager::instance()->setConnectToDistantStyli(model->appData()->connectToDistantStyli());
    }
    TintraSyncEngine::instance()->resumeApplication();
}

void MemoryWarningCommand::perform() {
    const auto model = Model::instance();
    if (!model) return;
    if (auto state = model->sketchEditingState()) state->freeUpMemory();
}
