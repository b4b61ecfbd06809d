/*
 * Writes figures over a run of a group's children. position_ stays just past the accepted outputs,
 * and inputEnd_ counts those outputs plus the inputs still left after them.
 */
#include "xplat/libs/sketch/v1/src/graphics/figure_output_visitor.h"

#include <cmath>

namespace graphics {

FigureOutputVisitor::FigureOutputVisitor(Group& group, Group::generic_iterator position, int count, float minArea,
                                         float minFillRatio)
    : group_(group), position_(position), inputEnd_(count), minArea_(minArea), minFillRatio_(minFillRatio) {}

shapes::Figure& FigureOutputVisitor::beginFigure() { return next().mutableFigure(); }

FigureGraphic& FigureOutputVisitor::next() {
    // With a figure and an image as inputs, output 1 reuses the figure; output 2 removes the
    // image, finds no input left and inserts a new graphic.
    const int n = ++outputCount_;
    while (inputEnd_ >= n) {
        if (auto* figure = dynamic_cast<FigureGraphic*>(&*position_)) {
            ++position_;
            figure->clearFigure();
            return *figure;
        }
        position_ = group_.removeChild(position_);
        --inputEnd_;
    }
    inputEnd_ = n;
    std::shared_ptr<FigureGraphic> created = FigureGraphic::create(group_.collective());
    position_ = group_.insertChild(position_, *created);
    ++position_;
    return *created;
}

void FigureOutputVisitor::endFigure(shapes::Figure& figure) {
    if (shouldAccept(figure)) return;
    // inputEnd_ stays, so the rejected graphic is reused by next() or removed by endFigures().
    --outputCount_;
    --position_;
}

void FigureOutputVisitor::endFigures() {
    while (outputCount_ < inputEnd_) {
        position_ = group_.removeChild(position_);
        --inputEnd_;
    }
}

bool FigureOutputVisitor::shouldAccept(shapes::Figure& figure) const {
    if (!(minArea_ > 0)) return true;
    const float area = std::fabs(figure.signedArea());
    if (area < minArea_) return false;
    if (!(minFillRatio_ > 0)) return true;
    const geom::Box<float> box = figure.tightBounds();
    // An area of 30 in a 10 by 10 box gives 0.3, which a minimum of 0.5 rejects.
    return !(area / (box.width() * box.height()) < minFillRatio_);
}

Group::generic_iterator FigureOutputVisitor::begin() {
    // This moves position_ itself, so call it once, after the last output.
    position_ -= outputCount_;
    return position_;
}

}  // namespace graphics
