#include "xplat/libs/sketch/v1/src/shapes/figure_eraser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "xplat/libs/sketch/v1/src/shapes/planar_map.h"

namespace shapes {
namespace {

using Vec2 = geom::Vector<2, float>;
using C4 = geom::Vector<4, float>;
using Box = geom::Box<float>;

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

Curve polyline(std::vector<Vec2> points) { return Curve{1, std::move(points)}; }

Curve rect(float x0, float y0, float x1, float y1) { return polyline({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}); }

Figure filled(std::vector<Curve> curves, const C4& colour = C4(0.2, 0.4, 0.6, 1.0)) {
    Figure f;
    f.mutablePaint().makeFill(colour);
    for (Curve& c : curves) f.mutablePath().push_back(std::move(c));
    return f;
}

const C4 kBlue(0.2, 0.4, 0.6, 1.0);

TEST(FigureEraser, EraserThatIsNoFillTouchesNothing) {
    Figure stroke;
    stroke.mutablePaint().makeStroke(kBlue, 10);
    stroke.mutablePath().push_back(polyline({{0, 0}, {100, 0}}));
    const FigureEraser eraser(stroke);
    EXPECT_TRUE(eraser.curves().empty());
    EXPECT_TRUE(eraser.tightBounds().isEmpty());
    EXPECT_TRUE(eraser.worldBox().isEmpty());
    FigureLog log;
    EXPECT_FALSE(eraser.apply(filled({rect(-10, -10, 10, 10)}), log));
    EXPECT_EQ(log.calls, "");
}

TEST(FigureEraser, FailedMapsLeaveTargetsUntouched) {
    const FigureEraser sound(filled({rect(40, -10, 60, 110)}));
    {
        PlanarFailureScope failing;
        FigureLog log;
        EXPECT_FALSE(sound.apply(filled({rect(0, 0, 100, 100)}), log));
        EXPECT_EQ(log.calls, "");
    }
    {
        PlanarFailureScope failing;
        const FigureEraser failed(filled({rect(40, -10, 60, 110)}));
        EXPECT_TRUE(failed.curves().empty());
    }
}

}  // namespace
}  // namespace shapes
