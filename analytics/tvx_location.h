#pragma once
// Location hits: the coordinate cut into three precision levels and the first configured point of interest
// within its radius ("a.loc.poi", "a.loc.dist"), which also becomes a persistent targeting parameter.

#include <optional>

#include "platform/foundation/value.h"
#include "platform/location/location.h"

// Nothing without a location; otherwise the hit is built on the analytics processing queue.
void TVXAnalyticsTrackLocation(const std::optional<cl::Location>& location, const ns::Dictionary& data);

// The three parts of one coordinate ("% 011.6f" cut at 6, 8 and 10 characters): 37.774929 gives "037.7",
// "74" and "92".
struct TVXCoordinateParts {
    std::string a, b, c;
};
TVXCoordinateParts TVXCoordinatePartsOf(double degrees);
