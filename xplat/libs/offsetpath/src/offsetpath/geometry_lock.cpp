#include "xplat/libs/offsetpath/src/offsetpath/geometry_lock.h"

#include "xplat/libs/planarmap/src/planarmap/pmapi/geometry_lock.h"

namespace offsetpath {

// One lock for both libraries: an offset job holds it while it feeds the planar map.
std::recursive_mutex& GeometryLock() { return planarmap::GeometryLock(); }

}  // namespace offsetpath
