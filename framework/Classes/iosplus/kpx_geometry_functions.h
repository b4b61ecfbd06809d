#pragma once
// Point, rectangle and transform arithmetic shared by every layer above the framework. Pure; any
// thread may call them.

#include "platform/graphics/affine_transform.h"
#include "platform/graphics/geometry.h"

namespace kpx {

// Each coordinate clamped into the rectangle's range on its axis.
cg::Point CGPinPointInRect(const cg::Point& point, const cg::Rect& rect);
cg::Point CGSubtractPoint(const cg::Point& a, const cg::Point& b);
cg::Point CGAddPoint(const cg::Point& a, const cg::Point& b);
cg::Point CGScalePoint(const cg::Point& point, float sx, float sy);
cg::Float CGVectorLength(const cg::Point& vector);
cg::Float CGDistanceBetweenPoints(const cg::Point& a, const cg::Point& b);
cg::Rect CGScaleRect(const cg::Rect& rect, float sx, float sy);

// The square root of the absolute determinant.
cg::Float CGAffineTransformGetScale(const cg::AffineTransform& t);
// Radians, atan2(b, a).
double CGAffineTransformGetRotation(const cg::AffineTransform& t);
// Quarter turns 0 to 3, the rotation rounded to the nearest quarter (halves away from zero).
int CGAffineTransformGetOrientation(const cg::AffineTransform& t);

}  // namespace kpx
