#pragma once
// The shared record of a figure.

#include <atomic>
#include <cstdint>

#include "xplat/libs/sketch/v1/src/shapes/figure.h"

namespace shapes {

class Figure::Impl {
public:
    static constexpr std::uint8_t kTightValid = 1;
    static constexpr std::uint8_t kLooseValid = 2;

    Impl() = default;
    // Copies only the boxes that are published: another thread may be filling the others.
    Impl(const Impl& other) : paint(other.paint), path(other.path) {
        const std::uint8_t valid = other.flags.load(std::memory_order_acquire);
        if (valid & kTightValid) tight = other.tight;
        if (valid & kLooseValid) loose = other.loose;
        flags.store(valid, std::memory_order_relaxed);
    }
    Impl& operator=(const Impl&) = delete;

    Paint paint;
    Path path;
    // A box is written only while its bit is clear, under the figure bounds lock, and the bit is
    // set with release order after it; readers load the bits with acquire order.
    std::atomic<std::uint8_t> flags{0};
    geom::Box<float> tight;
    geom::Box<float> loose;
};

}  // namespace shapes
