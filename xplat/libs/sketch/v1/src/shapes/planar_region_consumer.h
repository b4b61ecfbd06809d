#pragma once
// The bridges from the planar map's region walk to the shapes library: one builds each accepted
// region's boundary into closed cubic curves in drawing coordinates, the other only asks whether
// some region's colour is accepted.

#include "xplat/libs/planarmap/src/planarmap/api/planar_map.h"
#include "xplat/libs/sketch/v1/src/shapes/curve.h"
#include "xplat/libs/sketch/v1/src/shapes/planar_map.h"

namespace shapes {

class PlanarRegionConsumer : public planarmap::IPlanarMap::OutputConsumer {
public:
    // (cx, cy) is the world's centre, added back to every point.
    PlanarRegionConsumer(const AnyPlanarMap::Predicate& predicate, AnyPlanarMap::OutputVisitor& visitor, float cx,
                         float cy)
        : predicate_(predicate), visitor_(visitor), cx_(cx), cy_(cy) {}

    bool done() override { return false; }
    bool beginAtomicRegion(void* colour) override;
    void receive(bool first, bool last, bool line, float x0, float y0, float x1, float y1, float x2, float y2,
                 float x3, float y3) override;
    void endAtomicRegion(void* colour) override;

private:
    const AnyPlanarMap::Predicate& predicate_;
    AnyPlanarMap::OutputVisitor& visitor_;
    float cx_;
    float cy_;
    int delivered_ = 0;
    void* colour_ = nullptr;
    Curve curve_{3, {}};
};

class PlanarRegionTester : public planarmap::IPlanarMap::OutputConsumer {
public:
    explicit PlanarRegionTester(const AnyPlanarMap::Predicate& predicate) : predicate_(predicate) {}

    bool done() override { return found_; }
    // Never asks for a boundary: the colour is all that matters.
    bool beginAtomicRegion(void* colour) override {
        found_ = predicate_(colour);
        return false;
    }
    void receive(bool, bool, bool, float, float, float, float, float, float, float, float) override {}
    void endAtomicRegion(void*) override {}

    bool found() const { return found_; }

private:
    const AnyPlanarMap::Predicate& predicate_;
    bool found_ = false;
};

}  // namespace shapes
