#pragma once
// A layer that paints a linear gradient over its bounds: colours at locations along the line from
// startPoint to endPoint, both in unit coordinates of the bounds (0, 0 the top-left corner, 1, 1 the
// bottom-right). By default the gradient runs from the top edge to the bottom edge.

#include <vector>

#include "platform/quartz/layer.h"

namespace ca {

class GradientLayer;
using GradientLayerPtr = std::shared_ptr<GradientLayer>;

class GradientLayer : public Layer {
public:
    static GradientLayerPtr make() { return std::make_shared<GradientLayer>(); }
    GradientLayer();

    const std::vector<cg::Color>& colors() const { return colors_; }
    void setColors(std::vector<cg::Color> colors);
    // One per colour, 0 to 1; empty spreads the colours evenly.
    const std::vector<cg::Float>& locations() const { return locations_; }
    void setLocations(std::vector<cg::Float> locations);
    cg::Point startPoint() const { return startPoint_; }
    void setStartPoint(cg::Point point);
    cg::Point endPoint() const { return endPoint_; }
    void setEndPoint(cg::Point point);

    void drawInContext(cg::Context& ctx) override;

private:
    std::vector<cg::Color> colors_;
    std::vector<cg::Float> locations_;
    cg::Point startPoint_{0.5, 0};
    cg::Point endPoint_{0.5, 1};
};

}  // namespace ca
