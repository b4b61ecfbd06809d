#pragma once
// How a figure is painted: filled, stroked with a nib, or used as an eraser, in one RGBA colour.
// A small value; copies share the nib.

#include <memory>
#include <vector>

#include "xplat/libs/sketch/v1/src/geom/vector.h"
#include "xplat/libs/sketch/v1/src/shapes/curve.h"

namespace shapes {

struct Paint {
    // The nib: a closed polygon centred on the origin that the outline builders sweep along a
    // stroke. Immutable once made, and shared between paints, figures and stroke builders.
    class Brush {
    public:
        // A circle of diameter 10 squeezed by `scale` (components outside (0, 1) count as 1: a nib
        // is only ever squeezed) and turned by `angle` degrees, then flattened into a polygon.
        Brush(const geom::Vector<2, float>& scale, float angle);

        // Scale (1, 1), angle 0; made once for the process.
        static std::shared_ptr<const Brush> defaultBrush();
        // The default brush for exactly scale (1, 1) and angle 0, else a new brush.
        static std::shared_ptr<const Brush> get(const geom::Vector<2, float>& scale, float angle);

        // The nominal size of every nib, whatever its squeeze: a nib is scaled by w / 10 to draw
        // a stroke w units wide.
        float diameter() const { return 10.0f; }
        const Curve& shape() const { return shape_; }

        // Scales first, then rotates by `angle` degrees, in place.
        static void transformPoints(std::vector<geom::Vector<2, float>>& points, const geom::Vector<2, float>& scale,
                                    float angle);

    private:
        Curve shape_;
    };

    bool fill = true;
    bool eraser = false;
    geom::Vector<4, float> color{0.0, 0.0, 0.0, 0.0};
    std::shared_ptr<const Brush> brush = Brush::defaultBrush();
    // Drawing units; 0 for fills and for nib strokes whose width is set later.
    float width = 0;

    // Each make operation sets all five fields.
    void makeFill(const geom::Vector<4, float>& colour);
    void makeStroke(const geom::Vector<4, float>& colour, float strokeWidth);
    void makeStroke(const geom::Vector<4, float>& colour, const geom::Vector<2, float>& scale, float angle);
    void makeEraser(float eraserWidth);
};

}  // namespace shapes
