#pragma once
// The toolbar's undo and redo control. Two forms share this base: a pop-out form whose redo button slides out
// beside the undo button while there is something to redo, and a split form with both buttons side by side and
// a badge that flashes the number of redo steps. The toolbar holds the control through this base.

#include <memory>
#include <vector>

#include "platform/foundation/notification_center.h"
#include "platform/foundation/observer_token.h"
#include "platform/uikit/button.h"

class PageEditState;

class NavUndoRedoButton : public ui::View {
public:
    using ui::View::View;
    ~NavUndoRedoButton() override;

    int toolbarPosition() const { return toolbarPosition_; }
    // 1 for a toolbar on the right edge, 0 for the left.
    virtual void positionUndoRedo(int position) { toolbarPosition_ = position; }
    virtual void updateUndoStatus(bool animated) {}
    // Cancels every delayed call aimed at the control.
    virtual void cancelTimers();

protected:
    // The open page's edit state; null while no page is open.
    static std::shared_ptr<PageEditState> editState();
    static int currentUndoCount();
    static int currentRedoCount();
    // Follows both counts (each change runs updateUndoStatus YES) and hands every panel broadcast to
    // navNotification.
    void startObserving();
    void stopObserving() { observers_.clear(); }
    virtual void navNotification(const ns::Notification& notification) {}
    // A broadcast that asks every panel but "UndoRedo" to hide.
    static bool asksToHide(const ns::Notification& notification);

    bool isRight() const { return toolbarPosition_ == 1; }

private:
    int toolbarPosition_ = 0;
    std::vector<ns::ObserverToken> observers_;
};
