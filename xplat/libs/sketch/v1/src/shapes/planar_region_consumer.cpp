/*
 * Gathers the boundary pieces of each accepted region into cubic curves, shifted by (cx_, cy_),
 * and hands each finished curve to the visitor. The visitor hears of a region only with its first
 * curve, so a region that yields none is neither begun nor ended.
 */
#include "xplat/libs/sketch/v1/src/shapes/planar_region_consumer.h"

namespace shapes {

bool PlanarRegionConsumer::beginAtomicRegion(void* colour) {
    if (!predicate_(colour)) return false;
    delivered_ = 0;
    colour_ = colour;
    return true;
}

void PlanarRegionConsumer::receive(bool first, bool last, bool /*line*/, float x0, float y0, float x1, float y1,
                                   float x2, float y2, float x3, float y3) {
    // A straight piece comes with its controls on its ends, so every piece is stored as a cubic.
    if (first) {
        curve_.degree = 3;
        curve_.points.clear();
        curve_.points.push_back({x0 + cx_, y0 + cy_});
    }
    // A piece with four equal points adds nothing. Two real pieces give 1 + 3 + 3 = 7 points,
    // while a contour shrunk to a point keeps its start alone and is dropped below.
    const bool point = x0 == x1 && x1 == x2 && x2 == x3 && y0 == y1 && y1 == y2 && y2 == y3;
    if (!point) {
        curve_.points.push_back({x1 + cx_, y1 + cy_});
        curve_.points.push_back({x2 + cx_, y2 + cy_});
        curve_.points.push_back({x3 + cx_, y3 + cy_});
    }
    if (last && curve_.points.size() >= 2) {
        if (delivered_ == 0) visitor_.beginAtomicRegion(colour_);
        ++delivered_;
        visitor_.visitCurve(curve_);
    }
}

void PlanarRegionConsumer::endAtomicRegion(void* /*colour*/) {
    if (delivered_ > 0) visitor_.endAtomicRegion();
    delivered_ = 0;
}

}  // namespace shapes
