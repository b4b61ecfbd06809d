/*
 * Builds and updates snapshots of a media item's playback. Setting an offset clamps it, derives
 * the percentage from it and then the completeness from the percentage, so the length must be in
 * place first. The functions work on the state they are given and keep nothing between calls.
 */
#include "analytics/tvx_media_state.h"

#include <algorithm>

#include "analytics/tvx_runtime.h"

TVXMediaState TVXMediaStateGetNewStateWithData(const std::string& name, double length, const std::string& playerName,
                                               double openTime) {
    TVXMediaState state;
    state.name = name;
    state.length = length;
    state.playerName = playerName;
    state.openTime = openTime;
    state.timestamp = static_cast<double>(TVXGetTimeSince1970());
    return state;
}

unsigned TVXMediaStateGetEventTypeFromState(const TVXMediaState& state) { return state.eventType; }

void TVXMediaStateSetEventTypeForState(TVXMediaState& state, unsigned eventType) {
    state.eventType = eventType;
    switch (eventType) {
        case kTVXMediaEventPlay: state.mediaEvent = "PLAY"; break;
        case kTVXMediaEventStop: state.mediaEvent = "STOP"; break;
        case kTVXMediaEventMonitor: state.mediaEvent = "MONITOR"; break;
        case kTVXMediaEventTrack: state.mediaEvent = "TRACK"; break;
        case kTVXMediaEventComplete: state.mediaEvent = "COMPLETE"; break;
        case kTVXMediaEventClick: state.mediaEvent = "CLICK"; break;
        default: state.mediaEvent = "CLOSE"; break;
    }
}

void TVXMediaStateSetOffsetForState(TVXMediaState& state, double offset) {
    state.offset = offset;
    // With length 60, an offset of 75 becomes 60, which gives 100 percent and completes the item;
    // a length of 0 or -1 sets no upper bound.
    if (state.length > 0 && state.offset >= state.length) state.offset = state.length;
    if (state.offset < 0) state.offset = 0;
    TVXMediaStateGeneratePercentFromState(state);
    TVXMediaStateCheckCompleteForState(state);
}

void TVXMediaStateGeneratePercentFromState(TVXMediaState& state) {
    // Without a positive length there is nothing to divide by, so percent keeps its earlier value.
    if (state.length == -1 || state.length <= 0) return;
    state.percent = std::min(100.0, state.offset / state.length * 100);
}

void TVXMediaStateCheckCompleteForState(TVXMediaState& state) {
    // A live item has no end to reach, so it is never complete.
    if (state.length == -1) {
        state.complete = false;
        return;
    }
    if (state.percent >= 100) state.complete = true;
}

bool TVXMediaStateIsPlaying(const TVXMediaState& state) {
    return state.eventType != kTVXMediaEventClose && state.eventType != kTVXMediaEventStop;
}
