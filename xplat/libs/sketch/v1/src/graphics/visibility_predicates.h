#pragma once
// The predicates that decide which graphics a filtered walk takes. `levels` outer levels of a
// walk count as visible whatever their flag: a walk started at a hidden layer with levels 1 still
// draws the layer, but skips hidden content inside it.

#include <vector>

#include "xplat/libs/sketch/v1/src/geom/affinity.h"
#include "xplat/libs/sketch/v1/src/geom/box.h"
#include "xplat/libs/sketch/v1/src/graphics/graphic.h"
#include "xplat/libs/sketch/v1/src/graphics/visitors.h"

namespace graphics {

// While a stroke is drawn the editing view draws the front-most figure apart from the rest.
enum FilterTopFigure {
    NoFigureFilter = 0,
    OnlyTopFigure = 1,
    ExceptTopFigure = 2,
};

class DFIsVisible : public DFPredicate {
public:
    // `top` (may be null: the root) bounds the search for the top figure.
    DFIsVisible(const Graphic* top, int levels, FilterTopFigure filter) : top_(top), levels_(levels), filter_(filter) {}

    bool beginGraphic(const Group& group) override;
    void endGraphic(const Group& group) override;
    bool visitGraphic(const FigureGraphic& graphic) override;
    bool visitGraphic(const ImageGraphic& graphic) override;

    // A figure is the top figure unless a group on the way from its parent up to `top` ends with
    // another figure graphic.
    virtual bool visitGraphicFilterTopFigure(const FigureGraphic& graphic);

private:
    const Graphic* top_;
    int levels_;
    FilterTopFigure filter_;
};

class DFIsVisibleInBox : public DFPredicate {
public:
    // The whole plane, no levels exempt.
    DFIsVisibleInBox();
    DFIsVisibleInBox(const geom::Box<float>& box, int levels);

    bool beginGraphic(const Group& group) override;
    void endGraphic(const Group& group) override;
    bool visitGraphic(const FigureGraphic& graphic) override;
    bool visitGraphic(const ImageGraphic& graphic) override;

    // Whether `bounds`, mapped by the current matrix, meets the box. Closed intervals: touching
    // edges count.
    bool isContained(const geom::Box<float>& bounds) const;
    // Pushes the current matrix times `matrix`.
    void pushMatrix(const geom::Affinity<float>& matrix);

protected:
    // A further test of mapped bounds that meet the box, for walks narrower than a box.
    virtual bool admits(const geom::Box<float>&) const { return true; }

private:
    void popMatrix() { stack_.pop_back(); }

    std::vector<geom::Affinity<float>> stack_;
    geom::Box<float> box_;
    int levels_;
};

}  // namespace graphics
