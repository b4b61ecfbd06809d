#pragma once
// One open media item: its settings, its chain of playback snapshots (milestones, segments, time played)
// and the monitor that, once a second of the main run loop's clock while the item plays, asks the media
// service to record the estimated playhead. Every operation runs on the media queue; the monitor's ticks
// only queue work there, stop with the item's stop, close or completion, and never reach an item or a
// service that is gone.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analytics/tvx_media_settings.h"
#include "analytics/tvx_media_state.h"

namespace ns {
class Timer;
}

class TVXMedia;

class TVXMediaItem : public std::enable_shared_from_this<TVXMediaItem> {
public:
    using Callback = std::function<void(const TVXMediaState&)>;

    // From settings the service has already cleaned.
    TVXMediaItem(const TVXMediaSettings& settings, std::weak_ptr<TVXMedia> media);
    ~TVXMediaItem();
    TVXMediaItem(const TVXMediaItem&) = delete;
    TVXMediaItem& operator=(const TVXMediaItem&) = delete;

    // A negative offset is estimated from the clock: the seconds since the last event added to its offset.
    void playWithOffset(double offset);
    void monitorWithOffset(double offset);
    void stopWithOffset(double offset);
    void clickWithOffset(double offset);
    void completeWithOffset(double offset);
    void close();
    // The snapshot the application's callback is given.
    TVXMediaState getReportMediaState() const;

    void startMonitor();
    void stopMonitor();

    bool isLive() const { return length == -1; }
    void setMilestonesString(const std::string& text);
    void setOffsetMilestonesString(const std::string& text);

    std::string name;
    double length = 0;
    std::string playerName;
    std::string playerID;
    std::string channel;
    Callback callback;
    std::weak_ptr<TVXMedia> mediaMeasurement;
    std::optional<TVXMediaState> currentMediaState;
    std::optional<TVXMediaState> previousMediaState;
    double openTime = 0;
    std::vector<unsigned> milestones;        // ascending, 0 first when not empty
    std::vector<unsigned> offsetMilestones;  // likewise
    bool segmentByMilestones = false;
    bool segmentByOffsetMilestones = false;
    unsigned trackSecondsThreshold = 0;
    unsigned completeCloseOffsetThreshold = 0;
    bool mediaAd = false;
    std::string parentName;
    std::string parentPod;
    double parentPodPosition = 0;
    std::string CPM;
    unsigned trackCount = 0;
    bool completeTracked = false;
    unsigned lastTrackSegmentNumber = 0;
    std::vector<std::string> firstEventList;
    std::atomic<bool> itemClosed{false};
    std::atomic<bool> trackCalled{false};
    std::atomic<bool> canceled{false};

private:
    void updateCurrentMediaState(double offset, unsigned eventType);

    std::shared_ptr<ns::Timer> monitor_;
};

// The milestone list of a text: 0 first, then each piece's whole number that `keep` accepts, once, ascending;
// nothing for an empty text.
std::vector<unsigned> TVXMediaParseMilestones(const std::string& text, const std::function<bool(long)>& keep);
