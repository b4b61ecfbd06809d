#pragma once
// How an offset job may share independent work among threads without knowing about threads itself.

#include <cstddef>
#include <functional>

namespace offsetpath {

// Runs job(k) once for every k below count, on whatever threads it likes, and returns once all have ended;
// the first failure of a job passes on to its caller.
using JobRunner = std::function<void(std::size_t count, const std::function<void(std::size_t)>& job)>;

}  // namespace offsetpath
