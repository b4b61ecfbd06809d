#pragma once
// Drawings for the benchmarks: filled strokes, each a closed outline of 40 cubic segments, scattered
// over the drawing space of the first drawing layer. The same seed gives the same drawing.

#include <cmath>
#include <random>

#include "xplat/libs/sketch/v1/src/artwork/artwork.h"
#include "xplat/libs/sketch/v1/src/graphics/figure_graphic.h"

namespace bench {

inline void fillWithStrokes(artwork::Artwork& artwork, int strokes) {
    constexpr int kSegments = 40;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> position(-1800, 1800), size(5, 120), unit(0, 1);
    auto& layer = static_cast<artwork::Layer&>(artwork.layers().childAt(1));
    for (int s = 0; s < strokes; ++s) {
        auto graphic = graphics::FigureGraphic::create(nullptr);
        shapes::Figure figure;
        figure.mutablePaint().makeFill(geom::Vector<4, float>(unit(random), unit(random), unit(random), 1));
        shapes::Curve curve;
        curve.degree = 3;
        const float cx = position(random), cy = position(random), r = size(random);
        for (int i = 0; i <= kSegments * 3; ++i) {
            const float a = float(i) / float(kSegments * 3) * 6.2831853f;
            const float wobble = r * (1 + 0.1f * unit(random));
            curve.points.emplace_back(cx + wobble * std::cos(a), cy + wobble * std::sin(a));
        }
        figure.mutablePath().push_back(std::move(curve));
        graphic->setFigure(figure);
        layer.addChild(*graphic);
    }
}

}  // namespace bench
