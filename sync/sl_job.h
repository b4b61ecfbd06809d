#pragma once
// The function-call interface that runs one two-sided job of the sync kit between a local folder and the
// cloud account, from a plain job record, and reports its progress through seven plain callbacks. The
// engine bridge is its only caller. One job at a time; SL_RunJob runs it on the calling thread.

#include <cstdint>

namespace synckit {
class CFileMask;
}

namespace tse {

enum SLJobDirection : int { SLJobDirectionTwoWay = 0, SLJobDirectionLeftToRight = 1, SLJobDirectionRightToLeft = 2 };
enum SLJobSide : int { SLJobSideLocal = 0, SLJobSideCloud = 1 };
enum SLItemAction : int {
    SLItemActionOther = 0,
    SLItemActionCreate = 1,
    SLItemActionUpdate = 2,
    SLItemActionDelete = 3,
    SLItemActionConflictCopy = 4,
    SLItemActionMove = 5,
};

using SLReturnCode = int;
inline constexpr SLReturnCode kSLReturnOK = 0;
inline constexpr SLReturnCode kSLReturnLastError = 1;
inline constexpr SLReturnCode kSLReturnTempFolder = 3;
inline constexpr SLReturnCode kSLReturnProfileFolder = 4;
inline constexpr SLReturnCode kSLReturnOsInfo = 6;
inline constexpr SLReturnCode kSLReturnProxyPort = 8;
inline constexpr SLReturnCode kSLReturnDirection = 11;
inline constexpr SLReturnCode kSLReturnLeftSchema = 12;
inline constexpr SLReturnCode kSLReturnRightSchema = 13;
inline constexpr SLReturnCode kSLReturnNoJob = 14;
inline constexpr SLReturnCode kSLReturnJobRunning = 21;

using SLJobStartedFn = void (*)();
using SLJobProgressFn = void (*)(int percent, const char* info);
using SLJobFinishedFn = void (*)();
using SLItemStartedFn = void (*)(SLJobSide side, SLItemAction action, const char* path);
using SLItemProgressFn = void (*)(std::uint64_t completed, std::uint64_t total, const char* path);
using SLItemFinishedFn = void (*)(SLJobSide side, SLItemAction action, const char* path, SLReturnCode code,
                                  const char* message);
using SLListChangedFilesFn = void (*)(const char* list, int count);

// Each entry is the address of a variable holding the callback; a null entry (or a null callback) is not
// called.
struct SLCallbacks {
    SLJobStartedFn* jobStarted = nullptr;
    SLJobProgressFn* jobProgress = nullptr;
    SLJobFinishedFn* jobFinished = nullptr;
    SLItemStartedFn* itemStarted = nullptr;
    SLItemProgressFn* itemProgress = nullptr;
    SLItemFinishedFn* itemFinished = nullptr;
    SLListChangedFilesFn* listChangedFiles = nullptr;
};

struct SLConnectoid {
    const char* url = nullptr;  // "file://<folder>" or "tsvf://<host>"
    const char* user = nullptr;  // the cloud side's access token
    const char* password = nullptr;
    bool secure = false;
    bool loginOption = false;
    bool sideOption = false;
};

struct SLJob {
    int direction = SLJobDirectionTwoWay;
    SLConnectoid* left = nullptr;
    SLConnectoid* right = nullptr;
    SLCallbacks* callbacks = nullptr;
    const char* jobName = nullptr;
    const char* tempFolder = nullptr;
    const char* proxyHost = nullptr;
    const char* proxyUser = nullptr;
    const char* proxyPassword = nullptr;
    const char* includeFilter = nullptr;
    const char* excludeFilter = nullptr;
    const char* certificateFile = nullptr;
    const char* conflictTag = nullptr;
    bool optionFlags[7] = {};
    int proxyPort = 0;
    int integerOption = 0;
    int downloadLimit = 0;
    int uploadLimit = 0;
};

SLReturnCode SL_RunJob(const SLJob* job);
// Mode 1 also asks the kit job itself to stop. 0 when a job was asked, 14 when none runs.
SLReturnCode SL_StopJob(int mode);
// The text of a code; for 1 the last error text of the current or last job.
const char* SL_GetReturnCodeText(unsigned code);
void SL_SetBandwidthLimit(int upload, int download);
// One mask per line, equal lines once; how many were added.
int ParseFilters(const char* text, synckit::CFileMask& mask);

}  // namespace tse
