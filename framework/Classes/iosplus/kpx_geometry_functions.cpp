/*
 * Small calculations on points, rectangles and affine transforms, all returning new values and
 * leaving their arguments alone. Distance is built from subtraction and vector length, and
 * orientation from the rotation angle.
 */
#include "framework/Classes/iosplus/kpx_geometry_functions.h"

#include <cmath>

namespace kpx {

// Each axis is limited on its own and the edges count as inside: with a rectangle from 0 to 10 on
// both axes, (12, -3) becomes (10, 0).
cg::Point CGPinPointInRect(const cg::Point& point, const cg::Rect& rect) {
    cg::Point pinned = point;
    if (pinned.x < rect.minX()) {
        pinned.x = rect.minX();
    } else if (pinned.x > rect.maxX()) {
        pinned.x = rect.maxX();
    }
    if (pinned.y < rect.minY()) {
        pinned.y = rect.minY();
    } else if (pinned.y > rect.maxY()) {
        pinned.y = rect.maxY();
    }
    return pinned;
}

cg::Point CGSubtractPoint(const cg::Point& a, const cg::Point& b) { return {a.x - b.x, a.y - b.y}; }

cg::Point CGAddPoint(const cg::Point& a, const cg::Point& b) { return {a.x + b.x, a.y + b.y}; }

cg::Point CGScalePoint(const cg::Point& point, float sx, float sy) { return {point.x * sx, point.y * sy}; }

cg::Float CGVectorLength(const cg::Point& vector) { return std::sqrt(vector.x * vector.x + vector.y * vector.y); }

cg::Float CGDistanceBetweenPoints(const cg::Point& a, const cg::Point& b) { return CGVectorLength(CGSubtractPoint(a, b)); }

cg::Rect CGScaleRect(const cg::Rect& rect, float sx, float sy) {
    return {rect.origin.x * sx, rect.origin.y * sy, rect.size.width * sx, rect.size.height * sy};
}

// The determinant is the factor by which areas grow, so its root is an average scale: 2 across and
// 8 down give 4. The absolute value keeps the root real for mirrored transforms.
cg::Float CGAffineTransformGetScale(const cg::AffineTransform& t) { return std::sqrt(std::fabs(t.a * t.d - t.b * t.c)); }

double CGAffineTransformGetRotation(const cg::AffineTransform& t) {
    // (a, b) is where the x axis ends up, so its angle is the rotation, between -pi and pi.
    return std::atan2(static_cast<double>(t.b), static_cast<double>(t.a));
}

int CGAffineTransformGetOrientation(const cg::AffineTransform& t) {
    const double quarters = std::round(CGAffineTransformGetRotation(t) / 1.5707963267948966);
    int orientation = static_cast<int>(quarters) % 4;
    // The remainder keeps the sign of the quarter count: a turn of -90 degrees gives -1, which
    // becomes 3. Half turns give 2 from either sign.
    if (orientation < 0) orientation += 4;
    return orientation;
}

}  // namespace kpx
