#pragma once
// The platform's affine transform: x' = a·x + c·y + tx, y' = b·x + d·y + ty.
// concat(t1, t2) applies t1 first and then t2; translate/scale/rotate(t, ...) put the new step before t,
// as the platform's functions of those names do.

#include "platform/graphics/geometry.h"

namespace cg {

struct AffineTransform {
    Float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    friend bool operator==(const AffineTransform&, const AffineTransform&) = default;

    static AffineTransform identity() { return {}; }
    static AffineTransform makeTranslation(Float tx, Float ty) { return {1, 0, 0, 1, tx, ty}; }
    static AffineTransform makeScale(Float sx, Float sy) { return {sx, 0, 0, sy, 0, 0}; }
    // Radians; positive angles turn +x towards +y.
    static AffineTransform makeRotation(Float angle);

    bool isIdentity() const { return *this == AffineTransform(); }
    bool isInvertible() const;
};

// t1 first, then t2.
AffineTransform concat(const AffineTransform& t1, const AffineTransform& t2);
AffineTransform translate(const AffineTransform& t, Float tx, Float ty);
AffineTransform scale(const AffineTransform& t, Float sx, Float sy);
AffineTransform rotate(const AffineTransform& t, Float angle);
// The inverse; a transform that cannot be inverted comes back unchanged, as on the platform.
AffineTransform invert(const AffineTransform& t);

Point apply(const AffineTransform& t, Point p);
// Sizes are vectors: the translation does not apply.
Size apply(const AffineTransform& t, Size s);
// The bounding box of the transformed corners. Null and infinite rectangles come back unchanged.
Rect apply(const AffineTransform& t, const Rect& r);

}  // namespace cg
