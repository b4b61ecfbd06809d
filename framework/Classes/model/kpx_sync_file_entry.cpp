/*
 * Tracks one path's cache folder: whether it is complete, in use, or due to be dropped.
 * Invalidating a locked cache only leaves a mark, and unlockCache then carries it out. The methods
 * call one another with the mutex held, which works because it is recursive. removeCacheData does
 * not look at the lock, so callers check it first.
 */
#include "framework/Classes/model/kpx_sync_file_entry.h"

#include <functional>

#include "framework/Classes/iosplus/kpx_file_functions.h"
#include "framework/Classes/model/kpx_sync_paths.h"
#include "platform/foundation/file_manager.h"

void KPXSyncFileEntry::lockCache() {
    std::lock_guard lock(mutex);
    isLocked = true;
}

void KPXSyncFileEntry::unlockCache() {
    std::lock_guard lock(mutex);
    isLocked = false;
    // isLocked must be false by now, or invalidateCache would only set the mark again.
    if (pendingInvalidate) invalidateCache();
}

void KPXSyncFileEntry::cacheIsValid() {
    std::lock_guard lock(mutex);
    doesCacheExist = true;
}

void KPXSyncFileEntry::removeCacheData() {
    std::lock_guard lock(mutex);
    const auto& files = ns::FileManager::defaultManager();
    if (files->fileExistsAtPath(kpx::joinDevicePath(cachePath, kpx::kUnpackedChangesMarker))) {
        // Changes that never reached the package are the user's work: the folder steps aside, under a
        // name of its own, rather than going.
        const std::string parent = cachePath.substr(0, cachePath.find_last_of('/'));
        // A GUID name beside the old folder is what claimMarkedCache accepts when cleanUpCache
        // finds the folder later.
        files->moveItemAtPath(cachePath, kpx::joinDevicePath(parent, kpx::GuidString()));
    } else {
        files->removeItemAtPath(cachePath);
    }
    doesCacheExist = false;
}

void KPXSyncFileEntry::invalidateCache() {
    std::lock_guard lock(mutex);
    if (isLocked) {
        pendingInvalidate = true;
        return;
    }
    removeCacheData();
    pendingInvalidate = false;
}

ns::ErrorPtr KPXSyncFileEntry::moveCacheDataTo(KPXSyncFileEntry& other) {
    KPXSyncFileEntryPairLock locks(*this, other);
    other.removeCacheData();
    const auto& files = ns::FileManager::defaultManager();
    if (!files->fileExistsAtPath(cachePath)) return nullptr;
    ns::ErrorPtr error;
    if (!files->moveItemAtPath(cachePath, other.cachePath, &error)) return error;
    other.doesCacheExist = doesCacheExist;
    // A waiting invalidation concerns the contents, so it goes with the folder.
    other.pendingInvalidate = pendingInvalidate;
    doesCacheExist = false;
    pendingInvalidate = false;
    return nullptr;
}

KPXSyncFileEntryPairLock::KPXSyncFileEntryPairLock(KPXSyncFileEntry& a, KPXSyncFileEntry& b) {
    // std::less orders unrelated pointers consistently, which a plain comparison does not promise.
    const bool aFirst = std::less<const KPXSyncFileEntry*>()(&a, &b);
    first_ = std::unique_lock(aFirst ? a.mutex : b.mutex);
    if (&a != &b) second_ = std::unique_lock(aFirst ? b.mutex : a.mutex);
}
