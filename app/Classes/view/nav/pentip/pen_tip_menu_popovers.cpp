// The colour and tool buttons of the pen-tip menu: each opens its popover beside the button; a choice or a
// tap outside dismisses it and the menu closes a moment later. A rotation takes an open popover down and
// shows it again at the moved place.

#include "app/Classes/view/nav/pentip/pen_tip_menu.h"

void PenTipMenu::colorButtonUp() {
    if (isAnimationInProgress_) return;
    std::weak_ptr<PenTipMenu> weak = self();
    handOver({brushButton_, sizeButton_, opacityButton_, sizeButtonDisabled_, opacityButtonDisabled_},
             [weak] { if (auto m = weak.lock()) m->showColorPopover(true); });
}

void PenTipMenu::brushButtonUp() {
    if (isAnimationInProgress_) return;
    brushButtonFill_->setBackgroundColor(buttonNormalColor_);
    std::weak_ptr<PenTipMenu> weak = self();
    handOver({colorButton_, sizeButton_, opacityButton_, colorButtonDisabled_, sizeButtonDisabled_,
              opacityButtonDisabled_},
             [weak] { if (auto m = weak.lock()) m->showBrushPopover(true); });
}

void PenTipMenu::showPopover(std::shared_ptr<KPXAnyPopoverView>& popover,
                             const std::shared_ptr<ui::ViewController>& content, const cg::Rect& anchor,
                             unsigned direction, bool animated) {
    if (!popover) {
        popover = KPXAnyPopoverView::makeWithContentViewController(content);
        popover->setDelegate(std::static_pointer_cast<KPXAnyPopoverViewDelegate>(self()));
    }
    // The popover shows the content's view without telling it; the content reads the model here.
    content->viewWillAppear(animated);
    popover->presentPopoverFromRectInViewPermittedArrowDirectionsAnimated(anchor, buttonContainer_.get(), direction,
                                                                         animated);
    isAnimationInProgress_ = false;
}

void PenTipMenu::showColorPopover(bool animated) {
    showPopover(colorPopover_, penTipColorMenu_, colorButton_->frame().offsetBy(5, 0), KPXPopoverArrowDirectionLeft,
                animated);
}

void PenTipMenu::showBrushPopover(bool animated) {
    showPopover(brushPopover_, penTipBrushMenu_, brushButton_->frame().offsetBy(0, -5), KPXPopoverArrowDirectionDown,
                animated);
}

bool PenTipMenu::isColorPopoverShowing() const { return colorPopover_ && colorPopover_->isPopoverVisible(); }

bool PenTipMenu::isBrushPopoverShowing() const { return brushPopover_ && brushPopover_->isPopoverVisible(); }

void PenTipMenu::dismissColorPopover(bool animated) {
    // Cleared before the popover reports, so that its report sees the menu without it.
    auto popover = std::move(colorPopover_);
    colorPopover_ = nullptr;
    if (popover) popover->dismissPopoverAnimated(animated);
}

void PenTipMenu::dismissBrushPopover(bool animated) {
    auto popover = std::move(brushPopover_);
    brushPopover_ = nullptr;
    if (popover) popover->dismissPopoverAnimated(animated);
}

void PenTipMenu::popoverDismissed() {
    if (showColorPopoverAfterRotation_ || showBrushPopoverAfterRotation_) return;
    isAnimationInProgress_ = true;
    runAfterDelay("hideAfterPopover", kCloseAfterPopoverDelay, [this] { hide(); });
}

void PenTipMenu::hidePenTipColorMenu(bool selectEyedropper) {
    selectEyedropperAfterMenuDismissed_ = selectEyedropper;
    dismissColorPopover(true);
}

void PenTipMenu::hidePenTipBrushMenu() { dismissBrushPopover(true); }

void PenTipMenu::willAnimateRotation(const cg::Rect& frame) {
    if (isColorPopoverShowing()) {
        showColorPopoverAfterRotation_ = true;
        dismissColorPopover(false);
    }
    if (isBrushPopoverShowing()) {
        showBrushPopoverAfterRotation_ = true;
        dismissBrushPopover(false);
    }
    backgroundView_->setFrame(frame);
    buttonContainer_->setCenter(backgroundView_->center());
}

void PenTipMenu::didAnimateRotation() {
    if (showColorPopoverAfterRotation_) {
        showColorPopover(false);
        showColorPopoverAfterRotation_ = false;
    }
    if (showBrushPopoverAfterRotation_) {
        showBrushPopover(false);
        showBrushPopoverAfterRotation_ = false;
    }
}
