/*
 * Builds paths from rectangles, curves, ellipses and arcs and checks the resulting elements,
 * current point, bounding boxes and containment. The expected numbers follow from plain geometry,
 * so each test can be worked out by hand. Comparisons are exact where coordinates are simply
 * stored and use a small tolerance where curves or trigonometry are involved.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/graphics/path.h"

namespace cg {
namespace {

// Two squares, the second inside the first, drawn in the same direction.
Path nestedSquares() {
    Path p;
    p.addRect(Rect(0, 0, 100, 100));
    p.addRect(Rect(25, 25, 50, 50));
    return p;
}

TEST(PathTest, NonZeroAndEvenOddContainment) {
    Path p = nestedSquares();
    struct Case {
        Point point;
        bool winding, evenOdd;
    } cases[] = {
        {{10, 10}, true, true},
        {{50, 50}, true, false},  // inside both squares
        {{150, 50}, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(p.containsPoint(c.point, FillRule::Winding), c.winding) << c.point.x;
        EXPECT_EQ(p.containsPoint(c.point, FillRule::EvenOdd), c.evenOdd) << c.point.x;
    }
    AffineTransform move = AffineTransform::makeTranslation(1000, 0);
    // The transform moves the path, not the point: the square now spans x 1000 to 1100. Moving the
    // point instead would put it at x = 2010, outside.
    EXPECT_TRUE(p.containsPoint({1010, 10}, FillRule::Winding, &move));
}

TEST(PathTest, BoundingBoxIncludesControlPointsButTheTightBoxDoesNot) {
    Path p;
    p.moveToPoint({0, 0});
    p.addCurveToPoint({0, 100}, {100, 100}, {100, 0});
    // This box spans the control points, which the curve itself never reaches at y = 100.
    Rect loose = p.boundingBox();
    EXPECT_DOUBLE_EQ(loose.maxY(), 100);
    Rect tight = p.pathBoundingBox();
    EXPECT_NEAR(tight.maxY(), 75, 1e-9);  // a symmetric cubic peaks at 3/4 of its control height
    EXPECT_DOUBLE_EQ(tight.minX(), 0);
    EXPECT_DOUBLE_EQ(tight.maxX(), 100);

    Path q;
    q.moveToPoint({0, 0});
    q.addQuadCurveToPoint({50, 100}, {100, 0});
    // A quadratic peaks at half its control height: 2 * 1/2 * 1/2 * 100 = 50.
    EXPECT_NEAR(q.pathBoundingBox().maxY(), 50, 1e-9);
    EXPECT_TRUE(Path().boundingBox().isNull());
}

TEST(PathTest, EllipseStartsAtTheRightAndIsClosed) {
    Path p;
    p.addEllipseInRect(Rect(0, 0, 20, 10));
    // One move, four curves of a quarter turn each, and the close.
    ASSERT_EQ(p.elements().size(), 6u);
    EXPECT_EQ(p.elements()[0].type, PathElementType::MoveToPoint);
    EXPECT_EQ(p.elements()[0].points[0], (Point{20, 5}));
    EXPECT_EQ(p.elements()[1].points[2], (Point{10, 10}));  // turning towards +y first
    EXPECT_EQ(p.elements().back().type, PathElementType::CloseSubpath);
    Rect b = p.pathBoundingBox();
    EXPECT_NEAR(b.minX(), 0, 1e-9);
    EXPECT_NEAR(b.maxY(), 10, 1e-9);
    EXPECT_TRUE(p.containsPoint({10, 5}, FillRule::Winding));
    // The corner of the box lies outside the ellipse: (9/10)² + (4/5)² = 1.45, more than 1.
    EXPECT_FALSE(p.containsPoint({1, 1}, FillRule::Winding));
}

TEST(PathTest, ArcsFollowTheirDirection) {
    Path ccw;
    // The last argument asks for clockwise in y-up terms. Both arcs here share their end points,
    // so only the bounding boxes tell the directions apart.
    ccw.addArc({0, 0}, 10, 0, std::numbers::pi / 2, false);
    EXPECT_NEAR(ccw.currentPoint().x, 0, 1e-9);
    EXPECT_NEAR(ccw.currentPoint().y, 10, 1e-9);
    EXPECT_NEAR(ccw.pathBoundingBox().minY(), 0, 1e-9);  // the short way, through the first quadrant

    Path cw;
    cw.addArc({0, 0}, 10, 0, std::numbers::pi / 2, true);  // the long way round, through y < 0
    EXPECT_NEAR(cw.currentPoint().y, 10, 1e-9);
    EXPECT_NEAR(cw.pathBoundingBox().minY(), -10, 1e-6);
    EXPECT_NEAR(cw.pathBoundingBox().minX(), -10, 1e-6);

    Path joined;
    // The current point (-50, 0) is not the arc's start (10, 0), so the path has to be joined up
    // before the curve begins.
    joined.moveToPoint({-50, 0});
    joined.addArc({0, 0}, 10, 0, std::numbers::pi, false);
    EXPECT_EQ(joined.elements()[1].type, PathElementType::AddLineToPoint);  // a line to the arc's start
}

TEST(PathTest, ArcToPointIsTangentToBothLines) {
    Path p;
    p.moveToPoint({0, 0});
    // The lines meet at a right angle, so the arc touches each of them one radius from the corner
    // (10, 0): at (8, 0) and (10, 2), around the centre (8, 2). A straight line first leads from
    // the current point to (8, 0).
    p.addArcToPoint({10, 0}, {10, 10}, 2);
    EXPECT_NEAR(p.currentPoint().x, 10, 1e-9);
    EXPECT_NEAR(p.currentPoint().y, 2, 1e-9);
    EXPECT_EQ(p.elements()[1].type, PathElementType::AddLineToPoint);
    EXPECT_NEAR(p.elements()[1].points[0].x, 8, 1e-9);
}

TEST(PathTest, CloseReturnsToTheSubpathStartAndTransformsApply) {
    Path p;
    p.moveToPoint({1, 1});
    p.addLineToPoint({5, 1});
    p.closeSubpath();
    EXPECT_EQ(p.currentPoint(), (Point{1, 1}));
    Path moved = p.transformed(AffineTransform::makeScale(2, 2));
    // Element 1 is the line to (5, 1), doubled on both axes.
    EXPECT_EQ(moved.elements()[1].points[0], (Point{10, 2}));
    Path rounded;
    rounded.addRoundedRect(Rect(0, 0, 40, 20), 5, 5);
    EXPECT_NEAR(rounded.pathBoundingBox().maxX(), 40, 1e-9);
    // The corner's centre is (5, 5); the point is about 6.4 away, beyond the radius of 5.
    EXPECT_FALSE(rounded.containsPoint({0.5, 0.5}, FillRule::Winding));
    EXPECT_TRUE(rounded.containsPoint({20, 10}, FillRule::Winding));
}

}  // namespace
}  // namespace cg
