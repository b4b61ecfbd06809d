/*
 * Works on the one capture state the model holds: its task tells whether a capture is running, and
 * its colours and selected swatch are what the swatch commands read and change. With no state,
 * those commands and the cancellation do nothing.
 */
#include "framework/Classes/control/kpx_color_capture_commands.h"

#include <utility>

#include "framework/Classes/model/kpx_color_capture_state.h"
#include "framework/Classes/model/kpx_model.h"
#include "framework/Classes/model/kpx_model_task_queue.h"

namespace {

std::shared_ptr<KPXColorCaptureState> CurrentState() {
    const auto model = KPXModel::instance();
    return model ? model->colorCaptureState() : nullptr;
}

}  // namespace

std::shared_ptr<KPXCaptureColorThemeFromImageTask> KPXCaptureColorThemeFromImageCommand::performWithImageResponderAsync(
    ui::ImagePtr image, std::shared_ptr<KPXCommandResponder> responder, bool async) {
    // A finished capture leaves its state without a task, so it does not block the next one.
    if (const auto state = CurrentState(); state && state->task()) return nullptr;
    auto task = KPXCaptureColorThemeFromImageTask::taskForImageResponder(std::move(image),
                                                                         errorResponder(std::move(responder)));
    if (async) {
        task->setCancelOnSuspend(false);
        KPXModelTaskQueue::mainQueue()->scheduleTask(task);
    } else {
        task->runToCompletion();
    }
    return task;
}

void KPXCancelCaptureColorThemeCommand::perform() {
    const auto state = CurrentState();
    if (!state) return;
    if (const auto task = state->task()) task->cancel();
    // With the state gone, the cancelled task no longer counts as current and writes nothing to
    // the model if it still finishes.
    KPXModel::instance()->setColorCaptureState(nullptr);
}

void KPXColorCaptureSetSelectedSwatchCommand::performWithSwatchIndex(std::uint32_t swatch) {
    if (const auto state = CurrentState()) state->setSelectedSwatch(swatch);
}

void KPXColorCaptureSetSelectedColorCommand::performWithColor(const KPXColorValuePtr& color) {
    if (const auto state = CurrentState()) performWithColorAndSwatchIndex(color, state->selectedSwatch());
}

void KPXColorCaptureSetSelectedColorCommand::performWithColorAndSwatchIndex(const KPXColorValuePtr& color,
                                                                           std::uint32_t swatch) {
    const auto state = CurrentState();
    // Of five colours, swatch 5 passes and is entry 4; 0 and 6 are refused.
    if (!state || swatch == 0 || !state->colors() || state->colors()->empty() || swatch > state->colors()->size())
        return;
    // The list is copied, changed and set whole, so the change goes through the state's setter.
    auto colors = *state->colors();
    colors[swatch - 1] = color;
    state->setColors(std::move(colors));
}
