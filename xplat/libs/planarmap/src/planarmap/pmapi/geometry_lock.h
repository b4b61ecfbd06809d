#pragma once

#include <mutex>

namespace planarmap {

// The planar map keeps process-wide state (the live-planarizer count, event ids, z-numbers, class
// identities), and the paint bucket runs it on a worker thread. Every entry point takes this one
// recursive lock, so that a caller that already holds it (an offset job feeding the planar map)
// can enter again.
std::recursive_mutex& GeometryLock();

using GeometryLockGuard = std::lock_guard<std::recursive_mutex>;

}  // namespace planarmap
