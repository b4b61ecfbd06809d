// The job side of the facade: starting it for a user, handing jobs to the engine bridge, aborting and
// failing them, and the bridge's job and item notifications, which arrive on the job thread.

#include "platform/foundation/exception.h"
#include "platform/foundation/file_manager.h"
#include "sync/tse_sync_engine.h"
#include "sync/tse_sync_engine_error.h"
#include "sync/tse_sync_engine_events.h"
#include "sync/tse_sync_file.h"
#include "sync/tse_sync_file_events.h"

namespace tse {
namespace {

// Drives one sync job at a time on the bridge and turns the bridge's notifications into state
// changes and public events. start prepares the user's state, synchronize hands over the settings,
// and the handlers below follow the job to its end. Control runs through shared flags:
// isSynchronizing_ blocks a second job, needsSynchronizing_ remembers waiting work, and
// isAborting_, isFailing_ and isStopping_ decide what the end of a job means. Items are paired
// through a stack that is pushed when an item starts and popped when it finishes. A finished job
// calls synchronize again, which picks up work that arrived meanwhile.
constexpr const char* kNotStarted = "SyncEngine is not started.";

void postJobEvent(const char* name, ns::ObjectPtr object = nullptr) {
    ns::NotificationCenter::defaultCenter()->post(name, std::move(object));
}

// Gives null both for a null object and for a payload of another type, so one null check in a
// handler covers both cases.
template <typename Event>
std::shared_ptr<Event> eventOf(const ns::ObjectPtr& object) {
    return std::dynamic_pointer_cast<Event>(object);
}

std::string descriptionOf(const ns::ErrorPtr& error) { return error ? error->localizedDescription() : std::string(); }

}  // namespace

// Hands each bridge notification name to the caller's registration function together with its
// handler. The lambdas capture nothing and receive the engine as an argument, so a registration
// made here does not itself keep the engine alive. Job started and job finished carry no payload
// that is used.
void TSESyncEngine::observeJobNotifications(
    const std::function<void(const char*, std::function<void(TSESyncEngine&, const ns::Notification&)>)>& on) {
    on(kTavexSyncEngineBridgeErrorNotification,
       [](TSESyncEngine& self, const ns::Notification& note) { self.tavexSyncEngineError(note.object()); });
    on(kTavexSyncEngineBridgeJobStartedNotification,
       [](TSESyncEngine& self, const ns::Notification&) { self.tavexSyncEngineJobStarted(); });
    on(kTavexSyncEngineBridgeJobProgressNotification,
       [](TSESyncEngine& self, const ns::Notification& note) { self.tavexSyncEngineJobProgress(note.object()); });
    on(kTavexSyncEngineBridgeJobFinishedNotification,
       [](TSESyncEngine& self, const ns::Notification&) { self.tavexSyncEngineJobFinished(); });
    on(kTavexSyncEngineBridgeItemStartedNotification,
       [](TSESyncEngine& self, const ns::Notification& note) { self.tavexSyncEngineItemStarted(note.object()); });
    on(kTavexSyncEngineBridgeItemProgressNotification,
       [](TSESyncEngine& self, const ns::Notification& note) { self.tavexSyncEngineItemProgress(note.object()); });
    on(kTavexSyncEngineBridgeItemFinishedNotification,
       [](TSESyncEngine& self, const ns::Notification& note) { self.tavexSyncEngineItemFinished(note.object()); });
    on(kTavexSyncEngineBridgeListChangedFilesNotification,
       [](TSESyncEngine& self, const ns::Notification& note) { self.tavexSyncEngineListChangedFiles(note.object()); });
}

// --- lifecycle ---

void TSESyncEngine::renewUserState() {
    // Called by start when the stored user differs from the current one. A directory that cannot
    // be removed is only logged, and the renewal goes on.
    const auto& fileManager = ns::FileManager::defaultManager();
    const std::string gsData = gsDataDirectory();
    if (fileManager->fileExistsAtPath(gsData) && !fileManager->removeItemAtPath(gsData)) {
        ns::NSLog("ERROR: GS data directory could not be removed.");
    }
    const std::string tmp = tmpDirectory();
    if (fileManager->fileExistsAtPath(tmp)) {
        // The temp directory is recreated even after a failed removal, because synchronize passes
        // its path to the job. If it did not exist before, it is not created here.
        if (!fileManager->removeItemAtPath(tmp)) ns::NSLog("ERROR: Temp directory could not be removed.");
        if (!fileManager->createDirectoryAtPath(tmp, true)) ns::NSLog("ERROR: Failed to create temp directory: %@", tmp);
    }
    // Files found on disk are marked as local changes, since nothing is known yet about what this
    // user has on the server.
    resetFileStatusForDirectory(TSESyncFile::root());
    setLastSuccessfulSync(std::nullopt);
    {
        // The user id is stored after the other steps. If one of them raises, the config does not
        // yet name the new user, and the next start renews again. The lock covers only the change
        // to the dictionary and is released before writeConfig.
        std::lock_guard lock(configMutex_);
        if (!config_) config_ = ns::Dictionary();
        (*config_)["userId"] = *userId_;
    }
    writeConfig();
}

// Raises on a second start and on a missing token or user id before anything is changed. The check
// of userId_ is also what allows it to be dereferenced below and in renewUserState.
void TSESyncEngine::start() {
    requireInitialized();
    if (isStarted_) ns::raise(kIllegalOperationError, "SyncEngine is already started.");
    if (!accessToken_) ns::raise(kIllegalOperationError, "Access token is not set.");
    if (!userId_) ns::raise(kIllegalOperationError, "User id is not set.");
    bool sameUser = false;
    {
        std::lock_guard lock(configMutex_);
        // A missing config, a missing or non-string entry and a different id all leave sameUser
        // false. With "u1" stored and "u2" set, the state is renewed; with "u1" in both, the
        // existing state is kept.
        if (config_) {
            auto entry = config_->find("userId");
            sameUser = entry != config_->end() && entry->second.isString() && entry->second.stringValue() == *userId_;
        }
    }
    if (!sameUser) renewUserState();
    // Without a poller maker the engine runs with no event poller.
    eventPoller_ = pollerMaker_ ? pollerMaker_(*accessToken_, serverEndpoint_, pushNotificationType_) : nullptr;
    // This reaches synchronize through setNetworkState, but isStarted_ is still false, so that
    // call cannot start a job. It leaves the network state and the re-check timer ready before the
    // engine counts as started.
    loadNetworkState();
    setNeedsSynchronizing(true);
    setIsStarted(true);
    ns::NSLog("Sync Engine Version: %@", version());
}

// Starts a job only if the engine is started and idle, has work waiting, may use the network and
// has a bridge. Otherwise it logs the flags and leaves them alone, so callers may call it freely
// after any change of state.
void TSESyncEngine::synchronize() {
    // Evaluated ahead of the other conditions because the skip message reports it too. A refusal
    // posts the restriction notification as a side effect.
    const bool allowed = networkStateAllowsSynchronizing();
    if (isStarted_ && !isSynchronizing_ && needsSynchronizing_ && allowed && bridge_) {
        // Directories count as unsettled until the job's analysis is over. The call raises on an
        // engine that is not started, so it must stay behind the check above.
        setDirectoryStatusSynchronized(false);
        TSEJobSettings settings;
        settings.serverEndpoint = serverEndpoint();
        settings.tmpDir = tmpDirectory();
        settings.filesDir = filesDirectory();
        settings.certFile = certFile();
        settings.accessToken = accessToken_;
        settings.includeFilter = fileFilter_;
        settings.uploadLimit = uploadBandwidthLimit_;
        settings.downloadLimit = downloadBandwidthLimit_;
        settings.proxyHost = proxyHost_;
        settings.proxyPort = int(proxyPort_);
        settings.proxyUsername = proxyUsername_;
        settings.proxyPassword = proxyPassword_;
        settings.conflictResolutionSuffix = conflictResolutionSuffix();
        // Marked running before the bridge is asked, so that a second request cannot start a second job.
        setIsSynchronizing(true);
        // Cleared before the job begins, not after it ends: a change reported while the job runs
        // sets the flag again, and the synchronize call at the end of the job then sees it.
        setNeedsSynchronizing(false);
        try {
            bridge_->startJob(settings);
        } catch (const ns::Exception& refused) {
            // No job was started (no certificate file, say): the changes still wait.
            ns::NSLog("ERROR: %@", std::string(refused.what()));
            // Both flags are put back by hand, undoing the two setter calls above. There is no
            // retry here; a later call of synchronize makes the next attempt.
            isSynchronizing_ = false;
            needsSynchronizing_ = true;
        }
        return;
    }
    logDebug(R"(Synchronizing skipped: isStarted="%d" isSynchronizing="%d" needsSynchronizing="%d" networkAllowsForSynchronizing="%d")",
             int(isStarted_), int(isSynchronizing_), int(needsSynchronizing_), int(allowed));
}

// Asks the bridge to stop and returns without waiting for the job to end. isAborting_ then stays
// set until the job finished or error handler clears it. Without a running job, or with an abort
// already under way, it does nothing.
void TSESyncEngine::abort() {
    if (!isSynchronizing_ || isAborting_ || !bridge_) return;
    // Set before stop is called, because the job thread may report the end of the job at once and
    // that handler reads this flag.
    setIsAborting(true);
    const int code = bridge_->stop();
    // These two codes leave the abort pending. Any other code means the stop did not take hold, so
    // the flag is taken back and the bridge's text is posted as an error.
    if (code == 0 || code == 14) return;
    setIsAborting(false);
    const std::string text = bridge_->getReturnCodeMessage(code);
    ns::NSLog("ERROR: Failure to stop SyncEngine: %@", text);
    postJobEvent(kTavexSyncEngineErrorNotification,
         std::make_shared<TSESyncEngineErrorEvent>(TSESyncEngineError::get().codeFromMessage(text), text));
}

// Aborts the job in such a way that its end does not lead straight to a new one.
void TSESyncEngine::fail() {
    if (isFailing_) return;
    // Set ahead of abort, since the job finished handler reads it to choose between restarting and
    // staying idle.
    setIsFailing(true);
    abort();
    // If no abort is pending, because no job was running or the stop was refused, no end of job
    // would clear the flag, so it is cleared here. If an abort was already under way, the flag
    // stays and that abort then counts as a failure.
    if (!isAborting_) setIsFailing(false);
}

void TSESyncEngine::setIsStopping(bool stopping) {
    requireInitialized();
    isStopping_ = stopping;
}

// Unlike the other flag setters here, this one also raises when the engine is not started;
// synchronize calls it only after checking that.
void TSESyncEngine::setIsSynchronizing(bool synchronizing) {
    requireInitialized();
    if (!isStarted_) ns::raise(kIllegalOperationError, kNotStarted);
    isSynchronizing_ = synchronizing;
}

void TSESyncEngine::setIsAborting(bool aborting) {
    requireInitialized();
    isAborting_ = aborting;
}

void TSESyncEngine::setIsFailing(bool failing) {
    requireInitialized();
    isFailing_ = failing;
}

// --- job events ---

void TSESyncEngine::tavexSyncEngineJobStarted() {
    // Written directly, as setIsSynchronizing would raise on an engine that is not started.
    isSynchronizing_ = true;
    analysisComplete_ = false;
    postJobEvent(kTavexSyncEngineSyncStartedNotification);
}

// Maps the bridge's percentage to the one shown to observers. The first half of the bridge's range
// is analysis and is shown as 0; the second half is stretched to 0 to 100.
void TSESyncEngine::tavexSyncEngineJobProgress(const ns::ObjectPtr& object) {
    auto event = eventOf<TSESyncEngineProgressEvent>(object);
    if (!event) return;
    const int percent = int(event->percentComplete());
    int shown = 0;
    if (!analysisComplete_) {
        // The event that crosses the middle is itself still shown as 0, even if it reports 60.
        // Only the events after it are scaled.
        if (percent >= 50) {
            setDirectoryStatusSynchronized(true);
            analysisComplete_ = true;
            logDebug("Analysis complete.");
        }
    } else {
        // A reported 50 gives 0, 75 gives 50 and 100 gives 100. A later report of 45 would give
        // -10, which is raised to 0 because the value is cast to unsigned below.
        shown = std::min(2 * percent - 100, 100);
        if (shown < 0) shown = 0;
    }
    postJobEvent(kTavexSyncEngineSyncProgressNotification,
         std::make_shared<TSESyncEngineProgressEvent>(unsigned(shown), event->debugInfo()));
}

void TSESyncEngine::tavexSyncEngineJobFinished() {
    analysisComplete_ = false;
    if (isAborting_) {
        // Copied before the flags are cleared, as the decision on restarting comes after the event
        // is posted.
        const bool failure = isFailing_;
        // The aborted job may have left work undone, so it is marked as waiting again.
        setNeedsSynchronizing(true);
        isSynchronizing_ = false;
        isFailing_ = false;
        isAborting_ = false;
        postJobEvent(kTavexSyncEngineSyncAbortedNotification);
        if (isStopping_) setIsStarted(false);
        // A failed job is not restarted from here. An ordinary abort, such as one caused by losing
        // Wi-Fi, goes on to synchronize, which checks the network again.
        if (failure) return;
    } else {
        isSynchronizing_ = false;
        setDirectoryStatusSynchronized(true);
        setLastSuccessfulSync(ns::Date::now());
        postJobEvent(kTavexSyncEngineSyncCompletedNotification);
    }
    // Starts another job if changes, conflict copies or item errors set needsSynchronizing_ during
    // the last one. After a clean run, or once the engine has been marked as not started, the call
    // only skips.
    synchronize();
}

void TSESyncEngine::tavexSyncEngineError(const ns::ObjectPtr& object) {
    auto event = eventOf<TSESyncEngineErrorEvent>(object);
    // The flags are reset before the payload is looked at, so an error without a usable event
    // still ends the job.
    analysisComplete_ = false;
    setNeedsSynchronizing(true);
    isSynchronizing_ = false;
    isFailing_ = false;
    isAborting_ = false;
    const auto& rules = TSESyncEngineError::get();
    const std::string description = event ? descriptionOf(event->error()) : std::string();
    // The code is derived from the message text. Without an event the text is empty, and the rules
    // are asked about that empty text.
    const int code = rules.codeFromMessage(description);
    if (event && rules.errorCanBeSkipped(event->error())) {
        // A user's stop and the like: the job ended without finishing, so it is taken as aborted.
        postJobEvent(kTavexSyncEngineSyncAbortedNotification);
        if (isStopping_) setIsStarted(false);
        return;
    }
    // The engine is marked as not started before the events go out, so an observer that reads its
    // state sees the outcome. The error is posted ahead of the aborted event.
    if (TSESyncEngineError::errorRequiresStopping(code) || isStopping_) setIsStarted(false);
    postJobEvent(kTavexSyncEngineErrorNotification, std::make_shared<TSESyncEngineErrorEvent>(code, description));
    postJobEvent(kTavexSyncEngineSyncAbortedNotification);
}

void TSESyncEngine::tavexSyncEngineItemStarted(const ns::ObjectPtr& object) {
    auto event = eventOf<TSESyncEngineBridgeItemEvent>(object);
    if (!event) return;
    const auto& file = event->file();
    const int action = event->action();
    // Move is tested on its own because it lies outside the None to Delete range. It posts both
    // the general file event and a move event, whose destination is still null at this point.
    if ((action >= kTSEJobActionNone && action <= kTSEJobActionDelete) || action == kTSEJobActionMove) {
        applyItemStarted(file, event->side(), action);
        postJobEvent(kTavexSyncEngineSyncFileStartedNotification, file);
        if (action == kTSEJobActionMove) {
            postJobEvent(kTavexSyncEngineSyncFileMoveStartedNotification, std::make_shared<TSESyncFileMoveEvent>(file, nullptr));
        }
    } else if (action == kTSEJobActionConflictCopy) {
        applyItemStarted(file, event->side(), action);
        postJobEvent(kTavexSyncEngineSyncFileConflictStartedNotification,
             std::make_shared<TSESyncFileConflictEvent>(file, nullptr));
    }
    // Pushed for every action, including ones not handled above, because the finished handler pops
    // before it looks at the action.
    pushFileStack(file);
}

void TSESyncEngine::tavexSyncEngineItemProgress(const ns::ObjectPtr& object) {
    postJobEvent(kTavexSyncEngineSyncFileProgressNotification, object);
}

void TSESyncEngine::tavexSyncEngineItemFinished(const ns::ObjectPtr& object) {
    auto event = eventOf<TSESyncEngineBridgeItemEvent>(object);
    if (!event) return;
    // Popped ahead of every later return, so that the stack stays in step with the bridge. started
    // is the file from the start of the item and named the one in this event; for a move they are
    // source and destination.
    const TSESyncFilePtr started = popFileStack();
    const TSESyncFilePtr& named = event->file();
    const int action = event->action();
    const long code = event->error() ? event->error()->code() : 0;
    const std::string message = code == 0 ? std::string() : descriptionOf(event->error());
    logDebug("Sync Engine item finished: path = %@, side = %d, action = %d, code = %d, msg = %@",
             named ? named->path() : std::string(), event->side(), action, int(code), message);
    const auto& rules = TSESyncEngineError::get();
    auto fileEvent = std::make_shared<TSESyncFileEvent>(started);

    if (action == kTSEJobActionConflictCopy) {
        if (code == 0) {
            applyConflictFinished(started, named, code);
        } else {
            postJobEvent(kTavexSyncEngineSyncFileErrorNotification,
                 std::make_shared<TSESyncFileErrorEvent>(named, rules.codeFromMessage(message), message));
        }
        // Needed after success and failure alike: the conflict has changed what there is to
        // synchronize, so another job must follow this one.
        setNeedsSynchronizing(true);
        postJobEvent(kTavexSyncEngineSyncFileConflictCompletedNotification,
             std::make_shared<TSESyncFileConflictEvent>(started, named));
        return;
    }
    if (action == kTSEJobActionMove) {
        if (started && started->exists()) {
            ns::NSLog("ERROR: tavexSyncEngineItemFinished moved file source exists: %@", started->path());
        }
        if (named && !named->exists()) {
            ns::NSLog("ERROR: tavexSyncEngineItemFinished moved file destination doesn't exist: %@", named->path());
        }
        // A move does not return here. It goes on to the common part below, which settles the
        // status of the source file and posts the completed event.
        applyMoveFinished(named);
        postJobEvent(kTavexSyncEngineSyncFileMoveCompletedNotification, std::make_shared<TSESyncFileMoveEvent>(started, named));
    } else if (action < kTSEJobActionNone || action > kTSEJobActionDelete) {
        return;
    }

    // Nothing was pushed for this item, so there is no file to settle. fileEvent was built around
    // the null file but is not posted in that case.
    if (!started) return;
    applyItemFinished(started, action, code);
    if (code == 0) {
        // Existence is checked only to log a mismatch with the reported action; the events are
        // posted either way.
        const bool exists = started->exists();
        if (action == kTSEJobActionCreate) {
            if (!exists) ns::NSLog("ERROR: tavexSyncEngineItemFinished created file does not exist: %@", started->path());
            postJobEvent(kTavexSyncEngineSyncFileCreatedNotification, fileEvent);
        } else if (action == kTSEJobActionUpdate) {
            if (!exists) ns::NSLog("ERROR: tavexSyncEngineItemFinished updated file does not exist: %@", started->path());
            postJobEvent(kTavexSyncEngineSyncFileUpdatedNotification, fileEvent);
        } else if (action == kTSEJobActionDelete) {
            if (exists) ns::NSLog("ERROR: tavexSyncEngineItemFinished deleted file exists: %@", started->path());
            postJobEvent(kTavexSyncEngineSyncFileDeletedNotification, fileEvent);
        }
        postJobEvent(kTavexSyncEngineSyncFileCompletedNotification, fileEvent);
        return;
    }
    const int ruleCode = rules.codeFromMessage(message);
    auto errorEvent = std::make_shared<TSESyncFileErrorEvent>(started, ruleCode, message);
    // Either rule is enough to drop the error event: one looks at the error alone, the other also
    // at the bridge event. A skipped error still marks work as waiting and still posts the
    // completed event.
    if (rules.errorCanBeSkipped(errorEvent->error()) || rules.errorCanBeSkipped(errorEvent->error(), event)) {
        logDebug("INFO: error message skipped due to rules: %@", message);
    } else {
        postJobEvent(kTavexSyncEngineSyncFileErrorNotification, errorEvent);
    }
    setNeedsSynchronizing(true);
    postJobEvent(kTavexSyncEngineSyncFileCompletedNotification, fileEvent);
    // Stopping is tested first, so a code that requires both stops the engine and does not also
    // call fail.
    if (TSESyncEngineError::errorRequiresStopping(ruleCode)) {
        logDebug("INFO: rules require engine to stop.");
        stop();
    } else if (TSESyncEngineError::errorRequiresFailing(ruleCode)) {
        logDebug("INFO: rules require engine to fail.");
        fail();
    }
}

void TSESyncEngine::tavexSyncEngineListChangedFiles(const ns::ObjectPtr& object) {
    if (auto event = eventOf<TSESyncEngineBridgeItemListEvent>(object)) applyCloudChangedPaths(event->files());
}

// --- the file stack ---

void TSESyncEngine::pushFileStack(const TSESyncFilePtr& file) {
    if (!file) {
        logDebug("WARN: Invalid file to push.");
        return;
    }
    std::lock_guard lock(*fileStackLock_);
    logDebug("Push file.");
    fileStack_.push_back(file);
}

// Takes the most recent file, so nested items pair up: with A started and then B, the first finish
// gets B and the second gets A. An empty stack gives null, which the finished handler accepts.
TSESyncFilePtr TSESyncEngine::popFileStack() {
    std::lock_guard lock(*fileStackLock_);
    if (fileStack_.empty()) return nullptr;
    TSESyncFilePtr file = std::move(fileStack_.back());
    fileStack_.pop_back();
    logDebug("Pop file.");
    return file;
}

}  // namespace tse
