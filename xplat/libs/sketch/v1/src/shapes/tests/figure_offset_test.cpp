#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "xplat/libs/sketch/v1/src/shapes/figure.h"
#include "xplat/libs/sketch/v1/src/shapes/figure_offset.h"
#include "xplat/libs/offsetpath/src/offsetpath/tests/offset_oracle.h"
#include "xplat/libs/sketch/v1/src/shapes/tests/figure_oracle_outlines.h"

namespace shapes {
namespace {

using P = Curve::Point;
using C4 = geom::Vector<4, float>;

Curve polyline(std::initializer_list<P> points) {
    Curve c;
    c.degree = 1;
    c.points = points;
    return c;
}

Curve square(float x0, float y0, float x1, float y1) { return polyline({P(x0, y0), P(x1, y0), P(x1, y1), P(x0, y1)}); }

Figure fillOf(std::initializer_list<Curve> curves) {
    Figure f;
    f.mutablePaint().makeFill(C4(0.2, 0.4, 0.6, 1.0));
    for (const Curve& c : curves) f.mutablePath().push_back(c);
    return f;
}

// The curve is cubic, closed, and made of whole segments.
void expectClosedCubic(const Curve& c) {
    EXPECT_EQ(c.degree, 3);
    ASSERT_GE(c.points.size(), 4u);
    EXPECT_EQ((c.points.size() - 1) % 3, 0u);
    EXPECT_EQ(c.points.front(), c.points.back());
}

// Whether some segment of the curve is a true curve rather than a straight line written as a cubic.
bool hasRoundSegment(const Curve& c) {
    for (size_t i = 0; i + 3 < c.points.size(); i += 3) {
        const bool straight = c.points[i + 1] == c.points[i] && c.points[i + 2] == c.points[i + 3];
        if (!straight) return true;
    }
    return false;
}

TEST(FigureOffset, EmptyPathStaysEmpty) {
    Figure f = fillOf({});
    f.offset(1);
    EXPECT_TRUE(f.path().empty());
}

TEST(FigureOffset, GrownSquareBecomesOneClosedCubicWithRoundCorners) {
    Figure f = fillOf({square(0, 0, 10, 10)});
    f.offset(1);
    ASSERT_EQ(f.path().size(), 1u);
    const Curve& c = f.path()[0];
    expectClosedCubic(c);
    EXPECT_TRUE(hasRoundSegment(c));
    // the straight sides come back as cubics whose control points are their ends
    bool straightSide = false;
    for (size_t i = 0; i + 3 < c.points.size(); i += 3)
        straightSide |= c.points[i + 1] == c.points[i] && c.points[i + 2] == c.points[i + 3];
    EXPECT_TRUE(straightSide);
    geom::Box<float> box = f.tightBounds();
    EXPECT_NEAR(box.x0, -1, 1e-3);
    EXPECT_NEAR(box.x1, 11, 1e-3);
    EXPECT_NEAR(box.y0, -1, 1e-3);
    EXPECT_NEAR(box.y1, 11, 1e-3);
    // a square with quarter circles of radius 1 at its corners
    EXPECT_NEAR(std::fabs(f.signedArea()), 144 - (4 - M_PI), 0.05);
}

TEST(FigureOffset, ShrunkSquareKeepsSharpCorners) {
    Figure f = fillOf({square(0, 0, 10, 10)});
    f.offset(-1);
    ASSERT_EQ(f.path().size(), 1u);
    expectClosedCubic(f.path()[0]);
    EXPECT_NEAR(std::fabs(f.signedArea()), 64, 0.05);
}

TEST(FigureOffset, OffsetZeroReturnsTheCleanedUpRegions) {
    // two nested squares of one orientation: the inner one becomes a hole running the other way
    Figure f = fillOf({square(0, 0, 30, 30), square(10, 10, 20, 20)});
    f.offset(0);
    ASSERT_EQ(f.path().size(), 2u);
    for (const Curve& c : f.path()) {
        expectClosedCubic(c);
        EXPECT_EQ(c.points.size(), 13u) << "four straight sides written as cubics";
    }
    EXPECT_NEAR(f.signedArea(), 800, 0.01);
}

TEST(FigureOffset, OverlapOfTwoOutlinesCountsEvenOdd) {
    Figure f = fillOf({square(0, 0, 10, 10), square(5, 5, 15, 15)});
    f.offset(0);
    ASSERT_EQ(f.path().size(), 2u);
    float area = 0;
    for (const Curve& c : f.path()) {
        Figure one = fillOf({c});
        area += std::fabs(one.signedArea());
    }
    EXPECT_NEAR(area, 150, 0.01);
}

TEST(FigureOffset, SeparateOutlinesStaySeparate) {
    Figure f = fillOf({square(0, 0, 10, 10), square(20, 0, 30, 10)});
    f.offset(0.01f);
    EXPECT_EQ(f.path().size(), 2u);
}

TEST(FigureOffset, CubicInputIsOffsetToo) {
    Curve circle;
    circle.degree = 3;
    const float k = 10 * 0.5522847f;
    circle.points = {P(10, 0),  P(10, k),  P(k, 10),   P(0, 10),  P(-k, 10), P(-10, k), P(-10, 0),
                     P(-10, -k), P(-k, -10), P(0, -10), P(k, -10), P(10, -k), P(10, 0)};
    Figure f = fillOf({circle});
    f.offset(2);
    ASSERT_EQ(f.path().size(), 1u);
    expectClosedCubic(f.path()[0]);
    geom::Box<float> box = f.tightBounds();
    EXPECT_NEAR(box.x1, 12, 0.05);
    EXPECT_NEAR(box.y0, -12, 0.05);
}

void expectSamePaint(const Paint& a, const Paint& b) {
    EXPECT_EQ(a.fill, b.fill);
    EXPECT_EQ(a.eraser, b.eraser);
    EXPECT_EQ(a.color, b.color);
    EXPECT_EQ(a.width, b.width);
}

TEST(FigureOffset, PaintIsUnchanged) {
    Figure fill = fillOf({square(0, 0, 10, 10)});
    const Paint before = fill.paint();
    fill.offset(0.01f);
    expectSamePaint(fill.paint(), before);

    Figure stroke;
    stroke.mutablePaint().makeStroke(C4(1.0, 0.0, 0.0, 0.5), 3);
    stroke.mutablePath().push_back(square(0, 0, 10, 10));
    const Paint strokeBefore = stroke.paint();
    FigureOffset(stroke).offsetFigure(0.5f, 0);
    expectSamePaint(stroke.paint(), strokeBefore);
}

TEST(FigureOffset, CopiesOfTheFigureKeepTheirOutline) {
    Figure f = fillOf({square(0, 0, 10, 10)});
    Figure copy = f;
    f.offset(1);
    ASSERT_EQ(copy.path().size(), 1u);
    EXPECT_EQ(copy.path()[0], square(0, 0, 10, 10));
}

// Offsets of the shapes people draw, checked against the true offset of the filled area.

Curve cubic(std::initializer_list<P> points) {
    Curve c;
    c.degree = 3;
    c.points = points;
    return c;
}

float area(const Figure& f) {
    float sum = 0;
    for (const Curve& c : f.path()) sum += std::fabs(fillOf({c}).signedArea());
    return sum;
}

namespace oracle = offsetpath::oracle;

using testing::oracleOutlinesOf;

// The result lies within `tolerance` of the true offset, both ways.
void expectTrueOffset(const Figure& input, const Figure& result, double d, double tolerance) {
    const auto in = oracle::sampleOutlines(oracleOutlinesOf(input));
    const auto out = oracle::sampleOutlines(oracleOutlinesOf(result));
    EXPECT_LE(oracle::worstBoundaryError(in, out, d), tolerance) << "offset " << d;
    const oracle::GridMismatch m = oracle::compareOnGrid(in, out, d, tolerance);
    EXPECT_EQ(m.missing, 0) << "offset " << d;
    EXPECT_EQ(m.extra, 0) << "offset " << d;
}

// The paint bucket grows its fills by a hundredth so that they overlap the ink around them.
TEST(FigureOffset, PaintBucketGrowthIsThereAllAround) {
    const Figure input = fillOf({polyline({P(0, 0), P(100, 0), P(100, 100), P(0, 100)})});
    Figure grown = input;
    grown.offset(0.01f);
    ASSERT_EQ(grown.path().size(), 1u);
    EXPECT_NEAR(area(grown) - 10000, 4.0, 0.1);
    expectTrueOffset(input, grown, 0.01, 0.002);
}

// A small pointed loop, as the caps of fitted freehand outlines make them: shrinking it by more than its
// inner radius leaves nothing, and no shrink ever reaches outside it.
TEST(FigureOffset, ShrinkingASmallPointedLoopNeverGrowsIt) {
    const Figure input = fillOf({cubic({P(0.125f, 0.390625f), P(0.71875f, 0.25f), P(2.171875f, 0.828125f),
                                        P(0.125f, 0.390625f)})});
    for (float d : {-0.1f, -0.5f, -1.0f, -2.0f, -5.0f}) {
        Figure shrunk = input;
        shrunk.offset(d);
        EXPECT_TRUE(shrunk.path().empty()) << "offset " << d << " left area " << area(shrunk);
    }
}

// A rectangle whose right side runs up past its corner and back: the spike has no width, so the offset is
// that of the rectangle alone.
TEST(FigureOffset, ZeroWidthSpikeIsNotOffset) {
    const Figure input = fillOf({polyline({P(0, 0), P(50, 0), P(50, 60), P(50, 40), P(0, 40)})});
    const Figure rectangle = fillOf({polyline({P(0, 0), P(50, 0), P(50, 40), P(0, 40)})});
    for (float d : {0.0f, 3.0f, -3.0f}) {
        Figure result = input;
        result.offset(d);
        expectTrueOffset(rectangle, result, d, 0.1);
    }
}

}  // namespace
}  // namespace shapes
