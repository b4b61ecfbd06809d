#pragma once
// The lock that serialises the offset core, which keeps process-wide state (the root finder's polynomial
// slots, the curvature target); its entry points take it. It is recursive, so an offset job can hold it
// throughout. The planar map keeps its own state per thread and does not take it.

#include <mutex>

namespace offsetpath {

std::recursive_mutex& GeometryLock();

using GeometryLockGuard = std::lock_guard<std::recursive_mutex>;

}  // namespace offsetpath
