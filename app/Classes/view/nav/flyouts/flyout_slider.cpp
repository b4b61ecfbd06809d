/*
 * Makes a big slider on first need, places it beside the toolbar and slides its container in and
 * out. Showing and hiding both pass through show, which creates the slider if necessary, drops the
 * pending auto-hide, moves the container and records the new state in shown_. That flag also tells
 * a finishing hide animation whether the slider was reopened meanwhile, and keeps touches from
 * starting a timer for a closed slider.
 */
#include "app/Classes/view/nav/flyouts/flyout_slider.h"

#include <cmath>

#include "app/Classes/view/nav/nav_main_view.h"
#include "platform/foundation/run_loop.h"

// Lines up the vertical centres: an indicator 56 high at y 36 and a slider 100 high give y = 36 -
// (50 - 28) = 14, and both centres are at 64. Across, with the button's centre at 119, a toolbar
// 80 wide and a slider 200 wide, x is 119 - 40 - 200 = -121 for a toolbar on the right and 119 +
// 40 = 159 otherwise.
cg::Point FlyoutSlider::placement(const cg::Rect& sliderBounds, const cg::Rect& indicatorFrame,
                                  const cg::Rect& indicatorBounds, const cg::Rect& buttonFrame, int toolbarPosition,
                                  float toolbarWidth, bool roundY) {
    cg::Float y = indicatorFrame.minY() - (sliderBounds.midY() - indicatorBounds.midY());
    if (roundY) y = std::round(y);
    const cg::Float m = buttonFrame.midX();
    const cg::Float x = toolbarPosition == 1 ? std::round(m - toolbarWidth / 2 - sliderBounds.width())
                                             : std::round(m + toolbarWidth / 2);
    return {x, y};
}

// The placement is worked out only when the slider is made, so the toolbar's position and width
// must be known before the first call that gets this far.
void FlyoutSlider::create(const Anchor& anchor) {
    if (slider_ || !anchor.owner || !setup_.make) return;
    slider_ = setup_.make();
    if (!slider_) return;
    anchor.owner->insertSubviewAtIndex(slider_, setup_.subviewIndex);
    slider_->setSliderDelegate(anchor.delegate);
    slider_->positionSlider(anchor.toolbarPosition);

    const cg::Rect indicatorFrame = anchor.indicator ? anchor.indicator->frame() : cg::Rect();
    const cg::Rect indicatorBounds = anchor.indicator ? anchor.indicator->bounds() : cg::Rect();
    const cg::Rect buttonFrame = anchor.button ? anchor.button->frame() : cg::Rect();
    cg::Rect f = slider_->frame();
    f.origin = placement(slider_->bounds(), indicatorFrame, indicatorBounds, buttonFrame, anchor.toolbarPosition,
                         anchor.toolbarWidth, setup_.roundY);
    slider_->setFrame(f);

    // A new slider waits under the toolbar, so that its first showing slides it out like every other.
    if (const auto& container = slider_->sliderContainer()) {
        cg::Rect c = container->frame();
        c.origin.x = anchor.toolbarPosition == 1 ? container->bounds().width() : -container->bounds().width();
        container->setFrame(c);
    }
    slider_->setHidden(true);

    if (anchor.touchArea) {
        anchor.touchArea->setSliderMinValue(setup_.minValue);
        anchor.touchArea->setSliderMaxValue(setup_.maxValue);
        anchor.touchArea->setSliderSize(slider_->bgSlider() ? slider_->bgSlider()->frame().size : cg::Size());
    }
}

void FlyoutSlider::show(bool show, bool animated, const Anchor& anchor) {
    create(anchor);
    if (!slider_ || !anchor.owner) return;
    ui::View& owner = *anchor.owner;
    const ui::ViewPtr container = slider_->sliderContainer();
    cg::Rect f = container ? container->frame() : cg::Rect();
    cancelAutoHide(owner);
    if (show) {
        // Sparing its own panel name keeps the broadcast from making the flyout close the slider
        // that is just opening.
        NavMainView::hideAllPanelsExcept(setup_.panelName);
        slider_->setHidden(false);
        ns::RunLoop::main().performAfterDelay(owner.self(), setup_.hideSelector, kAutoHideDelay);
        f.origin.x = 0;
    } else {
        const cg::Float width = container ? container->bounds().width() : 0;
        // Away towards the toolbar.
        f.origin.x = anchor.toolbarPosition == 1 ? width : -width;
    }
    auto slide = [container, f] {
        if (container) container->setFrame(f);
    };
    if (animated) {
        std::function<void(bool)> done;
        if (!show) {
            std::weak_ptr<ns::Object> weakOwner = owner.weakSelf();
            std::weak_ptr<BaseSlider> weakSlider = slider_;
            // A slider reopened during the 0.25 s of the hide must stay visible, hence the test of
            // shown_ when the animation ends. The owner is locked first because shown_ is read
            // through `this`.
            done = [this, weakOwner, weakSlider](bool) {
                // The flyout owns this object: while it lives, so does `this`.
                auto alive = weakOwner.lock();
                auto slider = weakSlider.lock();
                if (alive && slider && !shown_) slider->setHidden(true);
            };
        }
        ui::View::animateWithDuration(show ? kShowDuration : kHideDuration, slide, std::move(done));
    } else {
        slide();
        if (!show) slider_->setHidden(true);
    }
    shown_ = show;
}

void FlyoutSlider::restartAutoHide(ui::View& owner) const {
    if (!shown_) return;
    cancelAutoHide(owner);
    ns::RunLoop::main().performAfterDelay(owner.self(), setup_.hideSelector, kAutoHideDelay);
}

// The request is matched by owner and selector, so two sliders of one flyout with different hide
// selectors keep separate timers.
void FlyoutSlider::cancelAutoHide(ui::View& owner) const {
    ns::RunLoop::main().cancelPreviousPerformRequests(owner.self(), setup_.hideSelector);
}
