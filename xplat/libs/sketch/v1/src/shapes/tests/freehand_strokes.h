#pragma once
// Freehand brush strokes as people draw them: wavy lines of varying pressure fitted and capped by the stroke
// builder, each committed as one filled figure. A seed gives the same strokes every time.

#include <cmath>
#include <random>
#include <vector>

#include "xplat/libs/sketch/v1/src/graphics/collective.h"
#include "xplat/libs/sketch/v1/src/graphics/figure_graphic.h"
#include "xplat/libs/sketch/v1/src/graphics/group.h"
#include "xplat/libs/sketch/v1/src/operators/point_sample_interpolator.h"
#include "xplat/libs/sketch/v1/src/operators/stroke_builder.h"
#include "xplat/libs/sketch/v1/src/shapes/figure.h"

namespace shapes::testing {

// `count` strokes with their starts spread over a square of side `spread` round `origin`: a small spread makes
// them overlap, a large one keeps them apart.
inline std::vector<Curve> freehandOutlines(unsigned seed, int count, float spread, geom::Vector<2, float> origin) {
    using Vec2 = geom::Vector<2, float>;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(0, 1);
    graphics::Collective collective;
    auto layer = graphics::Group::create(&collective);
    operators::StrokeBuilder builder;
    std::vector<Curve> outlines;
    for (int s = 0; s < count; ++s) {
        builder.setInterpolator(operators::PointSampleInterpolator::Cubic);
        builder.setFittingParameters(4, 0.5f, 1e-6f, 4, true, 10 * unit(rng), true, true);
        const Vec2 start = origin + Vec2(spread * (unit(rng) - 0.5f), spread * (unit(rng) - 0.5f));
        const float heading = 6.2831853f * unit(rng), length = 20 + 180 * unit(rng);
        const float wave = 5 + 40 * unit(rng), turns = 1 + 6 * unit(rng), width = 1 + 12 * unit(rng);
        const int samples = 8 + int(60 * unit(rng));
        auto at = [&](float t) {
            const float along = length * t, across = wave * std::sin(turns * t);
            return start + Vec2(along * std::cos(heading) - across * std::sin(heading),
                                along * std::sin(heading) + across * std::cos(heading));
        };
        auto pressure = [&](float t) { return width * (0.4f + 0.6f * std::sin(3.1415927f * t)); };
        builder.beginBrush(*layer, at(0), geom::Vector<4, float>(0, 0, 0, 1), pressure(0), Vec2(1, 0.6f), 30);
        for (int i = 1; i < samples; ++i) {
            const float t = float(i) / float(samples - 1);
            builder.addSample(*layer, at(t), pressure(t));
        }
        builder.finishSamples(*layer, true);
        builder.endStroke(*layer, 1);
        while (layer->numChildren() > 0) {
            auto* graphic = dynamic_cast<graphics::FigureGraphic*>(layer->getLastChild());
            if (graphic)
                for (const Curve& c : graphic->figure().path()) outlines.push_back(c);
            layer->removeLastChild();
        }
    }
    return outlines;
}

}  // namespace shapes::testing
