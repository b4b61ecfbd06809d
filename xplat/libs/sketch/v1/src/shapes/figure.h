#pragma once
// The drawing core's vector shape and the unit of a stroke: a paint with a path. Copies share one
// record until one of them changes (copy on write), so storing and passing figures is cheap.
//
// The bounds are cached in the shared record. Tile-drawing threads and the paint bucket's worker
// read them while the main thread holds copies, so the cache is filled under a lock and
// published with an atomic flag: a cached box is read without locking and never rewritten while
// the record is shared.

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

    // Whether the two figures share one record (for tests and the duplicator's callers).
    bool sharesRecordWith(const Figure& other) const { return impl_ == other.impl_; }

private:
    void makeUnique();

    std::shared_ptr<Impl> impl_;
};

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

