#pragma once
// The registry's record of one sync path: where its unpacked cache lives and in which state the cache
// is. The recursive `mutex` guards every field and the cache folder; whoever holds the registry's lock
// takes it after that one, never before.

#include <memory>
#include <mutex>
#include <string>

#include "platform/foundation/error.h"

class KPXSyncFile;

class KPXSyncFileEntry {
public:
    KPXSyncFileEntry(std::string filePath, std::string cachePath) : filePath(std::move(filePath)), cachePath(std::move(cachePath)) {}

    // An open document is using the cache.
    void lockCache();
    // Drops a cache that went stale while locked.
    void unlockCache();
    // The cache folder now holds a complete unpacked copy.
    void cacheIsValid();
    void removeCacheData();
    // Drops the cache now, or at unlockCache when it is locked.
    void invalidateCache();
    // Hands this cache folder to `other`, whose own cache is dropped first; the move's error, if any.
    ns::ErrorPtr moveCacheDataTo(KPXSyncFileEntry& other);

    std::recursive_mutex mutex;
    const std::string filePath;
    std::string cachePath;
    std::weak_ptr<KPXSyncFile> file;
    bool isLocked = false;
    bool doesCacheExist = false;
    bool pendingInvalidate = false;
};

// Holds the locks of two entries, always taken in address order, so that two operations on the same
// pair running in opposite directions cannot wait for each other.
class KPXSyncFileEntryPairLock {
public:
    KPXSyncFileEntryPairLock(KPXSyncFileEntry& a, KPXSyncFileEntry& b);

private:
    std::unique_lock<std::recursive_mutex> first_, second_;
};
