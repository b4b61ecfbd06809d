#pragma once
// Two depth-first walks over a subtree: collecting the tight bounds of its graphics, and applying
// one affine map to every graphic. The subtree's root is visited like any other graphic, so
// bounds are in, and the map is expressed in, the coordinates of the root's parent.

#include <vector>

#include "xplat/libs/sketch/v1/src/geom/affinity.h"
#include "xplat/libs/sketch/v1/src/geom/box.h"
#include "xplat/libs/sketch/v1/src/graphics/enumerators.h"
#include "xplat/libs/sketch/v1/src/graphics/visibility_predicates.h"
#include "xplat/libs/sketch/v1/src/graphics/visitors.h"

namespace graphics {

// Adds to `out` (never resets it). Figures count with their stroke widths; a figure graphic's own
// transform is not applied. An image graphic without a picture adds nothing.
class GraphicsTightBoundsCollector : public ConstDFVisitor {
public:
    explicit GraphicsTightBoundsCollector(geom::Box<float>& out);

    void beginGraphic(const Group& group) override;
    void endGraphic(const Group& group) override;
    void visitGraphic(const FigureGraphic& graphic) override;
    void visitGraphic(const ImageGraphic& graphic) override;

private:
    geom::Box<float>& out_;
    std::vector<geom::Affinity<float>> stack_;
};

// Every graphic counts, visible or not.
class AllGraphicsTightBounds {
public:
    explicit AllGraphicsTightBounds(geom::Box<float>& out) : collector_(out), enumerator_(collector_) {}
    void add(const Graphic& graphic);
    // The bounds of the subtree, from the empty box.
    static geom::Box<float> calculate(const Graphic& graphic);

private:
    GraphicsTightBoundsCollector collector_;
    ConstAllDFEnumerator enumerator_;
};

// Only visible graphics count; a hidden group is skipped with everything below it.
class VisibleGraphicsTightBounds {
public:
    explicit VisibleGraphicsTightBounds(geom::Box<float>& out)
        : collector_(out), enumerator_(predicate_, collector_) {}
    void add(const Graphic& graphic);

private:
    GraphicsTightBoundsCollector collector_;
    DFIsVisibleInBox predicate_;
    ConstDFEnumerator enumerator_;
};

// Figures get their points mapped (paint and stroke width unchanged); image graphics get the map
// composed into their transform; groups keep their transforms, the map being carried into their
// coordinates instead.
class GraphicsAffineTransformer : public DFVisitor {
public:
    explicit GraphicsAffineTransformer(const geom::Affinity<float>& map);

    void beginGraphic(Group& group) override;
    void endGraphic(Group& group) override;
    void visitGraphic(FigureGraphic& graphic) override;
    void visitGraphic(ImageGraphic& graphic) override;

private:
    std::vector<geom::Affinity<float>> stack_;
};

class AllGraphicsAffineTransformer {
public:
    explicit AllGraphicsAffineTransformer(const geom::Affinity<float>& map) : transformer_(map), enumerator_(transformer_) {}
    // Applies the map to every graphic of the subtree.
    void apply(Graphic& graphic);
    static void transform(Graphic& graphic, const geom::Affinity<float>& map);

private:
    GraphicsAffineTransformer transformer_;
    AllDFEnumerator enumerator_;
};

}  // namespace graphics
