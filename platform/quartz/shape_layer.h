#pragma once
// A layer that paints a path, filled in one colour. The compositor draws the path as a vector at the frame's
// resolution, so a shape used as a mask keeps smooth edges at any scale.

#include <optional>

#include "platform/graphics/path.h"
#include "platform/quartz/layer.h"

namespace ca {

class ShapeLayer;
using ShapeLayerPtr = std::shared_ptr<ShapeLayer>;

class ShapeLayer : public Layer {
public:
    static ShapeLayerPtr make() { return std::make_shared<ShapeLayer>(); }

    // In the layer's coordinates.
    const cg::Path& path() const { return path_; }
    void setPath(cg::Path path);
    // Opaque black unless set; no colour fills nothing.
    std::optional<cg::Color> fillColor() const { return fillColor_; }
    void setFillColor(std::optional<cg::Color> color);
    cg::FillRule fillRule() const { return fillRule_; }
    void setFillRule(cg::FillRule rule);

private:
    cg::Path path_;
    std::optional<cg::Color> fillColor_ = cg::Color::rgb(0, 0, 0, 1);
    cg::FillRule fillRule_ = cg::FillRule::Winding;
};

}  // namespace ca
