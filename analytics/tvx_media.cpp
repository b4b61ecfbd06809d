/*
 * Turns the application's media calls into state changes on named items and into the hits that
 * follow from them. A playback call cleans the name, queues a block, looks the item up, lets it
 * build its next state, hands that to the application's callback and then decides about a hit. A
 * track call made inside the callback raises the item's trackCalled flag, which suppresses the
 * automatic hit. Hits are built by comparing an item's previous and current state, so the state
 * has to be updated first. The name table has its own mutex because track also looks items up on
 * the caller's thread.
 */
#include "analytics/tvx_media.h"

#include <cmath>

#include "analytics/tvx_log.h"
#include "analytics/tvx_runtime.h"
#include "analytics/tvx_tracking.h"
#include "platform/foundation/format.h"

namespace {

std::string removingAll(std::string text, const std::string& what) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at)) text.erase(at, what.size());
    return text;
}

// The key of a media hit: its advertisement form for an advertisement.
std::string mediaKey(const TVXMediaItem& item, const char* key) {
    return std::string(item.mediaAd ? "a.media.ad." : "a.media.") + key;
}

}  // namespace

// Shared ownership is required, not just convenient: onMediaQueue reaches the service through
// weak_from_this, and an instance that no shared_ptr owns would have its queued work dropped.
std::shared_ptr<TVXMedia> TVXMedia::sharedInstance() {
    static const auto instance = std::make_shared<TVXMedia>();
    return instance;
}

std::string TVXMedia::cleanName(const std::string& name) {
    // The line breaks go first, so a separator split by one is caught as well: "a--*\n*--b"
    // becomes "a--**--b" and then "ab".
    return removingAll(removingAll(removingAll(name, "\n"), "\r"), "--**--");
}

// Queued work holds the service weakly, so pending blocks don't keep it alive, and a block that
// runs after the service is gone does nothing. While a block runs, the locked pointer keeps the
// service in place.
void TVXMedia::onMediaQueue(std::function<void(TVXMedia&)> work) {
    std::weak_ptr<TVXMedia> weakSelf = weak_from_this();
    TVXGetProcessingQueueMedia()->addOperationWithBlock([weakSelf, work = std::move(work)] {
        if (auto self = weakSelf.lock()) work(*self);
    });
}

// The returned pointer shares ownership, so a caller can go on using the item after it has left
// the table. The lock covers the lookup, not the item's fields. The name must already be cleaned,
// as the table's keys are.
std::shared_ptr<TVXMediaItem> TVXMedia::item(const std::string& cleanedName) {
    std::lock_guard lock(tableMutex_);
    auto found = table_.find(cleanedName);
    return found == table_.end() ? nullptr : found->second;
}

void TVXMedia::removeItem(const std::string& cleanedName) {
    // Declared outside the locked block so that the item is stopped, and possibly destroyed, after
    // the mutex has been released. An unknown name is simply ignored, which lets callers remove an
    // item that a tracking step has already removed.
    std::shared_ptr<TVXMediaItem> removed;
    {
        std::lock_guard lock(tableMutex_);
        auto found = table_.find(cleanedName);
        if (found == table_.end()) return;
        removed = std::move(found->second);
        table_.erase(found);
    }
    // A removed item's monitor ends with it.
    removed->stopMonitor();
}

// The callback runs synchronously on the media queue. When it returns, a track call it made has
// already set trackCalled, which is why the event methods test the flag right after this.
void TVXMedia::notifyDelegateOfMediaState(TVXMediaItem& item) {
    if (item.callback) item.callback(item.getReportMediaState());
}

void TVXMedia::addGenericMediaContextData(TVXMediaItem& item, ns::Dictionary& data) {
    data["a.contentType"] = item.mediaAd ? "videoAd" : "video";
    if (!item.channel.empty()) data["a.media.channel"] = item.channel;
    data[mediaKey(item, "name")] = item.name;
    data[mediaKey(item, "playerName")] = item.playerName;
    // A live item has no length to report. Otherwise the fraction is cut off, so a length of 30.9
    // is sent as "30".
    if (!item.isLive()) data[mediaKey(item, "length")] = ns::format("%d", static_cast<int>(item.length));
    // An advertisement's own name sits under the advertisement key, which leaves "a.media.name"
    // free for the content it belongs to.
    if (item.mediaAd && !item.parentName.empty()) {
        data["a.media.name"] = item.parentName;
        if (!item.parentPod.empty()) data["a.media.ad.pod"] = item.parentPod;
        if (item.parentPodPosition > 0)
            data["a.media.ad.podPosition"] = ns::format("%d", static_cast<int>(item.parentPodPosition));
    }
}

// Adds the segment the hit is about and notes the current segment number on the item. If the
// segment changed with the latest event, the one just left is reported, since the time played was
// spent there. With milestones 0, 25 and 50, going from 20 to 30 percent after a hit in segment 1
// gives segmentView "true", segmentNum "1" and segment "M:0-25", and leaves lastTrackSegmentNumber
// at 2.
void TVXMedia::addSegmentContextData(TVXMediaItem& item, ns::Dictionary& data) {
    if (!item.segmentByMilestones && !item.segmentByOffsetMilestones) return;
    if (!item.currentMediaState) return;
    const TVXMediaState* reported = &*item.currentMediaState;
    if (item.previousMediaState) {
        if (item.currentMediaState->segmentNum != item.lastTrackSegmentNumber || item.currentMediaState->complete)
            data[mediaKey(item, "segmentView")] = "true";
        if (item.previousMediaState->segmentNum != item.currentMediaState->segmentNum) reported = &*item.previousMediaState;
    }
    if (reported->segmentNum != 0) data[mediaKey(item, "segmentNum")] = ns::format("%lu", reported->segmentNum);
    if (!reported->segment.empty()) data[mediaKey(item, "segment")] = reported->segment;
    item.lastTrackSegmentNumber = item.currentMediaState->segmentNum;
}

// Works on a copy of the data, and the two "&&" keys are written last so that nothing in the data
// can replace them.
void TVXMedia::trackMediaItem(TVXMediaItem& item, const ns::Dictionary& data, bool first) {
    ns::Dictionary hit = data;
    hit[ns::format("&&%@", "pev3")] = item.mediaAd ? "videoAd" : "video";
    hit[ns::format("&&%@", "pe")] = first ? "m_s" : "m_i";
    if (first && !item.CPM.empty()) hit["a.media.ad.CPM"] = item.CPM;
    TVXAnalyticsTrackInternal("Media", hit, TVXGetTimeSince1970(), false);
    // The next hit must carry just the time played since this one, so the counter restarts here.
    // Callers have to read it into their data beforehand.
    if (item.currentMediaState) item.currentMediaState->timePlayedSinceTrack = 0;
    ++item.trackCount;
}

// Sends a hit without asking whether one is due. The caller's data goes in first, so the media
// keys set afterwards win over equal names. An item without a previous state gets the opening
// "view" hit and none of the comparisons below.
void TVXMedia::forceMediaItemTrack(TVXMediaItem& item, const ns::Dictionary* callerData) {
    ns::Dictionary data = callerData ? *callerData : ns::Dictionary{};
    addGenericMediaContextData(item, data);
    addSegmentContextData(item, data);
    if (!item.previousMediaState) {
        data[mediaKey(item, "view")] = "true";
        trackMediaItem(item, data, true);
        return;
    }
    // Safe to dereference, because a previous state is always a copy of an earlier current one and
    // the update then sets a new current one.
    const TVXMediaState& current = *item.currentMediaState;
    const TVXMediaState& previous = *item.previousMediaState;
    if (current.complete) {
        // The flag lives on the item, not on its state, so "complete" is sent once however many
        // later states are complete too.
        if (!item.completeTracked) {
            data[mediaKey(item, "complete")] = "true";
            item.completeTracked = true;
        }
        // This may drop the table's reference while the item is still in use here, so callers must
        // hold their own shared pointer for the whole call.
        if (current.percent == 100) removeItem(item.name);
    }
    if (current.clicked) data[mediaKey(item, "clicked")] = "true";
    if (current.offsetMilestone > previous.offsetMilestone)
        data[mediaKey(item, "offsetMilestone")] = ns::format("%lu", current.offsetMilestone);
    if (current.milestone > previous.milestone) data[mediaKey(item, "milestone")] = ns::format("%lu", current.milestone);
    if (current.timePlayedSinceTrack > 0)
        data[mediaKey(item, "timePlayed")] = ns::format("%d", static_cast<int>(current.timePlayedSinceTrack));
    trackMediaItem(item, data, false);
}

// Sends a hit if the item has newly completed, passed a milestone, or played for
// trackSecondsThreshold seconds since the last hit. With a threshold of 10, a state at 9 seconds
// sends nothing and one at 10 goes through forceMediaItemTrack, which sets the count back to 0.
void TVXMedia::trackMediaStateIfNecessary(const std::string& cleanedName) {
    auto found = item(cleanedName);
    if (!found || !found->currentMediaState) return;
    TVXMediaItem& media = *found;
    ns::Dictionary data;
    addGenericMediaContextData(media, data);
    addSegmentContextData(media, data);
    const TVXMediaState& current = *media.currentMediaState;
    bool needed = false;
    if (current.complete) {
        if (!media.completeTracked) {
            data[mediaKey(media, "complete")] = "true";
            media.completeTracked = true;
            needed = true;
        }
        if (current.percent == 100) removeItem(cleanedName);
    }
    if (media.previousMediaState) {
        const TVXMediaState& previous = *media.previousMediaState;
        if (current.offsetMilestone > previous.offsetMilestone) {
            data[mediaKey(media, "offsetMilestone")] = ns::format("%lu", current.offsetMilestone);
            needed = true;
        }
        if (current.milestone > previous.milestone) {
            data[mediaKey(media, "milestone")] = ns::format("%lu", current.milestone);
            needed = true;
        }
    }
    if (needed) {
        data[mediaKey(media, "timePlayed")] = ns::format("%d", static_cast<int>(current.timePlayedSinceTrack));
        trackMediaItem(media, data, false);
    } else if (media.trackSecondsThreshold > 0 && current.timePlayedSinceTrack >= media.trackSecondsThreshold) {
        forceMediaItemTrack(media, nullptr);
    }
}

// The check runs as a separate block behind work already queued and finds the item by name again,
// so it judges the state of that moment and does nothing if the item has gone.
void TVXMedia::queueStateTracking(const std::string& cleanedName) {
    onMediaQueue([cleanedName](TVXMedia& self) { self.trackMediaStateIfNecessary(cleanedName); });
}

// Ends an item that a new one is about to replace. It doesn't take the item out of the table, so
// openMediaWith does that next.
void TVXMedia::closeMediaItem(TVXMediaItem& item) {
    item.close();
    unsigned count = item.trackCount;
    notifyDelegateOfMediaState(item);
    if (item.currentMediaState && (item.currentMediaState->timePlayedSinceTrack > 0 || item.currentMediaState->complete) &&
        item.trackCount == count)
        forceMediaItemTrack(item, nullptr);
}

void TVXMedia::openMediaWith(const TVXMediaSettings& given, TVXMediaItem::Callback callback) {
    onMediaQueue([given, callback = std::move(callback)](TVXMedia& self) {
        if (given.name.empty()) {
            TVXLogWarningFormat("Analytics - TVXMediaSettings is required with a valid name. Media item not opened");
            return;
        }
        if (given.isMediaAd && given.parentName.empty()) {
            TVXLogWarningFormat(
                "Analytics - Media ad requires parent name, please specify a parent name. Media item not opened");
            return;
        }
        TVXMediaSettings settings = given;
        settings.name = cleanName(settings.name);
        // Written as a negation so that NaN is caught along with zero and negative lengths; -1 is
        // the value isLive tests for.
        if (!(settings.length > 0)) settings.length = -1;
        settings.playerName = cleanName(settings.playerName);
        if (settings.playerName.empty()) settings.playerName = "Not_Specified";

        // Reopening a name first closes the item that holds it, so its last hit goes out before
        // the new item takes its place.
        if (auto open = self.item(settings.name)) {
            self.closeMediaItem(*open);
            self.removeItem(settings.name);
        }
        if (!settings.playerID.empty()) {
            std::shared_ptr<TVXMediaItem> samePlayer;
            {
                // The lock ends with the search, because closing runs the application's callback
                // and removeItem takes this same mutex, which is not recursive.
                std::lock_guard lock(self.tableMutex_);
                for (const auto& [name, open] : self.table_) {
                    if (open->playerID == settings.playerID) {
                        samePlayer = open;
                        break;
                    }
                }
            }
            if (samePlayer) {
                self.closeMediaItem(*samePlayer);
                self.removeItem(samePlayer->name);
            }
        }
        // The item gets a weak pointer back to the service, since the table already owns the item
        // and a strong one would form a cycle.
        auto created = std::make_shared<TVXMediaItem>(settings, self.weak_from_this());
        created->callback = callback;
        std::lock_guard lock(self.tableMutex_);
        self.table_[settings.name] = created;
    });
}

// A NaN offset or an item already playing leaves everything as it is. After the callback, and
// unless it tracked, the first play sends the "view" hit, a play in a segment other than the last
// tracked one sends a hit at once if time has been played, and any other play leaves the decision
// to the queued check.
void TVXMedia::play(const std::string& name, double offset) {
    onMediaQueue([cleaned = cleanName(name), offset](TVXMedia& self) {
        auto found = self.item(cleaned);
        if (!found || std::isnan(offset)) return;
        TVXMediaItem& media = *found;
        if (media.currentMediaState && TVXMediaStateIsPlaying(*media.currentMediaState)) return;
        media.trackCalled = false;
        media.playWithOffset(offset);
        self.notifyDelegateOfMediaState(media);
        if (!media.trackCalled) {
            if (!media.previousMediaState) {
                ns::Dictionary data;
                self.addGenericMediaContextData(media, data);
                self.addSegmentContextData(media, data);
                data[mediaKey(media, "view")] = "true";
                self.trackMediaItem(media, data, true);
            } else if (media.currentMediaState->segmentNum != media.lastTrackSegmentNumber &&
                       media.currentMediaState->timePlayed > 0) {
                self.forceMediaItemTrack(media, nullptr);
                return;
            } else {
                self.queueStateTracking(cleaned);
            }
        }
        if (media.currentMediaState->percent >= 100) self.removeItem(cleaned);
        media.trackCalled = false;
    });
}

void TVXMedia::stop(const std::string& name, double offset) {
    onMediaQueue([cleaned = cleanName(name), offset](TVXMedia& self) {
        auto found = self.item(cleaned);
        if (!found || std::isnan(offset)) return;
        found->trackCalled = false;
        found->stopWithOffset(offset);
        self.notifyDelegateOfMediaState(*found);
        // Without a previous state there is nothing to compare, so no check is queued.
        if (found->previousMediaState && !found->trackCalled) self.queueStateTracking(cleaned);
    });
}

void TVXMedia::monitor(const std::string& name, double offset) {
    onMediaQueue([cleaned = cleanName(name), offset](TVXMedia& self) {
        auto found = self.item(cleaned);
        if (!found) return;
        // A tick may have been queued before a stop took effect, so playing is tested again here.
        // A pending track also skips the tick, so that the state it is meant to describe isn't
        // replaced first.
        if (found->currentMediaState && TVXMediaStateIsPlaying(*found->currentMediaState) && !found->trackCalled) {
            found->monitorWithOffset(offset);
            self.notifyDelegateOfMediaState(*found);
            if (found->currentMediaState && !found->trackCalled) self.queueStateTracking(cleaned);
        }
        found->trackCalled = false;
    });
}

void TVXMedia::click(const std::string& name, double offset) {
    onMediaQueue([cleaned = cleanName(name), offset](TVXMedia& self) {
        auto found = self.item(cleaned);
        if (!found || std::isnan(offset)) return;
        found->trackCalled = false;
        found->clickWithOffset(offset);
        self.notifyDelegateOfMediaState(*found);
        // Sent directly, because trackMediaStateIfNecessary looks for completion, milestones and
        // seconds and would not notice a click.
        if (found->previousMediaState && !found->trackCalled) self.forceMediaItemTrack(*found, nullptr);
    });
}

void TVXMedia::complete(const std::string& name, double offset) {
    onMediaQueue([cleaned = cleanName(name), offset](TVXMedia& self) {
        auto found = self.item(cleaned);
        if (!found || std::isnan(offset)) return;
        found->trackCalled = false;
        found->completeWithOffset(offset);
        self.notifyDelegateOfMediaState(*found);
        if (found->previousMediaState && !found->trackCalled) self.forceMediaItemTrack(*found, nullptr);
    });
}

void TVXMedia::close(const std::string& name) {
    onMediaQueue([cleaned = cleanName(name)](TVXMedia& self) {
        auto found = self.item(cleaned);
        if (!found) return;
        found->trackCalled = false;
        found->close();
        self.notifyDelegateOfMediaState(*found);
        if (found->trackCalled) {
            // The callback's own track is still waiting in the queue and needs the item, so
            // removal is left to that block.
            found->itemClosed = true;
        } else {
            self.forceMediaItemTrack(*found, nullptr);
            self.removeItem(cleaned);
        }
    });
}

void TVXMedia::track(const std::string& name, const ns::Dictionary& data) {
    std::string cleaned = cleanName(name);
    // Set on the calling thread before anything is queued. Inside a callback the event method is
    // still running and must see the flag as soon as the callback returns; setting it in the block
    // would be too late.
    if (auto found = item(cleaned)) found->trackCalled = true;
    onMediaQueue([cleaned, data](TVXMedia& self) {
        auto found = self.item(cleaned);
        if (!found) return;
        if (found->currentMediaState) self.forceMediaItemTrack(*found, &data);
        if (found->itemClosed) self.removeItem(cleaned);
        found->trackCalled = false;
    });
}

std::vector<std::string> TVXMedia::openItemNamesForTesting() {
    // Waiting comes before locking, because the queued blocks take the same mutex and could never
    // finish while it was held here.
    TVXGetProcessingQueueMedia()->waitUntilAllOperationsAreFinished();
    std::lock_guard lock(tableMutex_);
    std::vector<std::string> names;
    for (const auto& [name, item] : table_) names.push_back(name);
    return names;
}

void TVXMedia::removeAllItemsForTesting() {
    TVXGetProcessingQueueMedia()->waitUntilAllOperationsAreFinished();
    std::map<std::string, std::shared_ptr<TVXMediaItem>> removed;
    {
        std::lock_guard lock(tableMutex_);
        // The table is emptied under the lock, and the monitors are stopped after it has been
        // released.
        removed.swap(table_);
    }
    for (auto& [name, item] : removed) item->stopMonitor();
}
