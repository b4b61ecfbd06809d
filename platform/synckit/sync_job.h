#pragma once
// A synchronisation job between two sides named by URL (0 the left, 1 the right): its options, its progress
// object, its analysed tree, and the stop request another thread may set. GsRunWorker runs it on the calling
// thread: analysis of both trees against the last-sync record, then the actions, then the record again.

#include <array>
#include <atomic>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "platform/synckit/connect_info.h"
#include "platform/synckit/job_options.h"
#include "platform/synckit/job_progress.h"
#include "platform/synckit/sib_term_err.h"
#include "platform/synckit/sync_tree.h"

namespace synckit {

// Job states as announced to the watcher.
inline constexpr int kJobStateIdle = 0;
inline constexpr int kJobStateStarting = 3;
inline constexpr int kJobStateAnalyzing = 4;
inline constexpr int kJobStateSyncing = 5;
inline constexpr int kJobStateDone = 6;

class CSyncJob {
public:
    virtual ~CSyncJob() = default;

    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& GetName() const { return name_; }

    void SetDir(int side, std::string url) { dirs_.at(side) = std::move(url); }
    const std::string& GetDir(int side) const { return dirs_.at(side); }
    // The login and connection flags of a side; its URL is the one given to SetDir.
    GsConnectInfo& ConnectInfo(int side) { return connect_.at(side); }

    CJobOptions& Options() { return options_; }
    const CJobOptions& Options() const { return options_; }

    void SetProgress(CbJobProgress* progress) { progress_ = progress; }
    CbJobProgress* GetProgress() const { return progress_; }

    void AnnounceStateGui(int state, int result) {
        state_ = state;
        result_ = result;
    }
    int GetState() const { return state_; }
    int GetResult() const { return result_; }

    // The analysed tree in pre-order; valid from cbSyncAfterAnalyze on.
    const std::vector<CSyncPairAndAction>& GetTreeRead() const { return tree_; }
    std::vector<CSyncPairAndAction>& TreeForRun() { return tree_; }
    // The side's URL followed by the item's path.
    std::string GetFullFsPath(const CSyncPairAndAction& item, int side) const { return GetDir(side) + item.path; }

    // Any thread: the job ends between items or inside a transfer, with code 10.
    void RequestStop() { stopRequested_ = true; }
    bool IsStopRequested() const { return stopRequested_; }

    // The date put into conflict-copy names; the system's local date unless a test fixes it.
    void SetNowForTesting(std::function<std::time_t()> now) { now_ = std::move(now); }
    std::time_t Now() const { return now_ ? now_() : std::time(nullptr); }

private:
    std::string name_;
    std::array<std::string, 2> dirs_;
    std::array<GsConnectInfo, 2> connect_;
    CJobOptions options_;
    CbJobProgress* progress_ = nullptr;
    std::atomic<int> state_{kJobStateIdle};
    std::atomic<int> result_{0};
    std::vector<CSyncPairAndAction> tree_;
    std::atomic<bool> stopRequested_{false};
    std::function<std::time_t()> now_;
};

// A job whose items come from listing both sides.
class CSyncJobFromList : public CSyncJob {};

// Runs the whole job. False with the termination error set when it was stopped (10), lost its connection (4),
// could not reach a side, or left items undone; `errorText` then holds the first reason.
bool GsRunWorker(CSyncJob& job, const void* filter, SibTermErr* error, std::string* errorText);

// The full path of an item on a side, for lists and logs.
inline std::string GsGetFullFsPath(const CSyncJob& job, const CSyncPairAndAction& item, int side) {
    return job.GetFullFsPath(item, side);
}

// A conflict copy's name for `name`: the suffix with its date fields filled goes before the extension, and
// a number after it when `taken` says the name is in use.
std::string GsConflictName(const std::string& name, const std::string& suffix, std::time_t now,
                           const std::function<bool(const std::string&)>& taken);

}  // namespace synckit
