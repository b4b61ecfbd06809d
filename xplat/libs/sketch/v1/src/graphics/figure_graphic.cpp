/*
 * Announces each edit of the figure before making it, so listeners can still read the old one.
 * Mementos copy the figure and later trade it with the graphic's.
 */
#include "xplat/libs/sketch/v1/src/graphics/figure_graphic.h"

#include <utility>

namespace graphics {

std::shared_ptr<FigureGraphic> FigureGraphic::create(Collective* collective) {
    return std::shared_ptr<FigureGraphic>(new FigureGraphic(collective));
}

FigureGraphic::FigureGraphic(Collective* collective) : Leaf(collective) {}

shapes::Figure& FigureGraphic::mutableFigure() {
    // The event is raised here, not when the caller writes. Do not keep the reference for later
    // edits, which would go unannounced.
    aboutToTouch();
    return figure_;
}

shapes::Figure& FigureGraphic::mutableFigure(const geom::Box<float>& bounds) {
    aboutToTouch(bounds);
    return figure_;
}

void FigureGraphic::setFigure(const shapes::Figure& figure) {
    aboutToTouch();
    figure_ = figure;
}

void FigureGraphic::clearFigure() {
    aboutToTouch();
    figure_ = shapes::Figure();
}

std::unique_ptr<Graphic::Memento> FigureGraphic::getState() const { return std::make_unique<Memento>(*this); }

void FigureGraphic::visit(Visitor& visitor) { visitor.visitGraphic(*this); }

void FigureGraphic::visit(ConstVisitor& visitor) const { visitor.visitGraphic(*this); }

geom::Box<float> FigureGraphic::invalidationBounds() const {
    // The cached tight box is what adding the figure to an empty box gives.
    return figure_.tightBounds();
}

FigureGraphic::Memento::Memento(const FigureGraphic& graphic) : Leaf::Memento(graphic), figure_(graphic.figure_) {}

void FigureGraphic::Memento::swapState(Graphic& graphic) {
    Leaf::Memento::swapState(graphic);
    // Swapping leaves the replaced figure in the memento, so a second call undoes the first. The
    // cast is unchecked.
    std::swap(figure_, static_cast<FigureGraphic&>(graphic).figure_);
}

}  // namespace graphics
