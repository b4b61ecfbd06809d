/*
 * Wraps the request in an EditPageTask, then queues it on the main model task queue or runs it to
 * its end before returning, as the async flag says.
 */
#include "app/Classes/control/commands/edit_page_command.h"

#include <utility>

#include "app/Classes/control/commands/edit_page_task.h"
#include "framework/Classes/model/kpx_model_task_queue.h"

void EditPageCommand::performWithPageResponderAsyncNewPageWithImage(std::shared_ptr<KPXDocument> document,
                                                                    std::shared_ptr<KPXCommandResponder> responder,
                                                                    bool async, bool newPage, bool withImage) {
    auto task = EditPageTask::taskForPageResponderNewPageWithImage(std::move(document),
                                                                   errorResponder(std::move(responder)), newPage,
                                                                   withImage);
    if (async) {
        // Set before scheduling, so the task never waits in the queue with another setting.
        task->setCancelOnSuspend(false);
        KPXModelTaskQueue::mainQueue()->scheduleTask(task);
    } else {
        task->runToCompletion();
    }
}

void EditPageCommand::performWithPage(std::shared_ptr<KPXDocument> document) {
    // The null responder still passes through errorResponder, as a caller's own would.
    performWithPageResponderAsyncNewPageWithImage(std::move(document), nullptr, false, false, false);
}
