#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "xplat/libs/sketch/v1/src/shapes/figure.h"
#include "xplat/libs/sketch/v1/src/shapes/map_output_visitor.h"
#include "xplat/libs/sketch/v1/src/shapes/planar_map.h"

namespace shapes {
namespace {

using Vec2 = geom::Vector<2, float>;
using C4 = geom::Vector<4, float>;

// Keeps the figures it is given and the order of the calls.
class FigureLog : public Figure::OutputVisitor {
public:
    void beginFigures() override { calls += "["; }
    Figure& beginFigure() override {
        calls += "(";
        figures.emplace_back();
        return figures.back();
    }
    void endFigure(Figure&) override { calls += ")"; }
    void endFigures() override { calls += "]"; }

    std::string calls;
    std::vector<Figure> figures;
};

Figure filled(std::vector<Curve> curves, const C4& colour = C4(0.2, 0.4, 0.6, 1.0)) {
    Figure f;
    f.mutablePaint().makeFill(colour);
    for (Curve& c : curves) f.mutablePath().push_back(std::move(c));
    return f;
}

Curve polyline(std::vector<Vec2> points) { return Curve{1, std::move(points)}; }

Curve rect(float x0, float y0, float x1, float y1) { return polyline({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}); }

TEST(FigureFlatten, StrokeSendsNothing) {
    Figure stroke;
    stroke.mutablePaint().makeStroke(C4(0.0, 0.0, 0.0, 1.0), 4);
    stroke.mutablePath().push_back(polyline({{0, 0}, {10, 0}}));
    FigureLog log;
    EXPECT_TRUE(stroke.flatten(log));
    EXPECT_EQ(log.calls, "");
}

TEST(FigureFlatten, NothingFoundStillBracketsTheOutput) {
    struct Case {
        const char* name;
        Figure figure;
    } cases[] = {
        {"no curves", filled({})},
        {"one point", filled({polyline({{3, 3}})})},
        {"a line back and forth", filled({polyline({{0, 0}, {10, 0}})})},
    };
    for (const Case& c : cases) {
        FigureLog log;
        EXPECT_TRUE(c.figure.flatten(log)) << c.name;
        EXPECT_EQ(log.calls, "[]") << c.name;
    }
}

TEST(FigureFlatten, FailedMapIsReported) {
    PlanarFailureScope failing;
    FigureLog log;
    EXPECT_FALSE(filled({rect(0, 0, 10, 10)}).flatten(log));
    EXPECT_EQ(log.calls, "[]");
}

TEST(FigureFlatten, ConstantPaintFromAColourIsAFill) {
    Figure::MapOutputVisitor::ConstantPaint paints(C4(1.0, 0.5, 0.0, 1.0));
    Paint paint;
    paint.makeStroke(C4(0.0, 0.0, 0.0, 1.0), 3);
    paints(paint, nullptr);
    EXPECT_TRUE(paint.fill);
    EXPECT_EQ(paint.color, C4(1.0, 0.5, 0.0, 1.0));
}

}  // namespace
}  // namespace shapes
