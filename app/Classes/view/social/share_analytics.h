#pragma once
// The analytics action of a share: "ShareTo_" and where the page went (an activity type or a program).

#include <string>

#include "app/Classes/control/services/analytic_service.h"

class ShareAnalytics {
public:
    ShareAnalytics() = delete;
    static std::string shareToAction(const std::string& destination);
};
