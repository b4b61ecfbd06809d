#pragma once
// How an offset job may share independent work among threads without knowing about threads itself.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <numeric>
#include <vector>

namespace offsetpath {

// Runs job(k) once for every k below count, on whatever threads it likes, and returns once all have ended;
// the first failure of a job passes on to its caller.
using JobRunner = std::function<void(std::size_t count, const std::function<void(std::size_t)>& job)>;

// The order in which to start jobs of these sizes: the largest first, ties in their own order, so that a long
// job begun last does not keep the other threads waiting.
inline std::vector<std::size_t> LargestFirst(const std::vector<std::size_t>& sizes) {
    std::vector<std::size_t> order(sizes.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return sizes[a] > sizes[b]; });
    return order;
}

}  // namespace offsetpath
