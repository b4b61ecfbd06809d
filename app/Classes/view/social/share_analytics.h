#pragma once
// The analytics action of a share: "ShareTo_" and where the page went (an activity type or a program).

#include <string>

inline constexpr const char* kAnalyticTrackShareTo = "ShareTo";
inline constexpr const char* kAnalyticTrackPushToVectrane = "PushToVectrane";

class ShareAnalytics {
public:
    ShareAnalytics() = delete;
    static std::string shareToAction(const std::string& destination);
};
