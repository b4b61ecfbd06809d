/*
 * Translates the progress calls of one sync job into the callbacks of an SLCallbacks record.
 * cbSyncAfterAnalyze marks the middle of a run: it raises syncPhase_, which moves the percentage
 * into its upper half and opens the item callbacks, silent until then. Stop requests and bandwidth
 * limits can be set from another thread through atomics; cbShouldStop reads the first, and the
 * logging and job-level calls push the second into the job's options.
 */
#include "sync/cg_progress.h"

#include "platform/synckit/sync_tree.h"

namespace tse {
namespace {

// The record holds pointers to function pointers, so a missing slot and a slot with a null
// function both end as nullptr, which is tested before a call. The slot is read once, so later
// changes to it go unnoticed.
template <typename Fn>
Fn entry(Fn* slot) {
    return slot ? *slot : nullptr;
}

SLJobSide sideOf(int action) { return action & synckit::kActOnLeft ? SLJobSideLocal : SLJobSideCloud; }

// The range test needs the enumerators from Create to Move to stay contiguous; an opcode outside
// them becomes Other.
SLItemAction actionOf(int opcode) {
    return opcode >= SLItemActionCreate && opcode <= SLItemActionMove ? SLItemAction(opcode) : SLItemActionOther;
}

}  // namespace

void CGProgress::SetCallbacks(const SLCallbacks* callbacks) {
    if (!callbacks) return;
    jobStarted_ = entry(callbacks->jobStarted);
    jobProgress_ = entry(callbacks->jobProgress);
    jobFinished_ = entry(callbacks->jobFinished);
    itemStarted_ = entry(callbacks->itemStarted);
    itemProgress_ = entry(callbacks->itemProgress);
    itemFinished_ = entry(callbacks->itemFinished);
    listChangedFiles_ = entry(callbacks->listChangedFiles);
}

void CGProgress::copyLimits() {
    if (!job_) return;
    job_->Options().downloadLimit = downloadLimit_;
    job_->Options().uploadLimit = uploadLimit_;
}

bool CGProgress::cbShouldStop(synckit::SibTermErr* error, std::string* text) const {
    if (!stopRequested_) return false;
    if (error) error->set(synckit::kSibErrStopped, "stopped by user");
    if (text) *text = "stopped by user";
    return true;
}

void CGProgress::cbLogWLR(int, const std::string&, int) { copyLimits(); }

void CGProgress::cbLogWG(int, const std::string&) { copyLimits(); }

void CGProgress::cbJobStarted() {
    // Reset here so that a stop, percentage or phase left from an earlier run does not carry over
    // into this one.
    stopRequested_ = false;
    progressMaximum_ = 0;
    syncPhase_ = false;
    if (jobStarted_) jobStarted_();
    copyLimits();
}

void CGProgress::cbProgress(int percent, const std::string& text) {
    if (jobProgress_) {
        // Each phase fills half the scale: 80 while analyzing gives 40, 20 while syncing gives 60.
        // If 10 follows, its 55 is below the maximum and 60 is reported again.
        const int value = percent / 2 + (syncPhase_ ? 50 : 0);
        if (value > 0 && unsigned(value) > progressMaximum_) progressMaximum_ = unsigned(value);
        jobProgress_(int(progressMaximum_), text.c_str());
    }
    copyLimits();
}

bool CGProgress::cbSyncAfterAnalyze(bool) {
    syncPhase_ = true;
    if (job_) job_->AnnounceStateGui(synckit::kJobStateSyncing, 0);
    std::string list;
    int count = 0;
    CreateListOfChanges(&list, &count);
    if (listChangedFiles_) listChangedFiles_(list.c_str(), count);
    copyLimits();
    return true;
}

void CGProgress::CreateListOfChanges(std::string* list, int* count) const {
    list->clear();
    *count = 0;
    if (!job_) return;
    for (const auto& item : job_->GetTreeRead()) {
        if (item.flags & synckit::kItemFlagSkipped) continue;
        const char code = item.PendingAction();
        // The facade keys statuses by the path inside the tree, the same on both sides; the kit's full path
        // would put the side's URL in front.
        if (code != synckit::kActConflict && code != synckit::kActCopyToLeft) continue;
        *list += item.path + "\n";
        ++*count;
    }
}

bool CGProgress::cbItemStart(synckit::CSyncPairAndAction*, int action, int opcode, const std::string& path,
                             synckit::SibTermErr*, std::string*) {
    if (syncPhase_ && itemStarted_) itemStarted_(sideOf(action), actionOf(opcode), path.c_str());
    return true;
}

void CGProgress::cbItemProgress(const std::string& path, std::uint64_t first, std::uint64_t second) {
    if (syncPhase_ && itemProgress_) itemProgress_(second, first, path.c_str());
}

void CGProgress::cbItemFinish(synckit::CSyncPairAndAction*, int action, int opcode, const std::string& path, bool done,
                              const synckit::SibTermErr&, const std::string& message) {
    if (syncPhase_ && itemFinished_) {
        itemFinished_(sideOf(action), actionOf(opcode), path.c_str(), done ? kSLReturnOK : kSLReturnLastError,
                      message.c_str());
    }
}

void CGProgress::cbJobFinished() {
    if (job_) job_->AnnounceStateGui(job_->GetState(), job_->GetResult());
    if (jobFinished_) jobFinished_();
    copyLimits();
}

}  // namespace tse
