/*
 * Polls a file system on a background thread and collects the changes in a mutex-guarded queue,
 * which Take swaps for an empty one. An atomic flag, set once by Stop, ends the loop.
 */
#include "platform/synckit/change_watch.h"

#include "platform/synckit/kit_log.h"

namespace synckit {

GsChangeWatch::GsChangeWatch(std::unique_ptr<GsInetFileSys> fs, CbJobProgress* progress)
    : fs_(std::move(fs)), progress_(progress), thread_([this] { run(); }) {}

GsChangeWatch::~GsChangeWatch() { Stop(); }

void GsChangeWatch::run() {
    while (!stopping_) {
        std::vector<CFsItemChange> changes;
        SibTermErr error;
        if (!fs_->GetChangedItems(&changes, &error)) {
            if (!stopping_) g_lf.Log(kLogWarning, "change monitor stopped: " + error.text);
            return;
        }
        if (changes.empty()) continue;
        {
            std::lock_guard lock(mutex_);
            pending_.insert(pending_.end(), changes.begin(), changes.end());
        }
        if (progress_) {
            for (const auto& change : changes) progress_->cbItemChangeFromMonitor(change.path);
        }
    }
}

std::vector<CFsItemChange> GsChangeWatch::Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(pending_, {});
}

void GsChangeWatch::Stop() {
    // The first call alone shuts down; a later one, such as the destructor's after an explicit
    // Stop, returns here.
    if (stopping_.exchange(true)) return;
    SibTermErr error;
    fs_->StopMonitoring(&error);
    // Joining before Disconnect keeps run() from polling a connection that is being closed.
    if (thread_.joinable()) thread_.join();
    fs_->Disconnect();
}

}  // namespace synckit
