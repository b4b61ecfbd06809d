/*
 * Loads numbered images into an image view that loops through them and always fills this view.
 * Starting and stopping are passed straight to that image view, and do nothing if it has been set
 * to null.
 */
#include "framework/Classes/uikit/kpx_indeterminate_progress_view.h"

#include <vector>

#include "platform/foundation/format.h"

KPXIndeterminateProgressView::KPXIndeterminateProgressView() {
    setAutoresizesSubviews(true);
    setBackgroundColor(cg::Color::clear());
    std::vector<ui::ImagePtr> frames;
    for (int i = 1; i <= imageCount(); ++i) {
        // An image that cannot be loaded is skipped. The frames found share the one second: ten of
        // them show for 0.1 s each.
        if (auto image = ui::Image::imageNamed(ns::format("kpx_indeterminate_progress%d.png", i))) {
            frames.push_back(std::move(image));
        }
    }
    imageView_ = std::make_shared<ui::ImageView>();
    imageView_->setAnimationImages(frames);
    imageView_->setAnimationDuration(1.0);
    // Zero repeats means looping until stopped.
    imageView_->setAnimationRepeatCount(0);
}

std::shared_ptr<KPXIndeterminateProgressView> KPXIndeterminateProgressView::make() {
    auto view = std::make_shared<KPXIndeterminateProgressView>();
    view->addSubview(view->imageView_);
    return view;
}

void KPXIndeterminateProgressView::setFrame(const cg::Rect& frame) {
    ui::View::setFrame(frame);
    if (imageView_) imageView_->setFrame({0, 0, frame.width(), frame.height()});
}

void KPXIndeterminateProgressView::startAnimation() {
    if (imageView_) imageView_->startAnimating();
}

void KPXIndeterminateProgressView::stopAnimation() {
    if (imageView_) imageView_->stopAnimating();
}
