/*
 * Checks how a filled figure is rewritten as regions that do not overlap, and how that output is
 * announced. The flatten tests build a figure from straight or cubic curves, pass it to flatten
 * with a fresh FigureLog, then compare the return value, the call string and the logged figures.
 * In that string square brackets enclose the whole output and round ones a single figure. The last
 * test applies a ConstantPaint directly, with no flattening.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "xplat/libs/sketch/v1/src/shapes/figure.h"
#include "xplat/libs/sketch/v1/src/shapes/tests/figure_log.h"
#include "xplat/libs/sketch/v1/src/shapes/map_output_visitor.h"
#include "xplat/libs/sketch/v1/src/shapes/planar_map.h"
#include "xplat/libs/sketch/v1/src/shapes/tests/planar_failure_scope.h"

namespace shapes {
namespace {

using Vec2 = geom::Vector<2, float>;
using C4 = geom::Vector<4, float>;

using shapes::testing::FigureLog;

Figure filled(std::vector<Curve> curves, const C4& colour = C4(0.2, 0.4, 0.6, 1.0)) {
    Figure f;
    f.mutablePaint().makeFill(colour);
    for (Curve& c : curves) f.mutablePath().push_back(std::move(c));
    return f;
}

Curve polyline(std::vector<Vec2> points) { return Curve{1, std::move(points)}; }

Curve rect(float x0, float y0, float x1, float y1) { return polyline({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}); }

// Takes the magnitude per figure, so the total does not depend on which way an output turns. A
// hole subtracts as long as it shares a figure with its surround, and two outputs covering the
// same ground would count twice.
float totalArea(const std::vector<Figure>& figures) {
    float area = 0;
    for (const Figure& f : figures) area += std::fabs(f.signedArea());
    return area;
}

// A stroke succeeds without even the outer brackets, unlike a fill with no regions, which logs [].
TEST(FigureFlatten, StrokeSendsNothing) {
    Figure stroke;
    stroke.mutablePaint().makeStroke(C4(0.0, 0.0, 0.0, 1.0), 4);
    stroke.mutablePath().push_back(polyline({{0, 0}, {10, 0}}));
    FigureLog log;
    EXPECT_TRUE(stroke.flatten(log));
    EXPECT_EQ(log.calls, "");
}

TEST(FigureFlatten, SimpleClosedCurveGivesOneFigureWithTheSamePaint) {
    // Two cubic segments meeting at (20, 0): seven points, the last repeating the first.
    const Figure lens = filled({Curve{3, {{0, 0}, {5, 10}, {15, 10}, {20, 0}, {15, -10}, {5, -10}, {0, 0}}}});
    FigureLog log;
    EXPECT_TRUE(lens.flatten(log));
    EXPECT_EQ(log.calls, "[()]");
    ASSERT_EQ(log.figures.size(), 1u);
    const Figure& out = log.figures[0];
    EXPECT_EQ(out.paint().color, lens.paint().color);
    EXPECT_TRUE(out.paint().fill);
    ASSERT_EQ(out.path().size(), 1u);
    const Curve& curve = out.path()[0];
    EXPECT_EQ(curve.degree, 3);
    EXPECT_EQ(curve.points.front(), curve.points.back());
    EXPECT_NEAR(std::fabs(out.signedArea()), std::fabs(lens.signedArea()), 0.05f);
}

TEST(FigureFlatten, RegionsNeitherOverlapNorCrossThemselves) {
    // The area of the outputs is the area of non-zero winding, each part counted once.
    struct Case {
        const char* name;
        Figure figure;
        // The squares give 100 + 100 - 25 = 175, their 5 by 5 overlap counting once. The bow tie's
        // halves would cancel in one signed sum, but are 25 + 25 here. The ring's inner square
        // runs against the outer one, so the winding inside is 0 and 900 - 100 = 800 remains.
        float area;
    } cases[] = {
        {"two overlapping squares", filled({rect(0, 0, 10, 10), rect(5, 5, 15, 15)}), 175},
        {"a square wound twice", filled({rect(0, 0, 10, 10), rect(0, 0, 10, 10)}), 100},
        {"apart squares", filled({rect(0, 0, 10, 10), rect(20, 0, 30, 10)}), 200},
        // A bow tie crossing itself at (5, 5): two triangles, one turning each way.
        {"bow tie", filled({polyline({{0, 0}, {10, 10}, {10, 0}, {0, 10}})}), 50},
        {"ring", filled({rect(0, 0, 30, 30), polyline({{10, 10}, {10, 20}, {20, 20}, {20, 10}})}), 800},
    };
    for (const Case& c : cases) {
        FigureLog log;
        EXPECT_TRUE(c.figure.flatten(log)) << c.name;
        EXPECT_FALSE(log.figures.empty()) << c.name;
        EXPECT_NEAR(totalArea(log.figures), c.area, 0.05f) << c.name;
        for (const Figure& f : log.figures) EXPECT_EQ(f.paint().color, c.figure.paint().color) << c.name;
    }
}

TEST(FigureFlatten, NothingFoundStillBracketsTheOutput) {
    struct Case {
        const char* name;
        Figure figure;
    } cases[] = {
        {"no curves", filled({})},
        {"one point", filled({polyline({{3, 3}})})},
    };
    for (const Case& c : cases) {
        FigureLog log;
        EXPECT_TRUE(c.figure.flatten(log)) << c.name;
        EXPECT_EQ(log.calls, "[]") << c.name;
    }
}

TEST(FigureFlatten, FailedMapIsReported) {
    // The scope must still be alive when flatten runs. The brackets are closed even on failure, so
    // an output can rely on endFigures here too.
    PlanarFailureScope failing;
    FigureLog log;
    EXPECT_FALSE(filled({rect(0, 0, 10, 10)}).flatten(log));
    EXPECT_EQ(log.calls, "[]");
}

TEST(FigureFlatten, ConstantPaintFromAColourIsAFill) {
    Figure::MapOutputVisitor::ConstantPaint paints(C4(1.0, 0.5, 0.0, 1.0));
    Paint paint;
    // Starting from a black stroke shows that both the fill flag and the colour are overwritten.
    paint.makeStroke(C4(0.0, 0.0, 0.0, 1.0), 3);
    paints(paint, nullptr);
    EXPECT_TRUE(paint.fill);
    EXPECT_EQ(paint.color, C4(1.0, 0.5, 0.0, 1.0));
}

}  // namespace
}  // namespace shapes
