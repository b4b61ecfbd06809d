/*
 * Builds nib polygons and sets up paints for fills, strokes and erasers. A nib starts as a circle
 * of four cubics, is squeezed and turned, and is then flattened once; paints hold it by shared
 * pointer. Plain fills, strokes of a given width and erasers take the one default nib, while
 * strokes given a scale and an angle go through Brush::get.
 */
#include "xplat/libs/sketch/v1/src/shapes/paint.h"

#include <cmath>

namespace shapes {

namespace {

// The usual constant for a quarter circle drawn as one cubic, times the radius 5.
constexpr float kArc = 2.7614236f;

// Thirteen points: a start and three for each of the four quarter arcs, the last repeating the
// first so that the chain closes.
std::vector<geom::Vector<2, float>> circleOfRadius5() {
    return {{5.0, 0.0},   {5.0, kArc},   {kArc, 5.0},   {0.0, 5.0},   {-kArc, 5.0},  {-5.0, kArc}, {-5.0, 0.0},
            {-5.0, -kArc}, {-kArc, -5.0}, {0.0, -5.0}, {kArc, -5.0}, {5.0, -kArc}, {5.0, 0.0}};
}

// Only a squeeze is allowed: 0, negatives, 1 and more, and NaN all mean "unscaled".
float clampScale(float s) { return (s > 0.0f && s < 1.0f) ? s : 1.0f; }

}  // namespace

// Flattening comes after the transform, so the sampling limits apply to the nib's final shape.
Paint::Brush::Brush(const geom::Vector<2, float>& scale, float angle) {
    std::vector<geom::Vector<2, float>> points = circleOfRadius5();
    transformPoints(points, geom::Vector<2, float>(clampScale(scale[0]), clampScale(scale[1])), angle);
    shape_.degree = 3;
    shape_.points = std::move(points);
    shape_.sample(0.25f, 2.0f);
}

std::shared_ptr<const Paint::Brush> Paint::Brush::defaultBrush() {
    static const std::shared_ptr<const Brush> kDefault =
        std::make_shared<const Brush>(geom::Vector<2, float>(1.0, 1.0), 0.0f);
    return kDefault;
}

std::shared_ptr<const Paint::Brush> Paint::Brush::get(const geom::Vector<2, float>& scale, float angle) {
    // The comparison is on the raw arguments: scale (2, 2) with angle 0 is clamped to the same
    // shape but still allocates a brush of its own.
    if (scale[0] == 1.0f && scale[1] == 1.0f && angle == 0.0f) return defaultBrush();
    return std::make_shared<const Brush>(scale, angle);
}

void Paint::Brush::transformPoints(std::vector<geom::Vector<2, float>>& points, const geom::Vector<2, float>& scale,
                                   float angle) {
    const float a = angle * 0.017453292f;
    const float c = std::cos(a);
    const float s = std::sin(a);
    // With scale (0.5, 1) and angle 90, the point (5, 0) is squeezed to (2.5, 0) and then turned
    // to about (0, 2.5).
    for (auto& p : points) {
        const float x = scale[0] * p[0];
        const float y = scale[1] * p[1];
        p[0] = c * x - s * y;
        p[1] = s * x + c * y;
    }
}

void Paint::makeFill(const geom::Vector<4, float>& colour) {
    fill = true;
    eraser = false;
    color = colour;
    width = 0;
    brush = Brush::defaultBrush();
}

void Paint::makeStroke(const geom::Vector<4, float>& colour, float strokeWidth) {
    fill = false;
    eraser = false;
    color = colour;
    width = strokeWidth;
    brush = Brush::defaultBrush();
}

void Paint::makeStroke(const geom::Vector<4, float>& colour, const geom::Vector<2, float>& scale, float angle) {
    fill = false;
    eraser = false;
    color = colour;
    width = 0;
    brush = Brush::get(scale, angle);
}

// An eraser sets fill too, so code telling it from a plain fill has to test eraser.
void Paint::makeEraser(float eraserWidth) {
    fill = true;
    eraser = true;
    color = geom::Vector<4, float>(0.0, 0.0, 0.0, 1.0);
    width = eraserWidth;
    brush = Brush::defaultBrush();
}

}  // namespace shapes
