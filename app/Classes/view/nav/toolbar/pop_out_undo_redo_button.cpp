/*
 * Runs the undo button whose redo button slides out of a clipping view. Count changes, touches,
 * timers and panel broadcasts all lead to updateButtonsImmediate, which works out the wanted state
 * from the page and collapsed_, and calls setFrames only when the redo button's place disagrees
 * with it. At most one delayed action is tracked at a time, its name in pending_ and its wait in
 * delay_, so each path that cancels or fires it must clear both. awakeFromNib has to run before
 * the control follows the page.
 */
#include "app/Classes/view/nav/toolbar/pop_out_undo_redo_button.h"

#include "app/Classes/control/commands/undo_redo_commands.h"
#include "app/Classes/model/page_edit_state.h"
#include "app/Classes/view/nav/nav_main_view.h"
#include "app/Classes/view/nav/toolbar/toolbar_parts.h"
#include "framework/Classes/uikit/kpx_view_constants.h"
#include "platform/foundation/run_loop.h"

namespace {

constexpr double kTouchMargin = 2;

}  // namespace

PopOutUndoRedoButton::PopOutUndoRedoButton(const cg::Rect& frame) : NavUndoRedoButton(frame) {
    // Delayed calls name their target method by string, so both names must be registered before
    // anything is scheduled.
    registerSelector(kCollapseButtons, [this] { collapseButtons(); });
    registerSelector(kUpdateButtonsNow, [this] { updateButtonsNow(); });
}

std::shared_ptr<PopOutUndoRedoButton> PopOutUndoRedoButton::make(const cg::Rect& frame) {
    auto control = std::make_shared<PopOutUndoRedoButton>(frame);
    // A thin margin above and below the buttons is the control's own area, where a touch restarts the timer.
    const cg::Rect cell{0, kTouchMargin, frame.width(), frame.height() - 2 * kTouchMargin};
    // The buttons belong to the control, so their actions hold it weakly to avoid a cycle.
    std::weak_ptr<PopOutUndoRedoButton> weak = control;
    auto wire = [weak](void (PopOutUndoRedoButton::*action)()) {
        return [weak, action](ui::Control&) {
            if (auto self = weak.lock()) (self.get()->*action)();
        };
    };
    // For a frame 40 wide the clipping view covers x 40 to 80, and the redo button sits at x -40
    // inside it, wholly clipped away. Moving the button to x 0 brings it into sight.
    control->clippingView_ = ui::View::make({frame.width(), kTouchMargin, frame.width(), cell.height()});
    control->clippingView_->setClipsToBounds(true);
    control->redoButton_ = toolbar_parts::makeButton({-frame.width(), 0, frame.width(), cell.height()},
                                                     "btn_redo_normal.png", "btn_redo_highlighted.png",
                                                     "btn_redo_disabled.png");
    control->redoButton_->addAction(wire(&PopOutUndoRedoButton::touchUpInRedo), ui::ControlEventTouchUpInside);
    control->clippingView_->addSubview(control->redoButton_);
    control->undoButton_ = toolbar_parts::makeButton(cell, "btn_undo_normal.png", "btn_undo_highlighted.png",
                                                     "btn_undo_disabled.png");
    control->undoButton_->addAction(wire(&PopOutUndoRedoButton::touchUpInUndo), ui::ControlEventTouchUpInside);
    control->expandButton_ = toolbar_parts::makeButton(cell, "btn_undo_expand_normal.png",
                                                       "btn_undo_expand_highlighted.png", "");
    control->expandButton_->addAction(wire(&PopOutUndoRedoButton::touchUpInExpand), ui::ControlEventTouchUpInside);
    control->expandButton_->setHidden(true);
    control->addSubview(control->clippingView_);
    control->addSubview(control->undoButton_);
    control->addSubview(control->expandButton_);
    return control;
}

void PopOutUndoRedoButton::awakeFromNib() {
    collapsed_ = false;
    pending_.clear();
    delay_ = 0;
    startObserving();
}

// The redo button's place is the only record of the state: x is 0 when out, and minus or plus its
// width when folded. Code that moves the button therefore changes what this reports.
bool PopOutUndoRedoButton::isExpanded() const { return redoButton_->frame().origin.x == 0; }

// Mirrors the folded layout for the right edge: with a width of 40 the clipping view goes to x -40
// and the redo button to x 40 inside it. These are the folded places setFrames uses too, so the
// two must stay in step.
void PopOutUndoRedoButton::positionUndoRedo(int position) {
    NavUndoRedoButton::positionUndoRedo(position);
    if (position != 1 || KPXViewConstants::layoutType() != 0) return;
    cg::Rect v = clippingView_->frame();
    v.origin.x = -v.width();
    clippingView_->setFrame(v);
    cg::Rect r = redoButton_->frame();
    r.origin.x = r.width();
    redoButton_->setFrame(r);
}

void PopOutUndoRedoButton::updateUndoStatus(bool animated) { updateButtonsImmediate(animated, false); }

void PopOutUndoRedoButton::cancelTimers() {
    NavUndoRedoButton::cancelTimers();
    // The base has already cancelled the requests; clearing the record keeps resetPendingAction
    // from bringing one back.
    pending_.clear();
    delay_ = 0;
}

void PopOutUndoRedoButton::touchUpInExpand() {
    NavMainView::hideAllPanelsExcept(NavNotification::kUndoRedo);
    // Must come before the update, which pops the redo button out only while collapsed_ is false.
    collapsed_ = false;
    updateUndoStatus(true);
    resetPendingAction();
}

void PopOutUndoRedoButton::touchUpInUndo() {
    // Naming this control as the exception keeps the broadcast from folding it through
    // navNotification.
    NavMainView::hideAllPanelsExcept(NavNotification::kUndoRedo);
    // Cleared before the command, so that an update caused by the new redo count may pop the redo
    // button out.
    collapsed_ = false;
    UndoDrawingCommand::perform();
    resetPendingAction();
}

void PopOutUndoRedoButton::touchUpInRedo() {
    NavMainView::hideAllPanelsExcept(NavNotification::kUndoRedo);
    collapsed_ = false;
    RedoDrawingCommand::perform();
    resetPendingAction();
}

// Brings enabled states, visibility and frames in line with the page. `immediate` skips the short
// wait before a fold; an unanimated call implies it and also drops the waiting action.
void PopOutUndoRedoButton::updateButtonsImmediate(bool animated, bool immediate) {
    if (!animated) {
        cancelPendingAction();
        immediate = true;
    }
    auto state = editState();
    const bool canUndo = currentUndoCount() != 0;
    // Redo is held back while an edit is in progress, even when there are steps to redo.
    const bool canRedo = !(state && state->editInProgress()) && currentRedoCount() != 0;
    // With redo possible, collapsed_ chooses between the expand button and the popped-out redo
    // button. With redo impossible both are false, leaving just the undo button.
    const bool showExpand = canRedo && collapsed_;
    const bool wantExpanded = canRedo && !collapsed_;
    undoButton_->setEnabled(canUndo);
    redoButton_->setEnabled(canRedo);
    expandButton_->setHidden(!showExpand);
    undoButton_->setHidden(showExpand);

    const bool expanded = isExpanded();
    // Leaving here keeps a waiting action untouched, and protects setFrames from being asked for
    // the state it is already in.
    if (expanded == wantExpanded) return;
    // A fold already waiting keeps its time, so a run of count changes cannot put it off.
    // Scheduling it replaces a waiting automatic fold.
    if (expanded && !immediate) {
        // Redo has just stopped being possible: the disabled button stays a moment before it folds.
        if (pending_ != kUpdateButtonsNow) schedulePendingActionAfterDelay(kUpdateButtonsNow, kFoldDelay);
        return;
    }
    cancelPendingAction();
    if (animated) {
        ui::View::beginAnimations();
        ui::View::setAnimationDuration(wantExpanded ? kExpandDuration : kFoldDuration);
        ui::View::setAnimationCurve(ui::ViewAnimationCurve::EaseOut);
    }
    setFrames(wantExpanded);
    if (animated) ui::View::commitAnimations();
    // Set after a fold as well as after an expansion. When the timer itself folds the button, one
    // more collapse follows five seconds later, finds nothing to move and ends the chain.
    schedulePendingActionAfterDelay(kCollapseButtons, kAutomaticFoldDelay);
}

// Each call must really switch the state, since on the right the control's x is moved by a
// relative step. Take buttons 40 wide and a right-hand control at x 100: expanding gives x 60 and
// width 80, with undo at x 40 inside, so undo stays at 100 on the toolbar. On the left x stays and
// only the width grows.
void PopOutUndoRedoButton::setFrames(bool expand) {
    cg::Rect f = frame();
    cg::Rect u = undoButton_->frame();
    cg::Rect r = redoButton_->frame();
    cg::Rect v = clippingView_->frame();
    if (expand) {
        f.size.width = u.maxX() + r.width();
        r.origin.x = 0;
        if (isRight()) {
            f.origin.x -= r.width();
            u.origin.x = r.width();
            v.origin.x = 0;
        }
    } else {
        f.size.width = u.width();
        if (isRight()) {
            f.origin.x += r.width();
            u.origin.x = 0;
            v.origin.x = -v.width();
            r.origin.x = r.width();
        } else {
            r.origin.x = -r.width();
        }
    }
    setFrame(f);
    redoButton_->setFrame(r);
    undoButton_->setFrame(u);
    // The expand button takes the undo button's place, so it has to follow each move.
    expandButton_->setFrame(u);
    clippingView_->setFrame(v);
}

void PopOutUndoRedoButton::collapseButtons() {
    // The request has just fired, so its record is cleared before the update can schedule another.
    pending_.clear();
    delay_ = 0;
    collapsed_ = true;
    updateButtonsImmediate(true, true);
}

// Unlike collapseButtons this leaves collapsed_ alone, so the redo button may pop out again by
// itself.
void PopOutUndoRedoButton::updateButtonsNow() {
    pending_.clear();
    delay_ = 0;
    updateButtonsImmediate(true, true);
}

void PopOutUndoRedoButton::schedulePendingActionAfterDelay(const std::string& selector, double delay) {
    auto& loop = ns::RunLoop::main();
    if (!pending_.empty()) loop.cancelPreviousPerformRequests(shared_from_this(), pending_);
    pending_ = selector;
    // The wait is kept so that resetPendingAction can repeat it in full.
    delay_ = delay;
    loop.performAfterDelay(shared_from_this(), pending_, delay_);
}

void PopOutUndoRedoButton::cancelPendingAction() {
    if (!pending_.empty()) ns::RunLoop::main().cancelPreviousPerformRequests(shared_from_this(), pending_);
    pending_.clear();
    delay_ = 0;
}

// Starts the waiting action's full delay again, whichever action it is: a touch 4 seconds into the
// 5 second wait gives another 5. With nothing waiting it does nothing.
void PopOutUndoRedoButton::resetPendingAction() {
    if (pending_.empty()) return;
    auto& loop = ns::RunLoop::main();
    loop.cancelPreviousPerformRequests(shared_from_this(), pending_);
    loop.performAfterDelay(shared_from_this(), pending_, delay_);
}

void PopOutUndoRedoButton::touchesBegan(const ui::TouchSet&, ui::Event*) { resetPendingAction(); }

void PopOutUndoRedoButton::navNotification(const ns::Notification& notification) {
    if (!asksToHide(notification)) return;
    // Set even when nothing can be redone, so a later redo count brings up the expand button until
    // a button of this control is tapped.
    collapsed_ = true;
    updateButtonsImmediate(true, true);
}
