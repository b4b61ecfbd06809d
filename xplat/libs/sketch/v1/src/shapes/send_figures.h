#pragma once
// Hands a batch of finished figures to an output visitor, moving them out of the list.

#include <utility>
#include <vector>

#include "xplat/libs/sketch/v1/src/shapes/figure.h"

namespace shapes {

inline void sendFigures(std::vector<Figure>& figures, Figure::OutputVisitor& output) {
    output.beginFigures();
    for (Figure& figure : figures) {
        Figure& out = output.beginFigure();
        out = std::move(figure);
        output.endFigure(out);
    }
    output.endFigures();
}

}  // namespace shapes
