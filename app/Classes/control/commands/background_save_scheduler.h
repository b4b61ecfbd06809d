#pragma once
// Saves the open page in the background while the user works, so that a crash, a kill or a power cut
// costs only the last few seconds. A tablet is suspended whenever the user leaves the application and
// saves then; a desktop has no such moment while the user draws.
//
// A save starts when the edits settle, and at the latest a fixed time after the first edit it has not
// saved, however the edits go on: someone who draws with short pauses never lets them settle. The save
// takes a snapshot of the page on the main thread and writes and packs it off the main thread, off the
// task queue too (a queued task keeps the drawing screen's input blocked); the pen keeps drawing
// meanwhile, and a stroke under way is left out of the snapshot. It adds no undo step. A save that has
// to wait (another save, queued work, or an edit other than a stroke still under way) is tried again
// shortly; one that failed is shown, and the next edit schedules the next try.

#include <memory>
#include <vector>

#include "platform/foundation/object.h"
#include "platform/foundation/observer_token.h"

class BackgroundSaveScheduler : public ns::Object {
public:
    static constexpr double kSettleDelay = 3.0;  // seconds after the last edit
    // Seconds after the first edit not yet saved; with the time a save takes, an edit is on disk within
    // ten seconds whatever follows it.
    static constexpr double kLatestDelay = 5.0;
    static constexpr double kRetryDelay = 0.5;  // seconds after a save that had to wait

    // Observes the open page's edits on the model from now on; the returned object keeps observing
    // while it lives.
    static std::shared_ptr<BackgroundSaveScheduler> install();

    // An edit happened: the save is due kSettleDelay seconds from now, and no later than kLatestDelay
    // after the first edit since the last save started.
    void editsChanged();
    // Starts the save of the open page (and of the tool state) now, unless it has to wait.
    void saveNow();

private:
    void retrySoon();
    // saveNow after `delay` seconds, in place of an earlier request under the same key.
    void saveAfter(const char* key, double delay);
    void saveEnded(bool failed);

    std::vector<ns::ObserverToken> observations_;
    // An edit since the last save started has set the latest time for the next one.
    bool latestArmed_ = false;
    std::weak_ptr<class SavePageTask> started_;
};
