/*
 * Averages the progress of registered transfers, giving each the same weight whatever its size.
 * Updates overwrite the stored byte counts, and the fraction is worked out afresh from the whole
 * list each time.
 */
#include "assetkit/source/core/progress_calculator.h"

#include <algorithm>

namespace assetra::mui {

void ProgressCalculator::RegisterTaskID(std::uint32_t task) { mTasks.push_back({task, 0, 0}); }

float ProgressCalculator::UpdateTaskProgressInfo(std::uint32_t task, std::uint64_t current, std::uint64_t expected) {
    auto at = std::find_if(mTasks.begin(), mTasks.end(), [task](const TaskProgress& p) { return p.task == task; });
    if (at != mTasks.end()) {
        at->current = current;
        at->expected = expected;
    }
    return Fraction();
}

float ProgressCalculator::Fraction() const {
    if (mTasks.empty()) return 0.0f;
    const float n = static_cast<float>(mTasks.size());
    float sum = 0.0f;
    for (const auto& p : mTasks) {
        // Skipping avoids a division by zero, yet the transfer still counts in n: one at 50 of 100
        // bytes and one of unknown size give 0.25.
        if (p.expected == 0) continue;
        // Each share is capped by itself, so an overrun in one transfer cannot stand in for bytes
        // another still lacks.
        sum += std::min(1.0f, static_cast<float>(p.current) / static_cast<float>(p.expected)) / n;
    }
    return std::min(1.0f, sum);
}

}  // namespace assetra::mui
