/*
 * Hands the close to a SavePageTask, either queued or run to its end before this returns.
 */
#include "app/Classes/control/commands/close_page_command.h"

#include <utility>

#include "app/Classes/control/commands/save_page_task.h"
#include "app/Classes/model/model.h"
#include "framework/Classes/model/kpx_model_task_queue.h"

void ClosePageCommand::performWithResponderAsync(std::shared_ptr<KPXCommandResponder> responder, bool async) {
    auto model = Model::instance();
    if (!model || !model->sketchEditingState()) return;
    auto task = SavePageTask::taskWithResponderCloseDocument(errorResponder(std::move(responder)), true);
    if (async) {
        // Suspending the application must not cancel a queued close, or the page would be left
        // open.
        task->setCancelOnSuspend(false);
        KPXModelTaskQueue::mainQueue()->scheduleTask(task);
    } else {
        task->runToCompletion();
    }
}
