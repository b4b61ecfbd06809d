#include "xplat/libs/offsetpath/src/offsetpath/geometry_lock.h"

#include "xplat/libs/planarmap/src/planarmap/pmapi/geometry_lock.h"

namespace offsetpath {

// The one lock is kept by the planar-map library, which the offset core builds on.
std::recursive_mutex& GeometryLock() { return planarmap::GeometryLock(); }

}  // namespace offsetpath
