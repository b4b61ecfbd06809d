#pragma once
// The phone's undo and redo control: both buttons side by side, and after each undo or redo a badge with the
// number of steps left to redo slides out beside them for two seconds.

#include "app/Classes/view/nav/toolbar/nav_undo_redo_button.h"
#include "platform/uikit/label.h"

class SplitUndoRedoButton : public NavUndoRedoButton {
public:
    static constexpr double kBadgeInDuration = 0.3;
    static constexpr double kBadgeOutDuration = 0.2;
    static constexpr double kBadgeShownFor = 2.0;
    static constexpr double kBadgeLeftX = 12.0;
    static constexpr double kBadgeRightX = 0.0;
    static constexpr const char* kDismissRedoCount = "dismissRedoCount";

    explicit SplitUndoRedoButton(const cg::Rect& frame);
    // Undo in the left half of `frame`'s size, redo in the right; the badge hidden in its clip view beside the
    // control, towards the drawing of a left-hand toolbar.
    static std::shared_ptr<SplitUndoRedoButton> make(const cg::Rect& frame);
    void awakeFromNib();

    const ui::ButtonPtr& undoButton() const { return undoButton_; }
    const ui::ButtonPtr& redoButton() const { return redoButton_; }
    const ui::LabelPtr& redoCount() const { return redoCount_; }
    const ui::ViewPtr& redoCountClipView() const { return redoCountClipView_; }
    ui::ViewPtr badge() const { return redoCount_ ? redoCount_->superview() : nullptr; }

    void positionUndoRedo(int position) override;
    void updateUndoStatus(bool animated) override;

    void touchUpInUndo();
    void touchUpInRedo();
    void flashRedoCount();
    void dismissRedoCount();

    // Touches on the control's own area are swallowed.
    void touchesBegan(const ui::TouchSet&, ui::Event*) override {}
    void touchesMoved(const ui::TouchSet&, ui::Event*) override {}
    void touchesEnded(const ui::TouchSet&, ui::Event*) override {}
    void touchesCancelled(const ui::TouchSet&, ui::Event*) override {}

protected:
    void navNotification(const ns::Notification& notification) override;

private:
    void applyRightArrangement();
    void slideBadgeTo(double x, double duration);

    ui::ButtonPtr undoButton_;
    ui::ButtonPtr redoButton_;
    ui::LabelPtr redoCount_;
    ui::ViewPtr redoCountClipView_;
};
