// The status changes that the engine's job events make. The job side receives the events and calls these;
// each reads and changes a status under the registry lock, so a local change cannot slip in between.
#include "sync/tse_sync_engine.h"
#include "sync/tse_sync_file.h"

namespace tse {
namespace {

// Goes by the numeric order of the action constants: the closed range from kTSEJobActionNone to
// kTSEJobActionDelete passes, None included, and so would a constant added between them.
bool isTransferAction(int action) {
    return (action >= kTSEJobActionNone && action <= kTSEJobActionDelete) || action == kTSEJobActionMove;
}

}  // namespace

// `shown` is the status found before the change, so the log tells what was replaced. A null
// warning sets the status without logging.
void TSESyncEngine::setStatusWithWarning(const TSESyncFilePtr& file, int status, const char* warning, int shown,
                                         int action) {
    if (warning) ns::NSLog(warning, shown, action);
    setFileStatusWithFile(status, file.get(), true);
}

void TSESyncEngine::applyItemStarted(const TSESyncFilePtr& file, int side, int action) {
    if (!file) return;
    // A conflict copy marks the file Conflict whatever its status was and leaves its activity
    // alone; applyConflictFinished() expects to find that status at the end.
    if (action == kTSEJobActionConflictCopy) {
        setFileStatusWithFile(kTSESyncFileStatusConflict, file.get(), true);
        return;
    }
    if (!isTransferAction(action)) return;
    {
        std::lock_guard lock(*fileRegistryLock_);
        const int status = getFileStatusWithFile(file.get());
        if (side == kTSEJobSideDevice) {
            if (status == kTSESyncFileStatusSynchronized) {
                setStatusWithWarning(file, kTSESyncFileStatusCloudChange,
                                     "WARN: tavexSyncEngineItemStarted: unexpected status 4: %d with event %d",
                                     status, action);
            } else if (status == kTSESyncFileStatusLocalChange) {
                // A local change meets a job on the device side. If the file exists it becomes
                // Conflict, which applyItemFinished() turns back into LocalChange; if it does not,
                // there is no local content to keep, so it becomes CloudChange.
                setFileStatusWithFile(file->exists() ? kTSESyncFileStatusConflict : kTSESyncFileStatusCloudChange,
                                      file.get(), true);
            }
        } else if (side == kTSEJobSideCloud) {
            if (status == kTSESyncFileStatusSynchronized) {
                setStatusWithWarning(file, kTSESyncFileStatusLocalChange,
                                     "WARN: tavexSyncEngineItemStarted: unexpected status 1: %d with event %d",
                                     status, action);
            } else if (status == kTSESyncFileStatusCloudChange) {
                setStatusWithWarning(file, kTSESyncFileStatusConflict,
                                     "WARN: tavexSyncEngineItemStarted: unexpected status 2: %d with event %d",
                                     status, action);
            } else if (status == kTSESyncFileStatusConflict) {
                // A file already in Conflict keeps that status and is only logged. LocalChange
                // matches no branch on this side, as it is the status an upload normally starts
                // from.
                ns::NSLog("WARN: tavexSyncEngineItemStarted: unexpected status 3: %d with event %d", status, action);
            }
        }
    }
    // The registry lock is released by now. The activity is set even when no status changed; a
    // side that is neither device nor cloud leaves it alone.
    if (side == kTSEJobSideDevice) setFileActivityWithFile(kTSESyncFileActivityDown, file.get());
    if (side == kTSEJobSideCloud) setFileActivityWithFile(kTSESyncFileActivityUp, file.get());
}

void TSESyncEngine::applyItemFinished(const TSESyncFilePtr& file, int action, long code) {
    if (!file || !isTransferAction(action)) return;
    setFileActivityWithFile(kTSESyncFileActivityIdle, file.get());
    std::lock_guard lock(*fileRegistryLock_);
    const int status = getFileStatusWithFile(file.get());
    if (status == kTSESyncFileStatusConflict) {
        // Conflict goes back to LocalChange whatever the code, so the local change stays pending.
        setFileStatusWithFile(kTSESyncFileStatusLocalChange, file.get(), true);
    } else if (status == kTSESyncFileStatusSynchronized) {
        ns::NSLog(code == 0 ? "WARN: tavexSyncEngineItemFinished unexpected status 2: %d with event %d"
                            : "WARN: tavexSyncEngineItemFinished unexpected status 3: %d with event %d",
                  status, action);
    } else if (status == kTSESyncFileStatusCloudChange ||
               (status == kTSESyncFileStatusLocalChange && code == 0)) {
        // An upload that ends with code 0 takes LocalChange to Synchronized; with another code no
        // branch matches and LocalChange stays.
        setFileStatusWithFile(kTSESyncFileStatusSynchronized, file.get(), true);
    }
}

void TSESyncEngine::applyMoveFinished(const TSESyncFilePtr& destination) {
    if (!destination) return;
    std::lock_guard lock(*fileRegistryLock_);
    const int status = getFileStatusWithFile(destination.get());
    if (status == kTSESyncFileStatusSynchronized || status == kTSESyncFileStatusConflict) {
        ns::NSLog("WARN: tavexSyncEngineItemFinished unexpected status 1: %d with event %d", status,
                  int(kTSEJobActionMove));
    }
    // Reached after the warning too: the destination ends Synchronized from any status.
    setFileStatusWithFile(kTSESyncFileStatusSynchronized, destination.get(), true);
}

void TSESyncEngine::applyConflictFinished(const TSESyncFilePtr& conflicting, const TSESyncFilePtr& copy, long code) {
    // A failed copy changes neither file, so a Conflict set at the start remains.
    if (code != 0) return;
    std::lock_guard lock(*fileRegistryLock_);
    if (conflicting) {
        const int status = getFileStatusWithFile(conflicting.get());
        if (status != kTSESyncFileStatusConflict) {
            ns::NSLog("WARN: tavexSyncEngineItemFinished unexpected status 4: %d with event %d", status,
                      int(kTSEJobActionConflictCopy));
        }
        // The original now waits for a download and the copy below for an upload: CloudChange and
        // LocalChange are the statuses that a device-side and a cloud-side start accept without a
        // warning.
        setFileStatusWithFile(kTSESyncFileStatusCloudChange, conflicting.get(), true);
    }
    if (copy) {
        const int status = getFileStatusWithFile(copy.get());
        if (status != kTSESyncFileStatusSynchronized) {
            ns::NSLog("WARN: tavexSyncEngineItemFinished unexpected status 5: %d with event %d", status,
                      int(kTSEJobActionConflictCopy));
        }
        setFileStatusWithFile(kTSESyncFileStatusLocalChange, copy.get(), true);
    }
}

void TSESyncEngine::applyCloudChangedPaths(const std::vector<std::string>& paths) {
    requireInitialized();
    std::lock_guard lock(*fileRegistryLock_);
    bool changed = false;
    for (const auto& path : paths) {
        const int status = getFileStatusWithPath(path);
        logDebug("tavexSyncEngineListChangedFiles changed file %@ %d", path, status);
        // Only Synchronized moves to CloudChange; LocalChange and Conflict stay, so news from the
        // cloud does not hide a local edit. For paths that are Synchronized, LocalChange and
        // Synchronized, two change and writeFileStatus() runs once, after the loop; if none
        // change, it does not run.
        if (status == kTSESyncFileStatusSynchronized) {
            setFileStatusWithPath(kTSESyncFileStatusCloudChange, path, false);
            changed = true;
        }
    }
    if (changed) writeFileStatus();
}

}  // namespace tse
