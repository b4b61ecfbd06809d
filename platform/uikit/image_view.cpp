/*
 * Chooses one image to show, works out its rectangle from the content mode and draws it there.
 * displayedImage() makes the choice for drawing, placement and sizing alike, so they agree on the
 * current picture. An animation is a repeating timer that moves frame_ on; a non-null timer_ is
 * what marks the view as animating. Starting an animation needs the view to be owned by a
 * shared_ptr.
 */
#include "platform/uikit/image_view.h"

#include <algorithm>

namespace ui {

ImageView::ImageView(const cg::Rect& frame) : View(frame) {
    // Image views let touches through, as on the platform.
    setUserInteractionEnabled(false);
}

// The frame is computed before the body moves the pointer away. A null image gives an empty frame.
ImageView::ImageView(ImagePtr image) : ImageView(cg::Rect{{0, 0}, image ? image->size() : cg::Size{}}) {
    image_ = std::move(image);
}

ImageView::~ImageView() {
    if (timer_) timer_->invalidate();
}

void ImageView::setImage(ImagePtr image) {
    image_ = std::move(image);
    setNeedsDisplay();
}

void ImageView::setHighlightedImage(ImagePtr image) {
    highlightedImage_ = std::move(image);
    setNeedsDisplay();
}

void ImageView::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    setNeedsDisplay();
}

void ImageView::setAnimationImages(std::vector<ImagePtr> images) {
    // Stopping first keeps frame_ from indexing the new list with the old list's position. The new
    // images do not play until startAnimating is called.
    stopAnimating();
    animationImages_ = std::move(images);
}

void ImageView::startAnimating() {
    if (animationImages_.empty()) return;
    // Ends a running timer, so a second start begins again at the first image instead of ticking
    // twice as fast.
    stopAnimating();
    frame_ = 0;
    cyclesDone_ = 0;
    // Without a duration each image gets 1/30 second: 15 images take half a second. A duration of
    // 2 with 4 images gives ticks of 0.5.
    double duration = animationDuration_ > 0 ? animationDuration_ : animationImages_.size() / 30.0;
    // The view owns the timer and the timer owns the callback, so a strong pointer here would form
    // a cycle and the destructor would not run.
    std::weak_ptr<ImageView> weak = std::static_pointer_cast<ImageView>(shared_from_this());
    timer_ = ns::Timer::scheduledTimer(duration / animationImages_.size(), true, [weak](ns::Timer&) {
        if (auto self = weak.lock()) self->advanceFrame();
    });
    setNeedsDisplay();
}

void ImageView::stopAnimating() {
    if (!timer_) return;
    timer_->invalidate();
    timer_.reset();
    frame_ = 0;
    setNeedsDisplay();
}

void ImageView::advanceFrame() {
    if (++frame_ >= animationImages_.size()) {
        frame_ = 0;
        // Three images played twice stop on the sixth tick, after the last one has had its full
        // time. A repeat count of zero or less skips the counting and plays on.
        if (repeatCount_ > 0 && ++cyclesDone_ >= repeatCount_) {
            stopAnimating();
            return;
        }
    }
    setNeedsDisplay();
}

ImagePtr ImageView::displayedImage() const {
    if (timer_ && frame_ < animationImages_.size()) return animationImages_[frame_];
    // Highlighting without a highlighted image falls through to the normal one.
    if (highlighted_ && highlightedImage_) return highlightedImage_;
    return image_;
}

cg::Rect ImageView::imageRectForBounds(const cg::Rect& b) const {
    ImagePtr image = displayedImage();
    if (!image) return {};
    const cg::Size s = image->size();
    if (s.width <= 0 || s.height <= 0) return {};
    // fx and fy are the shares of the spare room left before the image: 40 points in 100 start at
    // 30 for 0.5 and at 60 for 1. An image of 140 starts at -20 and overhangs both sides equally.
    auto placed = [&](cg::Float w, cg::Float h, cg::Float fx, cg::Float fy) {
        return cg::Rect{b.minX() + (b.width() - w) * fx, b.minY() + (b.height() - h) * fy, w, h};
    };
    switch (contentMode()) {
    case ViewContentMode::ScaleToFill:
    case ViewContentMode::Redraw: return b;
    case ViewContentMode::ScaleAspectFit:
    case ViewContentMode::ScaleAspectFill: {
        cg::Float kx = b.width() / s.width, ky = b.height() / s.height;
        // A 200x100 image in 100x100 bounds has kx 0.5 and ky 1. Fit takes 0.5 and gives 100x50,
        // placed at y 25; fill takes 1 and gives 200x100, placed at x -50.
        cg::Float k = contentMode() == ViewContentMode::ScaleAspectFit ? std::min(kx, ky) : std::max(kx, ky);
        return placed(s.width * k, s.height * k, 0.5, 0.5);
    }
    case ViewContentMode::Center: return placed(s.width, s.height, 0.5, 0.5);
    case ViewContentMode::Top: return placed(s.width, s.height, 0.5, 0);
    case ViewContentMode::Bottom: return placed(s.width, s.height, 0.5, 1);
    case ViewContentMode::Left: return placed(s.width, s.height, 0, 0.5);
    case ViewContentMode::Right: return placed(s.width, s.height, 1, 0.5);
    case ViewContentMode::TopLeft: return placed(s.width, s.height, 0, 0);
    case ViewContentMode::TopRight: return placed(s.width, s.height, 1, 0);
    case ViewContentMode::BottomLeft: return placed(s.width, s.height, 0, 1);
    case ViewContentMode::BottomRight: return placed(s.width, s.height, 1, 1);
    }
    return b;
}

cg::Size ImageView::sizeThatFits(cg::Size) const {
    ImagePtr image = displayedImage();
    return image ? image->size() : cg::Size{};
}

void ImageView::drawRect(const cg::Rect&) {
    ImagePtr image = displayedImage();
    cg::Context* ctx = currentContext();
    if (!image || !ctx) return;
    // Resizable images stretch their slices over the whole bounds whatever the content mode.
    image->drawInRect(*ctx, image->isResizable() ? bounds() : imageRectForBounds(bounds()));
}

}  // namespace ui
