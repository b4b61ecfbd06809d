#include "app/Classes/control/commands/background_save_scheduler.h"

#include "app/Classes/control/commands/lifecycle_commands.h"
#include "app/Classes/control/commands/save_page_task.h"
#include "app/Classes/control/commands/sketching_operations.h"
#include "app/Classes/model/model.h"
#include "framework/Classes/control/kpx_any_command.h"
#include "framework/Classes/control/kpx_command_responder.h"
#include "framework/Classes/model/kpx_model_task_queue.h"
#include "platform/foundation/key_value_observing.h"
#include "platform/foundation/run_loop.h"

namespace {

constexpr const char* kSettled = "settled";
constexpr const char* kLatest = "latest";
// Edits move the settle time on; a save that has to wait is tried again whatever the edits do meanwhile.
constexpr const char* kRetry = "retry";
constexpr const char* kSaved = "backgroundSaveSaved:";
constexpr const char* kFailed = "backgroundSaveFailed:";

// What changes the page's saved state: its drawing (every edit moves the undo or redo count), the
// layer drawn on and the view.
constexpr const char* kEditKeyPaths[] = {
    "instance.sketchEditingState.undoCount",
    "instance.sketchEditingState.redoCount",
    "instance.sketchEditingState.activeLayer",
    "instance.sketchEditingState.viewTransform",
};

// Work that a save must not start beside: another save, queued work (it may be reading the page) and an
// edit under way that is not a stroke (it may be half made).
bool mustWait() {
    const auto model = Model::instance();
    const auto state = model ? model->sketchEditingState() : nullptr;
    const auto queue = KPXModelTaskQueue::mainQueue();
    if (SavePageTask::backgroundSave() || PrepareSuspendApplicationCommand::pendingSave()) return true;
    if (queue && queue->unfinishedCount() != 0) return true;
    return state && state->editInProgress() && !SketchingOperations::strokeUnderWayForPage(model->sketchBeingEdited());
}

}  // namespace

std::shared_ptr<BackgroundSaveScheduler> BackgroundSaveScheduler::install() {
    auto scheduler = std::make_shared<BackgroundSaveScheduler>();
    std::weak_ptr<BackgroundSaveScheduler> weak = scheduler;
    for (const char* keyPath : kEditKeyPaths) {
        scheduler->observations_.push_back(
            ns::observeKeyPath(Model::classObject(), keyPath, 0, [weak](const ns::KeyValueChange&) {
                if (auto self = weak.lock()) self->editsChanged();
            }));
    }
    scheduler->registerSelector(kSaved, [weak](const ns::Variant&) {
        if (auto self = weak.lock()) self->saveEnded(false);
    });
    scheduler->registerSelector(kFailed, [weak](const ns::Variant&) {
        if (auto self = weak.lock()) self->saveEnded(true);
    });
    return scheduler;
}

void BackgroundSaveScheduler::editsChanged() {
    saveAfter(kSettled, kSettleDelay);
    if (latestArmed_) return;
    latestArmed_ = true;
    saveAfter(kLatest, kLatestDelay);
}

void BackgroundSaveScheduler::retrySoon() { saveAfter(kRetry, kRetryDelay); }

void BackgroundSaveScheduler::saveAfter(const char* key, double delay) {
    auto self = std::static_pointer_cast<BackgroundSaveScheduler>(shared_from_this());
    std::weak_ptr<BackgroundSaveScheduler> weak = self;
    auto& loop = ns::RunLoop::main();
    loop.cancelPreviousPerformRequests(self, key);
    loop.performBlockAfterDelay(self, key, [weak] {
        if (auto scheduler = weak.lock()) scheduler->saveNow();
    }, delay);
}

void BackgroundSaveScheduler::saveNow() {
    auto self = std::static_pointer_cast<BackgroundSaveScheduler>(shared_from_this());
    const auto model = Model::instance();
    if (!model || !model->sketchEditingState()) {
        ns::RunLoop::main().cancelPreviousPerformRequests(self);
        latestArmed_ = false;
        return;
    }
    if (mustWait()) {
        // The latest time stays armed: it is still to come, or this try is it and goes on until it saves.
        retrySoon();
        return;
    }
    ns::RunLoop::main().cancelPreviousPerformRequests(self);
    // From here, the next edit is the first one this save does not hold.
    latestArmed_ = false;
    auto responder = KPXAnyCommand::errorResponder(KPXCommandResponder::withTarget(self, kSaved, kFailed));
    auto task = SavePageTask::taskWithResponderCloseDocument(std::move(responder), false);
    started_ = task;
    task->startInBackground();
    // The tool state goes with the page; unchanged, it costs no write.
    model->save();
}

void BackgroundSaveScheduler::saveEnded(bool failed) {
    auto task = started_.lock();
    started_.reset();
    // A save that had to give way is tried again; a failed one waits for the next edit, so that a disk
    // that stays full is not reported over and over.
    if (!failed && task && task->gaveWay()) retrySoon();
}
