/*
 * Starts the two changes of the photo layer's picture and shows their failures. Setting goes
 * through a task that carries the picture, its destination and its transform; clearing runs
 * directly in the layer command frame. Both leave the actual work to LayersOperations.
 */
#include "app/Classes/control/commands/photo_layer_commands.h"

#include <utility>

#include "app/Classes/control/commands/layer_command_frame.h"
#include "app/Classes/control/commands/layers_operations.h"
#include "app/Classes/control/commands/open_page_layers.h"
#include "app/Classes/control/commands/stroke_target.h"
#include "framework/Classes/control/kpx_any_command.h"
#include "framework/Classes/model/kpx_model_task_queue.h"
#include "xplat/libs/sketch/v1/src/base/platform/fault.h"

namespace {

constexpr const char* kSetImageFailed = "$$$/SetImageForImageLayerHandler/Failed=Could not set the image.";
constexpr const char* kClearImageFailed = "$$$/ClearImageForImageLayerHandler/Failed=Could not clear the image.";

}  // namespace

void SetImageForImageLayerTask::start() {
    // The edit state is looked up when the task runs, not when it is made, so a queued picture
    // goes to the page open at that moment. With no page, or during an edit, nothing is placed and
    // nothing is shown.
    auto state = openEditState();
    if (state && !state->editInProgress()) {
        if (auto error = LayersOperations::editStateSetImage(state, img, dst, imgt))
            KPXAnyCommand::presentError(layerCommandFailure(kSetImageFailed, error));
    }
    finish();
}

std::shared_ptr<SetImageForImageLayerTask> SetImageForImageLayerCommand::performWithImageAndDestinationWithTransformAsync(
    cg::ImagePtr image, const cg::Rect& destination, const cg::AffineTransform& transform, bool async) {
    // The fields are filled before the task is queued or run, because start() reads them.
    auto task = std::make_shared<SetImageForImageLayerTask>();
    task->img = std::move(image);
    task->dst = destination;
    task->imgt = transform;
    // The user picked this picture: a suspension must not drop it while it waits its turn.
    task->setCancelOnSuspend(false);
    if (async)
        KPXModelTaskQueue::mainQueue()->scheduleTask(task);
    else
        task->runToCompletion();
    return task;
}

void ClearImageForImageLayerCommand::perform() {
    runLayerCommand(kClearImageFailed, [](const std::shared_ptr<PageEditState>& state, artwork::Artwork&) {
        // The returned error is thrown so that it leaves the block and reaches runLayerCommand,
        // which holds the failure text.
        if (auto error = LayersOperations::editStateClearImage(state)) throw base::Fault(error);
    });
}
