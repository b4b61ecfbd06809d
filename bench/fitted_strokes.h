#pragma once
// Strokes along wandering lines, for scenes that need them to run anywhere on the page (hand_strokes.h
// fits them and makes the wavy ones).

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "bench/hand_strokes.h"
#include "xplat/libs/sketch/v1/src/shapes/figure.h"

namespace bench {

// One sample of a stroke: where the pen was and how wide it drew.
using StrokeSample = HandSample;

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
