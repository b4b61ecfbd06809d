/*
 * Builds one duplicate task for a list of files and either queues it or drives it to its end
 * before returning.
 */
#include "framework/Classes/control/kpx_duplicate_file_command.h"

#include "framework/Classes/model/kpx_model_task_queue.h"

void KPXDuplicateFileCommand::performWithFilesResponderAsync(const KPXDuplicateFilesTask::Files& files,
                                                             std::shared_ptr<KPXCommandResponder> responder,
                                                             bool async) {
    if (files.empty()) return;
    // The task holds only the wrapped responder, so both outcomes pass through errorResponder
    // first.
    auto task = KPXDuplicateFilesTask::taskForFilesResponder(files, errorResponder(std::move(responder)));
    if (async)
        KPXModelTaskQueue::mainQueue()->scheduleTask(task);
    else
        task->runToCompletion();
}

void KPXDuplicateFileCommand::performWithFiles(const KPXDuplicateFilesTask::Files& files) {
    performWithFilesResponderAsync(files, nullptr, false);
}
