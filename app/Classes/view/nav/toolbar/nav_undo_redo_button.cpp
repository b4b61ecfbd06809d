/*
 * Connects the undo and redo controls to the open page. Changes of either count arrive through
 * model observers and end in updateUndoStatus, while panel broadcasts arrive through the view
 * notification center and end in navNotification. The counts are read afresh from the edit state
 * on each call, with 0 standing for no open page, so nothing here can go stale when another page
 * opens.
 */
#include "app/Classes/view/nav/toolbar/nav_undo_redo_button.h"

#include "app/Classes/model/model.h"
#include "app/Classes/model/page_edit_state.h"
#include "app/Classes/view/components/notification_centers.h"
#include "app/Classes/view/nav/nav_notification.h"
#include "app/Classes/view/nav/sliders/tool_settings_model.h"
#include "platform/foundation/run_loop.h"

NavUndoRedoButton::~NavUndoRedoButton() { observers_.clear(); }

void NavUndoRedoButton::cancelTimers() { ns::RunLoop::main().cancelPreviousPerformRequests(shared_from_this()); }

std::shared_ptr<PageEditState> NavUndoRedoButton::editState() { return tool_settings::openPageEditState(); }

int NavUndoRedoButton::currentUndoCount() {
    auto state = editState();
    return state ? state->undoCount() : 0;
}

int NavUndoRedoButton::currentRedoCount() {
    auto state = editState();
    return state ? state->redoCount() : 0;
}

void NavUndoRedoButton::startObserving() {
    // Dropping the old tokens first keeps a repeated call from observing everything twice.
    observers_.clear();
    // The control holds the tokens, so a strong pointer in the callbacks would form a cycle and
    // keep the control alive. shared_from_this also means this cannot run from the constructor.
    std::weak_ptr<NavUndoRedoButton> weak = std::static_pointer_cast<NavUndoRedoButton>(shared_from_this());
    for (const char* keyPath : {"instance.sketchEditingState.undoCount", "instance.sketchEditingState.redoCount"}) {
        observers_.push_back(tool_settings::observeModel(keyPath, [weak] {
            if (auto self = weak.lock()) self->updateUndoStatus(true);
        }));
    }
    observers_.push_back(NotificationCenters::viewCenter()->addObserver(
        NavNotification::kName, nullptr, [weak](const ns::Notification& notification) {
            if (auto self = weak.lock()) self->navNotification(notification);
        }));
}

bool NavUndoRedoButton::asksToHide(const ns::Notification& notification) {
    return NavNotification::isHideAll(notification) &&
           !NavNotification::excludes(notification, NavNotification::kUndoRedo);
}
