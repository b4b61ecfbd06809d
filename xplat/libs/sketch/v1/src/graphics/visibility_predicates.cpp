/*
 * Decides, during a depth-first walk, which groups, figures and images are taken. Entering a group
 * uses up one exempt level and leaving gives it back; the box variant also stacks the group's
 * transform. Both undo steps run in endGraphic, so the walk must call it for exactly the groups
 * that were accepted.
 */
#include "xplat/libs/sketch/v1/src/graphics/visibility_predicates.h"

#include <algorithm>

#include "xplat/libs/sketch/v1/src/graphics/figure_graphic.h"
#include "xplat/libs/sketch/v1/src/graphics/group.h"
#include "xplat/libs/sketch/v1/src/graphics/image_graphic.h"

namespace graphics {

bool DFIsVisible::beginGraphic(const Group& group) {
    // Returns before the count changes, since a refused group gets no matching endGraphic. With
    // levels 1 a hidden root passes and leaves 0, so hidden children are then refused.
    if (levels_ <= 0 && !group.visible()) return false;
    --levels_;
    return true;
}

void DFIsVisible::endGraphic(const Group&) { ++levels_; }

bool DFIsVisible::visitGraphic(const FigureGraphic& graphic) {
    if (levels_ < 1 && !graphic.visible()) return false;
    if (filter_ == NoFigureFilter) return true;
    return visitGraphicFilterTopFigure(graphic);
}

// The figure filter does not apply to images.
bool DFIsVisible::visitGraphic(const ImageGraphic& graphic) { return levels_ > 0 || graphic.visible(); }

bool DFIsVisible::visitGraphicFilterTopFigure(const FigureGraphic& graphic) {
    // Checks the last child, the front-most, of each group upwards. Of two sibling figures, the
    // first finds the second in front and is not the top; the second finds only itself. A group or
    // image in last place does not count as covering.
    for (const Group* group = graphic.parent(); group; group = group->parent()) {
        if (group->numChildren() > 0) {
            const Graphic* last = group->getLastChild();
            if (dynamic_cast<const FigureGraphic*>(last) && last != &graphic) {
                if (filter_ == OnlyTopFigure) return false;
                if (filter_ == ExceptTopFigure) return true;
            }
        }
        // Tested after the check, so `top_` has its own last child examined too.
        if (group == top_) break;
    }
    return filter_ == OnlyTopFigure;
}

DFIsVisibleInBox::DFIsVisibleInBox() : DFIsVisibleInBox(geom::Box<float>::plane(), 0) {}

DFIsVisibleInBox::DFIsVisibleInBox(const geom::Box<float>& box, int levels)
    : stack_{geom::Affinity<float>::identity()}, box_(box), levels_(levels) {}

bool DFIsVisibleInBox::beginGraphic(const Group& group) {
    if (levels_ <= 0 && !group.visible()) return false;
    --levels_;
    pushMatrix(group.transform());
    return true;
}

void DFIsVisibleInBox::endGraphic(const Group&) {
    popMatrix();
    ++levels_;
}

bool DFIsVisibleInBox::visitGraphic(const FigureGraphic& graphic) {
    if (levels_ < 1 && !graphic.visible()) return false;
    // A figure graphic's own transform is never applied: its points carry every transformation.
    return isContained(graphic.invalidationBounds());
}

bool DFIsVisibleInBox::visitGraphic(const ImageGraphic& graphic) {
    if (levels_ < 1 && !graphic.visible()) return false;
    // Unlike a figure, an image needs its own transform, pushed just for this test.
    pushMatrix(graphic.transform());
    const bool contained = isContained(graphic.invalidationBounds());
    popMatrix();
    return contained;
}

bool DFIsVisibleInBox::isContained(const geom::Box<float>& bounds) const {
    const geom::Box<float> m = stack_.back().transform(bounds);
    // With the box ending at x 10 and the bounds starting there, 10 <= 10 holds and they meet.
    return std::max(box_.x0, m.x0) <= std::min(box_.x1, m.x1) && std::max(box_.y0, m.y0) <= std::min(box_.y1, m.y1) &&
           admits(m);
}

void DFIsVisibleInBox::pushMatrix(const geom::Affinity<float>& matrix) { stack_.push_back(stack_.back() * matrix); }

}  // namespace graphics
