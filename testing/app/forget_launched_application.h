#pragma once
// What a process exit forgets of a launched application, so that a next launch in the same process (a
// relaunch in a test or a benchmark) starts from the data root's files alone.

#include <memory>

#include "app/Classes/brelk_app_delegate.h"
#include "app/Classes/control/commands/initialize_application_command.h"
#include "app/Classes/model/model.h"
#include "framework/Classes/model/kpx_model.h"
#include "framework/Classes/model/kpx_model_task_queue.h"
#include "framework/Classes/model/kpx_sync_file_system.h"
#include "platform/uikit/application.h"

inline void forgetLaunchedApplication(std::shared_ptr<BrelkAppDelegate>& delegate) {
    KPXModelTaskQueue::mainQueue()->waitUntilAllTasksAreFinished();
    ui::Application::resetForTesting();
    delegate.reset();
    Model::setInstance(nullptr);
    KPXModel::setInstance(nullptr);
    KPXSyncFileSystem::resetSharedForTesting();
    InitializeApplicationCommand::resetForTesting();
}
