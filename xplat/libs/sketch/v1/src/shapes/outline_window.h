#pragma once
// A closed outline seen through a window: the pieces of its curves that come near a box are kept
// exactly as they are, and every run of pieces that stays away from the box is replaced by a short
// detour along the box's border that turns around the box as often as the run did. The result
// winds around every point inside the box exactly as the whole outline does, so a planar map only
// needs the window's few pieces to tell what the outline covers inside the box; an eraser cutting
// many figures enters per figure only what lies near it instead of its whole length.

#include <vector>

#include "xplat/libs/sketch/v1/src/geom/box.h"
#include "xplat/libs/sketch/v1/src/shapes/curve.h"

namespace shapes {

class OutlineWindow {
public:
    OutlineWindow() = default;
    // Notes the bounds of every piece of the outline's closed curves (polylines or cubic chains,
    // each closed implicitly by a straight line from its last point to its first).
    explicit OutlineWindow(const std::vector<Curve>& curves);

    // The outline as seen through `window` (which must not be empty): a piece whose control points reach into the window
    // comes back unchanged (and in its place in its curve), a piece outside it may be replaced. The
    // returned curves wind around every point strictly inside the window as the outline does; they
    // are cubic chains (straight detours as cubics with their controls on their ends), except that
    // a polyline stays a polyline. A window that holds all the outline gives its curves back as
    // they are.
    // `curves` must be the outline this window was made from.
    std::vector<Curve> through(const std::vector<Curve>& curves, const geom::Box<float>& window) const;

private:
    // Per curve, the control-point bounds of its pieces in order, the closing line last.
    std::vector<std::vector<geom::Box<float>>> pieces_;
    geom::Box<float> bounds_;
};

}  // namespace shapes
