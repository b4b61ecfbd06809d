#pragma once
// What an application tells the SDK about a video or an advertisement it is about to play. Texts left
// empty count as not given.

#include <string>

struct TVXMediaSettings {
    std::string name;  // required; also the item's key
    double length = 0;  // seconds; opening turns 0 or less into -1 (live)
    std::string playerName;
    std::string playerID;  // opening closes another open item of the same player
    std::string channel;
    std::string milestones;        // percentages, "25,50,75"
    std::string offsetMilestones;  // seconds
    unsigned trackSeconds = 0;     // a periodic hit after this much play; 0: none
    unsigned completeCloseOffsetThreshold = 0;
    bool segmentByMilestones = false;
    bool segmentByOffsetMilestones = false;
    bool isMediaAd = false;
    std::string parentName;  // advertisements: required
    std::string parentPod;
    double parentPodPosition = 0;
    std::string CPM;
};

TVXMediaSettings TVXMediaSettingsWith(const std::string& name, double length, const std::string& playerName,
                                      const std::string& playerID);
TVXMediaSettings TVXMediaAdSettingsWith(const std::string& name, double length, const std::string& playerName,
                                        const std::string& parentName, const std::string& parentPod,
                                        double parentPodPosition, const std::string& CPM);
