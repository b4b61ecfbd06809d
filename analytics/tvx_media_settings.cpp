/*
 * Fills in a settings record for a video or an advertisement by copying the arguments; nothing is
 * checked here, and fields without an argument keep the struct's defaults.
 */
#include "analytics/tvx_media_settings.h"

TVXMediaSettings TVXMediaSettingsWith(const std::string& name, double length, const std::string& playerName,
                                      const std::string& playerID) {
    TVXMediaSettings settings;
    settings.name = name;
    settings.length = length;
    settings.playerName = playerName;
    settings.playerID = playerID;
    return settings;
}

// Sets isMediaAd, which the plain builder leaves false. There is no player ID argument, so
// playerID stays empty and counts as not given.
TVXMediaSettings TVXMediaAdSettingsWith(const std::string& name, double length, const std::string& playerName,
                                        const std::string& parentName, const std::string& parentPod,
                                        double parentPodPosition, const std::string& CPM) {
    TVXMediaSettings settings;
    settings.isMediaAd = true;
    settings.name = name;
    settings.length = length;
    settings.playerName = playerName;
    settings.parentName = parentName;
    settings.parentPod = parentPod;
    settings.parentPodPosition = parentPodPosition;
    settings.CPM = CPM;
    return settings;
}
