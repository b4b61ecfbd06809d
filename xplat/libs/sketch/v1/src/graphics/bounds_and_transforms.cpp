/*
 * Walks a graphic tree with a stack of transforms whose top belongs to the group being visited.
 * Entering a group pushes and leaving it pops, so the begin and end calls must come in matching
 * pairs; the enumerators are handed to visit to run the walk. The bounds walk composes group
 * transforms downward and widens the caller's box, while the map walk changes the graphics in
 * place.
 */
#include "xplat/libs/sketch/v1/src/graphics/bounds_and_transforms.h"

#include <algorithm>

#include "xplat/libs/sketch/v1/src/graphics/figure_graphic.h"
#include "xplat/libs/sketch/v1/src/graphics/group.h"
#include "xplat/libs/sketch/v1/src/graphics/image_graphic.h"

namespace graphics {

GraphicsTightBoundsCollector::GraphicsTightBoundsCollector(geom::Box<float>& out)
    : out_(out), stack_{geom::Affinity<float>::identity()} {}

void GraphicsTightBoundsCollector::beginGraphic(const Group& group) { stack_.push_back(stack_.back() * group.transform()); }

void GraphicsTightBoundsCollector::endGraphic(const Group&) { stack_.pop_back(); }

void GraphicsTightBoundsCollector::visitGraphic(const FigureGraphic& graphic) {
    shapes::TightBounds::add(stack_.back(), graphic.figure(), out_);
}

void GraphicsTightBoundsCollector::visitGraphic(const ImageGraphic& graphic) {
    // Without a picture there is nothing to bound: its empty box, mapped, would be the whole
    // plane, and a view built on that writes every coordinate as the end of the float range.
    if (!graphic.image().provider() || graphic.bounds().isEmpty()) return;
    // The image's own transform applies first, then those of its groups from the innermost
    // outward.
    const geom::Box<float> b = (stack_.back() * graphic.transform()).transform(graphic.bounds());
    out_.x0 = std::min(out_.x0, b.x0);
    out_.x1 = std::max(out_.x1, b.x1);
    out_.y0 = std::min(out_.y0, b.y0);
    out_.y1 = std::max(out_.y1, b.y1);
}

void AllGraphicsTightBounds::add(const Graphic& graphic) { graphic.visit(enumerator_); }

geom::Box<float> AllGraphicsTightBounds::calculate(const Graphic& graphic) {
    geom::Box<float> box = geom::Box<float>::empty();
    AllGraphicsTightBounds(box).add(graphic);
    return box;
}

void VisibleGraphicsTightBounds::add(const Graphic& graphic) { graphic.visit(enumerator_); }

GraphicsAffineTransformer::GraphicsAffineTransformer(const geom::Affinity<float>& map) : stack_{map} {}

void GraphicsAffineTransformer::beginGraphic(Group& group) {
    const geom::Affinity<float>& g = group.transform();
    // Mapping by the new top and then by g must equal mapping by g and then by the old top. With a
    // shift by (10, 0) and g doubling, the children move by (5, 0), which g turns back into 10.
    // This needs g to be invertible.
    stack_.push_back(g.inverse() * stack_.back() * g);
}

void GraphicsAffineTransformer::endGraphic(Group&) { stack_.pop_back(); }

void GraphicsAffineTransformer::visitGraphic(FigureGraphic& graphic) {
    const geom::Affinity<float> m = stack_.back();
    shapes::Path& path = graphic.mutableFigure().mutablePath();
    for (shapes::Curve& curve : path)
        for (auto& p : curve.points) p = m.apply(p);
}

void GraphicsAffineTransformer::visitGraphic(ImageGraphic& graphic) {
    // The map goes on the left so that it acts after the image's existing transform.
    graphic.setTransform(stack_.back() * graphic.transform());
}

void AllGraphicsAffineTransformer::apply(Graphic& graphic) { graphic.visit(enumerator_); }

void AllGraphicsAffineTransformer::transform(Graphic& graphic, const geom::Affinity<float>& map) {
    AllGraphicsAffineTransformer(map).apply(graphic);
}

}  // namespace graphics
