#pragma once
// One snapshot of a media item's playback: every event makes a new one.

#include <string>

inline constexpr unsigned kTVXMediaEventClose = 0;
inline constexpr unsigned kTVXMediaEventPlay = 1;
inline constexpr unsigned kTVXMediaEventStop = 2;
inline constexpr unsigned kTVXMediaEventMonitor = 3;
inline constexpr unsigned kTVXMediaEventTrack = 4;
inline constexpr unsigned kTVXMediaEventComplete = 5;
inline constexpr unsigned kTVXMediaEventClick = 7;

struct TVXMediaState {
    std::string name;
    std::string playerName;
    double openTime = 0;  // seconds since 1970
    double length = 0;    // -1: live
    double offset = 0;    // clamped to 0 .. length
    double percent = 0;   // capped at 100; 0 for live
    double timePlayed = 0;
    double timePlayedSinceTrack = 0;
    double timestamp = 0;  // whole seconds since 1970
    unsigned milestone = 0;
    unsigned offsetMilestone = 0;
    unsigned segmentNum = 0;
    std::string segment;
    unsigned eventType = kTVXMediaEventClose;
    std::string mediaEvent;
    bool ad = false;
    bool clicked = false;
    bool complete = false;
    bool eventFirstTime = false;
};

// A fresh snapshot stamped now.
TVXMediaState TVXMediaStateGetNewStateWithData(const std::string& name, double length, const std::string& playerName,
                                               double openTime);
unsigned TVXMediaStateGetEventTypeFromState(const TVXMediaState& state);
// The type and its text ("CLOSE", "PLAY", "STOP", "MONITOR", "TRACK", "COMPLETE", "CLICK"; others "CLOSE").
void TVXMediaStateSetEventTypeForState(TVXMediaState& state, unsigned eventType);
// Clamps the offset, then works out the percentage and completeness.
void TVXMediaStateSetOffsetForState(TVXMediaState& state, double offset);
void TVXMediaStateGeneratePercentFromState(TVXMediaState& state);
void TVXMediaStateCheckCompleteForState(TVXMediaState& state);
// Anything but close and stop.
bool TVXMediaStateIsPlaying(const TVXMediaState& state);
