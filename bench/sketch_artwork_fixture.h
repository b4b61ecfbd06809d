#pragma once
// The drawings the artwork benchmarks save and load: filled strokes, each a closed outline of
// cubic segments as the stroke fitting makes them, scattered over the drawing space.

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>

#include "xplat/libs/sketch/v1/src/artwork/artwork.h"
#include "xplat/libs/sketch/v1/src/graphics/figure_graphic.h"

namespace bench {

// A folder of this process's own under the system's temporary folder, ending in '/'.
inline std::string benchFolder(const std::string& prefix) {
    auto p = std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(p);
    return p.string() + "/";
}

// Adds `strokes` outlines of `segments` cubic segments each to a drawing layer (the first by default).
inline void fillWithStrokes(artwork::Artwork& artwork, int strokes, int segments, unsigned seed, int layerIndex = 1) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> position(-1800, 1800), size(5, 120), unit(0, 1);
    auto& layer = static_cast<artwork::Layer&>(artwork.layers().childAt(layerIndex));
    for (int s = 0; s < strokes; ++s) {
        auto graphic = graphics::FigureGraphic::create(nullptr);
        shapes::Figure figure;
        figure.mutablePaint().makeFill(geom::Vector<4, float>(unit(random), unit(random), unit(random), 1));
        shapes::Curve curve;
        curve.degree = 3;
        const float cx = position(random), cy = position(random), r = size(random);
        for (int i = 0; i <= segments * 3; ++i) {
            const float a = float(i) / float(segments * 3) * 6.2831853f;
            const float wobble = r * (1 + 0.1f * unit(random));
            curve.points.emplace_back(cx + wobble * std::cos(a), cy + wobble * std::sin(a));
        }
        figure.mutablePath().push_back(std::move(curve));
        graphic->setFigure(figure);
        layer.addChild(*graphic);
    }
}

}  // namespace bench
