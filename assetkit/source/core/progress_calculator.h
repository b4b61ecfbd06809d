#pragma once
// The fraction of a pick's transfers that is done: the mean over every registered transfer of its bytes
// done over its bytes expected. A transfer that has not told its size yet counts, adding nothing.

#include <cstdint>
#include <vector>

namespace assetra::mui {

struct TaskProgress {
    std::uint32_t task = 0;
    std::uint64_t current = 0;
    std::uint64_t expected = 0;
};

class ProgressCalculator {
public:
    void RegisterTaskID(std::uint32_t task);
    // Stores the counts of a registered transfer (others are ignored) and returns the overall fraction.
    float UpdateTaskProgressInfo(std::uint32_t task, std::uint64_t current, std::uint64_t expected);
    // 0 without transfers; never above 1, even when a server sends more than it announced.
    float Fraction() const;
    const std::vector<TaskProgress>& GetTasks() const { return mTasks; }

private:
    std::vector<TaskProgress> mTasks;
};

}  // namespace assetra::mui
