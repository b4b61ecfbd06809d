#include "framework/Classes/uikit/kpx_colorized_image.h"

KPXColorizedImage::KPXColorizedImage(const cg::Rect& frame) : View(frame) {
    setBackgroundColor(cg::Color::clear());
    setOpaque(false);
}

void KPXColorizedImage::setMaskImage(ui::ImagePtr image) {
    maskImage_ = std::move(image);
    setNeedsDisplay();
}

void KPXColorizedImage::setColor(const cg::Color& color) {
    color_ = color;
    setNeedsDisplay();
}

void KPXColorizedImage::drawRect(const cg::Rect&) {
    cg::Context* ctx = currentContext();
    // Without a mask there is nothing to paint through.
    if (!ctx || !maskImage_) return;
    // The mask stretched over the view, every covered point painted in the colour at the mask's alpha.
    if (auto painted = maskImage_->colorizedImage(color_)) painted->drawInRect(*ctx, bounds());
}
