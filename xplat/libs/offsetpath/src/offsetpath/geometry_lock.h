#pragma once
// The lock that serialises the curve-geometry libraries. The offset core keeps process-wide state (the
// root finder's polynomial slots, the curvature target) and so does the planar map; both take this one
// recursive lock at their entry points, so an offset job that feeds the planar map can hold it throughout.

#include <mutex>

namespace offsetpath {

std::recursive_mutex& GeometryLock();

using GeometryLockGuard = std::lock_guard<std::recursive_mutex>;

}  // namespace offsetpath
