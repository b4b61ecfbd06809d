#pragma once
// Test helpers for scenes of figure and image graphics.

#include <memory>
#include <string>

#include "xplat/libs/sketch/v1/src/graphics/figure_graphic.h"
#include "xplat/libs/sketch/v1/src/graphics/image_graphic.h"
#include "xplat/libs/sketch/v1/src/shapes/platform/ios_cg_pdf_image_provider.h"

namespace graphics::testing {

// A filled axis-aligned rectangle, counter-clockwise.
inline shapes::Figure rectangle(float x0, float y0, float x1, float y1, float alpha = 1) {
    shapes::Figure figure;
    figure.mutablePaint().makeFill(geom::Vector<4, float>(0.0, 0.0, 0.0, alpha));
    figure.mutablePath().moveTo({x0, y0});
    figure.mutablePath().lineTo({x1, y0});
    figure.mutablePath().lineTo({x1, y1});
    figure.mutablePath().lineTo({x0, y1});
    return figure;
}

inline std::shared_ptr<FigureGraphic> figureGraphic(const shapes::Figure& figure, Collective* collective = nullptr) {
    auto graphic = FigureGraphic::create(collective);
    graphic->setFigure(figure);
    return graphic;
}

// An image of the given size that draws nothing (its bytes are no PDF): for tests of bounds and
// structure, where the pixels are never needed.
inline shapes::Image imageOfSize(float width, float height) {
    return shapes::Image(new shapes::IOSCGPDFImageProvider(ns::Data{}, width, height));
}

inline std::shared_ptr<ImageGraphic> imageGraphic(float width, float height, Collective* collective = nullptr) {
    auto graphic = ImageGraphic::create(collective);
    graphic->setImage(imageOfSize(width, height));
    return graphic;
}

}  // namespace graphics::testing
