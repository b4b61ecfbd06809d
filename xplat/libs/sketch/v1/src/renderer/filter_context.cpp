/*
 * Keeps a running product of the pushed matrices beside the target's own, uses it to carry each
 * shape's bounds into the clip's coordinates, and forwards only the draws whose bounds meet the
 * clip.
 */
#include "xplat/libs/sketch/v1/src/renderer/filter_context.h"

#include <algorithm>

#include "xplat/libs/sketch/v1/src/shapes/figure.h"
#include "xplat/libs/sketch/v1/src/shapes/image.h"

namespace renderer {

ClippingBoxFilterContext::ClippingBoxFilterContext(Context& target, const geom::Box<float>& clip)
    : FilterContext(target), clip_(clip), stack_{geom::Affinity<float>::identity()} {}

void ClippingBoxFilterContext::pushMatrix(const geom::Affinity<float>& m) {
    // The whole product is stored, so a pop needs no inverse; m applies first, then the levels
    // around it.
    stack_.push_back(stack_.back() * m);
    target_.pushMatrix(m);
}

void ClippingBoxFilterContext::popMatrix() {
    // The bottom entry stays: an unbalanced pop is the target's business, not a crash here.
    if (stack_.size() > 1) stack_.pop_back();
    target_.popMatrix();
}

// An inverted box fails: x from 5 to 3 against a clip of 0 to 10 asks for 5 <= 3.
bool ClippingBoxFilterContext::meetsClip(const geom::Box<float>& b) const {
    return std::max(b.x0, clip_.x0) <= std::min(b.x1, clip_.x1) && std::max(b.y0, clip_.y0) <= std::min(b.y1, clip_.y1);
}

void ClippingBoxFilterContext::draw(const shapes::Figure& figure) {
    if (meetsClip(stack_.back().transform(figure.tightBounds()))) target_.draw(figure);
}

void ClippingBoxFilterContext::draw(const shapes::Image& image, const geom::Affinity<float>& m, float alpha) {
    if (!image.provider()) return;
    const geom::Box<float> own(0, image.width(), 0, image.height());
    // m belongs to this image alone, so it joins the product here without being pushed.
    if (meetsClip((stack_.back() * m).transform(own))) target_.draw(image, m, alpha);
}

}  // namespace renderer
