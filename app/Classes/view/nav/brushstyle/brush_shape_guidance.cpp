/*
 * Shows the coach mark and plays its finger animation as a chain of completions. Showing fades the
 * overlay in, then the finger appears, goes up and back, then right and back, with each leg
 * started from the end of the one before. The completions hold weak pointers, so the chain stops
 * when the overlay is destroyed. Lifting a finger on the overlay starts the animated hide.
 */
#include "app/Classes/view/nav/brushstyle/brush_shape_guidance.h"

#include <utility>

#include "platform/uikit/image.h"

BrushShapeGuidance::BrushShapeGuidance(const cg::Rect& frame) : ui::View(frame) {
    setBackgroundColor(cg::Color::clear());
    setOpaque(false);
    // Starts transparent so that the first animated show has something to fade from.
    setAlpha(0);
}

std::shared_ptr<BrushShapeGuidance> BrushShapeGuidance::make(const cg::Rect& frame) {
    auto guidance = std::make_shared<BrushShapeGuidance>(frame);
    guidance->createContents();
    return guidance;
}

void BrushShapeGuidance::createContents() {
    auto coachMarks = std::make_shared<ui::ImageView>(ui::Image::imageNamed("style_menu_coachmarks.png"));
    coachMarks->setFrame(bounds());
    addSubview(coachMarks);
    // Added after the picture, so the finger is drawn over it.
    createSwipeView();
}

void BrushShapeGuidance::createSwipeView() {
    auto image = ui::Image::imageNamed("swipe_gesture");
    // A missing image gives a zero size, which leaves the finger's frames empty but still
    // computable.
    swipeImageSize_ = image ? image->size() : cg::Size{};
    swipeView_ = std::make_shared<ui::ImageView>(image);
    swipeView_->setFrame(swipeStartFrame());
    swipeView_->setHidden(true);
    swipeView_->setAlpha(0);
    addSubview(swipeView_);
}

std::weak_ptr<BrushShapeGuidance> BrushShapeGuidance::weakSelf() {
    return std::static_pointer_cast<BrushShapeGuidance>(shared_from_this());
}

cg::Rect BrushShapeGuidance::swipeFrame(cg::Float xNorm, cg::Float yNorm) const {
    const cg::Float w = swipeImageSize_.width, h = swipeImageSize_.height;
    // The fractions place the finger's centre, hence the half sizes. On an overlay of 300 × 130
    // the start, 0.2 and 0.8, is centred at (60, 104).
    return {xNorm * bounds().width() - w / 2, yNorm * bounds().height() - h / 2, w, h};
}

void BrushShapeGuidance::showHideGuidance(bool show, bool animated) {
    // The hidden flag does not animate: a shown overlay is there at once and fades in, a hidden one is gone.
    auto change = [this, show] {
        setAlpha(show ? 1 : 0);
        setHidden(!show);
    };
    auto self = weakSelf();
    // The finished flag is ignored, so the follow-up also runs after an interrupted fade.
    auto done = [self, show](bool) {
        auto guidance = self.lock();
        if (!guidance) return;
        if (show) guidance->showSwipeImage();
        else guidance->swipeView_->setAlpha(0);
    };
    if (animated) {
        ui::View::animateWithDuration(show ? kShowDuration : kHideDuration, change, done);
    } else {
        change();
        // Runs the same follow-up by hand, so a show without a fade still plays the finger and a
        // hide still clears it.
        done(true);
    }
}

void BrushShapeGuidance::showSwipeImage() {
    // Puts the finger back at the start, wherever an earlier run left it.
    swipeView_->setFrame(swipeStartFrame());
    auto self = weakSelf();
    ui::View::animateWithDuration(
        0.4,
        [this] {
            swipeView_->setAlpha(1);
            swipeView_->setHidden(false);
        },
        [self](bool) {
            if (auto guidance = self.lock()) guidance->showSwipeAnimation1();
        });
}

void BrushShapeGuidance::showSwipeAnimation1() {
    auto self = weakSelf();
    ui::View::animateWithDuration(
        0.75, [this] { swipeView_->setFrame(swipeEndFrame1()); },
        [self](bool) {
            auto guidance = self.lock();
            if (!guidance) return;
            // The way back is shared by both swipes; the completion passed here is what leads on
            // to the second one.
            guidance->showSwipeAnimationToHome(0.75, [self](bool) {
                if (auto g = self.lock()) g->showSwipeAnimation2();
            });
        });
}

void BrushShapeGuidance::showSwipeAnimation2() {
    auto self = weakSelf();
    ui::View::animateWithDuration(1.0, [this] { swipeView_->setFrame(swipeEndFrame0()); },
                                  [self](bool) {
                                      if (auto guidance = self.lock()) guidance->showSwipeAnimationToHome(1.0, nullptr);
                                  });
}

void BrushShapeGuidance::showSwipeAnimationToHome(double duration, std::function<void(bool finished)> completion) {
    ui::View::animateWithDuration(duration, [this] { swipeView_->setFrame(swipeStartFrame()); },
                                  [completion = std::move(completion)](bool finished) {
                                      // The last leg passes no completion, and calling an empty
                                      // std::function would throw.
                                      if (completion) completion(finished);
                                  });
}

void BrushShapeGuidance::touchesEnded(const ui::TouchSet& touches, ui::Event* event) {
    ui::View::touchesEnded(touches, event);
    handleTouchUp();
}

void BrushShapeGuidance::handleTouchUp() { showHideGuidance(false, true); }
