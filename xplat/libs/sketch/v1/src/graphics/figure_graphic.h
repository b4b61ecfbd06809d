#pragma once
// The scene graph's vector leaf: one figure. Its transform stays the identity; transforming a
// figure graphic changes the figure's points instead.

#include <memory>

#include "xplat/libs/sketch/v1/src/graphics/graphic.h"
#include "xplat/libs/sketch/v1/src/shapes/figure.h"

namespace graphics {

class FigureGraphic : public Leaf {
public:
    class Memento;

    static std::shared_ptr<FigureGraphic> create(Collective* collective);

    const shapes::Figure& figure() const { return figure_; }
    // Each of these raises one Changing before the figure may change: as a whole, or inside the
    // box the caller promises to keep to.
    shapes::Figure& mutableFigure();
    shapes::Figure& mutableFigure(const geom::Box<float>& bounds);
    void setFigure(const shapes::Figure& figure);
    void clearFigure();

    std::unique_ptr<Graphic::Memento> getState() const override;
    void visit(Visitor& visitor) override;
    void visit(ConstVisitor& visitor) const override;
    // The figure's tight bounds, stroke width included.
    geom::Box<float> invalidationBounds() const override;

protected:
    explicit FigureGraphic(Collective* collective);

private:
    shapes::Figure figure_;
};

class FigureGraphic::Memento : public Leaf::Memento {
public:
    explicit Memento(const FigureGraphic& graphic);
    // The graphic must be a figure graphic.
    void swapState(Graphic& graphic) override;

private:
    shapes::Figure figure_;
};

}  // namespace graphics
