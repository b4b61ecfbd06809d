/*
 * Builds, combines and inverts affine transforms and applies them to points, sizes and rectangles.
 * Points are row vectors, so concat multiplies left to right, and translate, scale and rotate pass
 * the new step as its first factor.
 */
#include "platform/graphics/affine_transform.h"

#include <algorithm>
#include <cmath>

namespace cg {

AffineTransform AffineTransform::makeRotation(Float angle) {
    Float s = std::sin(angle), co = std::cos(angle);
    return {co, s, -s, co, 0, 0};
}

bool AffineTransform::isInvertible() const {
    Float det = a * d - b * c;
    // Overflowed or NaN entries give a determinant that is not finite, which counts as not
    // invertible too.
    return det != 0 && std::isfinite(det);
}

AffineTransform concat(const AffineTransform& t1, const AffineTransform& t2) {
    return {t1.a * t2.a + t1.b * t2.c,
            t1.a * t2.b + t1.b * t2.d,
            t1.c * t2.a + t1.d * t2.c,
            t1.c * t2.b + t1.d * t2.d,
            t1.tx * t2.a + t1.ty * t2.c + t2.tx,
            t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

AffineTransform translate(const AffineTransform& t, Float tx, Float ty) {
    return concat(AffineTransform::makeTranslation(tx, ty), t);
}

AffineTransform scale(const AffineTransform& t, Float sx, Float sy) {
    return concat(AffineTransform::makeScale(sx, sy), t);
}

AffineTransform rotate(const AffineTransform& t, Float angle) {
    return concat(AffineTransform::makeRotation(angle), t);
}

AffineTransform invert(const AffineTransform& t) {
    if (!t.isInvertible()) return t;
    Float det = t.a * t.d - t.b * t.c;
    AffineTransform r;
    r.a = t.d / det;
    r.b = -t.b / det;
    r.c = -t.c / det;
    r.d = t.a / det;
    // The inverted linear part undoes the translation: scale 2 with tx 10 gives a = 0.5 and tx =
    // -5, so x = 4 goes to 18 and back to 4.
    r.tx = -(t.tx * r.a + t.ty * r.c);
    r.ty = -(t.tx * r.b + t.ty * r.d);
    return r;
}

Point apply(const AffineTransform& t, Point p) {
    return {t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty};
}

Size apply(const AffineTransform& t, Size s) {
    return {t.a * s.width + t.c * s.height, t.b * s.width + t.d * s.height};
}

Rect apply(const AffineTransform& t, const Rect& r) {
    if (r.isNull() || r.isInfinite()) return r;
    Rect s = r.standardized();
    // Rotation can bring any corner to the edge: a 2 by 1 rectangle at the origin turned 90
    // degrees spans x from -1 to 0 and y from 0 to 2.
    Point corners[4] = {apply(t, Point{s.minX(), s.minY()}), apply(t, Point{s.maxX(), s.minY()}),
                        apply(t, Point{s.maxX(), s.maxY()}), apply(t, Point{s.minX(), s.maxY()})};
    Float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Point& p : corners) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

}  // namespace cg
