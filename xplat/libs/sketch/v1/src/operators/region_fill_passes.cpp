#include "xplat/libs/sketch/v1/src/operators/graphics_processor.h"

namespace operators {

void TopColorAtPoint::operator()(const shapes::Figure& figure, const geom::Affinity<float>& transform) {
    // The region passes see paths under their groups' transforms, so the point is taken into the
    // figure's own coordinates to test the same shape.
    const geom::Vector<2, float> p = transform == geom::Affinity<float>::identity() ? point : transform.inverse().apply(point);
    if (figure.path().windingNumber(p) != 0) colour = figure.paint().color;
}

shapes::Figure& FigureContainingPointCollector::beginFigure() {
    scratch_ = shapes::Figure();
    return scratch_;
}

void FigureContainingPointCollector::endFigure(shapes::Figure& figure) {
    if (figure.path().windingNumber(point_) != 0) found_ = figure;
}

}  // namespace operators
