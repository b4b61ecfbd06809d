#pragma once
// Turns a subtree of the scene graph into calls on a rendering context: one layer per isolated
// group, one matrix per transformed group, one draw per figure and per image.

#include "xplat/libs/sketch/v1/src/geom/box.h"
#include "xplat/libs/sketch/v1/src/graphics/enumerators.h"
#include "xplat/libs/sketch/v1/src/graphics/visibility_predicates.h"
#include "xplat/libs/sketch/v1/src/graphics/visitors.h"

namespace renderer {
class Context;
}

namespace graphics {

// `skipLevels` outermost groups of the walk are drawn without their isolation and transform: whoever
// draws this subtree (a render group with its own opacity and transform) applies them.
class GraphicsRenderer : public ConstDFVisitor {
public:
    GraphicsRenderer(renderer::Context& context, int skipLevels) : context_(context), skipLevels_(skipLevels) {}

    void beginGraphic(const Group& group) override;
    void endGraphic(const Group& group) override;
    // The figure graphic's own transform is not used.
    void visitGraphic(const FigureGraphic& graphic) override;
    // An image graphic without an image draws nothing.
    void visitGraphic(const ImageGraphic& graphic) override;

private:
    renderer::Context& context_;
    int skipLevels_;
};

// Visible graphics only. `levels` is both the number of skipped outer groups and the number of
// outer levels drawn whatever their visibility.
class VisibleGraphicsRenderer {
public:
    VisibleGraphicsRenderer(renderer::Context& context, const Graphic* top, int levels, FilterTopFigure filter)
        : renderer_(context, levels), predicate_(top, levels, filter), enumerator_(predicate_, renderer_) {}
    VisibleGraphicsRenderer(const VisibleGraphicsRenderer&) = delete;
    VisibleGraphicsRenderer& operator=(const VisibleGraphicsRenderer&) = delete;

    void draw(const Graphic& graphic);

private:
    GraphicsRenderer renderer_;
    DFIsVisible predicate_;
    ConstDFEnumerator enumerator_;
};

// Visible leaves whose bounds meet `box`, given in the coordinates of the drawn graphic's parent.
class VisibleInBoxGraphicsRenderer {
public:
    VisibleInBoxGraphicsRenderer(renderer::Context& context, const geom::Box<float>& box, int levels)
        : renderer_(context, levels), predicate_(box, levels), enumerator_(predicate_, renderer_) {}
    VisibleInBoxGraphicsRenderer(const VisibleInBoxGraphicsRenderer&) = delete;
    VisibleInBoxGraphicsRenderer& operator=(const VisibleInBoxGraphicsRenderer&) = delete;

    void draw(const Graphic& graphic);

private:
    GraphicsRenderer renderer_;
    DFIsVisibleInBox predicate_;
    ConstDFEnumerator enumerator_;
};

}  // namespace graphics
