/*
 * Hands out slots of a figure list one at a time and takes a slot back when its figure is too
 * small or too sparse. The write position and the two counts move together, so each beginFigure
 * needs its endFigure before the next, and endFigures comes last.
 */
#include "xplat/libs/sketch/v1/src/shapes/vector_output_visitor.h"

#include <algorithm>
#include <cmath>

namespace shapes {

Figure::VectorOutputVisitor::VectorOutputVisitor(std::vector<Figure>& figures, std::vector<Figure>::iterator position,
                                                 int count, float minArea, float minFillRatio)
    : figures_(figures),
      position_(std::size_t(position - figures.begin())),
      replaceCount_(count),
      minArea_(minArea),
      minFillRatio_(minFillRatio) {}

Figure& Figure::VectorOutputVisitor::beginFigure() {
    ++outputCount_;
    if (outputCount_ > replaceCount_) {
        // Counting the inserted slot as replaceable lets endFigures remove it after a rejection:
        // with count 0, the first output makes both counts 1, rejecting it leaves 0 of 1, and one
        // figure is erased.
        ++replaceCount_;
        figures_.insert(figures_.begin() + std::ptrdiff_t(position_), Figure());
    } else {
        figures_[position_].mutablePath().clear();
    }
    return figures_[position_++];
}

void Figure::VectorOutputVisitor::endFigure(Figure& figure) {
    if (shouldAccept(figure)) return;
    --outputCount_;
    --position_;
}

void Figure::VectorOutputVisitor::endFigures() {
    if (outputCount_ >= replaceCount_) return;
    const auto first = figures_.begin() + std::ptrdiff_t(position_);
    const std::ptrdiff_t stale = std::min<std::ptrdiff_t>(replaceCount_ - outputCount_, figures_.end() - first);
    figures_.erase(first, first + stale);
}

bool Figure::VectorOutputVisitor::shouldAccept(const Figure& figure) {
    if (!(minArea_ > 0)) return true;
    const float area = std::fabs(figure.signedArea());
    if (area < minArea_) return false;
    if (!(minFillRatio_ > 0)) return true;
    const geom::Box<float> box = figure.tightBounds();
    return !(area / (box.width() * box.height()) < minFillRatio_);
}

}  // namespace shapes
