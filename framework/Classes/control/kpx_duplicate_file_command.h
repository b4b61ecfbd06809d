#pragma once
// Duplicates the organizer's selected files into its current folder. Main thread.

#include <memory>

#include "framework/Classes/control/kpx_any_command.h"
#include "framework/Classes/control/kpx_duplicate_files_task.h"

class KPXDuplicateFileCommand : public KPXAnyCommand {
public:
    // Nothing for no files. Otherwise a duplicate task tells `responder` (may be null) and then the
    // error presenter the outcome; `async` schedules it on the main task queue, else it runs at once.
    static void performWithFilesResponderAsync(const KPXDuplicateFilesTask::Files& files,
                                               std::shared_ptr<KPXCommandResponder> responder, bool async);
    // At once, telling only the error presenter.
    static void performWithFiles(const KPXDuplicateFilesTask::Files& files);
};
