#pragma once
// The values the kit and its host exchange: what a completion handler is told, and which interface
// orientations the kit's screens allow.

#include <cstdint>

enum AssetraResult : std::int32_t {
    AssetraResultSuccess = 0,
    AssetraResultCancelled = 1,
    // Only ever carried by assetra::mui::Error.
    AssetraResultPreconditionFailed = 6,
};

// A bit mask of orientations.
using AssetraInterfaceOrientation = std::uint32_t;
constexpr AssetraInterfaceOrientation AssetraInterfaceOrientationPortrait = 1;
constexpr AssetraInterfaceOrientation AssetraInterfaceOrientationPortraitUpsideDown = 2;
constexpr AssetraInterfaceOrientation AssetraInterfaceOrientationLandscapeLeft = 4;
constexpr AssetraInterfaceOrientation AssetraInterfaceOrientationLandscapeRight = 8;
constexpr AssetraInterfaceOrientation AssetraInterfaceOrientationAll = 15;
