#include "app/Classes/control/commands/background_save_scheduler.h"

#include "app/Classes/control/commands/lifecycle_commands.h"
#include "app/Classes/model/model.h"
#include "platform/foundation/key_value_observing.h"
#include "platform/foundation/run_loop.h"

namespace {

constexpr const char* kSettled = "settled";

// What changes the page's saved state: its drawing (every edit moves the undo or redo count), the
// layer drawn on and the view.
constexpr const char* kEditKeyPaths[] = {
    "instance.sketchEditingState.undoCount",
    "instance.sketchEditingState.redoCount",
    "instance.sketchEditingState.activeLayer",
    "instance.sketchEditingState.viewTransform",
};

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
    return scheduler;
}

void BackgroundSaveScheduler::editsChanged() {
    auto self = std::static_pointer_cast<BackgroundSaveScheduler>(shared_from_this());
    auto& loop = ns::RunLoop::main();
    loop.cancelPreviousPerformRequests(self, kSettled);
    std::weak_ptr<BackgroundSaveScheduler> weak = self;
    loop.performBlockAfterDelay(self, kSettled, [weak] {
        if (auto scheduler = weak.lock()) scheduler->settled();
    }, kSettleDelay);
}

void BackgroundSaveScheduler::settled() {
    const auto model = Model::instance();
    if (!model || !model->sketchEditingState()) return;
    // Busy now (a stroke, an edit or a save under way): the next quiet moment is soon enough.
    if (!PrepareSuspendApplicationCommand::saveOpenPageInBackground()) {
        editsChanged();
        return;
    }
    model->save();
}
