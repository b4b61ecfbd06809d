#pragma once
// One input sample of a stroke: where the pen is and how wide the stroke is there.

#include "xplat/libs/sketch/v1/src/geom/vector.h"

namespace operators {

struct PointSample {
    geom::Vector<2, float> point;
    float width = 0;
};

}  // namespace operators
