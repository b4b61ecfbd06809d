/*
 * Traces a rectangle outline with chosen corners rounded, going from the top-left along the top
 * edge and round to the start. Each corner is either a line to the corner point or a line to the
 * arc's start followed by one cubic curve.
 */
#include "platform/uikit/bezier_path.h"

#include <algorithm>

namespace ui {

namespace {

// How far the control points of a cubic quarter ellipse lie along its tangents.
constexpr cg::Float kQuarterArc = 0.5522847498307936;

}  // namespace

cg::Path bezierPathWithRoundedRect(const cg::Rect& rect, unsigned corners, cg::Size cornerRadii) {
    // Standardizing makes the sides non-negative, which the clamps below need for a valid range.
    // In a 100 by 40 rectangle, radii of 30 become rx 30 and ry 20.
    cg::Rect r = rect.standardized();
    cg::Path path;
    if (r.isNull()) return path;
    const cg::Float rx = std::clamp<cg::Float>(cornerRadii.width, 0, r.size.width / 2);
    const cg::Float ry = std::clamp<cg::Float>(cornerRadii.height, 0, r.size.height / 2);
    const cg::Float x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY();
    auto rounded = [&](unsigned corner) { return (corners & corner) != 0 && rx > 0 && ry > 0; };
    // Distance of each control point from its arc's end along the tangent: a radius of 10 gives
    // about 5.52.
    const cg::Float kx = rx * kQuarterArc, ky = ry * kQuarterArc;

    path.moveToPoint({rounded(RectCornerTopLeft) ? x0 + rx : x0, y0});
    if (rounded(RectCornerTopRight)) {
        path.addLineToPoint({x1 - rx, y0});
        path.addCurveToPoint({x1 - rx + kx, y0}, {x1, y0 + ry - ky}, {x1, y0 + ry});
    } else {
        path.addLineToPoint({x1, y0});
    }
    if (rounded(RectCornerBottomRight)) {
        path.addLineToPoint({x1, y1 - ry});
        path.addCurveToPoint({x1, y1 - ry + ky}, {x1 - rx + kx, y1}, {x1 - rx, y1});
    } else {
        path.addLineToPoint({x1, y1});
    }
    if (rounded(RectCornerBottomLeft)) {
        path.addLineToPoint({x0 + rx, y1});
        path.addCurveToPoint({x0 + rx - kx, y1}, {x0, y1 - ry + ky}, {x0, y1 - ry});
    } else {
        path.addLineToPoint({x0, y1});
    }
    if (rounded(RectCornerTopLeft)) {
        path.addLineToPoint({x0, y0 + ry});
        path.addCurveToPoint({x0, y0 + ry - ky}, {x0 + rx - kx, y0}, {x0 + rx, y0});
    } else {
        path.addLineToPoint({x0, y0});
    }
    path.closeSubpath();
    return path;
}

}  // namespace ui
