#include "xplat/libs/sketch/v1/src/shapes/tests/planar_failure_scope.h"

#include "xplat/libs/planarmap/src/planarmap/api/planar_map.h"

namespace shapes {

namespace {

thread_local int failureScopes = 0;

}  // namespace

PlanarFailureScope::PlanarFailureScope() { ++failureScopes; }

PlanarFailureScope::~PlanarFailureScope() { --failureScopes; }

// The library calls this, when a test executable defines it, for every world it makes.
void planarWorldFaultSeam(planarmap::IPlanarWorld& world) {
    if (failureScopes == 0) return;
    // The planarizer's own failed state: a compound path begun twice.
    planarmap::IPlanarMap map(world);
    map.beginPath();
    map.beginPath();
}

}  // namespace shapes
