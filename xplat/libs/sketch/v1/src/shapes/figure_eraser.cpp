#include "xplat/libs/sketch/v1/src/shapes/figure_eraser.h"

#include <algorithm>
#include <utility>

#include "xplat/libs/sketch/v1/src/shapes/map_output_visitor.h"
#include "xplat/libs/sketch/v1/src/shapes/send_figures.h"
#include "xplat/libs/sketch/v1/src/shapes/vector_output_visitor.h"

namespace shapes {

namespace {

// Colours of the eraser's maps, OR-combined where they overlap.
constexpr unsigned long kTarget = 1;
constexpr unsigned long kEraser = 2;
constexpr unsigned long kBoth = kTarget | kEraser;

bool rangesOverlap(float a0, float a1, float b0, float b1) { return !(std::max(a0, b0) > std::min(a1, b1)); }

// The regions of one colour, as figures in one paint, kept aside.
void collectRegions(PlanarMap& map, unsigned long colour, const Paint& paint, std::vector<Figure>& figures) {
    Figure::VectorOutputVisitor collected(figures, figures.end(), 0, 0, 0);
    Figure::MapOutputVisitor::ConstantPaint paints(paint);
    Figure::MapOutputVisitor regions(collected, paints);
    map.visit(PlanarMap::VisitEqual(colour), regions, false);
}

}  // namespace

void FigureEraser::CurveCollector::visitCurve(Curve& curve) {
    curves_.emplace_back();
    std::swap(curves_.back(), curve);
}

FigureEraser::FigureEraser(const Figure& eraser) { init(eraser, nullptr); }

FigureEraser::FigureEraser(const Figure& eraser, const geom::Box<float>& box) { init(eraser, &box); }

void FigureEraser::init(const Figure& eraser, const geom::Box<float>* box) {
    if (!eraser.paint().fill) return;
    tightBounds_ = eraser.tightBounds();
    worldBox_ = tightBounds_;
    if (box) worldBox_.add(*box);
    PlanarWorld world(worldBox_);
    PlanarMap map(world);
    map.addPath(eraser.path(), 1ul);
    CurveCollector collector(curves_);
    map.visit(AnyPlanarMap::VisitAll(), collector, false);
    // A map that failed part way would leave a piece of the outline, which would cut the wrong
    // area: an eraser whose outline could not be cleaned erases nothing.
    if (map.failed()) {
        curves_.clear();
        failed_ = true;
    }
    window_ = OutlineWindow(curves_);
}

std::vector<Curve> FigureEraser::nearTarget(const PlanarWorld& world, const geom::Box<float>& t) const {
    // Far enough out that nothing of the target's own map (its flattened curves included) reaches
    // the window's border, where the eraser's detours run; the border itself must stay on the
    // world's grid, else the whole outline goes in as it is.
    const float margin = 1 + 0.01f * std::max(t.x1 - t.x0, t.y1 - t.y0);
    const geom::Box<float> near(t.x0 - margin, t.x1 + margin, t.y0 - margin, t.y1 + margin);
    const float reach = 0.9f * world.reach();
    const bool onGrid = near.x0 >= world.cx() - reach && near.x1 <= world.cx() + reach &&
                        near.y0 >= world.cy() - reach && near.y1 <= world.cy() + reach;
    if (!onGrid) return curves_;
    // The detours cross the kept pieces that reach out of the box; unless the window leaves out
    // most of the outline, they cost the map more than they save, and the outline goes in whole.
    std::vector<Curve> seen = window_.through(curves_, near);
    std::size_t seenPoints = 0, allPoints = 0;
    for (const Curve& c : seen) seenPoints += c.points.size();
    for (const Curve& c : curves_) allPoints += c.points.size();
    return 2 * seenPoints < allPoints ? seen : curves_;
}

bool FigureEraser::reaches(const geom::Box<float>& t) const {
    return rangesOverlap(tightBounds_.x0, tightBounds_.x1, t.x0, t.x1) &&
           rangesOverlap(tightBounds_.y0, tightBounds_.y1, t.y0, t.y1);
}

bool FigureEraser::apply(const Figure& target, Figure::OutputVisitor& output) const {
    return apply(target, &output, nullptr);
}

bool FigureEraser::apply(const Figure& target, Figure::OutputVisitor* output, const geom::Vector<4, float>* colour,
                         bool* failed) const {
    const geom::Box<float> t = target.tightBounds();
    if (!reaches(t)) return false;
    // A map that gave up finds no overlap, which must not pass for "nothing to cut".
    const auto fail = [failed] {
        if (failed) *failed = true;
        return false;
    };
    if (failed_) return fail();
    geom::Box<float> box = worldBox_;
    box.add(t);
    PlanarWorld world(box);
    PlanarMap map(world);
    Paint paint = target.paint();
    if (paint.fill) {
        map.addPath(target.path(), kTarget);
    } else {
        Figure outline = target;
        outline.expand();
        map.addPath(outline.path(), kTarget);
        paint = outline.paint();
    }
    map.addPath(nearTarget(world, t), kEraser);
    const bool hit = map.hasMatches(PlanarMap::VisitEqual(kBoth));
    if (map.failed()) return fail();
    if (!hit || !output) return hit;
    // Kept aside until the map has proved sound: a walk cut short by a failure would hand the
    // caller only part of the target, which it would then put in the target's place.
    std::vector<Figure> remaining;
    std::vector<Figure> erased;
    collectRegions(map, kTarget, paint, remaining);
    if (colour) {
        paint.color = *colour;
        collectRegions(map, kBoth, paint, erased);
    }
    if (map.failed()) return fail();
    sendFigures(remaining, *output);
    if (colour) sendFigures(erased, *output);
    return true;
}

}  // namespace shapes
