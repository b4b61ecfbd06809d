#pragma once
// Writes produced figures into a list of figures in place: the first outputs overwrite `count`
// existing figures from `position` on, further outputs are inserted after them, and old figures
// that no output reused are erased at the end.

#include <cstddef>
#include <vector>

#include "xplat/libs/sketch/v1/src/shapes/figure.h"

namespace shapes {

class Figure::VectorOutputVisitor : public Figure::OutputVisitor {
public:
    // minArea ≤ 0 accepts every figure; otherwise a figure needs that much absolute area and, when
    // minFillRatio > 0, that ratio of area to its tight box's area.
    VectorOutputVisitor(std::vector<Figure>& figures, std::vector<Figure>::iterator position, int count, float minArea,
                        float minFillRatio);

    void beginFigures() override {}
    Figure& beginFigure() override;
    // A rejected figure steps back into the list of reusable figures.
    void endFigure(Figure& figure) override;
    void endFigures() override;
    virtual bool shouldAccept(const Figure& figure);

    int outputCount() const { return outputCount_; }

private:
    std::vector<Figure>& figures_;
    // An index: insertions move the list's storage.
    std::size_t position_;
    int replaceCount_;
    float minArea_;
    float minFillRatio_;
    int outputCount_ = 0;
};

}  // namespace shapes
