#pragma once
// A path: subpaths of lines and quadratic and cubic Bezier curves, in user coordinates. A value type;
// copies are independent.

#include <functional>
#include <vector>

#include "platform/graphics/affine_transform.h"
#include "platform/graphics/geometry.h"

namespace cg {

enum class PathElementType { MoveToPoint, AddLineToPoint, AddQuadCurveToPoint, AddCurveToPoint, CloseSubpath };

struct PathElement {
    PathElementType type;
    // 1 point for move and line, 2 (control, end) for quadratic, 3 (control, control, end) for cubic, 0 for close.
    Point points[3];
    int pointCount() const;
};

enum class FillRule { Winding, EvenOdd };

class Path {
public:
    Path() = default;

    bool isEmpty() const { return elements_.empty(); }
    const std::vector<PathElement>& elements() const { return elements_; }
    // The end of the last element: after a close, the start of the closed subpath.
    bool hasCurrentPoint() const { return hasCurrentPoint_; }
    Point currentPoint() const { return current_; }

    // Every operation takes an optional transform that is applied to the points it adds.
    void moveToPoint(Point p, const AffineTransform* t = nullptr);
    void addLineToPoint(Point p, const AffineTransform* t = nullptr);
    void addQuadCurveToPoint(Point control, Point end, const AffineTransform* t = nullptr);
    void addCurveToPoint(Point control1, Point control2, Point end, const AffineTransform* t = nullptr);
    void closeSubpath();
    // A closed subpath from the minimum corner along the x axis first.
    void addRect(const Rect& rect, const AffineTransform* t = nullptr);
    // Four cubic curves from the right-hand point of the ellipse, turning from +x towards +y; closed.
    void addEllipseInRect(const Rect& rect, const AffineTransform* t = nullptr);
    // An arc of a circle from startAngle to endAngle (radians; 0 is +x, positive angles turn towards +y);
    // clockwise means towards decreasing angles. A line joins the current point to the arc's start, or the
    // arc starts a new subpath when there is no current point.
    void addArc(Point center, Float radius, Float startAngle, Float endAngle, bool clockwise,
                const AffineTransform* t = nullptr);
    // A line towards p1 and an arc of the given radius tangent to the lines current→p1 and p1→p2.
    void addArcToPoint(Point p1, Point p2, Float radius, const AffineTransform* t = nullptr);
    void addRoundedRect(const Rect& rect, Float cornerWidth, Float cornerHeight, const AffineTransform* t = nullptr);
    void addPath(const Path& other, const AffineTransform* t = nullptr);

    Path transformed(const AffineTransform& t) const;

    // The smallest rectangle holding every point of the path, control points included. Null when empty.
    Rect boundingBox() const;
    // The smallest rectangle holding the path's curves (control points off the curve do not count).
    Rect pathBoundingBox() const;
    // Whether p is inside the area the path encloses under the rule (open subpaths count as closed).
    bool containsPoint(Point p, FillRule rule, const AffineTransform* t = nullptr) const;

    friend bool operator==(const Path& a, const Path& b);

private:
    void append(PathElementType type, std::initializer_list<Point> points, const AffineTransform* t);
    void addArcSegments(Point center, Float radius, Float start, Float sweep, const AffineTransform* t);

    std::vector<PathElement> elements_;
    Point current_;
    Point subpathStart_;
    bool hasCurrentPoint_ = false;
};

}  // namespace cg
