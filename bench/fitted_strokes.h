#pragma once
// Pages made of strokes the way a hand draws them: a few hundred samples of varying pressure along a
// wandering line, fitted, tapered and committed by the stroke builder itself, so that the benchmarks
// see the curved outlines the application stores rather than stand-in polygons.

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "xplat/libs/sketch/v1/src/graphics/collective.h"
#include "xplat/libs/sketch/v1/src/graphics/figure_graphic.h"
#include "xplat/libs/sketch/v1/src/graphics/group.h"
#include "xplat/libs/sketch/v1/src/operators/point_sample_interpolator.h"
#include "xplat/libs/sketch/v1/src/operators/stroke_builder.h"
#include "xplat/libs/sketch/v1/src/shapes/figure.h"

namespace bench {

struct StrokeSample {
    geom::Vector<2, float> point;
    float width;
};

// The figures one brush stroke over `samples` commits (a self-crossing stroke may give several).
inline std::vector<shapes::Figure> fitStroke(operators::StrokeBuilder& builder, const std::vector<StrokeSample>& samples,
                                             const geom::Vector<4, float>& colour, float taper) {
    graphics::Collective collective;
    auto scratch = graphics::Group::create(&collective);
    builder.setInterpolator(operators::PointSampleInterpolator::Cubic);
    builder.setFittingParameters(4, 0.5f, 1e-6f, 4, true, taper, true, true);
    builder.beginBrush(*scratch, samples.front().point, colour, samples.front().width,
                       geom::Vector<2, float>(1, 0.6f), 30);
    for (std::size_t i = 1; i < samples.size(); ++i) builder.addSample(*scratch, samples[i].point, samples[i].width);
    builder.finishSamples(*scratch, true);
    builder.endStroke(*scratch, 1);
    std::vector<shapes::Figure> figures;
    for (const graphics::Graphic& child : std::as_const(*scratch))
        if (const auto* graphic = dynamic_cast<const graphics::FigureGraphic*>(&child))
            figures.push_back(graphic->figure());
    return figures;
}

// `count` samples along `at(t)` for t in 0..1, with a pressure that swells and fades like a hand's
// between `minWidth` and `maxWidth`.
inline std::vector<StrokeSample> sampleStroke(const std::function<geom::Vector<2, float>(float)>& at, int count,
                                              float minWidth, float maxWidth, float pressurePhase) {
    std::vector<StrokeSample> samples;
    samples.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        const float t = float(i) / float(count - 1);
        const float swell = 0.5f + 0.5f * std::sin(3.1415927f * t + pressurePhase * std::sin(5 * t));
        samples.push_back({at(t), minWidth + (maxWidth - minWidth) * swell});
    }
    return samples;
}

// A wandering line from `start`: its heading turns smoothly and at random, `length` long in all.
inline std::function<geom::Vector<2, float>(float)> wanderingLine(std::mt19937& rng, geom::Vector<2, float> start,
                                                                  float heading, float length) {
    std::uniform_real_distribution<float> unit(-1, 1);
    const float bend = 2.5f * unit(rng), wobble = 0.6f * unit(rng), wobbles = 3 + 4 * (unit(rng) + 1);
    // The heading at t is heading + bend t + wobble sin(wobbles t); the line is its integral, taken
    // on a fine fixed grid so that every sample lands on the same curve.
    constexpr int kSteps = 256;
    std::vector<geom::Vector<2, float>> points{start};
    for (int i = 0; i < kSteps; ++i) {
        const float t = (float(i) + 0.5f) / kSteps;
        const float h = heading + bend * t + wobble * std::sin(wobbles * t);
        points.push_back(points.back() + geom::Vector<2, float>(std::cos(h), std::sin(h)) * (length / kSteps));
    }
    return [points](float t) {
        const float x = std::clamp(t, 0.0f, 1.0f) * kSteps;
        const int i = std::min(kSteps - 1, int(x));
        const float f = x - float(i);
        return points[std::size_t(i)] * (1 - f) + points[std::size_t(i) + 1] * f;
    };
}

}  // namespace bench
