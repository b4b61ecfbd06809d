// The job runner of the function-call interface: it prepares the kit's process-wide settings, builds the
// kit job from the record, fills the account's id cache over a long-poll connection before the kit starts,
// and installs the progress relay. Stop and bandwidth requests from other threads find the running job
// under g_jobCS.

#include <mutex>
#include <string>

#include "platform/synckit/file_sys_lib.h"
#include "platform/synckit/job_options.h"
#include "platform/synckit/kit_env.h"
#include "platform/synckit/kit_log.h"
#include "platform/synckit/kit_settings.h"
#include "platform/synckit/sync_job.h"
#include "sync/cg_progress.h"
#include "sync/sl_job.h"
#include "sync/tavex_file_list.h"
#include "sync/tavex_fs.h"

namespace tse {
namespace {

// Takes a job record through checks and setup, then blocks in the kit's worker until the job ends.
// The job and its progress relay are locals of SL_RunJob, and g_pJob and g_cbProgress lend them to
// other threads, so both pointers are cleared under g_jobCS before the locals die. Early failures
// leave through leave(), a finished run through clearJob(true). Most return codes have a fixed
// text, while code 1 stands for whatever g_sLastErrorA holds.
constexpr const char* kCloudDisplayName = "Tavex Cloud";
constexpr int kLogLevel = 3;
constexpr int kStateStarting = 3;

std::recursive_mutex g_jobCS;
// Changed only under g_jobCS, so that a stop request never clears it under a running job.
bool g_bIsRunning = false;
synckit::CSyncJob* g_pJob = nullptr;
CGProgress* g_cbProgress = nullptr;
std::string g_sLastErrorA;
std::string sCacertPath;

// Strings in the record may be null, and building a std::string from a null pointer is undefined,
// so they pass through here.
std::string text(const char* value) { return value ? value : ""; }

// Ends a job's run: nothing refers to it any more and the next job may start.
void clearJob(bool emptyCache) {
    std::lock_guard lock(g_jobCS);
    g_pJob = nullptr;
    g_cbProgress = nullptr;
    // A finished run empties the id cache, so the next job lists the account anew; leave() keeps
    // what the cache holds.
    if (emptyCache) g_TavexFileList.RemoveAll();
    sCacertPath.clear();
    g_bIsRunning = false;
}

// Called inside the return statement, so the shared pointers are cleared before the caller's job
// and relay are destroyed.
SLReturnCode leave(SLReturnCode code) {
    clearJob(false);
    return code;
}

// Fills the account's id cache over a long-poll connection of the cloud side, so that the kit's own
// connections find it ready.
bool populateCloudSide(synckit::CSyncJob& job, int side, CGProgress& progress) {
    TavexFS fs;
    // A copy, so the url and the long-poll flag set here do not reach the job's own connection
    // settings.
    synckit::GsConnectInfo info = job.ConnectInfo(side);
    info.url = job.GetDir(side);
    info.longPoll = true;
    synckit::SibTermErr error;
    if (!fs.ConnectFS(info, &progress, &error)) {
        g_sLastErrorA = error.text;
        return false;
    }
    std::string errorText;
    const bool populated = g_TavexFileList.PopulateAccount(fs, &progress, &error, &errorText);
    {
        // Cleared whether or not the listing succeeded, so that the flag does not outlast the
        // attempt.
        std::lock_guard lock(g_TavexFileList.Lock());
        g_TavexFileList.populationInProgress = false;
    }
    if (!populated) g_sLastErrorA = errorText.empty() ? error.text : errorText;
    return populated;
}

}  // namespace

SLReturnCode SL_RunJob(const SLJob* record) {
    {
        // Test and set share one lock, so of two simultaneous callers one goes on and the other
        // gets 21. From here on each return has to pass through leave() or clearJob(), or later
        // calls would keep getting 21.
        std::lock_guard lock(g_jobCS);
        if (g_bIsRunning) return kSLReturnJobRunning;
        g_bIsRunning = true;
    }
    synckit::g_bSibTraceToStdOut = true;
    synckit::CSyncJobFromList job;
    {
        // Until this point a stop request finds no job and gets 14.
        std::lock_guard lock(g_jobCS);
        g_pJob = &job;
    }

    std::string tempFolder = synckit::GsExpandPath(text(record->tempFolder));
    // A missing folder is replaced by the system's temporary folder, and only if that cannot be
    // found does the job end with 3. The later existence check ends it with 4 if the chosen folder
    // is still not there.
    if (!synckit::GsPathExists(tempFolder) && !synckit::GsGetTempFolderPath(&tempFolder)) return leave(kSLReturnTempFolder);
    synckit::FileSysLib::Init(tempFolder);
    {
        std::lock_guard lock(g_jobCS);
        sCacertPath = text(record->certificateFile);
    }
    synckit::GsInitLocalizationMin();
    std::string osInfo;
    if (!synckit::GsGetOsInfo(&osInfo)) return leave(kSLReturnOsInfo);
    if (!synckit::GsPathExists(tempFolder)) return leave(kSLReturnProfileFolder);
    synckit::g_SynJobGlobalSettings.profileFolder = tempFolder;
    synckit::g_SynJobGlobalSettings.bFirst = true;
    synckit::g_nLogLevel = kLogLevel;
    synckit::g_lf.SetFolder(tempFolder);
    synckit::g_lf.SetLogPrefix(text(record->jobName));
    job.SetName(text(record->jobName));

    const SLConnectoid* sides[2] = {record->left, record->right};
    for (int side = 0; side < 2; ++side) job.SetDir(side, sides[side] ? text(sides[side]->url) : std::string());

    // The direction is a plain int from the caller, so anything outside 0 to 2 is refused before
    // the defaults are chosen by it.
    if (record->direction < SLJobDirectionTwoWay || record->direction > SLJobDirectionRightToLeft) {
        return leave(kSLReturnDirection);
    }
    auto& options = job.Options();
    // Defaults come first, so that the record's values set after them win.
    options.SetDefaults(record->direction);
    options.integerOption = record->integerOption;
    options.downloadLimit = record->downloadLimit;
    options.uploadLimit = record->uploadLimit;
    for (int i = 0; i < 7; ++i) options.flags[std::size_t(i)] = record->optionFlags[i];

    // Stays -1 when neither side is the cloud, and the population is then skipped.
    int cloudSide = -1;
    for (int side = 0; side < 2; ++side) {
        auto fs = synckit::FileSysLib::GetFsInfo(job.GetDir(side));
        if (!fs) return leave(side == 0 ? kSLReturnLeftSchema : kSLReturnRightSchema);
        const SLConnectoid& connectoid = *sides[side];
        auto& connection = job.ConnectInfo(side);
        // The caller's secure flag counts only where the file system offers the choice and is not
        // always secure anyway.
        if (fs->GetBool(synckit::kFsPropSecureOption) && !fs->GetBool(synckit::kFsPropAlwaysSecure)) {
            connection.SetSecure(connectoid.secure);
        }
        // Credentials are copied only for a file system with a login; the cloud side is recognised
        // among these by its display name.
        if (!fs->GetBool(synckit::kFsPropNoLogin)) {
            connection.user = text(connectoid.user);
            connection.SetPwd(text(connectoid.password));
            connection.loginOption = connectoid.loginOption;
            if (fs->GetStr(synckit::kFsPropDisplayName) == kCloudDisplayName) cloudSide = side;
        }
        options.sideOption[std::size_t(side)] = connectoid.sideOption;
    }

    // The relay takes the download limit first, then the upload limit.
    CGProgress progress(record->downloadLimit, record->uploadLimit);
    progress.SetCallbacks(record->callbacks);
    progress.SetJob(&job);
    {
        std::lock_guard lock(g_jobCS);
        g_cbProgress = &progress;
    }
    job.SetProgress(&progress);

    if (record->conflictTag && *record->conflictTag) options.conflictSuffix = record->conflictTag;
    ParseFilters(record->includeFilter, options.includeMask);
    ParseFilters(record->excludeFilter, options.excludeMask);

    if (record->proxyHost && *record->proxyHost) {
        // Proxy settings are process-wide, so they are read, changed and written back; a field the
        // record leaves out keeps its present value.
        auto proxy = synckit::GsGetProxy();
        proxy.mode = synckit::GsProxyMode::Manual;
        proxy.host = record->proxyHost;
        synckit::GsSetProxy(proxy);
    }
    // 0 passes and leaves the port as it is, 1 to 65535 replace it, and the rest ends the job with
    // 8.
    if (record->proxyPort < 0 || record->proxyPort >= 65536) return leave(kSLReturnProxyPort);
    {
        auto proxy = synckit::GsGetProxy();
        if (record->proxyPort != 0) proxy.port = record->proxyPort;
        if (record->proxyUser && *record->proxyUser) proxy.user = record->proxyUser;
        if (record->proxyPassword && *record->proxyPassword) proxy.password = record->proxyPassword;
        synckit::GsSetProxy(proxy);
    }

    // Emptied before the steps that write to it, so that code 1 does not bring up the text of an
    // earlier job.
    g_sLastErrorA.clear();
    progress.cbJobStarted();
    job.AnnounceStateGui(kStateStarting, 0);

    if (cloudSide >= 0 && !populateCloudSide(job, cloudSide, progress)) return leave(kSLReturnLastError);

    synckit::SibTermErr termination;
    std::string errorText;
    const bool ran = synckit::GsRunWorker(job, nullptr, &termination, &errorText);
    g_sLastErrorA = errorText;
    // A run that reports failure without a termination error is a failure all the same.
    const SLReturnCode result = termination.isSet() || !ran ? kSLReturnLastError : kSLReturnOK;
    // The worker's own text is preferred; the termination text fills in only when that is empty.
    if (result != kSLReturnOK && g_sLastErrorA.empty()) g_sLastErrorA = termination.text;

    // The finish callback runs while g_bIsRunning is still set, so calling SL_RunJob from inside
    // it returns 21.
    progress.cbJobFinished();
    clearJob(true);
    return result;
}

SLReturnCode SL_StopJob(int mode) {
    // Held across both requests: clearJob needs the same lock, so job and relay cannot be
    // destroyed meanwhile. The call only asks; the job ends when the worker returns in SL_RunJob.
    std::lock_guard lock(g_jobCS);
    if (!g_pJob) return kSLReturnNoJob;
    if (mode == 1) g_pJob->RequestStop();
    // The relay is asked in every mode, but it may not exist yet early in a run.
    if (g_cbProgress) g_cbProgress->RequestStop();
    return kSLReturnOK;
}

const char* SL_GetReturnCodeText(unsigned code) {
    // Indexed by the code itself, so the order must match the kSLReturn values: 14 gives the text
    // for no running job. Entry 1 is null because that code is answered before the lookup.
    static const char* const texts[] = {
        "Returned OK",
        nullptr,
        "Error Initializing Localization",
        "Error Initializing Temporary Folder, please verify the folder exists and is local",
        "Error Initializing Profile Folder, please verify you have access to the location provided",
        "Error Initializing the File Systems Library",
        "Error determining the operating system information",
        "Invalid Proxy Host Provided",
        "Invalid Proxy Port provided, Port out of range",
        "Proxy requires UserId which was not provided",
        "Proxy requires Password which was not provided",
        "Invalid JobDirection specified",
        "Left Connectoid provided contains an invalid filesystem schema",
        "Right Connectoid provided contains an invalid filesystem schema",
        "There is currently no job running",
        "Job was unable to stop",
        "Invalid Callbacks provided",
        "Job Stopped OK",
        "Job is currently in the Analyzing phase",
        "Job is currently in the Syncing phase",
        "Job Completed Successfully",
        "Job Currently Running",
    };
    // The pointer leads into g_sLastErrorA and holds only until that string next changes, so a
    // caller that keeps the text has to copy it.
    if (code == unsigned(kSLReturnLastError)) return g_sLastErrorA.c_str();
    if (code < std::size(texts)) return texts[code];
    return "Unknown Error Case Provided";
}

void SL_SetBandwidthLimit(int upload, int download) {
    std::lock_guard lock(g_jobCS);
    // The parameters arrive as upload, download and are swapped here, because SetLimits takes
    // download first. Without a running job the call has no effect.
    if (g_cbProgress) g_cbProgress->SetLimits(download, upload);
}

int ParseFilters(const char* filter, synckit::CFileMask& mask) {
    if (!filter) return 0;
    int added = 0;
    for (const auto& piece : synckit::GsSplitLines(filter)) {
        // With an empty mask, the lines *.tmp, *.bak, *.tmp add two entries and return 2. Masks
        // already present are not counted either.
        if (mask.AddTailIfNotFound(piece)) ++added;
    }
    return added;
}

}  // namespace tse
