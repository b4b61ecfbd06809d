/*
 * Joins prefix and destination with an underscore: "xdg-open" gives "ShareTo_xdg-open".
 */
#include "app/Classes/view/social/share_analytics.h"

#include "platform/foundation/format.h"

std::string ShareAnalytics::shareToAction(const std::string& destination) {
    return ns::format("%@_%@", kAnalyticTrackShareTo, destination);
}
