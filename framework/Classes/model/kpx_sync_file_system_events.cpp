// The synchronised file system's side of the engine's notifications: its status properties, its live
// files' flags and the change notices for what the engine changed in the local tree.

#include "framework/Classes/model/kpx_call_block_on_main_thread.h"
#include "framework/Classes/model/kpx_sync_file.h"
#include "framework/Classes/model/kpx_sync_file_registry.h"
#include "framework/Classes/model/kpx_sync_file_system.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/system_log.h"
#include "sync/tse_constants.h"
#include "sync/tse_sync_engine.h"
#include "sync/tse_sync_engine_events.h"
#include "sync/tse_sync_file.h"
#include "sync/tse_sync_file_events.h"

namespace {

// Engine error codes the file system acts on.
constexpr long kErrorUnknownMessage = 1;
// Ends a running engine and marks the token as expired; it does not count as a failure of the run.
constexpr long kErrorInvalidAccessToken = 8;
// Passed over by processError, like code 1: no property changes and the run is not marked as
// failed.
constexpr long kErrorCannotConnect = 14;
constexpr long kErrorQuotaExceeded = 30;
constexpr long kErrorDiskFull = 35;

// A percentage as the file system keeps it: single precision.
double storedPercentage(double percent) { return static_cast<double>(static_cast<float>(percent)); }

}  // namespace

// One row of the table that ties an engine notification to its log line and its handler.
// addObservers registers one observer per row.
struct KPXSyncFileSystem::EngineObservation {
    const char* name;
    // The debug line; "%@" is filled with the notification's object.
    const char* logText;
    // Null: the observation only logs.
    void (KPXSyncFileSystem::*handler)(const ns::ObjectPtr&);
    // The handler gets the notification's object (else nothing).
    bool passesObject;
};

// A static member rather than a free table, because the rows take the addresses of private
// handlers. The observer blocks keep references to the rows, which is sound only because the array
// lives as long as the process. Handling another engine event takes a new row here and nothing in
// addObservers.
const KPXSyncFileSystem::EngineObservation KPXSyncFileSystem::kEngineObservations[] = {
    {tse::kTavexSyncEngineSyncFileStartedNotification, "KPXSync: File started: %@",
     &KPXSyncFileSystem::handleSyncFileStarted, true},
    {tse::kTavexSyncEngineSyncFileCreatedNotification, "KPXSync: File created: %@",
     &KPXSyncFileSystem::handleSyncFileCreated, true},
    {tse::kTavexSyncEngineSyncFileUpdatedNotification, "KPXSync: File updated: %@",
     &KPXSyncFileSystem::handleSyncFileUpdated, true},
    {tse::kTavexSyncEngineSyncFileCompletedNotification, "KPXSync: File completed: %@",
     &KPXSyncFileSystem::handleSyncFileCompleted, true},
    {tse::kTavexSyncEngineSyncFileDeletedNotification, "KPXSync: File deleted: %@",
     &KPXSyncFileSystem::handleSyncFileDeleted, true},
    {tse::kTavexSyncEngineSyncFileConflictStartedNotification, "KPXSync: File conflict started: %@", nullptr, true},
    {tse::kTavexSyncEngineSyncFileConflictCompletedNotification, "KPXSync: File conflict completed: %@",
     &KPXSyncFileSystem::handleSyncFileConflictCompleted, true},
    {tse::kTavexSyncEngineSyncFileMoveStartedNotification, "KPXSync: File move started: %@", nullptr, true},
    {tse::kTavexSyncEngineSyncFileMoveCompletedNotification, "KPXSync: File move completed: %@",
     &KPXSyncFileSystem::handleSyncFileMoveCompleted, true},
    {tse::kTavexSyncEngineSyncFileProgressNotification, "KPXSync: File progress: %@",
     &KPXSyncFileSystem::handleSyncFileProgress, true},
    {tse::kTavexSyncEngineSyncFileErrorNotification, "KPXSync: File error: %@", &KPXSyncFileSystem::handleSyncFileError,
     true},
    {tse::kTavexSyncEngineStartedNotification, "KPXSync: engine started", nullptr, false},
    {tse::kTavexSyncEngineStoppedNotification, "KPXSync: engine stopped", &KPXSyncFileSystem::handleEngineStopped, false},
    {tse::kTavexSyncEngineSyncStartedNotification, "KPXSync: started", &KPXSyncFileSystem::handleSyncStarted, false},
    {tse::kTavexSyncEngineSyncProgressNotification, "KPXSync: progress: %@", &KPXSyncFileSystem::handleSyncProgress,
     true},
    {tse::kTavexSyncEngineSyncCompletedNotification, "KPXSync: completed", &KPXSyncFileSystem::handleSyncCompleted,
     false},
    {tse::kTavexSyncEngineSyncAbortedNotification, "KPXSync: aborted", &KPXSyncFileSystem::handleSyncAborted, false},
    {tse::kTavexSyncEngineErrorNotification, "KPXSync: Error: %@", &KPXSyncFileSystem::handleSyncError, true},
};

void KPXSyncFileSystem::addObservers() {
    // A repeated initializeAt would otherwise register everything twice and run each handler twice
    // per notification.
    removeObservers();
    const auto& center = ns::NotificationCenter::defaultCenter();
    // The blocks are held on behalf of engineObservers_, a member of this object; a strong
    // reference in them could keep the file system alive for good.
    std::weak_ptr<KPXSyncFileSystem> weak = std::static_pointer_cast<KPXSyncFileSystem>(shared_from_this());
    for (const auto& observation : kEngineObservations) {
        engineObservers_.push_back(center->addObserver(observation.name, nullptr, [weak, &observation](
                                                                                      const ns::Notification& note) {
            auto self = weak.lock();
            // The file system may be gone by the time a notification arrives; it is then ignored.
            if (!self) return;
            // Logged on the posting thread, before the hop to the main thread, and also for rows
            // without a handler.
            if (self->logging_) ns::NSLog(observation.logText, tse::describeSyncObject(note.object()));
            if (!observation.handler) return;
            // Handlers of rows with passesObject false get null and must not use their argument.
            const auto object = observation.passesObject ? note.object() : nullptr;
            // At once when posted on the main thread; from the job thread the poster waits, which keeps
            // the engine's order.
            kpx::callBlockOnMainThread(false, [self, handler = observation.handler, object] {
                ((*self).*handler)(object);
            });
        }));
    }
}

// Dropping the tokens is the whole of unregistering; nothing else ends an observation.
void KPXSyncFileSystem::removeObservers() { engineObservers_.clear(); }

// --- the run as a whole ---

void KPXSyncFileSystem::handleEngineStopped(const ns::ObjectPtr&) { checkConnectivity(); }

// The tree stops counting as synchronised before the run is announced, so whoever reacts to
// isSynchronizing does not find the old result.
void KPXSyncFileSystem::handleSyncStarted(const ns::ObjectPtr&) {
    setIsSynchronized(false);
    // Each run is judged on its own errors. The shown states, such as quotaExceeded_, stay until
    // clearErrors runs at the end of a good run or the user changes.
    didErrorHappenDuringSync_ = false;
    setIsSynchronizing(true);
}

void KPXSyncFileSystem::handleSyncProgress(const ns::ObjectPtr& object) {
    // The cast yields null for an object of another kind, which is then ignored; the other
    // handlers rely on the same check.
    if (auto event = std::dynamic_pointer_cast<tse::TSESyncEngineProgressEvent>(object)) {
        setPercentSynchronized(static_cast<double>(event->percentComplete()));
    }
}

void KPXSyncFileSystem::handleSyncCompleted(const ns::ObjectPtr&) {
    // Comes before setIsSynchronizing(false), so the outcome is already in place when the end of
    // the run is announced.
    checkAllSynchronized();
    if (!didErrorHappenDuringSync_) clearErrors();
    setIsSynchronizing(false);
}

void KPXSyncFileSystem::handleSyncAborted(const ns::ObjectPtr&) {
    checkAllSynchronized();
    // Stricter than after a completed run: an abort without errors proves little, so old error
    // states go only if all live files came out synchronised as well. checkAllSynchronized must
    // have run first, since it sets allFilesSynchronized_.
    if (allFilesSynchronized_ && !didErrorHappenDuringSync_) clearErrors();
    setIsSynchronizing(false);
}

void KPXSyncFileSystem::handleSyncError(const ns::ObjectPtr& object) {
    if (auto event = std::dynamic_pointer_cast<tse::TSESyncEngineErrorEvent>(object)) processError(event->error());
}

void KPXSyncFileSystem::handleSyncFileError(const ns::ObjectPtr& object) {
    if (auto event = std::dynamic_pointer_cast<tse::TSESyncFileErrorEvent>(object)) processError(event->error());
}

// Sorts errors into three kinds: an invalid token stops the engine, codes 1 and 14 are dropped,
// and the rest are shown and mark the run as failed. That mark later keeps clearErrors from
// running and isSynchronized from becoming true.
void KPXSyncFileSystem::processError(const ns::ErrorPtr& error) {
    if (!error) return;
    switch (error->code()) {
    case kErrorInvalidAccessToken:
        // Not shown: the connectivity check renews the token once the engine has stopped.
        didTokenExpire_ = true;
        // The flag is raised before the stop because the stopped notification leads to
        // checkConnectivity, which reads it.
        if (syncEngine_ && syncEngine_->isStarted()) syncEngine_->stop();
        return;
    case kErrorUnknownMessage:
    case kErrorCannotConnect:
        return;
    case kErrorQuotaExceeded:
        setQuotaExceeded(true);
        break;
    case kErrorDiskFull:
        setFileSystemFull(true);
        break;
    default:
        break;
    }
    // Flags add up while the code is overwritten: error 30 followed by 35 leaves both
    // quotaExceeded_ and fileSystemFull_ set and the code at 35.
    setSynchronizationErrorCode(static_cast<std::int32_t>(error->code()));
    didErrorHappenDuringSync_ = true;
}

void KPXSyncFileSystem::clearErrors() {
    if (quotaExceeded_) setQuotaExceeded(false);
    if (fileSystemFull_) setFileSystemFull(false);
    if (synchronizationErrorCode_ != 0) setSynchronizationErrorCode(0);
}

// Item statuses are consulted only if the run had an error or the engine still needs
// synchronizing; otherwise each live file whose item exists is marked synchronised outright. With
// no live files allFilesSynchronized_ stays true, and the tree's result rests on the error mark
// and the engine alone.
void KPXSyncFileSystem::checkAllSynchronized() {
    const bool needsSynchronizing = syncEngine_ && syncEngine_->needsSynchronizing();
    allFilesSynchronized_ = true;
    const bool trustStatus = didErrorHappenDuringSync_ || needsSynchronizing;
    registry()->updateAllFilesState(std::nullopt, [&](const std::shared_ptr<KPXSyncFile>& file) {
        const auto& item = file->syncFile();
        // Items that no longer exist neither get a flag nor hold the tree back.
        if (!item || !item->exists()) return;
        {
            std::lock_guard lock(file->entry()->mutex);
            file->setIsSynchronized(trustStatus ? item->status() == tse::kTSESyncFileStatusSynchronized : true);
        }
        // One file is enough to clear the flag, and no later file sets it again.
        if (!file->isSynchronized()) allFilesSynchronized_ = false;
    });
    // All three conditions count: live files are only part of the tree, so the engine's own
    // pending work can still make the result false.
    setIsSynchronized(allFilesSynchronized_ && !didErrorHappenDuringSync_ && !needsSynchronizing);
}

// --- one item ---

void KPXSyncFileSystem::handleSyncFileStarted(const ns::ObjectPtr& object) {
    auto item = std::dynamic_pointer_cast<tse::TSESyncFile>(object);
    if (!item) return;
    registry()->updateFileState(item->path(), [&](const std::shared_ptr<KPXSyncFile>& file) {
        {
            // The live file's item is the registered object of the path, the very one the engine names.
            std::lock_guard lock(file->entry()->mutex);
            // These flags are what the created, updated, deleted and moved handlers read later to
            // tell a download from an upload. An activity that is neither up nor down clears both
            // directions.
            file->setHasConflict(item->status() == tse::kTSESyncFileStatusConflict);
            file->setIsSynchronizingUp(item->activity() == tse::kTSESyncFileActivityUp);
            file->setIsSynchronizingDown(item->activity() == tse::kTSESyncFileActivityDown);
            if (logging_) {
                ns::NSLog(file->isSynchronizingDown() ? "KPXSync: syncing down: %@" : "KPXSync: syncing up: %@",
                          item->path());
            }
        }
        // A started transfer makes the file out of date at once, and updateParentIsSynchronized
        // comes last so that the parent is worked out from the new value.
        file->setIsSynchronized(false);
        file->setPercentSynchronized(0.0);
        file->updateParentIsSynchronized();
    });
}

void KPXSyncFileSystem::handleSyncFileProgress(const ns::ObjectPtr& object) {
    auto event = std::dynamic_pointer_cast<tse::TSESyncFileProgressEvent>(object);
    if (!event || !event->file()) return;
    // 64-bit counts: a transfer beyond 2 GiB keeps its true share. Nothing to transfer shows as 0, not as
    // the quotient's NaN.
    const double percent =
        event->bytesTotal() > 0 ? static_cast<double>(event->bytesCompleted()) * 100.0 / static_cast<double>(event->bytesTotal())
                                : 0.0;
    registry()->updateFileState(event->file()->path(), [&](const std::shared_ptr<KPXSyncFile>& file) {
        std::lock_guard lock(file->entry()->mutex);
        // For 1 of 3 bytes the quotient is 33.333333..., kept as about 33.333332 after the pass
        // through single precision.
        file->setPercentSynchronized(storedPercentage(percent));
    });
}

// Ends what handleSyncFileStarted began. From here on isSynchronizingDown is false, so a change
// notification for a live file has to arrive before this one to be passed on.
void KPXSyncFileSystem::handleSyncFileCompleted(const ns::ObjectPtr& object) {
    auto event = std::dynamic_pointer_cast<tse::TSESyncFileEvent>(object);
    if (!event || !event->file()) return;
    const auto& item = event->file();
    registry()->updateFileState(item->path(), [&](const std::shared_ptr<KPXSyncFile>& file) {
        std::lock_guard lock(file->entry()->mutex);
        file->setHasConflict(false);
        file->setIsSynchronizingUp(false);
        file->setIsSynchronizingDown(false);
        // Completion alone does not make the file synchronised; the item's current status decides.
        file->setIsSynchronized(item->status() == tse::kTSESyncFileStatusSynchronized);
        // Back to 0 rather than 100, since no transfer is under way any more.
        file->setPercentSynchronized(0.0);
    });
}

// Changes the engine made locally reach the organizer only when they came down from the cloud; an item
// without a live file counts as coming down (and, for an update, as in conflict).

void KPXSyncFileSystem::handleSyncFileCreated(const ns::ObjectPtr& object) {
    auto event = std::dynamic_pointer_cast<tse::TSESyncFileEvent>(object);
    if (!event || !event->file()) return;
    // Keeps its value if the path has no live file, because the block is then not run.
    bool down = true;
    registry()->updateFileState(event->file()->path(),
                                [&](const std::shared_ptr<KPXSyncFile>& file) { down = file->isSynchronizingDown(); });
    if (down) didCreateSyncFile(event->file(), true);
}

// A live file being uploaded yields no notice. One coming down yields an update notice, or a
// creation notice when it is in conflict. Without a live file both defaults hold, so the result is
// a creation notice.
void KPXSyncFileSystem::handleSyncFileUpdated(const ns::ObjectPtr& object) {
    auto event = std::dynamic_pointer_cast<tse::TSESyncFileEvent>(object);
    if (!event || !event->file()) return;
    bool down = true;
    bool conflict = true;
    registry()->updateFileState(event->file()->path(), [&](const std::shared_ptr<KPXSyncFile>& file) {
        down = file->isSynchronizingDown();
        conflict = file->hasConflict();
    });
    if (!down) return;
    if (conflict) {
        didCreateSyncFile(event->file(), true);
    } else {
        didUpdateSyncFile(event->file(), true);
    }
}

void KPXSyncFileSystem::handleSyncFileDeleted(const ns::ObjectPtr& object) {
    auto event = std::dynamic_pointer_cast<tse::TSESyncFileEvent>(object);
    if (!event || !event->file()) return;
    bool down = true;
    registry()->updateFileState(event->file()->path(),
                                [&](const std::shared_ptr<KPXSyncFile>& file) { down = file->isSynchronizingDown(); });
    // The engine deleting an item as part of an upload is not reported as a change.
    if (down) didDeleteSyncFile(event->file());
}

void KPXSyncFileSystem::handleSyncFileMoveCompleted(const ns::ObjectPtr& object) {
    auto event = std::dynamic_pointer_cast<tse::TSESyncFileMoveEvent>(object);
    // A move needs both ends; with either one absent no notice can be given.
    if (!event || !event->file() || !event->movedFile()) return;
    bool down = true;
    // The direction is taken from the live file of event->file(), the item passed on below as the
    // old one.
    registry()->updateFileState(event->file()->path(),
                                [&](const std::shared_ptr<KPXSyncFile>& file) { down = file->isSynchronizingDown(); });
    if (down) didMoveSyncFile(event->file(), event->movedFile(), true);
}

// Unlike the other change handlers this one does not ask for a direction: the renamed file is
// announced as a new item whichever way the transfer went.
void KPXSyncFileSystem::handleSyncFileConflictCompleted(const ns::ObjectPtr& object) {
    auto event = std::dynamic_pointer_cast<tse::TSESyncFileConflictEvent>(object);
    if (!event || !event->renamedFile()) return;
    didCreateSyncFile(event->renamedFile(), true);
}
