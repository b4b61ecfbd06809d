#pragma once
// The media tracking service: owns every open media item, applies the application's media calls to them in
// call order on the serial media queue, hands the application's callback each resulting state there, and
// decides which events become media hits ("m_s" for an item's first, "m_i" after) and what they carry.
// Calls return at once from any thread.

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "analytics/tvx_media_item.h"
#include "platform/foundation/value.h"

class TVXMedia : public std::enable_shared_from_this<TVXMedia> {
public:
    static std::shared_ptr<TVXMedia> sharedInstance();

    void openMediaWith(const TVXMediaSettings& settings, TVXMediaItem::Callback callback);
    void close(const std::string& name);
    void play(const std::string& name, double offset);
    void complete(const std::string& name, double offset);
    void stop(const std::string& name, double offset);
    void click(const std::string& name, double offset);
    // Inside the callback, the track replaces the automatic hit of the event being reported.
    void track(const std::string& name, const ns::Dictionary& data);
    // The monitor's tick.
    void monitor(const std::string& name, double offset);

    // Removes "\n", then "\r", then "--**--".
    static std::string cleanName(const std::string& name);

    // Names of the open items (after the queued work).
    std::vector<std::string> openItemNamesForTesting();
    // Waits for the queued work, then closes nothing and forgets every item (their monitors end).
    void removeAllItemsForTesting();

    TVXMedia() = default;

private:
    void onMediaQueue(std::function<void(TVXMedia&)> work);
    std::shared_ptr<TVXMediaItem> item(const std::string& cleanedName);
    void removeItem(const std::string& cleanedName);

    void closeMediaItem(TVXMediaItem& item);
    void notifyDelegateOfMediaState(TVXMediaItem& item);
    void forceMediaItemTrack(TVXMediaItem& item, const ns::Dictionary* data);
    void addGenericMediaContextData(TVXMediaItem& item, ns::Dictionary& data);
    void addSegmentContextData(TVXMediaItem& item, ns::Dictionary& data);
    void trackMediaItem(TVXMediaItem& item, const ns::Dictionary& data, bool first);
    void trackMediaStateIfNecessary(const std::string& cleanedName);
    void queueStateTracking(const std::string& cleanedName);

    std::mutex tableMutex_;
    std::map<std::string, std::shared_ptr<TVXMediaItem>> table_;
};
