/*
 * Slides a bordered panel in and out of a clipped view, downwards or climbing. makeWithView and
 * init both end in addBackgroundView, which wraps the content, parks the panel outside the bounds
 * and sizes the dialog; the position setters read that size, so they come afterwards.
 * showDialogAnimated moves the panel, not the dialog, and a hide ends in completeHide. hitTest and
 * touchesEnded turn a touch elsewhere into such a hide.
 */
#include "framework/Classes/uikit/kpx_any_drop_down_dialog.h"

#include "framework/Classes/uikit/kpx_view_constants.h"

namespace {

constexpr cg::Float kBorder = 5;

}  // namespace

KPXAnyDropDownDialog::KPXAnyDropDownDialog() : ui::View(cg::Rect{}) {}

std::shared_ptr<KPXAnyDropDownDialog> KPXAnyDropDownDialog::makeWithView(const ui::ViewPtr& content) {
    auto dialog = std::make_shared<KPXAnyDropDownDialog>();
    dialog->autoDismiss_ = true;
    dialog->dialogContentView_ = content;
    dialog->addBackgroundView();
    return dialog;
}

// Cannot be part of the constructor: createContentView is virtual, and a call during construction
// would not reach a subclass's override.
void KPXAnyDropDownDialog::init() {
    autoDismiss_ = true;
    dialogContentView_ = createContentView();
    addBackgroundView();
}

void KPXAnyDropDownDialog::addBackgroundView() {
    // Clipping is what makes the parked panel invisible.
    setClipsToBounds(true);
    const cg::Rect cb = dialogContentView_ ? dialogContentView_->bounds() : cg::Rect{};
    // The border runs along both sides but only one horizontal edge, the one away from the anchor:
    // content of 200 by 100 gives a panel of 210 by 105, parked at y -105 when dropping.
    const cg::Float w = cb.width() + 2 * kBorder;
    const cg::Float h = cb.height() + kBorder;
    const cg::Rect hidden = isClimbUpDialog_ ? cg::Rect{cb.minX(), cb.minY() + h, w, h} : cg::Rect{0, -h, w, h};
    if (!backgroundView_) backgroundView_ = ui::View::make();
    backgroundView_->setFrame(hidden);
    backgroundView_->setBackgroundColor(KPXViewConstants::panelBorderColor());
    backgroundView_->setAutoresizesSubviews(false);
    if (dialogContentView_) {
        dialogContentView_->setFrame({kBorder, isClimbUpDialog_ ? kBorder : 0, cb.width(), cb.height()});
        backgroundView_->addSubview(dialogContentView_);
    }
    addSubview(backgroundView_);
    const cg::Rect f = frame();
    setFrame({f.minX(), f.minY(), w, h});
}

void KPXAnyDropDownDialog::setTopRightPosition(cg::Point anchor) {
    topRightPosition_ = anchor;
    const cg::Rect f = frame();
    // The right border hangs over the anchor so that the content lines up with it: anchor x 300
    // and width 210 give x 95, a right edge at 305 and content ending at 300.
    setFrame({anchor.x - f.width() + kBorder, anchor.y, f.width(), f.height()});
}

void KPXAnyDropDownDialog::setBottomRightPosition(cg::Point anchor) {
    bottomRightPosition_ = anchor;
    const cg::Rect f = frame();
    setFrame({anchor.x - f.width() + kBorder, anchor.y - f.height(), f.width(), f.height()});
}

void KPXAnyDropDownDialog::setIsClimbUpDialog(bool climbs) {
    if (climbs == isClimbUpDialog_) return;
    isClimbUpDialog_ = climbs;
    addBackgroundView();
}

void KPXAnyDropDownDialog::setCloseTargetSelector(std::weak_ptr<ns::Object> target, const ns::Selector& selector) {
    closeTarget_ = std::move(target);
    closeSelector_ = selector;
}

void KPXAnyDropDownDialog::showDialogAnimated(bool show, bool animated) {
    // The blocks share ownership, so the dialog lives until an animated hide has completed.
    auto self = std::static_pointer_cast<KPXAnyDropDownDialog>(shared_from_this());
    auto move = [self, show] {
        if (show) self->setHidden(false);
        const ui::ViewPtr& bg = self->backgroundView_;
        if (!bg) return;
        cg::Rect f = bg->frame();
        f.origin.y = show ? 0 : (self->isClimbUpDialog_ ? f.height() : -f.height());
        bg->setFrame(f);
    };
    if (!animated) {
        move();
        if (!show) completeHide();
        return;
    }
    ui::View::animateWithDuration(show ? kShowDuration : kHideDuration, move, [self, show](bool) {
        if (!show) self->completeHide();
    });
}

void KPXAnyDropDownDialog::completeHide() {
    // Hidden first, so the target finds the dialog closed when its selector runs.
    setHidden(true);
    if (auto target = closeTarget_.lock(); target && !closeSelector_.empty()) target->performSelector(closeSelector_);
}

void KPXAnyDropDownDialog::updateBackgroundViewSize() {
    if (isClimbUpDialog_ || !backgroundView_) return;
    const cg::Rect cf = dialogContentView_ ? dialogContentView_->frame() : cg::Rect{};
    const cg::Float h = cf.height() + kBorder;
    // Read before the frame changes: a panel slid out stays out by its new height, one in view
    // stays at 0.
    const bool hidden = backgroundView_->frame().minY() < 0;
    backgroundView_->setFrame({0, hidden ? -h : 0, cf.width() + 2 * kBorder, h});
    const cg::Rect f = frame();
    setFrame({f.minX(), f.minY(), cf.width() + 2 * kBorder, h});
}

ui::ViewPtr KPXAnyDropDownDialog::hitTest(cg::Point point, ui::Event* event) {
    ui::ViewPtr hit = ui::View::hitTest(point, event);
    // Claiming points that no subview took, even outside the bounds, brings those touches to
    // touchesEnded.
    if (!hit && !isHidden() && autoDismiss_) return std::static_pointer_cast<ui::View>(shared_from_this());
    return hit;
}

void KPXAnyDropDownDialog::touchesEnded(const ui::TouchSet&, ui::Event*) { showDialogAnimated(false, true); }
