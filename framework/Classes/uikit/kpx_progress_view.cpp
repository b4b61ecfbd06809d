/*
 * Paints each bar in two layers, the track over the whole rectangle and then the progress over its
 * left part, whose width comes from barRect(). The setters store a value and request a redraw; the
 * painting itself happens in drawRect.
 */
#include "framework/Classes/uikit/kpx_progress_view.h"

#include <cmath>

namespace {

// Gives null when the image is missing, and drawRect then leaves that layer out.
ui::ImagePtr capped(const char* name, const ui::EdgeInsets& caps) {
    auto image = ui::Image::imageNamed(name);
    return image ? image->resizableImageWithCapInsets(caps) : nullptr;
}

// The width is rounded down to a whole number: 101 wide at 0.5 gives 50, not 50.5.
cg::Rect barRect(const cg::Rect& r, float progress) {
    return {r.minX(), r.minY(), std::floor(r.width() * progress), r.height()};
}

void useColor(cg::Context& ctx, const cg::Color& color) {
    ctx.setFillColor(color);
    ctx.setStrokeColor(color);
}

}  // namespace

KPXProgressView::KPXProgressView(const cg::Rect& frame)
    : View(frame),
      track_(capped("kpx_progress_bar_bg_100.png", {3, 3, 3, 3})),
      fullBar_(capped("kpx_progress_bar_fill_100.png", {3, 3, 3, 3})),
      // No right cap: its right edge stretches with the bar.
      partialBar_(capped("kpx_progress_bar_fill.png", {3, 3, 3, 0})) {
    setBackgroundColor(cg::Color::clear());
    setOpaque(false);
}

void KPXProgressView::setProgress(float progress) {
    progress_ = progress;
    setNeedsDisplay();
}

void KPXProgressView::drawRect(const cg::Rect& rect) {
    cg::Context* ctx = currentContext();
    if (!ctx) return;
    if (track_) track_->drawInRect(*ctx, rect);
    // Exactly 1 selects the image with caps on both ends. Both 0.99 and 1.2 take the partial
    // image.
    if (progress_ == 1) {
        if (fullBar_) fullBar_->drawInRect(*ctx, rect);
    } else if (partialBar_) {
        partialBar_->drawInRect(*ctx, barRect(rect, progress_));
    }
}

KPXStraightCornersProgressView::KPXStraightCornersProgressView(const cg::Rect& frame) : View(frame) {
    setBackgroundColor(cg::Color::clear());
    setOpaque(false);
}

void KPXStraightCornersProgressView::setProgress(float progress) {
    progress_ = progress;
    setNeedsDisplay();
}

void KPXStraightCornersProgressView::setProgressTintColor(const cg::Color& color) {
    progressTint_ = color;
    setNeedsDisplay();
}

void KPXStraightCornersProgressView::setTrackTintColor(const cg::Color& color) {
    trackTint_ = color;
    setNeedsDisplay();
}

void KPXStraightCornersProgressView::drawRect(const cg::Rect& rect) {
    cg::Context* ctx = currentContext();
    if (!ctx) return;
    // The track has to be filled first, or it would cover the progress.
    useColor(*ctx, trackTint_);
    ctx->fillRect(rect);
    useColor(*ctx, progressTint_);
    ctx->fillRect(barRect(rect, progress_));
}
