#pragma once
// A product version of four parts, major first, read from a dotted text ("1.0.1"): missing parts are 0,
// parts that are not numbers 0. Compared part by part.

#include <array>
#include <compare>
#include <cstdint>
#include <string>

struct VersionInfo {
    std::array<std::int32_t, 4> parts{};

    VersionInfo() = default;
    VersionInfo(std::int32_t major, std::int32_t minor, std::int32_t third = 0, std::int32_t fourth = 0)
        : parts{major, minor, third, fourth} {}

    void assign(const std::string& text);
    static VersionInfo fromString(const std::string& text);

    friend auto operator<=>(const VersionInfo&, const VersionInfo&) = default;
};
