/*
 * Wraps the planar map library so that callers work in drawing coordinates while the map works
 * around the world's centre. Paths are shifted by minus the centre on entry, and a visit hands the
 * same centre to the region consumer along with the predicate and the visitor. The order is world,
 * map, paths, then visit. Colours travel as opaque pointer-sized words, which the boolean and
 * compositing maps convert from their own colour types.
 */
#include "xplat/libs/sketch/v1/src/shapes/planar_map.h"

#include <algorithm>
#include <utility>

#include "xplat/libs/planarmap/src/planarmap/api/color_ops.h"
#include "xplat/libs/planarmap/src/planarmap/api/planar_map.h"
#include "xplat/libs/sketch/v1/src/shapes/planar_region_consumer.h"

namespace shapes {

// The planar map's fault seam: a test puts every new world into a failed state through it. The
// library never defines it, so outside tests it is null and nothing happens.
void planarWorldFaultSeam(planarmap::IPlanarWorld& world) __attribute__((weak));

AnyPlanarWorld::AnyPlanarWorld(const geom::Box<float>& box, planarmap::ColorOps* ops)
    : cx_((box.x0 + box.x1) * 0.5f), cy_((box.y0 + box.y1) * 0.5f) {
    const float w = box.x1 - box.x0;
    const float h = box.y1 - box.y0;
    // The world takes one half-extent for both axes, so the longer side decides: a box from (0, 0)
    // to (100, 40) has its centre at (50, 20) and half-extent 50.
    world_ = std::make_unique<planarmap::IPlanarWorld>(ops, std::max(w, h) * 0.5f);
    // An undefined weak function has a null address, so this test has to come before the call.
    if (planarWorldFaultSeam) planarWorldFaultSeam(*world_);
}

// Defined here because the header only forward-declares the library's world, and unique_ptr needs
// the complete type to delete it.
AnyPlanarWorld::~AnyPlanarWorld() = default;

bool AnyPlanarWorld::failed() const { return world_->failed(); }

float AnyPlanarWorld::reach() const { return world_->reach(); }

PlanarWorld::PlanarWorld(const geom::Box<float>& box) : AnyPlanarWorld(box, planarmap::ColorOpsFactory::boolean()) {}

CompositingPlanarWorld::CompositingPlanarWorld(const geom::Box<float>& box)
    : AnyPlanarWorld(box, planarmap::ColorOpsFactory::opacity()) {}

AnyPlanarMap::AnyPlanarMap(AnyPlanarWorld& world)
    : map_(std::make_unique<planarmap::IPlanarMap>(world.world())), cx_(world.cx()), cy_(world.cy()) {}

AnyPlanarMap::~AnyPlanarMap() = default;

void AnyPlanarMap::clear() { map_->clear(); }

void* AnyPlanarMap::nullColor() const { return map_->nullColor(); }

bool AnyPlanarMap::failed() const { return map_->failed(); }

// Expects t to include the shift to the world's centre already, and must run between beginPath and
// endPath. An empty curve enters nothing.
void AnyPlanarMap::enterCurve(const Curve& curve, const geom::Affinity<float>& t) {
    const std::vector<Curve::Point>& p = curve.points;
    if (p.empty()) return;
    const Curve::Point start = t.apply(p[0]);
    map_->moveTo(start[0], start[1]);
    if (curve.degree != 1) {
        // Takes whole segments only: 7 points give two cubics, and an eighth point would be left
        // out.
        for (std::size_t i = 1; i + 2 < p.size(); i += 3) {
            const Curve::Point c1 = t.apply(p[i]);
            const Curve::Point c2 = t.apply(p[i + 1]);
            const Curve::Point end = t.apply(p[i + 2]);
            map_->curveTo(c1[0], c1[1], c2[0], c2[1], end[0], end[1]);
        }
    } else {
        for (std::size_t i = 1; i < p.size(); ++i) {
            const Curve::Point q = t.apply(p[i]);
            map_->lineTo(q[0], q[1]);
        }
    }
    map_->close();
}

// The affinity is a by-value copy, so the shift stays local. With the centre at (50, 20) and the
// identity, the point (60, 25) is entered as (10, 5).
void AnyPlanarMap::addPath(const Curve& curve, geom::Affinity<float> t, void* colour) {
    t.tx -= cx_;
    t.ty -= cy_;
    map_->beginPath();
    enterCurve(curve, t);
    map_->endPath(colour);
}

void AnyPlanarMap::addPath(const std::vector<Curve>& curves, geom::Affinity<float> t, void* colour) {
    t.tx -= cx_;
    t.ty -= cy_;
    // One begin and end pair encloses all the curves, so their windings combine and a curve of
    // opposite orientation can cut a hole. Entering the curves one by one would make separate
    // paths instead.
    map_->beginPath();
    for (const Curve& curve : curves) enterCurve(curve, t);
    map_->endPath(colour);
}

void AnyPlanarMap::addRectPath(const geom::Box<float>& box, void* colour) {
    Curve rect;
    rect.degree = 1;
    rect.points = {{box.x0, box.y0}, {box.x1, box.y0}, {box.x1, box.y1}, {box.x0, box.y1}, {box.x0, box.y0}};
    addPath(rect, geom::Affinity<float>::identity(), colour);
}

void AnyPlanarMap::addNullPath(const geom::Box<float>& box) { addRectPath(box, nullColor()); }

// The visitor gets its opening and closing calls even when no region is accepted, so it can rely
// on them to set up and finish.
void AnyPlanarMap::visit(const Predicate& predicate, OutputVisitor& visitor, bool withClear) {
    visitor.beginAtomicRegions();
    PlanarRegionConsumer consumer(predicate, visitor, cx_, cy_);
    map_->visit(consumer, withClear);
    visitor.endAtomicRegions();
}

bool AnyPlanarMap::hasMatches(const Predicate& predicate) {
    PlanarRegionTester tester(predicate);
    // Passing false leaves out the clear colour's regions, so a predicate that accepts everything
    // still finds nothing in an empty map.
    map_->visit(tester, false);
    return tester.found();
}

// Curves are gathered until the region ends, since the target needs them together as one path.
void AnyPlanarMap::CopyOutputVisitor::visitCurve(Curve& curve) {
    curves_.emplace_back();
    std::swap(curves_.back(), curve);
}

void AnyPlanarMap::CopyOutputVisitor::endAtomicRegion() {
    if (curves_.empty()) return;
    target_.addPath(curves_, geom::Affinity<float>::identity(), colour_);
    // Without this the next region's path would contain this region's curves again.
    curves_.clear();
}

// The integer itself becomes the colour word; it is a bit set in a pointer's type, not the address
// of anything.
void PlanarMap::addPath(const std::vector<Curve>& curves, unsigned long colour) {
    AnyPlanarMap::addPath(curves, geom::Affinity<float>::identity(), convertColor(colour));
}

void PlanarMap::addPath(const std::vector<Curve>& curves, const geom::Affinity<float>& t, unsigned long colour) {
    AnyPlanarMap::addPath(curves, t, convertColor(colour));
}

void CompositingPlanarMap::addPath(const std::vector<Curve>& curves, const geom::Affinity<float>& t,
                                   const geom::Vector<4, float>& rgba) {
    AnyPlanarMap::addPath(curves, t, convertColor(rgba));
}

void* CompositingPlanarMap::convertColor(const geom::Vector<4, float>& rgba) {
    return planarmap::ColorOpsFactory::convert(rgba.data());
}

// Tests the same colour word that addPath would enter, so the answer matches how the map treats
// the path. It needs no map or world.
bool CompositingPlanarMap::hidesBelow(const geom::Vector<4, float>& rgba) {
    planarmap::OpacityColorOps ops;
    return ops.IsNilPotent(convertColor(rgba));
}

geom::Vector<4, float> CompositingPlanarMap::convertColor(void* colour) const {
    geom::Vector<4, float> rgba;
    planarmap::ColorOpsFactory::convert(colour, rgba.data());
    return rgba;
}

}  // namespace shapes
