// The registry of live sync files and the status and activity maps that go with it.
#include "platform/foundation/exception.h"
#include "sync/tse_sync_engine.h"
#include "sync/tse_sync_file.h"

namespace tse {
namespace {

// Keeps the list of live sync files and two maps keyed by path, one for status and one for
// activity. The maps are sparse: a path without an entry is synchronized and idle, and setting
// those values erases the entry. A change goes into the map first and then to the registered files
// with that path. Methods here call each other with a lock already held, so the locks must allow
// the same thread to take them again. Where both are needed, the activity lock comes before the
// registry lock.
constexpr const char* kSyncFileNil = "SyncFile is nil.";
constexpr const char* kPathNil = "Path is nil.";

}  // namespace

// Returns the registered file for the path if there is one, so callers share one object per path.
// A path with no normalised form matches nothing and leads to a new file.
TSESyncFilePtr TSESyncEngine::createFileWithPath(const OptionalString& path) {
    requireRoot();
    const auto normalised = TSESyncFile::getFileSystemRepresentation(path);
    // A new file reads its activity while registering, so both locks are taken in their order up front.
    std::lock_guard activityLock(*fileActivityLock_);
    // Held from the search to the registration. Released in between, it would let two threads each
    // create a file for the same path.
    std::lock_guard registryLock(*fileRegistryLock_);
    for (const auto& file : fileRegistry_) {
        if (normalised && file->path() == *normalised) return file;
    }
    logDebug("Create file.");
    auto file = std::make_shared<TSESyncFile>(path);
    registerFile(file);
    return file;
}

// Does not look for duplicates: a file registered directly may share its path with another, which
// is why the lookups below visit the whole list.
void TSESyncEngine::registerFile(const TSESyncFilePtr& file) {
    if (!file) ns::raise(kIllegalOperationError, kSyncFileNil);
    requireRoot();
    logDebug("Registering SyncFile: %@", file->path());
    std::lock_guard lock(*fileRegistryLock_);
    fileRegistry_.push_back(file);
}

void TSESyncEngine::unregisterFile(const TSESyncFilePtr& file) {
    // Without a lock or a registry there is nothing to remove from, and the call returns quietly,
    // even for a null file. Otherwise a null file raises.
    if (!fileRegistryLock_) return;
    // Declared outside the locked block, so the reference it holds is dropped only after the lock
    // has been released.
    TSESyncFilePtr keep;
    {
        std::lock_guard lock(*fileRegistryLock_);
        if (!hasRegistry_) return;
        if (!file) ns::raise(kIllegalOperationError, kSyncFileNil);
        logDebug("Unregistering SyncFile: %@", file->path());
        std::erase(fileRegistry_, file);
        keep = file;
    }
}

std::vector<TSESyncFilePtr> TSESyncEngine::findRegisteredFilesWithPath(const std::string& path) {
    logDebug("Find registered files.");
    std::vector<TSESyncFilePtr> found;
    if (!fileRegistryLock_) return found;
    std::lock_guard lock(*fileRegistryLock_);
    for (const auto& file : fileRegistry_) {
        if (file->path() == path) found.push_back(file);
    }
    return found;
}

int TSESyncEngine::getFileStatusWithPath(const OptionalString& path) {
    if (!path) ns::raise(kIllegalOperationError, kPathNil);
    logDebug("getFileStatusWithPath path = %@", *path);
    // Before the lock exists a path is reported as synchronized, the same answer as for a path
    // without an entry.
    if (!fileRegistryLock_) return kTSESyncFileStatusSynchronized;
    std::lock_guard lock(*fileRegistryLock_);
    if (fileStatus_) {
        if (auto entry = fileStatus_->find(*path); entry != fileStatus_->end()) {
            return int(entry->second.integerValue(kTSESyncFileStatusSynchronized));
        }
    }
    return kTSESyncFileStatusSynchronized;
}

int TSESyncEngine::getFileStatusWithFile(const TSESyncFile* file) {
    if (!file) ns::raise(kIllegalOperationError, kSyncFileNil);
    return getFileStatusWithPath(file->path());
}

void TSESyncEngine::setFileStatusWithPath(int status, const OptionalString& path, bool writeStatus) {
    if (!path) ns::raise(kIllegalOperationError, kPathNil);
    requireInitialized();
    std::lock_guard lock(*fileRegistryLock_);
    // An unchanged status ends here, with no write and no call to the files. The comparison and
    // the change share one lock, so no other thread can alter the status between them.
    if (status == getFileStatusWithPath(path)) return;
    logDebug("Set file status.");
    if (!fileStatus_) fileStatus_ = ns::Dictionary();
    if (status == kTSESyncFileStatusSynchronized) {
        fileStatus_->erase(*path);
    } else {
        (*fileStatus_)[*path] = status;
    }
    if (writeStatus) writeFileStatus();
    // Several registered files may have this path, and each of them is told.
    for (const auto& file : fileRegistry_) {
        if (file->path() == *path) file->setStatus(status);
    }
}

void TSESyncEngine::setFileStatusWithFile(int status, const TSESyncFile* file, bool writeStatus) {
    if (!file) ns::raise(kIllegalOperationError, kSyncFileNil);
    setFileStatusWithPath(status, file->path(), writeStatus);
}

// Walks the tree and marks the files in it as local changes; directories are entered but not
// marked themselves. A null directory or a missing listing ends that branch quietly.
void TSESyncEngine::resetFileStatusForDirectory(const TSESyncFilePtr& directory) {
    if (!directory) return;
    const auto listing = directory->getDirectoryListing();
    if (!listing) return;
    for (const auto& item : *listing) {
        if (item->isDirectory()) {
            resetFileStatusForDirectory(item);
        } else {
            // Passing false avoids a write of the status map for each file in the tree.
            setFileStatusWithFile(kTSESyncFileStatusLocalChange, item.get(), false);
        }
    }
}

void TSESyncEngine::notifyChanged(const TSESyncFile* file) {
    if (!file) ns::raise(kIllegalOperationError, kSyncFileNil);
    requireInitialized();
    {
        // Read and change under one lock, so that a job event cannot slip in between.
        std::lock_guard lock(*fileRegistryLock_);
        // A local edit turns synchronized into a local change, and a pending cloud change into a
        // conflict, because both sides have now changed. A file created and deleted between two
        // jobs goes to local change and back to synchronized. Other states stay as they are.
        switch (getFileStatusWithFile(file)) {
            case kTSESyncFileStatusSynchronized:
                setFileStatusWithFile(kTSESyncFileStatusLocalChange, file, true);
                break;
            case kTSESyncFileStatusCloudChange:
                setFileStatusWithFile(kTSESyncFileStatusConflict, file, true);
                break;
            case kTSESyncFileStatusLocalChange:
                // Never sent and gone again: nothing is left to send.
                if (!file->exists()) setFileStatusWithFile(kTSESyncFileStatusSynchronized, file, true);
                break;
            default:
                break;
        }
    }
    // Called after the registry lock is released, and also when the status did not change.
    setNeedsSynchronizing(true);
}

void TSESyncEngine::setDirectoryStatusSynchronized(bool settled) {
    requireInitialized();
    if (!isStarted_) ns::raise(kIllegalOperationError, "SyncEngine is not started.");
    std::lock_guard lock(*fileRegistryLock_);
    directoryStatusSynchronized_ = settled;
    // False only records that directories are unsettled. synchronize passes it at the start of a
    // job, and true follows once the analysis or the job is done.
    if (!settled) return;
    // The loop runs over a copy, which keeps the files alive and the iteration valid while
    // statuses are being changed.
    const auto files = fileRegistry_;
    for (const auto& file : files) {
        // Only directories are settled in bulk; files get their status from their own item events.
        if (file->isDirectory() && file->status() == kTSESyncFileStatusLocalChange) {
            setFileStatusWithFile(kTSESyncFileStatusSynchronized, file.get(), true);
        }
    }
}

int TSESyncEngine::getFileActivityWithFile(const TSESyncFile* file) {
    if (!file) ns::raise(kIllegalOperationError, "SyncFile is nil");
    logDebug("Get file activity.");
    if (!fileActivityLock_) return kTSESyncFileActivityIdle;
    std::lock_guard lock(*fileActivityLock_);
    if (auto entry = fileActivity_.find(file->path()); entry != fileActivity_.end()) {
        return int(entry->second.integerValue(kTSESyncFileActivityIdle));
    }
    return kTSESyncFileActivityIdle;
}

// Follows the same steps as the status setter, but nothing is written out: activity lives only in
// memory.
void TSESyncEngine::setFileActivityWithFile(int activity, const TSESyncFile* file) {
    if (!file) ns::raise(kIllegalOperationError, "SyncFile is nil");
    requireInitialized();
    std::lock_guard activityLock(*fileActivityLock_);
    if (activity == getFileActivityWithFile(file)) return;
    logDebug("Set file activity.");
    if (activity == kTSESyncFileActivityIdle) {
        fileActivity_.erase(file->path());
    } else {
        fileActivity_[file->path()] = activity;
    }
    // Taken second, as in createFileWithPath. The opposite order in one of the two could leave two
    // threads waiting for each other.
    std::lock_guard registryLock(*fileRegistryLock_);
    for (const auto& registered : fileRegistry_) {
        if (registered->path() == file->path()) registered->setActivity(activity);
    }
}

}  // namespace tse
