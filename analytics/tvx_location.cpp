/*
 * Sends a location as a "Location" hit, with each coordinate split into three text pieces and the
 * point of interest that contains it, if there is one. The work runs on the analytics processing
 * queue from copies of the arguments. The point found is also handed to the target parameters, or
 * the old one is removed from them.
 */
#include "analytics/tvx_location.h"

#include "analytics/tvx_mobile_config.h"
#include "analytics/tvx_runtime.h"
#include "analytics/tvx_target_parameters.h"
#include "analytics/tvx_tracking.h"
#include "platform/foundation/format.h"
#include "platform/foundation/strings.h"

namespace {

// The first entry of exactly four items (name, latitude, longitude, radius) whose radius holds the location.
std::optional<std::pair<std::string, double>> pointOfInterestAt(const cl::Location& location) {
    const ns::Value& points = TVXMobileConfig::sharedInstance()->pointsOfInterest();
    if (!points.isArray()) return std::nullopt;
    for (const ns::Value& entry : points.arrayValue()) {
        if (!entry.isArray() || entry.arrayValue().size() != 4) continue;
        const auto& items = entry.arrayValue();
        cl::Location centre(items[1].realValue(), items[2].realValue());
        double distance = location.distanceFromLocation(centre);
        // The radius is narrowed to float first: 100.1 becomes about 100.099998, so a distance of
        // 100.099999 lies outside.
        if (distance <= static_cast<double>(static_cast<float>(items[3].realValue())))
            return std::make_pair(TVXValueText(items[0]), distance);
    }
    return std::nullopt;
}

}  // namespace

TVXCoordinateParts TVXCoordinatePartsOf(double degrees) {
    // Gives 11 characters, a sign or space and leading zeros included, so the cuts fall at fixed
    // places. 37.774929 becomes " 037.774929" and then 037.7, 74 and 92; -122.419416 gives -122.4,
    // 19 and 41. The sixth decimal is dropped.
    std::string text = ns::format("% 011.6f", degrees);
    auto piece = [&](std::size_t from, std::size_t length) {
        return from < text.size() ? text.substr(from, length) : std::string();
    };
    return {ns::trimmingWhitespaceAndNewlines(piece(0, 6)), piece(6, 2), piece(8, 2)};
}

void TVXAnalyticsTrackLocation(const std::optional<cl::Location>& location, const ns::Dictionary& data) {
    if (!location) return;
    TVXGetProcessingQueueAnalytics()->addOperationWithBlock([location = *location, data] {
        ns::Dictionary context = data;
        auto latitude = TVXCoordinatePartsOf(location.coordinate().latitude);
        auto longitude = TVXCoordinatePartsOf(location.coordinate().longitude);
        context["a.loc.lat.a"] = latitude.a;
        context["a.loc.lat.b"] = latitude.b;
        context["a.loc.lat.c"] = latitude.c;
        context["a.loc.lon.a"] = longitude.a;
        context["a.loc.lon.b"] = longitude.b;
        context["a.loc.lon.c"] = longitude.c;
        if (location.horizontalAccuracy() > 0) context["a.loc.acc"] = ns::format("%.0f", location.horizontalAccuracy());
        if (auto point = pointOfInterestAt(location)) {
            std::string distance = ns::format("%.0f", point->second);
            context["a.loc.poi"] = point->first;
            context["a.loc.dist"] = distance;
            TVXTargetAddPersitentParameter("a.loc.poi", point->first);
            TVXTargetAddPersitentParameter("a.loc.dist", distance);
        } else {
            // Otherwise the point found by an earlier call would stay in the target parameters.
            TVXTargetRemovePersistentParameter("a.loc.dist");
            TVXTargetRemovePersistentParameter("a.loc.poi");
        }
        // The stamp is the time at which the queue runs the block, not the time of the call.
        TVXAnalyticsTrackInternal("Location", context, TVXGetTimeSince1970(), true);
    });
}
