/*
 * Checks great-circle distances in two ways: against a table of arcs whose length is known
 * beforehand, and against a second formula on 2000 generated pairs of points.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <random>

#include "platform/location/location.h"

namespace {

// Distance from the chord between the two points on the sphere: an independent route to the same arc.
double chordDistance(const cl::Location& a, const cl::Location& b) {
    auto unit = [](const cl::Location& l) {
        double phi = l.coordinate().latitude * std::numbers::pi / 180, lambda = l.coordinate().longitude * std::numbers::pi / 180;
        return std::array<double, 3>{std::cos(phi) * std::cos(lambda), std::cos(phi) * std::sin(lambda), std::sin(phi)};
    };
    auto p = unit(a), q = unit(b);
    double chord = std::sqrt((p[0] - q[0]) * (p[0] - q[0]) + (p[1] - q[1]) * (p[1] - q[1]) + (p[2] - q[2]) * (p[2] - q[2]));
    // On a unit sphere a chord c spans the angle 2 * asin(c / 2): opposite points have c = 2,
    // which gives pi times the radius. The min keeps a rounded value just above 1 from turning
    // asin into NaN.
    return 2 * cl::kEarthMeanRadius * std::asin(std::min(1.0, chord / 2));
}

TEST(LocationTest, DistancesFollowTheGreatCircle) {
    // The last row goes 150 metres due north, turned into about 0.00135 degrees of latitude.
    const struct {
        cl::Location a, b;
        double metres;
    } cases[] = {
        {{0, 0}, {0, 0}, 0},
        {{0, 0}, {0, 180}, std::numbers::pi * cl::kEarthMeanRadius},
        {{90, 0}, {-90, 0}, std::numbers::pi * cl::kEarthMeanRadius},
        {{90, 0}, {90, 123}, 0},  // one pole, any longitude
        {{37.774929, -122.419416}, {37.774929 + 150 / cl::kEarthMeanRadius * 180 / std::numbers::pi, -122.419416}, 150},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(c.a.distanceFromLocation(c.b), c.metres, 1e-6);
        EXPECT_NEAR(c.b.distanceFromLocation(c.a), c.metres, 1e-6);
    }
    // The fixed seed makes a failing pair come up again on the next run.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> lat(-90, 90), lon(-180, 180), tiny(-1e-4, 1e-4);
    for (int i = 0; i < 2000; ++i) {
        cl::Location a(lat(random), lon(random));
        // Odd rounds pair points anywhere on the sphere, even rounds points at most 1e-4 degrees
        // apart on each axis, about 11 metres of latitude.
        cl::Location b = i % 2 ? cl::Location(lat(random), lon(random))
                               : cl::Location(std::clamp(a.coordinate().latitude + tiny(random), -90.0, 90.0),
                                              a.coordinate().longitude + tiny(random));
        EXPECT_NEAR(a.distanceFromLocation(b), chordDistance(a, b), 1e-3);
    }
}

}  // namespace
