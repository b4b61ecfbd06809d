/*
 * Matches a colour when its largest channel difference from the reference is strictly below the
 * tolerance, so tolerance 0 matches nothing.
 */
#include <algorithm>
#include <cmath>

#include "xplat/libs/sketch/v1/src/shapes/planar_map.h"

namespace shapes {

bool CompositingPlanarMap::VisitEquiv::operator()(void* colour) const {
    const geom::Vector<4, float> rgba = map_.convertColor(colour);
    float largest = 0;
    for (int i = 0; i < 4; ++i) largest = std::max(largest, std::fabs(rgba[i] - rgba_[i]));
    return largest < tolerance_;
}

}  // namespace shapes
