#pragma once
// Writes produced figures (from the eraser, the stroke builder) back into a group in place: the
// existing figure graphics from `position` on are reused first, other kinds of children met
// among them are removed, new figure graphics follow, and inputs that no output reused leave the
// group at the end. Lives on its caller's stack for one output run.

#include "xplat/libs/sketch/v1/src/graphics/figure_graphic.h"
#include "xplat/libs/sketch/v1/src/graphics/group.h"
#include "xplat/libs/sketch/v1/src/shapes/figure.h"

namespace graphics {

class FigureOutputVisitor : public shapes::Figure::OutputVisitor {
public:
    // `count` children starting at `position` may be replaced. minArea ≤ 0 accepts every figure;
    // otherwise a figure needs that much absolute area and, when minFillRatio > 0, that ratio of
    // area to its tight box's area.
    FigureOutputVisitor(Group& group, Group::generic_iterator position, int count, float minArea,
                        float minFillRatio);

    void beginFigures() override {}
    shapes::Figure& beginFigure() override;
    // A rejected figure's graphic becomes an input again.
    void endFigure(shapes::Figure& figure) override;
    void endFigures() override;
    virtual bool shouldAccept(shapes::Figure& figure) const;

    int outputSize() const { return outputCount_; }
    int inputSize() const { return inputEnd_ - outputCount_; }
    // Moves the position back to the first output and returns it.
    Group::generic_iterator begin();

private:
    FigureGraphic& next();

    Group& group_;
    Group::generic_iterator position_;
    int outputCount_ = 0;
    int inputEnd_;
    float minArea_;
    float minFillRatio_;
};

}  // namespace graphics
