#pragma once
// A figure output that keeps the figures it is given and the order of the calls, so tests can
// check both what an operation wrote and that it bracketed its output.
#include <string>
#include <vector>

#include "xplat/libs/sketch/v1/src/shapes/figure.h"

namespace shapes::testing {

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

}  // namespace shapes::testing
