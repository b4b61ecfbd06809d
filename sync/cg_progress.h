#pragma once
// The kit progress object of a job run through the function-call interface: it turns the kit's progress
// calls into the job record's callbacks, keeps the reported percentage from falling, and hands the
// bandwidth limits set from another thread to the kit job at each call.

#include <atomic>
#include <string>

#include "platform/synckit/job_progress.h"
#include "platform/synckit/sync_job.h"
#include "sync/sl_job.h"

namespace tse {

class CGProgress : public synckit::CbJobProgress {
public:
    CGProgress(int downloadLimit, int uploadLimit) : downloadLimit_(downloadLimit), uploadLimit_(uploadLimit) {}

    void SetCallbacks(const SLCallbacks* callbacks);
    void SetJob(synckit::CSyncJob* job) { job_ = job; }

    // From other threads.
    void RequestStop() { stopRequested_ = true; }
    void SetLimits(int download, int upload) {
        downloadLimit_ = download;
        uploadLimit_ = upload;
    }

    bool cbShouldStop(synckit::SibTermErr* error, std::string* text) const override;
    void cbLogWLR(int level, const std::string& text, int) override;
    void cbLogWG(int level, const std::string& text) override;
    void cbProgress(int percent, const std::string& text) override;
    bool cbSyncAfterAnalyze(bool) override;
    bool cbItemStart(synckit::CSyncPairAndAction* item, int action, int opcode, const std::string& path,
                     synckit::SibTermErr* error, std::string* errorText) override;
    void cbItemProgress(const std::string& path, std::uint64_t first, std::uint64_t second) override;
    void cbItemFinish(synckit::CSyncPairAndAction* item, int action, int opcode, const std::string& path, bool done,
                      const synckit::SibTermErr& error, const std::string& message) override;
    void cbProgressMsg(int, int, std::int64_t, double) override {}
    void cbItemChangeFromMonitor(const std::string&) override {}
    bool cbItemShouldCancel() override { return false; }

    void cbJobStarted();
    void cbJobFinished();
    // Paths in conflict ('!') and those coming to the device ('A'), each followed by a newline.
    void CreateListOfChanges(std::string* list, int* count) const;

private:
    void copyLimits();

    SLJobStartedFn jobStarted_ = nullptr;
    SLJobProgressFn jobProgress_ = nullptr;
    SLJobFinishedFn jobFinished_ = nullptr;
    SLItemStartedFn itemStarted_ = nullptr;
    SLItemProgressFn itemProgress_ = nullptr;
    SLItemFinishedFn itemFinished_ = nullptr;
    SLListChangedFilesFn listChangedFiles_ = nullptr;
    synckit::CSyncJob* job_ = nullptr;
    std::atomic<bool> stopRequested_{false};
    bool syncPhase_ = false;
    unsigned progressMaximum_ = 0;
    std::atomic<int> downloadLimit_;
    std::atomic<int> uploadLimit_;
};

}  // namespace tse
