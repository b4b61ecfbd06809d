#pragma once
// A location as the platform's location service reports one: a coordinate in degrees with its horizontal
// accuracy in metres. The desktop has no location source; the type exists for what is handed a location.

namespace cl {

struct Coordinate {
    double latitude = 0;
    double longitude = 0;
};

class Location {
public:
    // A negative accuracy means the coordinate is not known to any accuracy.
    Location(Coordinate coordinate, double horizontalAccuracy = -1)
        : coordinate_(coordinate), horizontalAccuracy_(horizontalAccuracy) {}
    Location(double latitude, double longitude) : Location(Coordinate{latitude, longitude}) {}

    const Coordinate& coordinate() const { return coordinate_; }
    double horizontalAccuracy() const { return horizontalAccuracy_; }
    // Metres along the great circle between the two coordinates, on a sphere of the earth's mean radius.
    double distanceFromLocation(const Location& other) const;

private:
    Coordinate coordinate_;
    double horizontalAccuracy_;
};

// The earth's mean radius in metres.
inline constexpr double kEarthMeanRadius = 6371008.8;

}  // namespace cl
