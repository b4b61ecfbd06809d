#pragma once

#include <mutex>

namespace planarmap {

// The lock of the offset core, whose root finder keeps process-wide state; it lives here so that the
// offset library and its planar-map users share one. The planar map itself keeps its state per
// thread (Record in pm_globals.h) and takes no lock: planarizers on different threads run at once.
// Recursive, so that an offset job that already holds it can enter again.
std::recursive_mutex& GeometryLock();

using GeometryLockGuard = std::lock_guard<std::recursive_mutex>;

}  // namespace planarmap
