#pragma once
// The drawing core's vector shape and the unit of a stroke: a paint with a path. Copies share one
// record until one of them changes (copy on write), so storing and passing figures is cheap.
//
// The bounds are cached in the shared record. Tile-drawing threads and the paint bucket's worker
// read them while the main thread holds copies, so the cache is filled under a lock and
// published with an atomic flag: a cached box is read without locking and never rewritten while
// the record is shared.

#include <atomic>
#include <cstdint>
#include <memory>

#include "xplat/libs/sketch/v1/src/geom/affinity.h"
#include "xplat/libs/sketch/v1/src/geom/box.h"
#include "xplat/libs/sketch/v1/src/shapes/paint.h"
#include "xplat/libs/sketch/v1/src/shapes/path.h"

namespace shapes {

class Figure {
public:
    class Impl;
    class OutputVisitor;
    class VectorOutputVisitor;
    class MapOutputVisitor;

    // Default paint, empty path, nothing cached.
    Figure();

    const Paint& paint() const;
    const Path& path() const;
    // Write access: the record is made this figure's own first, and the cached bounds are
    // dropped since the caller may change anything.
    Paint& mutablePaint();
    Path& mutablePath();

    // Adds a copy of `curve`. A cached tight box is grown by the curve (without stroke width) and
    // becomes the loose box too.
    void append(const Curve& curve);

    // Computed on first use and cached. The tight box is exact; the loose box holds every point,
    // control points included.
    geom::Box<float> tightBounds() const;
    geom::Box<float> looseBounds() const;

    // Counter-clockwise curves (y up) count positive.
    float signedArea() const;

    // Turns a stroke into the filled outline swept by its nib; a fill is left alone. The fitting
    // library's brs1_assertion passes through.
    void expand();

    // Sends one figure per atomic region of a filled figure's own planar map to the visitor, each
    // with this figure's paint, so that the outputs neither overlap nor cross themselves. A stroke
    // sends nothing. The visitor hears beginFigures() first and endFigures() last whatever is
    // found. False when the planar map failed: what was sent is then not the figure's area, and
    // the caller should keep the figure as it is.
    bool flatten(OutputVisitor& visitor) const;

    // Replaces the outline by its offset: grown by d (shrunk when d is negative) with round joins, as
    // closed cubic curves. The paint is kept. A failure of the offset passes through, leaving the path
    // with whatever outlines arrived before it.
    void offset(float d);

    // Whether the two figures share one record (copies do until one of them changes).
    bool sharesRecordWith(const Figure& other) const { return impl_ == other.impl_; }

private:
    void makeUnique();
    // The slow paths of the bounds: fill the cache under its lock.
    geom::Box<float> fillTightBounds() const;
    geom::Box<float> fillLooseBounds() const;

    std::shared_ptr<Impl> impl_;
};

// The shared record of a figure.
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
    // set with release order after it; readers load the bits with acquire order. On the common
    // processors that load is a plain load, so a cached read costs what an unguarded one would.
    std::atomic<std::uint8_t> flags{0};
    geom::Box<float> tight;
    geom::Box<float> loose;
};

inline geom::Box<float> Figure::tightBounds() const {
    if (impl_->flags.load(std::memory_order_acquire) & Impl::kTightValid) return impl_->tight;
    return fillTightBounds();
}

inline geom::Box<float> Figure::looseBounds() const {
    if (impl_->flags.load(std::memory_order_acquire) & Impl::kLooseValid) return impl_->loose;
    return fillLooseBounds();
}

// Receives the figures that figure operations (flattening, erasing, offsetting) produce.
class Figure::OutputVisitor {
public:
    virtual ~OutputVisitor() = default;
    virtual void beginFigures() = 0;
    // A writable figure for the next output; the producer sets its paint and appends its curves.
    virtual Figure& beginFigure() = 0;
    virtual void endFigure(Figure& figure) = 0;
    virtual void endFigures() = 0;
};

// Exact bounds: on-curve points plus the extremes of cubic segments, grown by half the stroke
// width for strokes.
struct TightBounds {
    static void add(const Figure& figure, geom::Box<float>& box);
    // The same on the transformed figure; the stroke half width grows by the length of each row
    // of the affinity.
    static void add(const geom::Affinity<float>& affinity, const Figure& figure, geom::Box<float>& box);
};

// Every point, control points included, grown by half the stroke width for strokes.
struct LooseBounds {
    static void add(const Figure& figure, geom::Box<float>& box);
};

}  // namespace shapes

