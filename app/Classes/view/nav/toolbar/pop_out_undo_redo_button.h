#pragma once
// The pad's undo and redo control: an undo button that pops a redo button out beside it while there is
// something to redo, and folds it back half a second after redo stops being possible, five seconds after its
// last change, or at once when another panel opens. A fold by another panel or by the timer is remembered as
// "collapsed": the redo button then stays folded and an expand button stands in the undo button's place.

#include <string>

#include "app/Classes/view/nav/toolbar/nav_undo_redo_button.h"

class PopOutUndoRedoButton : public NavUndoRedoButton {
public:
    static constexpr double kExpandDuration = 0.3;
    static constexpr double kFoldDuration = 0.2;
    static constexpr double kFoldDelay = 0.5;
    static constexpr double kAutomaticFoldDelay = 5.0;
    static constexpr const char* kCollapseButtons = "collapseButtons";
    static constexpr const char* kUpdateButtonsNow = "updateButtonsNow";

    explicit PopOutUndoRedoButton(const cg::Rect& frame);
    // The control folded, undo button and expand button filling `frame`'s size, the clipping view beside them
    // towards the drawing with the redo button hidden in it; the actions wired.
    static std::shared_ptr<PopOutUndoRedoButton> make(const cg::Rect& frame);
    void awakeFromNib();

    const ui::ButtonPtr& expandButton() const { return expandButton_; }
    const ui::ButtonPtr& undoButton() const { return undoButton_; }
    const ui::ButtonPtr& redoButton() const { return redoButton_; }
    const ui::ViewPtr& clippingView() const { return clippingView_; }
    bool collapsed() const { return collapsed_; }
    const std::string& pendingAction() const { return pending_; }
    double pendingDelay() const { return delay_; }
    bool isExpanded() const;

    void positionUndoRedo(int position) override;
    void updateUndoStatus(bool animated) override;
    void cancelTimers() override;

    void touchUpInExpand();
    void touchUpInUndo();
    void touchUpInRedo();
    void updateButtonsImmediate(bool animated, bool immediate);
    void collapseButtons();
    void updateButtonsNow();
    void schedulePendingActionAfterDelay(const std::string& selector, double delay);
    void cancelPendingAction();
    void resetPendingAction();

    // A touch on the control's own area restarts the fold timer; nothing else happens with it.
    void touchesBegan(const ui::TouchSet& touches, ui::Event* event) override;
    void touchesMoved(const ui::TouchSet&, ui::Event*) override {}
    void touchesEnded(const ui::TouchSet&, ui::Event*) override {}
    void touchesCancelled(const ui::TouchSet&, ui::Event*) override {}

protected:
    void navNotification(const ns::Notification& notification) override;

private:
    void setFrames(bool expand);

    ui::ButtonPtr expandButton_;
    ui::ButtonPtr undoButton_;
    ui::ButtonPtr redoButton_;
    ui::ViewPtr clippingView_;
    bool collapsed_ = false;
    std::string pending_;
    double delay_ = 0;
};
