/*
 * Runs one sync job at a time on a detached thread and reports it through the default notification
 * center. startJob copies the settings into a start_args, claims gsStarted and hands the copies to
 * TSE_start_t, which builds the job, blocks in SL_RunJob and then posts the finish or the error.
 * While the job runs, the callbacks that carry data become events. gsStarted decides whether a new
 * job or a background task may begin, so the job thread clears it before it posts the outcome and
 * before it ends the background task.
 */
#include "sync/tse_sync_engine_bridge.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/foundation/exception.h"
#include "platform/foundation/regular_expression.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/system_log.h"
#include "platform/uikit/application.h"
#include "sync/tse_constants.h"
#include "sync/tse_sync_engine_error.h"
#include "sync/tse_sync_engine_events.h"
#include "sync/tse_sync_file_events.h"

namespace tse {
namespace {

constexpr const char* kJobName = "TavexSyncEngineBridge";
// What the parameter lines show in place of a secret.
constexpr const char* kSecretMask = "********";

// Debug output stays off until someone asks for it.
std::atomic<bool> gDebugEnabled{false};
// Set by the start with a compare-and-set, so two callers never make two job threads.
std::atomic<bool> gsStarted{false};

// Guards gBackgroundTask, which is set when the application goes to the background and reset by
// the job thread or the expiration handler.
std::mutex& backgroundTaskLock() {
    static std::mutex lock;
    return lock;
}
ui::BackgroundTaskIdentifier gBackgroundTask = ui::BackgroundTaskInvalid;

// The arguments are evaluated before the flag is tested, so their texts are built even while debug
// output is off.
template <typename... Args>
void logDebug(const std::string& format, const Args&... args) {
    if (gDebugEnabled) ns::NSLog(format, args...);
}

std::string shown(const char* text) { return text ? text : "(null)"; }
// Tells a missing secret from a present one without showing its length, since the mask has a fixed
// width.
std::string masked(const char* text) { return text ? kSecretMask : "(null)"; }

void postBridgeEvent(const char* name, ns::ObjectPtr object = nullptr) {
    ns::NotificationCenter::defaultCenter()->post(name, std::move(object));
}

// SLCallbacks takes the address of a function pointer, not the function itself, so these variables
// sit at namespace scope and stay valid for the whole run.
SLJobStartedFn gJobStarted = CB_JobStarted;
SLJobProgressFn gJobProgress = CB_JobProgress;
SLJobFinishedFn gJobFinished = CB_JobFinished;
SLItemStartedFn gItemStarted = CB_ItemStarted;
SLItemProgressFn gItemProgress = CB_ItemProgress;
SLItemFinishedFn gItemFinished = CB_ItemFinished;
SLListChangedFilesFn gListChangedFiles = CB_ListChangedFiles;

}  // namespace

start_args::~start_args() {
    // Each char pointer of the struct has to be in this list, or its copy leaks; delete[] on a
    // null one does nothing.
    for (char* text : {serverUrl, tmpDir, filesUrl, accessToken, includeFilter, certFile, proxyHost, proxyUser,
                       proxyPassword, conflictTag}) {
        delete[] text;
    }
}

// The caller owns the array and must free it with delete[], as ~start_args does. An unset text and
// an empty one both give null, so the job cannot tell them apart.
char* unmarshallString(const OptionalString& text) {
    if (!text || text->empty()) return nullptr;
    char* copy = new char[text->size() + 1];
    std::memcpy(copy, text->c_str(), text->size() + 1);
    return copy;
}

std::string TSEFilterLines(const std::string& filter) {
    // The spaces after a comma go with it, while those before it stay: "*.tmp, *.bak" becomes
    // *.tmp and *.bak on two lines.
    static const ns::RegularExpression separator(",\\s*");
    return separator.replacingMatches(filter, "\n");
}

// True from the moment startJob wins the exchange, just before the thread is made, and false once
// SL_RunJob has returned, although the thread may still be posting its last event.
bool TSEJobThreadRunning() { return gsStarted; }

// --- the bridge ---

TSEJobThreadBridge::TSEJobThreadBridge() {
    // The handler captures no bridge; the free function it calls decides for itself whether a
    // running job calls for a task.
    backgroundObserver_ = ns::NotificationCenter::defaultCenter()->addObserver(
        ui::ApplicationDidEnterBackgroundNotification, nullptr, [](const ns::Notification&) { TSE_startBackgroundTask(); });
}

void TSEJobThreadBridge::doBackgroundTask() { TSE_startBackgroundTask(); }

void TSEJobThreadBridge::setDebug(bool debug) {
    debug_ = debug;
    // The free functions have no bridge to ask, so they read this atomic copy, also from the job
    // thread.
    gDebugEnabled = debug;
}

void TSEJobThreadBridge::startJob(const TSEJobSettings& settings) {
    // Only presence is tested: an empty text passes and reaches the job as null, except in the two
    // URLs, where the scheme remains. The dereferences below rely on raise not returning.
    if (!settings.serverEndpoint || !settings.tmpDir || !settings.filesDir || !settings.certFile ||
        !settings.accessToken || !settings.conflictResolutionSuffix) {
        ns::raise(kArgumentError, "Missing required arguments to start.");
    }
    // The copies are made before the flag is claimed, so an exception while copying leaves
    // gsStarted clear.
    auto args = std::make_unique<start_args>();
    args->serverUrl = unmarshallString("tsvf://" + *settings.serverEndpoint);
    args->tmpDir = unmarshallString(settings.tmpDir);
    args->filesUrl = unmarshallString("file://" + *settings.filesDir);
    args->accessToken = unmarshallString(settings.accessToken);
    if (settings.includeFilter) args->includeFilter = unmarshallString(TSEFilterLines(*settings.includeFilter));
    args->certFile = unmarshallString(settings.certFile);
    args->uploadLimit = settings.uploadLimit;
    args->downloadLimit = settings.downloadLimit;
    args->proxyHost = unmarshallString(settings.proxyHost);
    args->proxyPort = settings.proxyPort;
    args->proxyUser = unmarshallString(settings.proxyUsername);
    args->proxyPassword = unmarshallString(settings.proxyPassword);
    args->conflictTag = unmarshallString(settings.conflictResolutionSuffix);

    bool expected = false;
    // A caller who finds a job running leaves quietly: no notification, no error, and the
    // unique_ptr frees the copies.
    if (!gsStarted.compare_exchange_strong(expected, true)) return;
    // Posted before the thread exists, so the start is announced ahead of any progress or outcome.
    postBridgeEvent(kTavexSyncEngineBridgeJobStartedNotification);
    // Ownership crosses as a raw pointer, which TSE_start_t puts back into a unique_ptr at once.
    // Nobody joins the thread; its end shows in gsStarted and the notifications.
    std::thread([args = args.release()] { TSE_start_t(args); }).detach();
}

int TSEJobThreadBridge::stop() {
    logDebug("Stop dispatched.");
    // This only passes the request on. gsStarted stays set until SL_RunJob returns on the job
    // thread, so a startJob made right after a stop may still be ignored.
    return SL_StopJob(1);
}

std::string TSEJobThreadBridge::getReturnCodeMessage(int code) {
    logDebug("Return Code: %d", code);
    return SL_GetReturnCodeText(unsigned(code));
}

void TSEJobThreadBridge::setBandwidthUploadLimit(unsigned limit) {
    uploadLimit_ = limit;
    logDebug("Set upload bandwidth limit dispatched.");
    // The interface takes both limits in one call, so the stored download limit goes along with
    // the new upload limit.
    SL_SetBandwidthLimit(int(uploadLimit_), int(downloadLimit_));
}

void TSEJobThreadBridge::setBandwidthDownloadLimit(unsigned limit) {
    downloadLimit_ = limit;
    logDebug("Set download bandwidth limit dispatched.");
    SL_SetBandwidthLimit(int(uploadLimit_), int(downloadLimit_));
}

// --- the background task ---

void TSE_startBackgroundTask() {
    auto application = ui::Application::sharedApplication();
    // The flag is read under the lock to pair with the job thread, which clears gsStarted and only
    // then calls TSE_endBackgroundTask. Either this call has the lock first and the end finds the
    // new identifier, or it comes later and sees the flag clear. A test made before the lock could
    // leave a task behind.
    std::lock_guard lock(backgroundTaskLock());
    // Without a job there is nothing to finish, and a task held until it expires would keep the desktop's
    // quit waiting for it. The job thread ends the task after it stops counting as running.
    if (!gsStarted) return;
    // One task covers the job, however often the application moves to the background.
    if (gBackgroundTask != ui::BackgroundTaskInvalid) return;
    gBackgroundTask = application->beginBackgroundTaskWithExpirationHandler([] { TSE_endBackgroundTask(); });
}

void TSE_endBackgroundTask() {
    ui::BackgroundTaskIdentifier task;
    {
        std::lock_guard lock(backgroundTaskLock());
        // The identifier is taken and reset in one step, so if the expiration handler and the job
        // thread both come here, just one of them gets it and the task is ended once.
        task = gBackgroundTask;
        gBackgroundTask = ui::BackgroundTaskInvalid;
    }
    if (task == ui::BackgroundTaskInvalid) return;
    // The application's task list belongs to the main thread.
    auto end = [task] { ui::Application::sharedApplication()->endBackgroundTask(task); };
    if (ns::RunLoop::isMainThread()) {
        end();
    } else {
        ns::RunLoop::main().performOnMainThread(end);
    }
}

// --- the job thread ---

int TSE_start_t(start_args* raw) {
    std::unique_ptr<start_args> args(raw);
    logDebug("Start thread dispatched.");
    // The callbacks, both connectoids and the job live in this frame and are linked by pointers,
    // so they must outlast the blocking call to SL_RunJob.
    SLCallbacks callbacks;
    callbacks.jobStarted = &gJobStarted;
    callbacks.jobProgress = &gJobProgress;
    callbacks.jobFinished = &gJobFinished;
    callbacks.itemStarted = &gItemStarted;
    callbacks.itemProgress = &gItemProgress;
    callbacks.itemFinished = &gItemFinished;
    callbacks.listChangedFiles = &gListChangedFiles;
    SLConnectoid local{args->filesUrl, "", "", false, false, true};
    SLConnectoid cloud{args->serverUrl, args->accessToken, "", true, false, true};

    logDebug("serverEndpoint: %s", shown(args->serverUrl));
    logDebug("caCertPath: %s", shown(args->certFile));
    logDebug("tmpPath: %s", shown(args->tmpDir));
    logDebug("filesURL: %s", shown(args->filesUrl));
    logDebug("accessToken: %s", masked(args->accessToken));
    logDebug("includeFilter: %s", shown(args->includeFilter));
    logDebug("uploadBandwidthLimit: %d", int(args->uploadLimit));
    logDebug("downloadBandwidthLimit: %d", int(args->downloadLimit));
    logDebug("proxyHost: %s", shown(args->proxyHost));
    logDebug("proxyPort: %d", args->proxyPort);
    logDebug("proxyUsername: %s", shown(args->proxyUser));
    logDebug("proxyPassword: %s", masked(args->proxyPassword));
    logDebug("conflictTag: %s", shown(args->conflictTag));

    SLJob job;
    job.direction = SLJobDirectionTwoWay;
    job.left = &local;
    job.right = &cloud;
    job.callbacks = &callbacks;
    job.jobName = kJobName;
    job.tempFolder = args->tmpDir;
    job.proxyHost = args->proxyHost;
    job.proxyUser = args->proxyUser;
    job.proxyPassword = args->proxyPassword;
    job.includeFilter = args->includeFilter;
    job.excludeFilter = "";
    job.certificateFile = args->certFile;
    job.conflictTag = args->conflictTag;
    // Position matters: the values are copied in order into optionFlags, with true at indexes 4
    // and 5.
    const bool flags[7] = {false, false, false, false, true, true, false};
    std::copy(std::begin(flags), std::end(flags), job.optionFlags);
    job.proxyPort = args->proxyPort;
    job.integerOption = 3;
    job.downloadLimit = int(args->downloadLimit);
    job.uploadLimit = int(args->uploadLimit);

    const SLReturnCode result = SL_RunJob(&job);
    logDebug("SL_RunJob returned %d", result);
    // The job held bare pointers into these copies, so they can be freed only after SL_RunJob has
    // returned.
    args.reset();
    // Cleared before the outcome is posted, so a listener that starts the next job in answer is
    // not turned away by the exchange in startJob.
    gsStarted = false;

    if (result != kSLReturnOK) {
        const std::string text = SL_GetReturnCodeText(unsigned(result));
        const auto& rules = TSESyncEngineError::get();
        // The event's code is worked out from the text, not taken from the result: a text that
        // says "code 401" and matches no earlier rule gives 8.
        auto event = std::make_shared<TSESyncEngineErrorEvent>(rules.codeFromMessage(text), text);
        if (rules.errorCanBeSkipped(event->error())) {
            logDebug("INFO: error message skipped due to rules: %@", event->error()->localizedDescription());
        } else {
            logDebug("RunJob error message: %@", text);
        }
        // A skippable error ends the job all the same: the facade takes it as an aborted job, never as a
        // success.
        postBridgeEvent(kTavexSyncEngineBridgeErrorNotification, event);
    } else {
        postBridgeEvent(kTavexSyncEngineBridgeJobFinishedNotification);
    }
    TSE_endBackgroundTask();
    return result;
}

// --- the callbacks, on the job thread ---

void CB_JobStarted() {}

// A negative percent wraps to a huge unsigned value, which the event rejects: -1 becomes
// 4294967295 and is kept as 0. A null text becomes an empty one, because a std::string cannot be
// built from null.
void CB_JobProgress(int percent, const char* info) {
    postBridgeEvent(kTavexSyncEngineBridgeJobProgressNotification,
         std::make_shared<TSESyncEngineProgressEvent>(unsigned(percent), info ? info : ""));
}

// TSE_start_t announces the end after SL_RunJob has returned; posting here as well would report it
// twice, the first time with gsStarted still set.
void CB_JobFinished() {}

// The item has no result yet, so its error is made from code 0 without a description.
void CB_ItemStarted(SLJobSide side, SLItemAction action, const char* path) {
    postBridgeEvent(kTavexSyncEngineBridgeItemStartedNotification,
         std::make_shared<TSESyncEngineBridgeItemEvent>(path ? path : "", side, action, makeSyncEngineError(0, std::nullopt)));
}

void CB_ItemProgress(std::uint64_t completed, std::uint64_t total, const char* path) {
    postBridgeEvent(kTavexSyncEngineBridgeItemProgressNotification,
         std::make_shared<TSESyncFileProgressEvent>(path ? path : "", std::int64_t(completed), std::int64_t(total)));
}

// A message is kept only for a failed item; on success, or when a failure brings no message, the
// description stays unset. The engine's own code goes into the error unmapped, unlike the job's
// result in TSE_start_t.
void CB_ItemFinished(SLJobSide side, SLItemAction action, const char* path, SLReturnCode code, const char* message) {
    std::optional<std::string> description;
    if (code != kSLReturnOK && message) {
        logDebug("Error occured on side %d with action %d: %s", int(side), int(action), std::string(message));
        description = message;
    }
    postBridgeEvent(kTavexSyncEngineBridgeItemFinishedNotification,
         std::make_shared<TSESyncEngineBridgeItemEvent>(path ? path : "", side, action, makeSyncEngineError(code, description)));
}

void CB_ListChangedFiles(const char* list, int count) {
    // The count serves only to recognise an empty list; the paths are found by their newlines.
    if (!list || count == 0) return;
    const std::string text = list;
    logDebug("ListChangedFiles: %@", text);
    // Each path ends with its newline; a last one without is not complete.
    std::vector<std::string> files;
    // With "a\nb\nc", start 0 and end 1 give a, start 2 and end 3 give b, and the search from 4
    // finds no newline, so c is dropped. A text without a newline still posts an event, with an
    // empty list.
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string path = text.substr(start, end - start);
        logDebug(" - ListChangedFile: %@", path);
        files.push_back(std::move(path));
    }
    postBridgeEvent(kTavexSyncEngineBridgeListChangedFilesNotification, std::make_shared<TSESyncEngineBridgeItemListEvent>(files));
}

}  // namespace tse
