/*
 * Draws one capture marker from its colour and selected flag, in a square view whose side is twice
 * radius(). Ring and crosshair sizes are taken from the layout type once, in the constructor. The
 * setters store a value and ask for a redraw, and drawRect then paints from the rim inwards: outer
 * ring, inner ring, colour disc and, last so that it stays visible, the crosshair.
 */
#include "framework/Classes/view/colorCapture/kpx_color_capture_single_marker_view.h"

#include <cmath>

#include "framework/Classes/uikit/kpx_view_constants.h"

namespace {

bool markerIsPad() { return KPXViewConstants::layoutType() == 1; }

}  // namespace

std::shared_ptr<KPXColorCaptureSingleMarkerView> KPXColorCaptureSingleMarkerView::initWithCenter(cg::Point c) {
    const float r = radius();
    return std::make_shared<KPXColorCaptureSingleMarkerView>(cg::Rect(c.x - r, c.y - r, 2 * r, 2 * r));
}

KPXColorCaptureSingleMarkerView::KPXColorCaptureSingleMarkerView(const cg::Rect& frame)
    : ui::View(frame),
      outerRingSize_(markerIsPad() ? 2 : 1),
      innerRingSize_(markerIsPad() ? 4 : 2),
      crosshairLength_(markerIsPad() ? 10 : 5),
      crosshairThickness_(markerIsPad() ? 2 : 1) {
    setBackgroundColor(cg::Color::clear());
    setOpaque(false);
}

float KPXColorCaptureSingleMarkerView::radius() { return markerIsPad() ? 28 : 14; }

void KPXColorCaptureSingleMarkerView::setColor(KPXColorValuePtr color) {
    color_ = std::move(color);
    setNeedsDisplay();
}

void KPXColorCaptureSingleMarkerView::setSelected(bool selected) {
    selected_ = selected;
    setNeedsDisplay();
}

void KPXColorCaptureSingleMarkerView::drawRect(const cg::Rect&) {
    cg::Context* ctx = ui::View::currentContext();
    if (!ctx) return;
    const cg::Rect whole = bounds();
    const cg::Point c{whole.midX(), whole.midY()};
    // A stroke is centred on its path, so the path is pulled in by a point to keep the line inside
    // the frame: on the pad it lies at 27 and the 2 point line covers 26 to 28.
    const double r = radius() - 1;
    auto circle = [&c](double radius) { return cg::Rect(c.x - radius, c.y - radius, 2 * radius, 2 * radius); };
    ctx->setLineWidth(outerRingSize_);
    ctx->setStrokeColor(cg::Color::rgb(0, 0, 0, 0.2));
    ctx->strokeEllipseInRect(circle(r));
    // Taking off half of each line width makes the two rings touch without overlapping: 27 - 1 - 2
    // = 24 on the pad, 13 - 0.5 - 1 = 11.5 otherwise.
    const double r2 = r - outerRingSize_ / 2.0 - innerRingSize_ / 2.0;
    ctx->setLineWidth(innerRingSize_);
    ctx->setStrokeColor(cg::Color::rgb(1, 1, 1, selected_ ? 1.0 : 0.4));
    ctx->strokeEllipseInRect(circle(r2));
    // Without a colour the middle stays see-through. The disc ends at the inner ring's inner edge,
    // 24 - 2 = 22 on the pad.
    if (color_) {
        ctx->setFillColor(color_->asUIColorWithOpacity(1));
        ctx->fillEllipseInRect(circle(r2 - innerRingSize_ / 2.0));
    }
    const double half = crosshairLength_ / 2.0;
    ctx->setLineWidth(crosshairThickness_);
    ctx->setStrokeColor(cg::Color::rgb(0, 0, 0, 0.2));
    ctx->beginPath();
    ctx->moveToPoint(c.x, c.y - half);
    ctx->addLineToPoint(c.x, c.y + half);
    ctx->strokePath();
    ctx->beginPath();
    ctx->moveToPoint(c.x - half, c.y);
    ctx->addLineToPoint(c.x + half, c.y);
    ctx->strokePath();
}
