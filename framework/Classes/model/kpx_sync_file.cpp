/*
 * Carries out what a document does with one synchronised item: unpack it into the cache folder,
 * pack the cache back, move, copy, delete or swap. Operations that change something take the
 * entry's lock, or both entries' locks, act through syncFile_, release the lock and then report to
 * KPXSyncFileSystem. That order matters because the registry's lock must never be taken while an
 * entry's is held. Status values live in this object, not in the entry, and go out as key changes.
 */
#include "framework/Classes/model/kpx_sync_file.h"
#include "framework/Classes/model/kpx_sync_paths.h"

#include "framework/Classes/iosplus/kpx_file_functions.h"
#include "framework/Classes/model/kpx_call_block_on_main_thread.h"
#include "framework/Classes/model/kpx_errors.h"
#include "framework/Classes/model/kpx_sync_file_registry.h"
#include "framework/Classes/model/kpx_sync_file_system.h"
#include "framework/Classes/model/kpx_sync_folder_index.h"
#include "platform/foundation/file_errors.h"
#include "platform/foundation/file_manager.h"
#include "sync/tse_sync_file.h"

KPXSyncFile::KPXSyncFile(std::shared_ptr<tse::TSESyncFile> syncFile, std::shared_ptr<KPXSyncFileEntry> entry,
                         std::weak_ptr<KPXSyncFileRegistry> registry)
    : syncFile_(std::move(syncFile)), entry_(std::move(entry)), registry_(std::move(registry)) {
    declareProperty("hasConflict", [this] { return ns::Variant(hasConflict()); });
}

KPXSyncFile::~KPXSyncFile() {
    // The file may outlive the registry, hence the weak pointer. By now weak pointers to this
    // object have expired, so releaseFile finds a live file in the entry only if a new one has
    // taken over.
    if (auto registry = registry_.lock()) registry->releaseFile(entry_);
}

std::shared_ptr<KPXFileSystem> KPXSyncFile::fileSystem() const { return KPXSyncFileSystem::instance(); }
std::string KPXSyncFile::path() const { return syncFile_->path(); }
std::string KPXSyncFile::name() const { return syncFile_->name(); }
std::optional<ns::Date> KPXSyncFile::creationDate() const { return syncFile_->creationDate(); }
bool KPXSyncFile::exists() const { return syncFile_->exists(); }
bool KPXSyncFile::isFolder() const { return syncFile_->isDirectory(); }

std::shared_ptr<KPXFolderIndex> KPXSyncFile::folderIndex() const {
    // In a const method shared_from_this gives a pointer to const, which the cast undoes. The
    // object must be owned by a shared_ptr, as those made by the registry are.
    return KPXSyncFolderIndex::createFor(std::const_pointer_cast<KPXSyncFile>(
        std::static_pointer_cast<const KPXSyncFile>(shared_from_this())));
}

std::optional<std::string> KPXSyncFile::cachePath() const {
    // The path is not constant: swapCache exchanges it under the same lock, so it is copied out
    // while the lock is held.
    std::lock_guard lock(entry_->mutex);
    return entry_->cachePath;
}

std::optional<double> KPXSyncFile::percentSynchronized() const {
    std::lock_guard lock(percentMutex_);
    return percentSynchronized_;
}

std::shared_ptr<KPXFile> KPXSyncFile::parent() const {
    // The null for the root is what ends the walk in updateParentIsSynchronized.
    if (path() == "/") return nullptr;
    return KPXSyncFileSystem::instance()->fileAtPath(kpx::syncParentPath(path()));
}

void KPXSyncFile::lockCache() { entry_->lockCache(); }
void KPXSyncFile::unlockCache() { entry_->unlockCache(); }

bool KPXSyncFile::isLocked() const {
    std::lock_guard lock(entry_->mutex);
    return entry_->isLocked;
}

ns::ErrorPtr KPXSyncFile::acquireContents(const UnpackBlock& unpack) {
    const auto& files = ns::FileManager::defaultManager();
    std::lock_guard lock(entry_->mutex);
    const bool itemExists = syncFile_->exists();
    // The flag tells a complete cache from a folder that is merely there; the file test notices a
    // folder that was removed while the flag stayed set.
    const bool cacheUsable = entry_->doesCacheExist && files->fileExistsAtPath(entry_->cachePath);
    // Equal means nothing to do: either item and cache are both there, or neither is. What remains
    // is an item without a cache, to be unpacked, or a cache without an item, to be dropped.
    if (itemExists == cacheUsable) return nullptr;
    if (!itemExists) {
        // The item is gone, but an open document may still be working in the cache, so a locked
        // one stays.
        if (!entry_->isLocked) entry_->removeCacheData();
        return nullptr;
    }
    const auto packed = kpx::NSTemporaryFilePath();
    ns::ErrorPtr error;
    if (!syncFile_->copyToPath(packed, true, &error)) return error;
    if (files->fileExistsAtPath(packed)) {
        error = unpack(packed, entry_->cachePath);
        // The packed copy is only a step on the way and goes whether or not unpacking succeeded.
        files->removeItemAtPath(packed);
    }
    if (error) return error;
    // Set last, so that a failed unpack does not mark the folder as complete.
    entry_->cacheIsValid();
    return nullptr;
}

ns::ErrorPtr KPXSyncFile::updateData(const PackBlock& pack) {
    const auto& files = ns::FileManager::defaultManager();
    bool wasNew = false;
    {
        std::lock_guard lock(entry_->mutex);
        const bool itemExists = syncFile_->exists();
        // The cache is based on an older state of the item when a download is running or an
        // invalidation is waiting, and saving would overwrite the newer contents. If the item no
        // longer exists there is nothing to overwrite, so a waiting invalidation does not stop the
        // save.
        if (isSynchronizingDown() || (itemExists && entry_->pendingInvalidate)) {
            return ns::Error::make(kKPXFileSystemErrorDomain, 0);
        }
        // Noted before the item is written, because afterwards it exists in either case.
        wasNew = !itemExists;
        const auto cachePath = entry_->cachePath;
        ns::ErrorPtr error;
        const auto packed = pack(cachePath, &error);
        if (!packed) {
            // A pack that gives nothing must not pass for a save.
            return error ? error : ns::Error::make(ns::NSCocoaErrorDomain, ns::NSFileWriteUnknownError);
        }
        // A pack may hand back the cache folder itself. That one is copied, so that the document
        // keeps its cache; a separate packed file is moved.
        const bool isCache = *packed == cachePath;
        if (!error && itemExists) {
            // The packed file has a creation date of its own; giving it the item's date first
            // keeps that date across the replacement.
            if (auto created = syncFile_->creationDate()) {
                files->setAttributes({{ns::NSFileCreationDate, *created}}, *packed, &error);
            }
        }
        // A pack that reported an error never replaces the item, whatever it returned.
        if (!error) {
            if (isCache) {
                syncFile_->copyFromPath(*packed, true, &error);
            } else {
                syncFile_->moveFromPath(*packed, true, &error);
            }
        }
        if (!isCache) files->removeItemAtPath(*packed);
        if (error) return error;
        // The item was just made from the cache, so the two match, even for a new document whose
        // flag was not set before.
        entry_->cacheIsValid();
    }
    if (wasNew) {
        KPXSyncFileSystem::didCreateSyncFile(syncFile_, false);
    } else {
        KPXSyncFileSystem::didUpdateSyncFile(syncFile_, false);
    }
    markChangedLocally();
    return nullptr;
}

ns::ErrorPtr KPXSyncFile::moveTo(const std::shared_ptr<KPXFile>& destination) {
    auto target = sameSystem(destination);
    // Moving onto itself succeeds with nothing to do. It is tested before null, which stands for a
    // missing destination or a file of another file system.
    if (target.get() == this) return nullptr;
    if (!target) return ns::Error::make(ns::NSCocoaErrorDomain, ns::NSFileNoSuchFileError);
    bool cacheMoved = false;
    {
        KPXSyncFileEntryPairLock locks(*entry_, *target->entry_);
        ns::ErrorPtr error;
        // A missing source must not cost the destination its contents.
        if (!syncFile_->exists()) return ns::Error::make(ns::NSCocoaErrorDomain, ns::NSFileNoSuchFileError);
        if (!syncFile_->moveToFile(target->syncFile_, true, &error)) return error;
        // The cache travels along only when both sides are locked. Otherwise cacheMoved stays
        // false and the notice below passes true.
        if (entry_->isLocked && target->entry_->isLocked) {
            if (auto moveError = entry_->moveCacheDataTo(*target->entry_)) return moveError;
            cacheMoved = true;
        }
    }
    KPXSyncFileSystem::didMoveSyncFile(syncFile_, target->syncFile_, !cacheMoved);
    target->markChangedLocally();
    return nullptr;
}

ns::ErrorPtr KPXSyncFile::duplicateTo(const std::shared_ptr<KPXFile>& destination) {
    auto target = sameSystem(destination);
    if (target.get() == this) return nullptr;
    if (!target) return ns::Error::make(ns::NSCocoaErrorDomain, ns::NSFileNoSuchFileError);
    bool targetExisted = false;
    {
        KPXSyncFileEntryPairLock locks(*entry_, *target->entry_);
        // Read before the copy, which creates the target; it decides between the update and the
        // create notice.
        targetExisted = target->syncFile_->exists();
        ns::ErrorPtr error;
        if (!syncFile_->copyToFile(target->syncFile_, true, &error)) return error;
    }
    if (targetExisted) {
        KPXSyncFileSystem::didUpdateSyncFile(target->syncFile_, true);
    } else {
        KPXSyncFileSystem::didCreateSyncFile(target->syncFile_, true);
    }
    return nullptr;
}

std::optional<std::string> KPXSyncFile::duplicateToTemporaryDirectory() {
    const auto temporary = kpx::NSTemporaryFilePath(syncFile_->extension());
    // The lock keeps a save through this entry from replacing the item during the copy. The
    // temporary file is left for the caller to remove.
    std::lock_guard lock(entry_->mutex);
    if (!syncFile_->copyToPath(temporary, true)) return std::nullopt;
    return temporary;
}

ns::ErrorPtr KPXSyncFile::moveFrom(const std::string& devicePath) {
    bool existed = false;
    {
        std::lock_guard lock(entry_->mutex);
        existed = syncFile_->exists();
        ns::ErrorPtr error;
        if (!syncFile_->moveFromPath(devicePath, true, &error)) return error;
    }
    if (existed) {
        KPXSyncFileSystem::didUpdateSyncFile(syncFile_, true);
    } else {
        KPXSyncFileSystem::didCreateSyncFile(syncFile_, true);
    }
    return nullptr;
}

ns::ErrorPtr KPXSyncFile::deleteFile() {
    {
        std::lock_guard lock(entry_->mutex);
        ns::ErrorPtr error;
        if (!syncFile_->deleteFile(&error)) return error;
    }
    KPXSyncFileSystem::didDeleteSyncFile(syncFile_);
    return nullptr;
}

ns::ErrorPtr KPXSyncFile::swapCache(const std::shared_ptr<KPXFile>& other) {
    auto target = sameSystem(other);
    // Unlike moveTo, swapping with itself is an error, since the target must be a path without an
    // item.
    if (!target || target.get() == this) return ns::Error::make(ns::NSCocoaErrorDomain, ns::NSFileWriteFileExistsError);
    {
        KPXSyncFileEntryPairLock locks(*entry_, *target->entry_);
        if (!entry_->isLocked) return ns::Error::make(ns::NSCocoaErrorDomain, 255);
        if (target->syncFile_->exists()) return ns::Error::make(ns::NSCocoaErrorDomain, ns::NSFileWriteFileExistsError);
        target->entry_->lockCache();
        // The open document's contents go on under the target path. If this entry has folder X
        // with a valid cache and the target has Y without one, the target ends with X, valid, and
        // this entry with Y, not valid, so acquireContents unpacks its item anew. The lock and the
        // waiting invalidation are not swapped.
        std::swap(entry_->cachePath, target->entry_->cachePath);
        std::swap(entry_->doesCacheExist, target->entry_->doesCacheExist);
    }
    KPXSyncFileSystem::didUpdateSyncFile(syncFile_, false);
    KPXSyncFileSystem::didUpdateSyncFile(target->syncFile_, false);
    return nullptr;
}

void KPXSyncFile::setIsSynchronized(bool value) {
    changeValueForKey("isSynchronized", [&] { isSynchronized_ = value; });
}

void KPXSyncFile::setPercentSynchronized(std::optional<double> value) {
    changeValueForKey("percentSynchronized", [&] {
        // Held for the assignment only: the getter takes the same mutex, which is not recursive,
        // so an observer must not be called with it held.
        std::lock_guard lock(percentMutex_);
        percentSynchronized_ = value;
    });
}

void KPXSyncFile::setIsSynchronizingUp(bool value) {
    changeValueForKey("isSynchronizingUp", [&] { isSynchronizingUp_ = value; });
}

void KPXSyncFile::setIsSynchronizingDown(bool value) {
    changeValueForKey("isSynchronizingDown", [&] { isSynchronizingDown_ = value; });
}

void KPXSyncFile::setHasConflict(bool value) {
    changeValueForKey("hasConflict", [&] { hasConflict_ = value; });
}

void KPXSyncFile::didChangeContents() {
    changeValueForKey("didChangeCount", [&] { ++didChangeCount_; });
}

void KPXSyncFile::updateParentIsSynchronized() {
    const bool value = isSynchronized();
    // For "/Work/Plans/a" the value goes to "/Work/Plans", then "/Work", then "/". True and false
    // are both passed up.
    for (auto folder = std::static_pointer_cast<KPXSyncFile>(parent()); folder;
         folder = std::static_pointer_cast<KPXSyncFile>(folder->parent())) {
        folder->setIsSynchronized(value);
    }
}

std::shared_ptr<KPXSyncFile> KPXSyncFile::sameSystem(const std::shared_ptr<KPXFile>& file) {
    return std::dynamic_pointer_cast<KPXSyncFile>(file);
}

void KPXSyncFile::markChangedLocally() {
    auto self = std::static_pointer_cast<KPXSyncFile>(shared_from_this());
    // The block runs later, so it holds a strong pointer that keeps the file alive until then.
    kpx::callBlockOnMainThread(true, [self] { self->setIsSynchronized(false); });
}
