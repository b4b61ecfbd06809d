#pragma once
// Which column a list is sorted by and in which direction.

#include <cstdint>
#include <limits>

struct ColumnSort {
    static constexpr std::uint32_t kNoColumn = std::numeric_limits<std::int32_t>::max();
    static constexpr std::int32_t kAscending = -1;
    static constexpr std::int32_t kUnsorted = 0;
    static constexpr std::int32_t kDescending = 1;

    std::uint32_t columnIndex = kNoColumn;
    std::int32_t order = kUnsorted;

    friend bool operator==(const ColumnSort&, const ColumnSort&) = default;
};
