#pragma once
// The coach mark over the brush shape area: a still picture of the gestures, and over it a finger that swipes
// up and back (the size drag) and then right and back (the y-scale drag). A lift anywhere on it hides it.

#include <functional>
#include <memory>

#include "platform/uikit/image_view.h"
#include "platform/uikit/view.h"

class BrushShapeGuidance : public ui::View {
public:
    explicit BrushShapeGuidance(const cg::Rect& frame);
    // An overlay with its picture and finger in place.
    static std::shared_ptr<BrushShapeGuidance> make(const cg::Rect& frame);

    const std::shared_ptr<ui::ImageView>& swipeView() const { return swipeView_; }
    cg::Size swipeImageSize() const { return swipeImageSize_; }

    // Fades in and plays the finger sequence once, or hides at once (resetting the finger when done).
    void showHideGuidance(bool show, bool animated);

    // The steps of the finger sequence; each starts the next when its animation ends.
    void showSwipeImage();
    void showSwipeAnimation1();
    void showSwipeAnimation2();
    void showSwipeAnimationToHome(double duration, std::function<void(bool finished)> completion);

    // The finger's frame centred on fractions of the overlay's width and height.
    cg::Rect swipeFrame(cg::Float xNorm, cg::Float yNorm) const;
    cg::Rect swipeStartFrame() const { return swipeFrame(0.2, 0.8); }
    cg::Rect swipeEndFrame1() const { return swipeFrame(0.2, 0.2); }
    cg::Rect swipeEndFrame0() const { return swipeFrame(0.8, 0.8); }

    void touchesEnded(const ui::TouchSet& touches, ui::Event* event) override;
    void handleTouchUp();

    static constexpr double kShowDuration = 0.4;
    static constexpr double kHideDuration = 0.25;

private:
    void createContents();
    void createSwipeView();
    std::weak_ptr<BrushShapeGuidance> weakSelf();

    std::shared_ptr<ui::ImageView> swipeView_;
    cg::Size swipeImageSize_;
};
