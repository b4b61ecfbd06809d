#pragma once
// The lock that runs offset jobs one at a time; their entry points take it. It is recursive, so an offset
// job can hold it throughout. The offset filter keeps its root finder's slots (the polynomial, the curvature
// target) per thread and takes no lock: a job that holds it may run filters on several threads. The planar
// map keeps its own state per thread and does not take it.

#include <mutex>

namespace offsetpath {

std::recursive_mutex& GeometryLock();

using GeometryLockGuard = std::lock_guard<std::recursive_mutex>;

}  // namespace offsetpath
