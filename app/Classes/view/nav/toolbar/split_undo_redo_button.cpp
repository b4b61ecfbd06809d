/*
 * Keeps two fixed buttons and a badge that slides in and out of a clip view beside them. Count
 * changes only refresh the enabled states and the badge's text; the slide is started by a tap on
 * either button. A delayed dismissRedoCount, or a broadcast asking panels to hide, slides the
 * badge back. The side of the toolbar decides both the hidden and the shown place, so
 * applyRightArrangement, flashRedoCount and dismissRedoCount have to agree on them.
 */
#include "app/Classes/view/nav/toolbar/split_undo_redo_button.h"

#include "app/Classes/control/commands/undo_redo_commands.h"
#include "app/Classes/view/nav/nav_main_view.h"
#include "app/Classes/view/nav/toolbar/toolbar_parts.h"
#include "platform/foundation/format.h"
#include "platform/foundation/run_loop.h"
#include "platform/graphics/text.h"

namespace {

constexpr double kBadgeWidth = 28;
constexpr double kBadgeHeight = 22;
constexpr double kBadgeCornerRadius = 8.0;

}  // namespace

SplitUndoRedoButton::SplitUndoRedoButton(const cg::Rect& frame) : NavUndoRedoButton(frame) {
    // The delayed dismissal is found by this name, so it must match the one flashRedoCount
    // schedules.
    registerSelector(kDismissRedoCount, [this] { dismissRedoCount(); });
}

std::shared_ptr<SplitUndoRedoButton> SplitUndoRedoButton::make(const cg::Rect& frame) {
    auto control = std::make_shared<SplitUndoRedoButton>(frame);
    const double half = frame.width() / 2;
    // Held weakly, since the control owns the buttons that own these actions.
    std::weak_ptr<SplitUndoRedoButton> weak = control;
    control->undoButton_ = toolbar_parts::makeButton({0, 0, half, frame.height()}, "btn_undo_split_normal.png",
                                                     "btn_undo_split_highlighted.png", "btn_undo_split_disabled.png");
    control->undoButton_->addAction(
        [weak](ui::Control&) {
            if (auto self = weak.lock()) self->touchUpInUndo();
        },
        ui::ControlEventTouchUpInside);
    control->redoButton_ = toolbar_parts::makeButton({half, 0, half, frame.height()}, "btn_redo_split_normal.png",
                                                     "btn_redo_split_highlighted.png", "btn_redo_split_disabled.png");
    control->redoButton_->addAction(
        [weak](ui::Control&) {
            if (auto self = weak.lock()) self->touchUpInRedo();
        },
        ui::ControlEventTouchUpInside);
    // 28 + 12 = 40: shown on the left at x 12, the badge ends exactly at the clip view's edge and
    // leaves a gap of 12 next to the redo button.
    const double clipWidth = kBadgeWidth + kBadgeLeftX;
    control->redoCountClipView_ =
        ui::View::make({frame.width(), (frame.height() - kBadgeHeight) / 2, clipWidth, kBadgeHeight});
    control->redoCountClipView_->setClipsToBounds(true);
    // The badge only shows a number and must not take touches.
    control->redoCountClipView_->setUserInteractionEnabled(false);
    // Starting at x -28 puts the badge just outside the clip view's left edge, where it is clipped
    // away.
    auto badge = ui::View::make({-kBadgeWidth, 0, kBadgeWidth, kBadgeHeight});
    badge->setBackgroundColor(cg::Color::rgb(0.0, 0.6, 1.0));
    control->redoCount_ = std::make_shared<ui::Label>(cg::Rect{0, 0, kBadgeWidth, kBadgeHeight});
    control->redoCount_->setTextAlignment(cg::TextAlignment::Center);
    control->redoCount_->setTextColor(cg::Color::gray(1));
    control->redoCount_->setFont(cg::Font::boldSystemFont(13));
    badge->addSubview(control->redoCount_);
    control->redoCountClipView_->addSubview(badge);
    control->addSubview(control->undoButton_);
    control->addSubview(control->redoButton_);
    control->addSubview(control->redoCountClipView_);
    return control;
}

// Covers a side that was set before waking; positionUndoRedo covers one set later.
void SplitUndoRedoButton::awakeFromNib() {
    if (auto b = badge()) b->layer()->setCornerRadius(kBadgeCornerRadius);
    if (isRight()) applyRightArrangement();
    startObserving();
}

void SplitUndoRedoButton::positionUndoRedo(int position) {
    // Only a real change to the right moves anything, so repeating the same side does not knock a
    // badge that is showing back to its hidden place.
    const bool wasRight = isRight();
    NavUndoRedoButton::positionUndoRedo(position);
    // The toolbar tells the side after the control has woken; the right-hand badge place follows it here.
    if (isRight() && !wasRight) applyRightArrangement();
}

// Puts the clip view to the left of the undo button, at x -40, and the badge at x 40 inside it,
// hidden past the right edge. Sliding to x 0 then leaves the gap of 12 between badge and undo
// button.
void SplitUndoRedoButton::applyRightArrangement() {
    cg::Rect clip = redoCountClipView_->frame();
    clip.origin.x = -clip.width();
    redoCountClipView_->setFrame(clip);
    if (auto b = badge()) {
        cg::Rect f = b->frame();
        f.origin.x = clip.width();
        b->setFrame(f);
    }
}

void SplitUndoRedoButton::updateUndoStatus(bool) {
    const int redo = currentRedoCount();
    undoButton_->setEnabled(currentUndoCount() != 0);
    redoButton_->setEnabled(redo != 0);
    // The text is kept current while the badge is hidden too, so a flash needs no refresh of its
    // own.
    if (redoCount_) redoCount_->setText(ns::localizedFormat("%d", redo));
}

void SplitUndoRedoButton::touchUpInUndo() {
    // This control is excepted from the broadcast, so its own tap does not dismiss the badge.
    NavMainView::hideAllPanelsExcept(NavNotification::kUndoRedo);
    UndoDrawingCommand::perform();
    flashRedoCount();
}

void SplitUndoRedoButton::touchUpInRedo() {
    NavMainView::hideAllPanelsExcept(NavNotification::kUndoRedo);
    RedoDrawingCommand::perform();
    flashRedoCount();
}

// Moves the badge along x only, within the clip view's coordinates; without a label there is no
// badge and nothing happens.
void SplitUndoRedoButton::slideBadgeTo(double x, double duration) {
    auto b = badge();
    if (!b) return;
    ui::View::animateWithDuration(duration, 0, ui::ViewAnimationOptionCurveEaseOut, [&] {
        cg::Rect f = b->frame();
        f.origin.x = x;
        b->setFrame(f);
    });
}

void SplitUndoRedoButton::flashRedoCount() {
    if (!redoCount_) return;
    slideBadgeTo(isRight() ? kBadgeRightX : kBadgeLeftX, kBadgeInDuration);
    auto& loop = ns::RunLoop::main();
    // A new tap replaces the earlier dismissal: taps at 0 and 1.5 seconds keep the badge out until
    // 3.5 seconds.
    loop.cancelPreviousPerformRequests(shared_from_this(), kDismissRedoCount);
    loop.performAfterDelay(shared_from_this(), kDismissRedoCount, kBadgeShownFor);
}

void SplitUndoRedoButton::dismissRedoCount() {
    if (!redoCount_) return;
    // A broadcast can arrive before the timer, whose request would otherwise still fire later.
    ns::RunLoop::main().cancelPreviousPerformRequests(shared_from_this(), kDismissRedoCount);
    auto b = badge();
    // Back to the hidden place of the current side: x 40 on the right, x -28 on the left.
    slideBadgeTo(isRight() ? redoCountClipView_->frame().width() : -b->frame().width(), kBadgeOutDuration);
}

void SplitUndoRedoButton::navNotification(const ns::Notification& notification) {
    if (asksToHide(notification)) dismissRedoCount();
}
