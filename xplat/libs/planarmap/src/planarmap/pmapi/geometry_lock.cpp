/*
 * Hands out one process-wide recursive mutex, built on first use.
 */
#include "xplat/libs/planarmap/src/planarmap/pmapi/geometry_lock.h"

namespace planarmap {

std::recursive_mutex& GeometryLock() {
  static std::recursive_mutex lock;
  return lock;
}

}  // namespace planarmap
