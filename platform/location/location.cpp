#include "platform/location/location.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace cl {

double Location::distanceFromLocation(const Location& other) const {
    constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;
    double phi1 = coordinate_.latitude * kRadiansPerDegree;
    double phi2 = other.coordinate_.latitude * kRadiansPerDegree;
    double dPhi = phi2 - phi1;
    double dLambda = (other.coordinate_.longitude - coordinate_.longitude) * kRadiansPerDegree;
    // The haversine form stays exact for short distances, where the cosine form loses them.
    double h = std::sin(dPhi / 2) * std::sin(dPhi / 2) +
               std::cos(phi1) * std::cos(phi2) * std::sin(dLambda / 2) * std::sin(dLambda / 2);
    return 2 * kEarthMeanRadius * std::asin(std::sqrt(std::clamp(h, 0.0, 1.0)));
}

}  // namespace cl
