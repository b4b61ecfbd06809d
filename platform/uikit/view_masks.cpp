/*
 * Both functions write only layer or view properties, so a second call replaces the values the
 * first one set instead of adding to them; they share no state and can be called in either order.
 */
#include "platform/uikit/view_masks.h"

#include "platform/quartz/shape_layer.h"
#include "platform/uikit/bezier_path.h"

namespace ui {

void applyRoundedCornerMask(View& view, unsigned corners, float radius) {
    const cg::Rect bounds = view.bounds();
    auto mask = ca::ShapeLayer::make();
    mask->setFrame(bounds);
    mask->setPath(bezierPathWithRoundedRect(bounds, corners, {radius, radius}));
    view.layer()->setMask(mask);
    view.setOpaque(false);
}

void applyRoundedCornersBorder(View& view, float radius, const cg::Color& borderColor, float borderWidth) {
    const ca::LayerPtr& layer = view.layer();
    layer->setCornerRadius(radius);
    layer->setMasksToBounds(true);
    layer->setBorderWidth(borderWidth);
    layer->setBorderColor(borderColor);
}

}  // namespace ui
