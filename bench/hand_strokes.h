#pragma once
// Strokes as a hand draws them, fitted and committed by the stroke builder itself: a few hundred
// samples of rising and falling pressure along a wavy line become closed outlines of cubic
// segments (300 to 400 points per figure), not stand-in polygons. Pages of thousands are made from
// a few dozen such strokes, each fitted once and copied to its places.

#include <cmath>
#include <random>
#include <utility>
#include <vector>

#include "xplat/libs/sketch/v1/src/graphics/collective.h"
#include "xplat/libs/sketch/v1/src/graphics/figure_graphic.h"
#include "xplat/libs/sketch/v1/src/graphics/group.h"
#include "xplat/libs/sketch/v1/src/operators/stroke_builder.h"

namespace bench {

struct HandSample {
    geom::Vector<2, float> point;
    float width;
};

// The brush settings of the benchmarks: cubic interpolation, the application's fitting.
inline void configureBrush(operators::StrokeBuilder& builder, float taper) {
    builder.setInterpolator(operators::PointSampleInterpolator::Cubic);
    builder.setFittingParameters(4, 0.5f, 1e-6f, 4, true, taper, true, true);
}

// `samples` samples along a wavy line `length` long from `from` (waves of `amplitude`, `waves`
// of them), with a pressure that swells and fades between `minWidth` and `maxWidth`.
inline std::vector<HandSample> wavyStroke(geom::Vector<2, float> from, float length, int samples,
                                          float amplitude = 40, float waves = 12, float minWidth = 2,
                                          float maxWidth = 10) {
    std::vector<HandSample> out;
    out.reserve(std::size_t(samples));
    for (int i = 0; i < samples; ++i) {
        const float t = float(i) / float(samples - 1);
        const float pressure = 0.5f + 0.5f * std::sin(t * 7.0f);
        out.push_back({from + geom::Vector<2, float>(length * t, amplitude * std::sin(t * waves)),
                       minWidth + (maxWidth - minWidth) * pressure});
    }
    return out;
}

// The figures one brush stroke commits: its outline's atomic regions, in the layer's order.
inline std::vector<shapes::Figure> fitStroke(operators::StrokeBuilder& builder, const std::vector<HandSample>& samples,
                                             const geom::Vector<4, float>& colour, float taper = 10) {
    graphics::Collective collective;
    auto scratch = graphics::Group::create(&collective);
    configureBrush(builder, taper);
    builder.beginBrush(*scratch, samples[0].point, colour, samples[0].width, geom::Vector<2, float>(1, 0.6f), 30);
    for (std::size_t i = 1; i < samples.size(); ++i) builder.addSample(*scratch, samples[i].point, samples[i].width);
    builder.finishSamples(*scratch, true);
    builder.endStroke(*scratch, 1);
    std::vector<shapes::Figure> figures;
    for (std::size_t i = 0; i < scratch->numChildren(); ++i)
        figures.push_back(static_cast<graphics::FigureGraphic&>(*(scratch->begin() + std::ptrdiff_t(i))).figure());
    return figures;
}

// `kinds` different strokes about `length` long (a seed picks their waves and pressure), each as
// one figure: its largest region.
inline std::vector<shapes::Figure> strokeKinds(operators::StrokeBuilder& builder, int kinds, float length,
                                               unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(0, 1);
    std::vector<shapes::Figure> out;
    for (int k = 0; k < kinds; ++k) {
        const auto samples = wavyStroke({0, 0}, length, 40 + int(20 * unit(rng)), 10 + 35 * unit(rng),
                                        6 + 10 * unit(rng), 1 + 2 * unit(rng), 5 + 6 * unit(rng));
        const geom::Vector<4, float> colour(unit(rng), unit(rng), unit(rng), 1);
        std::vector<shapes::Figure> figures = fitStroke(builder, samples, colour);
        std::size_t largest = 0;
        for (std::size_t i = 1; i < figures.size(); ++i)
            if (std::fabs(figures[i].signedArea()) > std::fabs(figures[largest].signedArea())) largest = i;
        out.push_back(std::move(figures[largest]));
    }
    return out;
}

// A copy of `figure` moved by `d`.
inline shapes::Figure moved(const shapes::Figure& figure, geom::Vector<2, float> d) {
    shapes::Figure copy = figure;
    for (shapes::Curve& c : copy.mutablePath())
        for (shapes::Curve::Point& p : c.points) p = p + d;
    return copy;
}

// Replaces the group's children by figure graphics of `figures`.
inline void fillGroup(graphics::Group& group, const std::vector<shapes::Figure>& figures) {
    while (group.numChildren() > 0) group.removeLastChild();
    for (const shapes::Figure& figure : figures) {
        auto graphic = graphics::FigureGraphic::create(group.collective());
        graphic->setFigure(figure);
        group.addChild(*graphic);
    }
}

}  // namespace bench
