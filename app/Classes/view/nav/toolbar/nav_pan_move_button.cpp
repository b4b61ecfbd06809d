/*
 * Runs a two-button tool control in which one button stays in place and the other slides out of a
 * clipping view beside it. pan() and move() bundle what belongs to each tool, so touchUpIn,
 * showSliding and finishSlide are written once and called with the roles swapped. A tap sends a
 * tool command; the model's selected tool comes back through an observer to updateButtons, which
 * decides which button is displayed. positionPanMove fills the stored image names that the other
 * methods put back. The two flags say which button is popped out, and the tap, timer and broadcast
 * paths consult them before sliding.
 */
#include "app/Classes/view/nav/toolbar/nav_pan_move_button.h"

#include <algorithm>

#include "app/Classes/base/app_constants.h"
#include "app/Classes/control/commands/merge_layers_commands.h"
#include "app/Classes/control/commands/tool_commands.h"
#include "app/Classes/view/components/notification_centers.h"
#include "app/Classes/view/nav/nav_main_view.h"
#include "app/Classes/view/nav/sliders/tool_settings_model.h"
#include "framework/Classes/uikit/kpx_view_constants.h"
#include "platform/foundation/run_loop.h"
#include "platform/uikit/image.h"

namespace {

bool isPad() { return KPXViewConstants::layoutType() == 1; }

void setImage(const ui::ButtonPtr& button, const std::string& name, unsigned state) {
    button->setImage(ui::Image::imageNamed(name), state);
}

}  // namespace

// toolDisplayed_ holds the address of kPan or kMove, and the code compares addresses, not text.
// Point it only at those two constants. The selectors are registered because the automatic close
// calls hidePan and hideMove by name through the run loop.
NavPanMoveButton::NavPanMoveButton(const cg::Rect& frame) : ui::View(frame), toolDisplayed_(&kPan) {
    declareProperty("panMoveMenuIsOpen", [this] { return ns::Variant(panMoveMenuIsOpen_); });
    declareProperty("panMoveMenuIsClosing", [this] { return ns::Variant(panMoveMenuIsClosing_); });
    registerSelector(kHidePan, [this] { hidePan(); });
    registerSelector(kHideMove, [this] { hideMove(); });
}

NavPanMoveButton::~NavPanMoveButton() { observers_.clear(); }

std::shared_ptr<NavPanMoveButton> NavPanMoveButton::make(const cg::Rect& frame) {
    auto control = std::make_shared<NavPanMoveButton>(frame);
    // The buttons use the control's own coordinates, so their origin is 0. For a 50 by 40 frame
    // the clipping view starts at x 50, just past them.
    const cg::Rect cell{0, 0, frame.width(), frame.height()};
    // The control owns the buttons and they own these actions, so a strong capture would keep the
    // control alive for good.
    std::weak_ptr<NavPanMoveButton> weak = control;
    control->clippingView_ = ui::View::make({frame.width(), 0, frame.width(), frame.height()});
    control->clippingView_->setClipsToBounds(true);
    control->panButton_ = std::make_shared<ui::Button>(cell);
    control->moveButton_ = std::make_shared<ui::Button>(cell);
    for (const auto& button : {control->panButton_, control->moveButton_}) button->setAdjustsImageWhenHighlighted(false);
    control->panButton_->addAction(
        [weak](ui::Control&) {
            if (auto self = weak.lock()) self->touchUpInPan();
        },
        ui::ControlEventTouchUpInside);
    control->moveButton_->addAction(
        [weak](ui::Control&) {
            if (auto self = weak.lock()) self->touchUpInMove();
        },
        ui::ControlEventTouchUpInside);
    control->addSubview(control->clippingView_);
    control->addSubview(control->moveButton_);
    control->addSubview(control->panButton_);
    return control;
}

// Puts the control into its starting state and connects it. It needs shared_from_this, so the
// control must already be held by a shared_ptr, as make() returns it.
void NavPanMoveButton::awakeFromNib() {
    showPanButtonFlag_ = false;
    showMoveButtonFlag_ = false;
    // Dropping the old tokens first keeps a second call from registering every observer twice.
    observers_.clear();
    std::weak_ptr<NavPanMoveButton> weak = std::static_pointer_cast<NavPanMoveButton>(shared_from_this());
    observers_.push_back(NotificationCenters::viewCenter()->addObserver(
        NavNotification::kName, nullptr, [weak](const ns::Notification& notification) {
            if (auto self = weak.lock()) self->navNotification(notification);
        }));
    observers_.push_back(tool_settings::observeModel("instance.appData.toolSelected", [weak] {
        if (auto self = weak.lock()) self->updateButtons(true);
    }));
    setPanMoveMenuIsClosing(false);
    setPanMoveMenuIsOpen(false);
    toolDisplayed_ = &kPan;
    // Pan is the starting choice; updateButtons then shows move and hides pan if the move tool is
    // already selected.
    moveButton_->setHidden(true);
    updateButtons(false);
}

// The assignment runs inside changeValueForKey so that observers of the property are told. Writing
// the field directly would leave them with the old value.
void NavPanMoveButton::setPanMoveMenuIsOpen(bool open) {
    changeValueForKey("panMoveMenuIsOpen", [&] { panMoveMenuIsOpen_ = open; });
}

void NavPanMoveButton::setPanMoveMenuIsClosing(bool closing) {
    changeValueForKey("panMoveMenuIsClosing", [&] { panMoveMenuIsClosing_ = closing; });
}

// With the toolbar on the left, "pan" and "normal" give "btn_pan_normal_left.png".
std::string NavPanMoveButton::getButtonString(const std::string& tool, const std::string& state) const {
    return "btn_" + tool + "_" + state + (toolbarRight_ ? "_right" : "_left") + ".png";
}

// The image names and the flag are pointers into this control, so writing through a Member changes
// the real fields. The Member must not outlive the control.
NavPanMoveButton::Member NavPanMoveButton::pan() {
    return {panButton_, &kPan, "pan", &panDefaultImage_, &panHighlightedImage_, &panSelectedImage_, &showPanButtonFlag_,
            kHidePan};
}

NavPanMoveButton::Member NavPanMoveButton::move() {
    return {moveButton_, &kMove, "move", &moveDefaultImage_, &moveHighlightedImage_, &moveSelectedImage_,
            &showMoveButtonFlag_, kHideMove};
}

void NavPanMoveButton::setImages(const ui::ButtonPtr& button, const std::string& normal,
                                 const std::string& highlighted) {
    setImage(button, normal, ui::ControlStateNormal);
    setImage(button, highlighted, ui::ControlStateHighlighted);
}

// A side of 1 means right and any other value left. This sets names and images only; showSliding
// works out the frames for the side. Call it again when the toolbar changes sides, or the stored
// names keep the old suffix.
void NavPanMoveButton::positionPanMove(int side) {
    toolbarRight_ = side == 1 ? 1 : 0;
    const bool pad = isPad();
    for (const Member& m : {pan(), move()}) {
        *m.defaultImage = getButtonString(m.word, "normal");
        *m.selectedImage = getButtonString(m.word, "selected");
        *m.highlightedImage = pad ? "btn_" + m.word + "_highlighted.png" : getButtonString(m.word, "highlighted");
        setImages(m.button, *m.defaultImage, *m.highlightedImage);
        setImage(m.button, *m.selectedImage, ui::ControlStateSelected);
    }
}

// Brings the buttons in line with the model's selected tool. If it is pan or move, that button is
// shown in front and the other hidden; an open pop-out is left for touchUpIn to close.
void NavPanMoveButton::updateButtons(bool animated) {
    const std::string tool = tool_settings::selectedTool();
    bool shown = false;
    for (const Member& m : {pan(), move()}) {
        const bool selected = tool == *m.tool;
        m.button->setSelected(selected);
        if (!selected) continue;
        setImage(m.button, isPad() ? getButtonString(m.word, "normal_open") : *m.defaultImage, ui::ControlStateNormal);
        if (auto parent = m.button->superview()) parent->bringSubviewToFront(m.button.get());
        m.button->setHidden(false);
        (m.tool == &kPan ? moveButton_ : panButton_)->setHidden(true);
        toolDisplayed_ = m.tool;
        shown = true;
    }
    // Another tool is selected: the pop-out closes and the button last displayed stays, with its
    // default images. toolDisplayed_ is not changed, which is how the control remembers the last
    // of the two used.
    if (shown) return;
    hidePopoutAnimated(animated);
    const Member m = toolDisplayed_ == &kPan ? pan() : move();
    setImages(m.button, *m.defaultImage, *m.highlightedImage);
}

void NavPanMoveButton::touchUpInPan() { touchUpIn(pan(), move()); }

void NavPanMoveButton::touchUpInMove() { touchUpIn(move(), pan()); }

// Handles a tap on either button. Tapping pan while it is selected slides move out. Tapping that
// move button selects move, and since its flag is set, the second call to expandOrCollapseButtons
// slides it into place.
void NavPanMoveButton::touchUpIn(const Member& own, const Member& other) {
    CancelMergeSketchLayersCommand::perform();
    // Read before the command below, which can change the button's selected state through
    // updateButtons. Read later, a first tap would look like a second one and open the pop-out.
    const bool wasSelected = own.button->isSelected();
    ToolSelectedCommand::performWithToolSelected(*own.tool);
    // Spares this control, so its own broadcast does not close the pop-out just before the toggle
    // below.
    NavMainView::hideAllPanelsExcept(NavNotification::kPanMove);
    if (wasSelected || *own.flag) expandOrCollapseButtons(true);
    // While the other button is popped out, this one keeps the open images that showSliding gave
    // it.
    if (!*other.flag) {
        setImages(own.button, *own.defaultImage, *own.highlightedImage);
        setImage(own.button, *own.selectedImage, ui::ControlStateSelected);
    }
}

// Closes whichever button is out; if none is, slides out the one that is not displayed. Both are
// unhidden first because both are visible during a slide, and updateButtons may have hidden one.
// finishSlide hides the leftover again.
void NavPanMoveButton::expandOrCollapseButtons(bool animated) {
    panButton_->setHidden(false);
    moveButton_->setHidden(false);
    if (showMoveButtonFlag_) showMoveButtonAnimated(false, animated);
    else if (showPanButtonFlag_) showPanButtonAnimated(false, animated);
    else if (toolDisplayed_ == &kPan) showMoveButtonAnimated(true, animated);
    else showPanButtonAnimated(true, animated);
}

void NavPanMoveButton::hidePopoutAnimated(bool animated) {
    if (showPanButtonFlag_) showPanButtonAnimated(false, animated);
    else if (showMoveButtonFlag_) showMoveButtonAnimated(false, animated);
}

// Called by the timer. The flag check makes a late call harmless once the pop-out has closed.
void NavPanMoveButton::hidePan() {
    if (showPanButtonFlag_) showPanButtonAnimated(false, true);
}

void NavPanMoveButton::hideMove() {
    if (showMoveButtonFlag_) showMoveButtonAnimated(false, true);
}

void NavPanMoveButton::showPanButtonAnimated(bool show, bool animated) { showSliding(pan(), move(), show, animated); }

void NavPanMoveButton::showMoveButtonAnimated(bool show, bool animated) { showSliding(move(), pan(), show, animated); }

// Moves `sliding` out from beside `shown`, or back. The start frames are worked out in copies and
// applied together, then only the sliding button's x changes. With 50-wide buttons on the left,
// opening widens the control to 100 and runs the button from -50 to 0 inside the clipping view, so
// it appears from under its neighbour.
void NavPanMoveButton::showSliding(const Member& sliding, const Member& shown, bool show, bool animated) {
    auto self = std::static_pointer_cast<NavPanMoveButton>(shared_from_this());
    auto& loop = ns::RunLoop::main();
    const bool pad = isPad();
    const bool right = toolbarRight_ == 1;
    const ui::ButtonPtr& p = sliding.button;
    const ui::ButtonPtr& m = shown.button;
    auto putInClip = [&] {
        // The index is capped by the number of subviews, so an empty clipping view gets the button
        // at 0 and not at an index out of range.
        clippingView_->insertSubviewAtIndex(p, std::min<std::size_t>(1, clippingView_->subviews().size()));
    };
    // The pan pop-out finishes after opening too; the move pop-out only after closing.
    const bool finishAfterOpening = sliding.tool == &kPan;
    // The weak pointer lets an animation end after the control is gone without touching it.
    auto finish = [weak = std::weak_ptr<NavPanMoveButton>(self), panSlides = sliding.tool == &kPan](bool) {
        if (auto control = weak.lock()) panSlides ? control->hidePanStop() : control->hideMoveStop();
    };

    cg::Rect s = frame();
    cg::Rect pf = p->frame();
    cg::Rect mf = m->frame();
    cg::Rect k = clippingView_->frame();
    cg::Float endX;
    if (show) {
        setPanMoveMenuIsClosing(false);
        setPanMoveMenuIsOpen(true);
        putInClip();
        if (pad) {
            setImage(m, getButtonString(shown.word, "selected_open"), ui::ControlStateSelected);
            setImages(m, getButtonString(shown.word, "normal_open"), getButtonString(shown.word, "normal_open"));
            setImages(p, getButtonString(sliding.word, "normal_open"), "btn_" + sliding.word + "_highlighted.png");
        } else {
            setImages(p, "btn_" + sliding.word + "_normal_flyout.png", "btn_" + sliding.word + "_highlighted_open.png");
            setImage(m, getButtonString(shown.word, "selected_open"), ui::ControlStateSelected);
            setImages(m, getButtonString(shown.word, "normal_open"), getButtonString(shown.word, "normal_open"));
        }
        s.size.width = mf.width() + pf.width();
        // On the right the control grows leftwards. With 50-wide parts its origin moves 50 left
        // while the shown button moves to x 50 inside it, so that button stays still on screen;
        // the clipping view takes x 0 and the sliding button runs from 50 to 0.
        if (right) {
            s.origin.x -= k.width();
            k.origin.x = 0;
            mf.origin.x = k.width();
            pf.origin.x = k.width();
        } else {
            pf.origin.x = -pf.width();
        }
        endX = 0;
    } else {
        setPanMoveMenuIsClosing(true);
        // A selected sliding button was just picked, so it must end up in the shown button's
        // place; otherwise it goes back out of sight.
        const bool chosen = p->isSelected();
        if (chosen) {
            // Taken out of the clipping view, which would cut it off on its way over the shown
            // button. Its x is now measured in the control, not in the clipping view.
            insertSubviewAboveSubview(p, m.get());
            p->setBackgroundColor(cg::Color::gray(0, 0));
        } else {
            putInClip();
        }
        setImage(m, pad ? *shown.selectedImage : getButtonString(shown.word, "selected_open"), ui::ControlStateSelected);
        s.size.width = mf.width();
        if (right) {
            s.origin.x += k.width();
            mf.origin.x = 0;
            k.origin.x = -k.width();
            pf.origin.x = chosen ? -k.width() : 0;
        } else {
            pf.origin.x = chosen ? mf.width() : 0;
        }
        // With 50-wide buttons on the left, a picked button runs from 50 to 0 and covers the shown
        // one; an unpicked one runs from 0 to -50 inside the clipping view. On the right the runs
        // are -50 to 0 and 0 to 50.
        endX = chosen ? mf.origin.x : (right ? k.width() : -k.width());
    }
    setFrame(s);
    p->setFrame(pf);
    m->setFrame(mf);
    clippingView_->setFrame(k);

    pf.origin.x = endX;
    const bool runFinish = !show || finishAfterOpening;
    if (animated) {
        // Clears both timers, so one left from an earlier opening cannot cut this one short.
        loop.cancelPreviousPerformRequests(self, kHidePan);
        loop.cancelPreviousPerformRequests(self, kHideMove);
        ui::View::animateWithDuration(
            show ? kOpenDuration : kCloseDuration, 0, ui::ViewAnimationOptionCurveEaseOut, [&] { p->setFrame(pf); },
            runFinish ? std::function<void(bool)>(finish) : nullptr);
    } else {
        p->setFrame(pf);
        if (runFinish) finish(true);
    }
    // Only an opening starts the automatic close. The flag below changes at once, not when the
    // animation ends, so a tap during the slide already sees the new state.
    if (show) loop.performAfterDelay(self, sliding.autoClose, kAutomaticCloseDelay);
    *sliding.flag = show;
}

void NavPanMoveButton::hidePanStop() { finishSlide(pan(), move()); }

void NavPanMoveButton::hideMoveStop() { finishSlide(move(), pan()); }

void NavPanMoveButton::finishSlide(const Member& sliding, const Member& shown) {
    // If the button that slid was picked, it now covers the shown one, which is hidden; otherwise
    // the shown one stays visible.
    shown.button->setHidden(sliding.button->isSelected());
    if (isPad()) return;
    const std::string tool = tool_settings::selectedTool();
    // With pan or move selected, the shown button loses its open images. With another tool
    // selected, only the button named by toolDisplayed_ needs its default image, as neither is
    // selected.
    if (tool == kPan || tool == kMove) {
        setImage(shown.button, *shown.defaultImage, ui::ControlStateNormal);
        setImage(shown.button, *shown.selectedImage, ui::ControlStateSelected);
        setImage(sliding.button, *sliding.highlightedImage, ui::ControlStateHighlighted);
    } else {
        const Member displayed = toolDisplayed_ == &kPan ? pan() : move();
        setImage(displayed.button, *displayed.defaultImage, ui::ControlStateNormal);
    }
    setPanMoveMenuIsClosing(false);
    setPanMoveMenuIsOpen(false);
}

// Reacts to hide-all broadcasts only, and not to those that exclude kPanMove, such as the one
// touchUpIn sends.
void NavPanMoveButton::navNotification(const ns::Notification& notification) {
    if (NavNotification::isHideAll(notification) && !NavNotification::excludes(notification, NavNotification::kPanMove))
        hidePopoutAnimated(true);
}
