#pragma once
// Cuts one filled shape out of other figures. The eraser's outline is cleaned once through a
// planar map and kept as curves; each application overlays it on a target in a boolean map (the
// target 1, the eraser 2; of the eraser, only what lies near the target, with the rest replaced by
// a detour that winds the same way around it) and, when they overlap, hands what remains of the target to an output as
// new figures with the target's paint. A stroked target is expanded into its outline first, so
// what remains of a stroke is a fill. Applications only read the eraser and make their own map, so
// several may run at once on different threads.

#include <vector>

#include "xplat/libs/sketch/v1/src/geom/box.h"
#include "xplat/libs/sketch/v1/src/geom/vector.h"
#include "xplat/libs/sketch/v1/src/shapes/curve.h"
#include "xplat/libs/sketch/v1/src/shapes/figure.h"
#include "xplat/libs/sketch/v1/src/shapes/outline_window.h"
#include "xplat/libs/sketch/v1/src/shapes/planar_map.h"

namespace shapes {

class FigureEraser {
public:
    // Keeps every boundary curve of every region it visits.
    class CurveCollector : public AnyPlanarMap::OutputVisitor {
    public:
        explicit CurveCollector(std::vector<Curve>& curves) : curves_(curves) {}
        void beginAtomicRegions() override {}
        void beginAtomicRegion(void*) override {}
        void visitCurve(Curve& curve) override;
        void endAtomicRegion() override {}
        void endAtomicRegions() override {}

    private:
        std::vector<Curve>& curves_;
    };

    explicit FigureEraser(const Figure& eraser);
    // The planar worlds also span `box` (a search area the caller will enter too).
    FigureEraser(const Figure& eraser, const geom::Box<float>& box);

    // True when the eraser overlaps the target's painted area; only then has the output received
    // anything, and then it has received all that remains of the target (nothing when the eraser
    // covers it all). False leaves the target untouched and sends nothing.
    bool apply(const Figure& target, Figure::OutputVisitor& output) const;
    // With a colour, the erased part follows the remaining pieces, painted in that colour. When the
    // planar map could not cut (or the eraser's own outline could not be cleaned), the result is
    // false, nothing is sent, and `failed`, when given, is set: the target may well have been cut.
    bool apply(const Figure& target, Figure::OutputVisitor* output, const geom::Vector<4, float>* colour,
               bool* failed = nullptr) const;

    // The eraser's outline could not be cleaned: it cuts nothing, and every target it reaches fails.
    bool failed() const { return failed_; }

    // Whether the eraser's bounds meet a target's tight bounds `t` (touching counts): only then can
    // applying it cut the target.
    bool reaches(const geom::Box<float>& t) const;

    const geom::Box<float>& worldBox() const { return worldBox_; }
    const geom::Box<float>& tightBounds() const { return tightBounds_; }
    const std::vector<Curve>& curves() const { return curves_; }

private:
    void init(const Figure& eraser, const geom::Box<float>* box);
    // The outline as the map of a target with tight bounds `t` needs it.
    std::vector<Curve> nearTarget(const PlanarWorld& world, const geom::Box<float>& t) const;

    geom::Box<float> worldBox_;
    geom::Box<float> tightBounds_;
    std::vector<Curve> curves_;
    bool failed_ = false;
    // Each target's map gets only the part of the outline near that target.
    OutlineWindow window_;
};

}  // namespace shapes
