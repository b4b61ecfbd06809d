/*
 * Turns a rectangle into a closed figure, gives it a fill or stroke paint and hands it to the
 * virtual draw, so an implementation that supplies draw for figures gets rectangles too.
 */
#include "xplat/libs/sketch/v1/src/renderer/context.h"

#include "xplat/libs/sketch/v1/src/shapes/figure.h"

namespace renderer {

namespace {

shapes::Figure rectangle(float x, float y, float w, float h) {
    shapes::Figure figure;
    shapes::Path& path = figure.mutablePath();
    path.moveTo({x, y});
    path.lineTo({x + w, y});
    path.lineTo({x + w, y + h});
    path.lineTo({x, y + h});
    // Returning to the start gives a stroke its fourth side; a fill covers the same area.
    path.lineTo({x, y});
    return figure;
}

}  // namespace

void Context::fillRect(float x, float y, float width, float height, const geom::Vector<4, float>& colour) {
    shapes::Figure figure = rectangle(x, y, width, height);
    figure.mutablePaint().makeFill(colour);
    draw(figure);
}

void Context::strokeRect(float x, float y, float width, float height, float lineWidth,
                         const geom::Vector<4, float>& colour) {
    shapes::Figure figure = rectangle(x, y, width, height);
    figure.mutablePaint().makeStroke(colour, lineWidth);
    draw(figure);
}

}  // namespace renderer
