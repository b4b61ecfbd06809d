#pragma once
// Turns a planar map's region walk into figures: each region the walk delivers becomes one figure
// of the downstream visitor, painted from the region's colour, with the region's boundary curves.

#include "xplat/libs/sketch/v1/src/geom/vector.h"
#include "xplat/libs/sketch/v1/src/shapes/figure.h"
#include "xplat/libs/sketch/v1/src/shapes/paint.h"
#include "xplat/libs/sketch/v1/src/shapes/planar_map.h"

namespace shapes {

class Figure::MapOutputVisitor : public AnyPlanarMap::OutputVisitor {
public:
    // Writes the paint of a region's figure from the region's colour.
    class PaintGenerator {
    public:
        virtual ~PaintGenerator() = default;
        virtual void operator()(Paint& paint, void* colour) = 0;
    };

    // One paint for every region, whatever its colour.
    class ConstantPaint : public PaintGenerator {
    public:
        explicit ConstantPaint(const Paint& paint) : paint_(paint) {}
        explicit ConstantPaint(const geom::Vector<4, float>& rgba) { paint_.makeFill(rgba); }
        void operator()(Paint& paint, void*) override { paint = paint_; }

    private:
        Paint paint_;
    };

    // Both must outlive the visitor.
    MapOutputVisitor(Figure::OutputVisitor& output, PaintGenerator& paints) : output_(output), paints_(paints) {}

    void beginAtomicRegions() override { output_.beginFigures(); }
    void beginAtomicRegion(void* colour) override;
    void visitCurve(Curve& curve) override;
    void endAtomicRegion() override;
    void endAtomicRegions() override { output_.endFigures(); }

private:
    Figure::OutputVisitor& output_;
    PaintGenerator& paints_;
    Figure* current_ = nullptr;
};

}  // namespace shapes
