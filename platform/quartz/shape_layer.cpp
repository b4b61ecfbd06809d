/*
 * Setters store the value, then call touch() even when it is unchanged.
 */
#include "platform/quartz/shape_layer.h"

namespace ca {

void ShapeLayer::setPath(cg::Path path) {
    // The by-value parameter belongs to this call, so it can be moved from.
    path_ = std::move(path);
    touch();
}

void ShapeLayer::setFillColor(std::optional<cg::Color> color) {
    fillColor_ = color;
    touch();
}

void ShapeLayer::setFillRule(cg::FillRule rule) {
    fillRule_ = rule;
    touch();
}

}  // namespace ca
