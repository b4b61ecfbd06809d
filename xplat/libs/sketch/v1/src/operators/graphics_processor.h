#pragma once
// The paint bucket's passes over a layer: each visible figure, with the transform its groups put on
// it, is handed to one task (find the colour under a point, composite into an opacity map, unite
// into a boolean map). Images never count. The progress object is polled before each figure, so a
// caller can abandon a long pass by throwing.
//
// Hidden figures take no part in any pass: a fill must not be shaped, blocked or decided by
// something the user cannot see.

#include <vector>

#include "xplat/libs/sketch/v1/src/geom/affinity.h"
#include "xplat/libs/sketch/v1/src/geom/box.h"
#include "xplat/libs/sketch/v1/src/geom/vector.h"
#include "xplat/libs/sketch/v1/src/graphics/enumerators.h"
#include "xplat/libs/sketch/v1/src/graphics/figure_graphic.h"
#include "xplat/libs/sketch/v1/src/graphics/group.h"
#include "xplat/libs/sketch/v1/src/graphics/visibility_predicates.h"
#include "xplat/libs/sketch/v1/src/operators/region_fill.h"
#include "xplat/libs/sketch/v1/src/shapes/figure.h"
#include "xplat/libs/sketch/v1/src/shapes/planar_map.h"

namespace operators {

// The colour of the front-most figure whose path winds around the point; (0, 0, 0, 0) when none.
struct TopColorAtPoint {
    geom::Vector<2, float> point;
    geom::Vector<4, float> colour{0.0, 0.0, 0.0, 0.0};

    explicit TopColorAtPoint(const geom::Vector<2, float>& p) : point(p) {}
    void operator()(const shapes::Figure& figure, const geom::Affinity<float>& transform);
};

// Composites every figure in its paint colour.
struct Composite {
    shapes::CompositingPlanarMap& map;
    void operator()(const shapes::Figure& figure, const geom::Affinity<float>& transform) {
        map.addPath(figure.path(), transform, figure.paint().color);
    }
};

// Whether an opacity map of the figures could hold a region the predicate admits. Where every figure
// hides what lies under it, each region takes the colour of the figure on top, so only a figure's own
// colour can be admitted; a figure that lets what lies under it show through could give any colour.
struct MayMatchColour {
    const shapes::CompositingPlanarMap::Predicate& predicate;
    bool may = false;
    void operator()(const shapes::Figure& figure, const geom::Affinity<float>&) {
        const geom::Vector<4, float>& c = figure.paint().color;
        may = may || !shapes::CompositingPlanarMap::hidesBelow(c) ||
              predicate(shapes::CompositingPlanarMap::convertColor(c));
    }
};

// Every figure becomes inside.
struct Union {
    shapes::PlanarMap& map;
    void operator()(const shapes::Figure& figure, const geom::Affinity<float>& transform) {
        map.addPath(figure.path(), transform, 1ul);
    }
};

template <class T>
class GraphicsProcessor : public graphics::ConstDFVisitor {
public:
    GraphicsProcessor(T& task, RegionFill::Progress& progress) : task_(task), progress_(progress) {
        stack_.push_back(geom::Affinity<float>::identity());
    }

    void beginGraphic(const graphics::Group& group) override { stack_.push_back(stack_.back() * group.transform()); }
    void endGraphic(const graphics::Group&) override { stack_.pop_back(); }
    void visitGraphic(const graphics::FigureGraphic& graphic) override {
        progress_.checkProgress();
        task_(graphic.figure(), stack_.back());
    }
    void visitGraphic(const graphics::ImageGraphic&) override {}

private:
    T& task_;
    RegionFill::Progress& progress_;
    std::vector<geom::Affinity<float>> stack_;
};

// Every visible graphic of the subtree; a hidden group, the root included, is skipped whole.
template <class T>
void processVisibleGraphics(const graphics::Graphic& graphic, T& task, RegionFill::Progress& progress) {
    GraphicsProcessor<T> processor(task, progress);
    graphics::DFIsVisibleInBox predicate;
    graphics::ConstDFEnumerator enumerator(predicate, processor);
    graphic.visit(enumerator);
}

// Only the graphics the predicate takes.
template <class T>
void processGraphicsTaken(const graphics::Graphic& graphic, T& task, graphics::DFPredicate& predicate,
                          RegionFill::Progress& progress) {
    GraphicsProcessor<T> processor(task, progress);
    graphics::ConstDFEnumerator enumerator(predicate, processor);
    graphic.visit(enumerator);
}

// Only the visible graphics whose bounds meet `box`.
template <class T>
void processGraphicsInBox(const graphics::Graphic& graphic, T& task, const geom::Box<float>& box,
                          RegionFill::Progress& progress) {
    graphics::DFIsVisibleInBox predicate(box, 0);
    processGraphicsTaken(graphic, task, predicate, progress);
}

// Keeps the last figure it receives whose path winds around the point: fed by a map output
// visitor, it picks the atomic region under the point.
class FigureContainingPointCollector : public shapes::Figure::OutputVisitor {
public:
    explicit FigureContainingPointCollector(const geom::Vector<2, float>& point) : point_(point) {}

    void beginFigures() override {}
    shapes::Figure& beginFigure() override;
    void endFigure(shapes::Figure& figure) override;
    void endFigures() override {}

    const shapes::Figure& found() const { return found_; }

private:
    geom::Vector<2, float> point_;
    shapes::Figure scratch_;
    shapes::Figure found_;
};

}  // namespace operators
