#pragma once
// The bridge that runs one job of the function-call interface on a detached thread of its own and turns
// its seven callbacks into the facade's bridge notifications. It also holds a background task from each
// move to the background until the job thread ends or the task expires. One bridge per process.

#include <vector>

#include "platform/foundation/notification_center.h"
#include "sync/sl_job.h"
#include "sync/tse_engine_parts.h"

namespace tse {

// The texts the job thread is given, each a copy of its own; an empty text becomes a null pointer.
struct start_args {
    char* serverUrl = nullptr;  // "tsvf://<host>"
    char* tmpDir = nullptr;
    char* filesUrl = nullptr;  // "file://<folder>"
    char* accessToken = nullptr;
    char* includeFilter = nullptr;  // one mask a line
    char* certFile = nullptr;
    unsigned uploadLimit = 0;
    unsigned downloadLimit = 0;
    char* proxyHost = nullptr;
    int proxyPort = 0;
    char* proxyUser = nullptr;
    char* proxyPassword = nullptr;
    char* conflictTag = nullptr;

    start_args() = default;
    start_args(const start_args&) = delete;
    start_args& operator=(const start_args&) = delete;
    ~start_args();
};

// A UTF-8 copy in a new array, or null for an empty text.
char* unmarshallString(const OptionalString& text);
// The comma-separated masks of the facade's filter, one a line.
std::string TSEFilterLines(const std::string& filter);

class TSEJobThreadBridge : public TSESyncEngineBridge {
public:
    TSEJobThreadBridge();

    void setDebug(bool debug) override;
    bool debug() const { return debug_; }
    void startJob(const TSEJobSettings& settings) override;
    int stop() override;
    std::string getReturnCodeMessage(int code) override;
    void setBandwidthUploadLimit(unsigned limit) override;
    void setBandwidthDownloadLimit(unsigned limit) override;
    unsigned uploadLimit() const { return uploadLimit_; }
    void setUploadLimit(unsigned limit) { uploadLimit_ = limit; }
    unsigned downloadLimit() const { return downloadLimit_; }
    void setDownloadLimit(unsigned limit) { downloadLimit_ = limit; }

    void doBackgroundTask();

private:
    bool debug_ = false;
    unsigned uploadLimit_ = 0;
    unsigned downloadLimit_ = 0;
    ns::ObserverToken backgroundObserver_;
};

// The job thread's entry.
int TSE_start_t(start_args* args);
void TSE_startBackgroundTask();
void TSE_endBackgroundTask();
// A job thread exists.
bool TSEJobThreadRunning();

// The seven callbacks of the function-call interface, as the bridge installs them.
void CB_JobStarted();
void CB_JobProgress(int percent, const char* info);
void CB_JobFinished();
void CB_ItemStarted(SLJobSide side, SLItemAction action, const char* path);
void CB_ItemProgress(std::uint64_t completed, std::uint64_t total, const char* path);
void CB_ItemFinished(SLJobSide side, SLItemAction action, const char* path, SLReturnCode code, const char* message);
void CB_ListChangedFiles(const char* list, int count);

}  // namespace tse
