#pragma once
// Content for the layer command tests: filled rectangles and triangles placed at known coordinates,
// and what a layer holds, read back.

#include <vector>

#include "xplat/libs/sketch/v1/src/artwork/layers.h"
#include "xplat/libs/sketch/v1/src/graphics/bounds_and_transforms.h"
#include "xplat/libs/sketch/v1/src/graphics/figure_graphic.h"
#include "xplat/libs/sketch/v1/src/graphics/tests/drawing_files.h"

namespace layer_testing {

using Points = std::vector<geom::Vector<2, float>>;

// A black fill through the points, as one straight-edged outline.
inline void addFill(artwork::Layer& layer, Points points, geom::Vector<4, float> colour = {0, 0, 0, 1}) {
    auto figure = graphics::FigureGraphic::create(nullptr);
    figure->setFigure(graphics::testing::makeFigure(true, colour, {graphics::testing::curve(1, std::move(points))}));
    layer.addChild(*figure);
}

inline void addRectangle(artwork::Layer& layer, float x0, float y0, float x1, float y1) {
    addFill(layer, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

inline geom::Box<float> boundsOf(const artwork::Layer& layer) { return graphics::AllGraphicsTightBounds::calculate(layer); }

// The outline points of every figure of the layer, in order.
inline Points pointsOf(const artwork::Layer& layer) {
    Points out;
    for (const graphics::Graphic& child : layer) {
        const auto* figure = dynamic_cast<const graphics::FigureGraphic*>(&child);
        if (!figure) continue;
        for (const auto& curve : figure->figure().path())
            for (const auto& p : curve.points) out.push_back(p);
    }
    return out;
}

}  // namespace layer_testing
