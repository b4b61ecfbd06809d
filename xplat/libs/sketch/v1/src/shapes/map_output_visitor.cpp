/*
 * Each region opens a figure downstream, which current_ holds until the region ends; curves and
 * end calls arriving while no figure is open are ignored.
 */
#include "xplat/libs/sketch/v1/src/shapes/map_output_visitor.h"

#include <utility>

namespace shapes {

void Figure::MapOutputVisitor::beginAtomicRegion(void* colour) {
    current_ = &output_.beginFigure();
    paints_(current_->mutablePaint(), colour);
}

void Figure::MapOutputVisitor::visitCurve(Curve& curve) {
    if (!current_) return;
    Path& path = current_->mutablePath();
    path.emplace_back();
    // Swapping moves the points without copying them and leaves the visited curve empty.
    std::swap(path.back().degree, curve.degree);
    path.back().points.swap(curve.points);
}

void Figure::MapOutputVisitor::endAtomicRegion() {
    if (!current_) return;
    output_.endFigure(*current_);
    current_ = nullptr;
}

}  // namespace shapes
