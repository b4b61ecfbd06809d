#pragma once
// A view that shows an image, placed by its content mode, or plays a sequence of images as an animation.

#include <vector>

#include "platform/foundation/run_loop.h"
#include "platform/uikit/image.h"
#include "platform/uikit/view.h"

namespace ui {

class ImageView : public View {
public:
    explicit ImageView(const cg::Rect& frame = {});
    // A view the size of the image.
    explicit ImageView(ImagePtr image);
    ~ImageView() override;

    const ImagePtr& image() const { return image_; }
    void setImage(ImagePtr image);
    const ImagePtr& highlightedImage() const { return highlightedImage_; }
    void setHighlightedImage(ImagePtr image);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);

    // Frame animation: the images in turn, each for duration / count, repeatCount times (0 forever).
    const std::vector<ImagePtr>& animationImages() const { return animationImages_; }
    void setAnimationImages(std::vector<ImagePtr> images);
    double animationDuration() const { return animationDuration_; }
    void setAnimationDuration(double seconds) { animationDuration_ = seconds; }
    int animationRepeatCount() const { return repeatCount_; }
    void setAnimationRepeatCount(int count) { repeatCount_ = count; }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return timer_ != nullptr; }
    // The image shown now: the current animation frame while animating, else the (highlighted) image.
    ImagePtr displayedImage() const;

    // Where the image is drawn within the bounds for the content mode.
    cg::Rect imageRectForBounds(const cg::Rect& bounds) const;

    cg::Size sizeThatFits(cg::Size) const override;
    void drawRect(const cg::Rect& rect) override;

private:
    void advanceFrame();

    ImagePtr image_;
    ImagePtr highlightedImage_;
    bool highlighted_ = false;
    std::vector<ImagePtr> animationImages_;
    double animationDuration_ = 0;
    int repeatCount_ = 0;
    std::shared_ptr<ns::Timer> timer_;
    std::size_t frame_ = 0;
    int cyclesDone_ = 0;
};

using ImageViewPtr = std::shared_ptr<ImageView>;

}  // namespace ui
