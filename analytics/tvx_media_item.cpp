/*
 * Builds the chain of playback states for one item and runs the timer that keeps it moving. The
 * event methods check whether the event applies, then go through updateCurrentMediaState, which
 * shifts the current state to previous and derives the new one from offset, milestones and elapsed
 * time. Completion is marked after that step, because the step replaces the state. The timer
 * doesn't change the item itself: it asks the service to queue a monitor event, which comes back
 * through monitorWithOffset.
 */
#include "analytics/tvx_media_item.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "analytics/tvx_media.h"
#include "analytics/tvx_runtime.h"
#include "platform/foundation/format.h"
#include "platform/foundation/run_loop.h"

namespace {

// In seconds, and so also the usual step by which the estimated playhead advances between ticks.
constexpr double kMonitorInterval = 1;

// The platform's integer value of a text: leading blanks, an optional sign, then digits; 0 without any.
long leadingInteger(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    // Parsing stops at the first character that is not a digit, so "25%" gives 25.
    return std::strtol(text.c_str() + i, nullptr, 10);
}

// Index of the last entry not above `value` (the entries ascend).
std::optional<std::size_t> lastPassed(const std::vector<unsigned>& entries, double value) {
    // With entries 0, 25 and 50, a value of 30 gives index 1. An empty list, or a value below the
    // first entry, gives nothing.
    std::optional<std::size_t> found;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (static_cast<double>(entries[i]) <= value) found = i;
    return found;
}

}  // namespace

// With a filter of 1 to 100, "50, 25,50,abc" gives 0, 25, 50: the second 50 is a duplicate, and
// "abc" reads as 0, which the filter rejects.
std::vector<unsigned> TVXMediaParseMilestones(const std::string& text, const std::function<bool(long)>& keep) {
    std::vector<unsigned> list;
    if (text.empty()) return list;
    // The leading 0 gives positions before the first real milestone an entry of their own, which
    // becomes segment 1.
    list.push_back(0);
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = text.find(',', start);
        long value = leadingInteger(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        // The filter has to run before the conversion to unsigned, which would turn a negative
        // number into a large positive one.
        if (keep(value) && std::find(list.begin(), list.end(), static_cast<unsigned>(value)) == list.end())
            list.push_back(static_cast<unsigned>(value));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    std::sort(list.begin(), list.end());
    return list;
}

TVXMediaItem::TVXMediaItem(const TVXMediaSettings& settings, std::weak_ptr<TVXMedia> media)
    : name(settings.name),
      length(settings.length),
      playerName(settings.playerName),
      playerID(settings.playerID),
      channel(settings.channel),
      mediaMeasurement(std::move(media)) {
    setMilestonesString(settings.milestones);
    // Depends on length, which the initializer list has already set: the filter drops offsets
    // beyond the end unless the item is live.
    setOffsetMilestonesString(settings.offsetMilestones);
    trackSecondsThreshold = settings.trackSeconds;
    completeCloseOffsetThreshold = settings.completeCloseOffsetThreshold;
    openTime = static_cast<double>(TVXGetTimeSince1970());
    // Segments are cut from the milestone list, so without a list the setting is switched off.
    segmentByMilestones = settings.segmentByMilestones && !milestones.empty();
    segmentByOffsetMilestones = settings.segmentByOffsetMilestones && !offsetMilestones.empty();
    if (settings.isMediaAd) {
        mediaAd = true;
        parentPodPosition = settings.parentPodPosition;
        parentName = settings.parentName;
        parentPod = settings.parentPod;
        CPM = settings.CPM;
    }
}

TVXMediaItem::~TVXMediaItem() {
    // The timer's block holds the item weakly, so the item can go while the timer is still
    // scheduled; ending it here avoids one more tick.
    if (monitor_) monitor_->invalidate();
}

void TVXMediaItem::setMilestonesString(const std::string& text) {
    milestones = TVXMediaParseMilestones(text, [](long value) { return value >= 1 && value <= 100; });
}

void TVXMediaItem::setOffsetMilestonesString(const std::string& text) {
    offsetMilestones = TVXMediaParseMilestones(
        text, [this](long value) { return value > 0 && (isLive() || static_cast<double>(value) <= length); });
}

// Makes the next state from a fresh one, carrying over the totals of the state before. The order
// matters: the offset has to be settled before the milestones are looked up, and milestones and
// time played before the event is named.
void TVXMediaItem::updateCurrentMediaState(double offset, unsigned eventType) {
    previousMediaState = currentMediaState;
    TVXMediaState state = TVXMediaStateGetNewStateWithData(name, length, playerName, openTime);
    state.clicked = eventType == kTVXMediaEventClick;
    state.ad = mediaAd;
    // If the last state was at offset 12 and 3 seconds have passed since, the estimate is 15.
    if (offset < 0 && previousMediaState)
        offset = state.timestamp - previousMediaState->timestamp + previousMediaState->offset;
    TVXMediaStateSetOffsetForState(state, offset);

    // With offset milestones 0, 30 and 60 and a length of 90, offset 45 gives milestone 30,
    // segment 2 and "O:30-60". From 60 on it is "O:60-90", or "O:60-E" for a live item.
    if (auto index = lastPassed(offsetMilestones, state.offset)) {
        state.offsetMilestone = offsetMilestones[*index];
        if (segmentByOffsetMilestones) {
            state.segmentNum = static_cast<unsigned>(*index + 1);
            std::string end = *index + 1 < offsetMilestones.size() ? std::to_string(offsetMilestones[*index + 1])
                              : isLive()                           ? std::string("E")
                                                                   : ns::format("%d", static_cast<int>(length));
            state.segment = ns::format("O:%d-%@", offsetMilestones[*index], end);
        }
    }
    // Percentages need a known length. Coming second, this replaces an offset segment when both
    // kinds are switched on: with milestones 0, 25 and 50, 60 percent gives segment 3 and
    // "M:50-100".
    if (!isLive()) {
        if (auto index = lastPassed(milestones, state.percent)) {
            state.milestone = milestones[*index];
            if (segmentByMilestones) {
                state.segmentNum = static_cast<unsigned>(*index + 1);
                std::string end = *index + 1 < milestones.size() ? std::to_string(milestones[*index + 1]) : "100";
                state.segment = ns::format("M:%d-%@", milestones[*index], end);
            }
        }
    }
    if (previousMediaState) {
        // Only forward movement counts, and a play event adds nothing, since the gap before it was
        // not watched. Stopping at 40 and playing from 70 adds 0; a tick at 71 then adds 1.
        double increment = state.offset > previousMediaState->offset && eventType != kTVXMediaEventPlay
                               ? state.offset - previousMediaState->offset
                               : 0;
        state.timePlayed = previousMediaState->timePlayed + increment;
        state.timePlayedSinceTrack = previousMediaState->timePlayedSinceTrack + increment;
    }
    TVXMediaStateSetEventTypeForState(state, eventType);
    // A close keeps its own event name. For other events, reaching 100 percent outranks a
    // milestone, which outranks an offset milestone, which outranks the seconds threshold.
    if (eventType != kTVXMediaEventClose) {
        if (state.percent == 100) {
            state.mediaEvent = "CLOSE";
        } else if (previousMediaState) {
            if (state.milestone > previousMediaState->milestone) {
                state.mediaEvent = "MILESTONE";
            } else if (state.offsetMilestone > previousMediaState->offsetMilestone) {
                state.mediaEvent = "OFFSET_MILESTONE";
            } else if (trackSecondsThreshold > 0 && state.timePlayedSinceTrack >= trackSecondsThreshold) {
                state.mediaEvent = "SECONDS";
            }
        }
    }
    // The number is part of the key, so "MILESTONE 25" and "MILESTONE 50" each count as a first
    // time, while passing 25 again after a rewind does not.
    std::string key = state.mediaEvent == "MILESTONE"          ? ns::format("%@ %lu", state.mediaEvent, state.milestone)
                      : state.mediaEvent == "OFFSET_MILESTONE" ? ns::format("%@ %lu", state.mediaEvent, state.offsetMilestone)
                                                               : state.mediaEvent;
    if (std::find(firstEventList.begin(), firstEventList.end(), key) == firstEventList.end()) {
        state.eventFirstTime = true;
        firstEventList.push_back(key);
    }
    currentMediaState = std::move(state);
}

void TVXMediaItem::playWithOffset(double offset) {
    if (currentMediaState && TVXMediaStateIsPlaying(*currentMediaState)) return;
    updateCurrentMediaState(offset, kTVXMediaEventPlay);
    if (!currentMediaState->complete) startMonitor();
}

void TVXMediaItem::monitorWithOffset(double offset) {
    if (!currentMediaState || !TVXMediaStateIsPlaying(*currentMediaState)) return;
    updateCurrentMediaState(offset, kTVXMediaEventMonitor);
    // Once the state is complete, further ticks would have nothing to advance.
    if (currentMediaState->complete) stopMonitor();
}

void TVXMediaItem::stopWithOffset(double offset) {
    if (!currentMediaState || !TVXMediaStateIsPlaying(*currentMediaState)) return;
    stopMonitor();
    updateCurrentMediaState(offset, kTVXMediaEventStop);
}

void TVXMediaItem::clickWithOffset(double offset) {
    if (!currentMediaState) return;
    updateCurrentMediaState(offset, kTVXMediaEventClick);
}

void TVXMediaItem::completeWithOffset(double offset) {
    updateCurrentMediaState(offset, kTVXMediaEventComplete);
    // Below 100 percent the monitor is left running, although the state is marked complete.
    if (currentMediaState->percent >= 100) stopMonitor();
    currentMediaState->complete = true;
}

void TVXMediaItem::close() {
    // Makes a second close harmless, and an item that never had an event gets no state from
    // closing.
    if (!currentMediaState || currentMediaState->eventType == kTVXMediaEventClose) return;
    stopMonitor();
    updateCurrentMediaState(-1, kTVXMediaEventClose);
    // With a length of 60 and a threshold of 5, closing at 55 or later counts as complete.
    if (currentMediaState->offset >= length - completeCloseOffsetThreshold) currentMediaState->complete = true;
}

// Adjusts a copy, because the hits still need the real milestones. A milestone that did not rise
// with the latest event is reported as 0, so the callback sees it just when it is passed.
TVXMediaState TVXMediaItem::getReportMediaState() const {
    TVXMediaState report = currentMediaState.value_or(TVXMediaState{});
    if (previousMediaState && currentMediaState) {
        bool milestoneRose = currentMediaState->milestone > previousMediaState->milestone;
        bool offsetMilestoneRose = currentMediaState->offsetMilestone > previousMediaState->offsetMilestone;
        if (!milestoneRose) report.milestone = 0;
        if (!offsetMilestoneRose) report.offsetMilestone = 0;
        if (!(milestoneRose && offsetMilestoneRose)) {
            report.segment = previousMediaState->segment;
            report.segmentNum = previousMediaState->segmentNum;
        }
    }
    return report;
}

void TVXMediaItem::startMonitor() {
    // Cleared before the early return, so that a timer still running is accepted again by its next
    // tick.
    canceled = false;
    if (monitor_ && monitor_->isValid()) return;
    std::weak_ptr<TVXMediaItem> weakItem = weak_from_this();
    monitor_ = ns::Timer::scheduledTimer(kMonitorInterval, true, [weakItem](ns::Timer& timer) {
        auto item = weakItem.lock();
        auto media = item ? item->mediaMeasurement.lock() : nullptr;
        // The flag covers a tick already under way when stopMonitor is called from the media
        // queue.
        if (!item || !media || item->canceled) {
            timer.invalidate();
            return;
        }
        // The -1 asks for an estimated offset, as the timer doesn't know the player's position.
        media->monitor(item->name, -1);
    });
}

void TVXMediaItem::stopMonitor() {
    canceled = true;
    if (monitor_) monitor_->invalidate();
}
