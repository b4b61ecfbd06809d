#pragma once
// A looping sequence of ten images, for work without a measurable end.

#include <memory>

#include "platform/uikit/image_view.h"
#include "platform/uikit/view.h"

class KPXIndeterminateProgressView : public ui::View {
public:
    // A view is added to another only once it is shared, so the frames' view is added here.
    static std::shared_ptr<KPXIndeterminateProgressView> make();
    KPXIndeterminateProgressView();

    static int imageCount() { return 10; }

    void setFrame(const cg::Rect& frame) override;
    void startAnimation();
    void stopAnimation();
    const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
    void setImageView(std::shared_ptr<ui::ImageView> view) { imageView_ = std::move(view); }

private:
    std::shared_ptr<ui::ImageView> imageView_;
};
