/*
 * Fills a triangle with the stored colour at full opacity, using corners taken from the view's
 * bounds.
 */
#include "app/Classes/view/nav/sliders/previous_color_indicator.h"

#include "platform/graphics/path.h"

PreviousColorIndicator::PreviousColorIndicator(const cg::Rect& frame) : ui::View(frame) {
    setBackgroundColor(cg::Color::clear());
    setOpaque(false);
}

void PreviousColorIndicator::drawRect(const cg::Rect&) {
    cg::Context* ctx = currentContext();
    // Without a colour nothing is painted, and the view stays transparent.
    if (!ctx || !color_) return;
    // The whole triangle always, also when only part of the view is redrawn.
    const cg::Rect r = bounds();
    cg::Path path;
    // In a 40 by 40 view the corners are (0, 0), (40, 40) and (0, 40).
    path.moveToPoint({r.minX(), r.minY()});
    path.addLineToPoint({r.maxX(), r.maxY()});
    path.addLineToPoint({r.minX(), r.maxY()});
    path.closeSubpath();
    ctx->setFillColor(color_->asUIColorWithOpacity(1.0f));
    ctx->addPath(path);
    ctx->fillPath();
}
