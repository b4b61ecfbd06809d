/*
 * Paints colours along a line kept in unit coordinates and mapped to the bounds at drawing time,
 * so setters and bounds changes ask for a redraw.
 */
#include "platform/quartz/gradient_layer.h"

namespace ca {

GradientLayer::GradientLayer() { setNeedsDisplayOnBoundsChange(true); }

void GradientLayer::setColors(std::vector<cg::Color> colors) {
    colors_ = std::move(colors);
    setNeedsDisplay();
}

void GradientLayer::setLocations(std::vector<cg::Float> locations) {
    locations_ = std::move(locations);
    setNeedsDisplay();
}

void GradientLayer::setStartPoint(cg::Point point) {
    startPoint_ = point;
    setNeedsDisplay();
}

void GradientLayer::setEndPoint(cg::Point point) {
    endPoint_ = point;
    setNeedsDisplay();
}

void GradientLayer::drawInContext(cg::Context& ctx) {
    if (colors_.empty()) {
        detail::drewNothing = true;
        return;
    }
    const cg::Rect b = bounds();
    // With an origin x of 10 and a width of 200, unit x 0.5 gives 110.
    auto at = [&b](cg::Point unit) {
        return cg::Point{b.origin.x + unit.x * b.size.width, b.origin.y + unit.y * b.size.height};
    };
    // Locations count only when there is one per colour: three colours with two locations draw as
    // if none were set.
    cg::Gradient gradient{colors_, locations_.size() == colors_.size() ? locations_ : std::vector<cg::Float>{}};
    ctx.drawLinearGradient(gradient, at(startPoint_), at(endPoint_),
                           cg::kGradientDrawsBeforeStartLocation | cg::kGradientDrawsAfterEndLocation);
}

}  // namespace ca
