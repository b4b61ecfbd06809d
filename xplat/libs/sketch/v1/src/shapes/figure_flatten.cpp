/*
 * Cuts a filled figure into regions with a planar map sized by its loose box, so control points
 * lie inside too.
 */
#include "xplat/libs/sketch/v1/src/shapes/figure.h"
#include "xplat/libs/sketch/v1/src/shapes/map_output_visitor.h"
#include "xplat/libs/sketch/v1/src/shapes/planar_map.h"

namespace shapes {

bool Figure::flatten(OutputVisitor& visitor) const {
    // A stroke returns before any visitor call.
    if (!paint().fill) return true;
    PlanarWorld world(looseBounds());
    PlanarMap map(world);
    map.addPath(path(), 1ul);
    MapOutputVisitor::ConstantPaint paints(paint());
    MapOutputVisitor regions(visitor, paints);
    map.visit(AnyPlanarMap::VisitAll(), regions, false);
    return !map.failed();
}

}  // namespace shapes
