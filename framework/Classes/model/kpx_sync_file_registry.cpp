/*
 * Maps each sync path to one entry and through it to at most one live KPXSyncFile, and remembers
 * between runs which cache folder belongs to which path. acquireFile creates or reuses both; a
 * dying file comes back through releaseFile, where its entry stays only if it has a cache.
 * saveState writes the map and loadState reads it at the next start. cleanUpCache deletes folders
 * that no entry claims, so it must run after initializeAt has loaded the list. Locks go in one
 * order: mutex_, then an entry's.
 */
#include "framework/Classes/model/kpx_sync_file_registry.h"

#include <set>

#include "framework/Classes/iosplus/kpx_file_functions.h"
#include "framework/Classes/model/kpx_call_block_on_main_thread.h"
#include "framework/Classes/model/kpx_sync_file.h"
#include "framework/Classes/model/kpx_sync_paths.h"
#include "framework/Classes/model/kpx_sync_file_system.h"
#include "platform/foundation/atomic_file.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/property_list.h"
#include "sync/tse_sync_engine.h"
#include "sync/tse_sync_file.h"

namespace {

constexpr const char* kFilePathKey = "filePath";
constexpr const char* kCacheFileKey = "cacheFile";
constexpr const char* kLockedKey = "locked";


std::string lastComponent(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::shared_ptr<KPXSyncFileRegistry> KPXSyncFileRegistry::registry() { return std::make_shared<KPXSyncFileRegistry>(); }

void KPXSyncFileRegistry::initializeAt(const std::string& root) {
    {
        std::lock_guard lock(mutex_);
        registryPath_ = kpx::joinDevicePath(root, "data/registry");
        cacheFilesPath_ = kpx::joinDevicePath(root, "data/files");
    }
    ns::FileManager::defaultManager()->createDirectoryAtPath(cacheFilesPath_, true);
    // Comes last, because loading needs both paths.
    loadState();
}

void KPXSyncFileRegistry::loadState() {
    const auto& files = ns::FileManager::defaultManager();
    if (registryPath_.empty() || !files->fileExistsAtPath(registryPath_)) return;
    std::optional<ns::Value> list;
    if (auto bytes = ns::readFile(registryPath_)) list = ns::propertyListFromData(*bytes);
    // The list is good for one start. If the run ends without saveState, the next one finds no
    // outdated list, and cleanUpCache sorts the folders by their markers.
    files->removeItemAtPath(registryPath_);
    if (!list || !list->isArray()) return;

    // Filled apart from fileMap_, so that one bad item drops the whole list and leaves the map as
    // it was.
    std::map<std::string, std::shared_ptr<KPXSyncFileEntry>> loaded;
    for (const auto& item : list->arrayValue()) {
        if (!item.isDictionary()) return;
        const auto* filePath = item.find(kFilePathKey);
        const auto* cacheFile = item.find(kCacheFileKey);
        if (!filePath || !filePath->isString() || !cacheFile || !cacheFile->isString()) return;
        // Only a GUID folder name of our own: a damaged file must never name a folder outside the caches.
        if (!kpx::isGuidString(cacheFile->stringValue())) return;
        const auto cachePath = kpx::joinDevicePath(cacheFilesPath_, cacheFile->stringValue());
        // The document was open when the state was saved: its cache may hold anything, unless it holds
        // changes that never reached the package. Those are the user's work: the cache stays the
        // document's, so that the next opening shows them and the next save packs them.
        if (item.contains(kLockedKey) && !files->fileExistsAtPath(kpx::joinDevicePath(cachePath, kpx::kUnpackedChangesMarker))) {
            if (files->fileExistsAtPath(cachePath) && !files->removeItemAtPath(cachePath)) return;
            // Only this item is left out; its document gets a new entry and an empty cache path
            // when it is next acquired.
            continue;
        }
        auto entry = std::make_shared<KPXSyncFileEntry>(filePath->stringValue(), cachePath);
        // saveState lists only entries with a cache, so the flag is set without a look at the
        // disk; acquireContents tests the folder itself. isLocked stays false, since no document
        // is open yet.
        entry->doesCacheExist = true;
        loaded[entry->filePath] = entry;
    }
    std::lock_guard lock(mutex_);
    fileMap_ = std::move(loaded);
}

void KPXSyncFileRegistry::claimMarkedCache(const std::string& cachePath, const std::string& markerPath) {
    if (!kpx::isGuidString(lastComponent(cachePath))) return;
    const auto bytes = ns::readFile(markerPath);
    if (!bytes || bytes->empty()) return;
    const std::string filePath(bytes->begin(), bytes->end());
    // The marker's contents are used as a map key, so they must look like a sync path: a leading
    // slash and no zero byte. The emptiness test above has to come before front().
    if (filePath.front() != '/' || filePath.find('\0') != std::string::npos) return;
    std::lock_guard lock(mutex_);
    // A path that already has an entry keeps it. The marked folder then stays on disk, because
    // cleanUpCache skips it either way.
    if (fileMap_.count(filePath)) return;
    auto entry = std::make_shared<KPXSyncFileEntry>(filePath, cachePath);
    entry->doesCacheExist = true;
    fileMap_[filePath] = entry;
}

void KPXSyncFileRegistry::saveState() {
    ns::Array list;
    {
        std::lock_guard lock(mutex_);
        if (registryPath_.empty()) return;
        for (const auto& [path, entry] : fileMap_) {
            std::lock_guard entryLock(entry->mutex);
            if (!entry->doesCacheExist) continue;
            // Only the folder's name is stored, and loadState joins it to the current cache root,
            // so the list stays valid when that root moves.
            ns::Dictionary item{{kFilePathKey, path}, {kCacheFileKey, lastComponent(entry->cachePath)}};
            // The key is written only for locked entries, because loadState asks whether it is
            // present and not what it holds.
            if (entry->isLocked) item[kLockedKey] = true;
            list.emplace_back(std::move(item));
        }
    }
    if (auto data = ns::dataFromPropertyList(ns::Value(std::move(list)), ns::PropertyListFormat::Xml)) {
        ns::writeFileAtomically(registryPath_, *data);
    }
}

void KPXSyncFileRegistry::resumeState() {
    // Once the run goes on, the list from saveState grows out of date; left in place, it would be
    // loaded after a run that ended without saving.
    if (!registryPath_.empty()) ns::FileManager::defaultManager()->removeItemAtPath(registryPath_);
}

void KPXSyncFileRegistry::cleanUpCache() {
    const auto& files = ns::FileManager::defaultManager();
    std::set<std::string> unclaimed;
    // Starts with every name on disk; the loop below takes out those that belong to an entry.
    if (auto names = files->contentsOfDirectoryAtPath(cacheFilesPath_)) unclaimed.insert(names->begin(), names->end());

    std::vector<std::shared_ptr<KPXSyncFileEntry>> entries;
    {
        // Only the copying is done under mutex_. Waiting for the main thread with it held could
        // block for good if that thread wanted the same lock.
        std::lock_guard lock(mutex_);
        for (const auto& [path, entry] : fileMap_) entries.push_back(entry);
    }
    std::vector<std::shared_ptr<KPXSyncFileEntry>> stale;
    for (const auto& entry : entries) {
        // The block uses local variables by reference, so the call has to wait until it has run.
        kpx::callBlockOnMainThread(false, [&] {
            try {
                if (!tse::TSESyncFile::create(entry->filePath)->exists()) stale.push_back(entry);
            } catch (const std::exception&) {
                // The facade is not set up: nothing can be told about the item, so its cache stays.
            }
            std::lock_guard entryLock(entry->mutex);
            unclaimed.erase(lastComponent(entry->cachePath));
        });
    }
    for (const auto& name : unclaimed) {
        const std::string cache = kpx::joinDevicePath(cacheFilesPath_, name);
        // Changes that never reached their package are the only copy of the user's work. When the
        // process ended before its state was saved, the marker names the document they belong to: the
        // cache becomes that document's again, unless it already has one.
        const std::string marker = kpx::joinDevicePath(cache, kpx::kUnpackedChangesMarker);
        if (files->fileExistsAtPath(marker)) {
            claimMarkedCache(cache, marker);
            continue;
        }
        files->removeItemAtPath(cache);
    }

    std::lock_guard lock(mutex_);
    for (const auto& entry : stale) {
        // The path may have been acquired since the list of stale entries was made; a live file
        // keeps its entry and cache.
        if (entry->file.lock()) continue;
        std::lock_guard entryLock(entry->mutex);
        entry->removeCacheData();
        const auto found = fileMap_.find(entry->filePath);
        // Comparing the entry as well as the path spares a newer entry that has taken the same
        // path.
        if (found != fileMap_.end() && found->second == entry) fileMap_.erase(found);
    }
}

std::shared_ptr<KPXSyncFile> KPXSyncFileRegistry::acquireFile(const std::string& path) {
    std::lock_guard lock(mutex_);
    // The brackets insert an empty slot for an unknown path, filled on the next line. An entry
    // restored by loadState is found here with its cache path, which is how a document gets its
    // earlier cache back.
    auto& entry = fileMap_[path];
    if (!entry) entry = std::make_shared<KPXSyncFileEntry>(path, kpx::joinDevicePath(cacheFilesPath_, kpx::GuidString()));
    if (auto file = entry->file.lock()) return file;

    auto syncFile = path == "/" ? tse::TSESyncFile::root() : tse::TSESyncFile::create(path);
    auto file = std::make_shared<KPXSyncFile>(syncFile, entry, weak_from_this());
    file->setIsSynchronizingUp(syncFile->activity() == 1);
    file->setIsSynchronizingDown(syncFile->activity() == 2);
    file->setPercentSynchronized(0.0);
    // When the whole system is in step, a file counts as synchronised whatever its own status
    // says.
    const bool allInStep = KPXSyncFileSystem::instance()->isSynchronized() && !tse::TSESyncEngine::get()->needsSynchronizing();
    file->setIsSynchronized(allInStep || syncFile->status() == 1);
    // Stored weakly: the entry must not keep the file alive, or its destructor would never release
    // the entry.
    entry->file = file;
    return file;
}

void KPXSyncFileRegistry::releaseFile(const std::shared_ptr<KPXSyncFileEntry>& entry) {
    if (!entry) return;
    std::lock_guard lock(mutex_);
    std::lock_guard entryLock(entry->mutex);
    // A new file of the path may already have taken the entry over.
    if (entry->file.lock()) return;
    entry->file.reset();
    // An entry with a cache outlives its file, so that the next acquireFile finds the unpacked
    // copy.
    if (entry->doesCacheExist) return;
    const auto found = fileMap_.find(entry->filePath);
    if (found != fileMap_.end() && found->second == entry) fileMap_.erase(found);
}

std::shared_ptr<KPXSyncFile> KPXSyncFileRegistry::liveFile(const std::shared_ptr<KPXSyncFileEntry>& entry) {
    std::lock_guard entryLock(entry->mutex);
    // The strong pointer keeps the file alive while the caller's block runs.
    return entry->file.lock();
}

void KPXSyncFileRegistry::updateFileState(const std::string& path, const FileBlock& block) {
    std::lock_guard lock(mutex_);
    const auto found = fileMap_.find(path);
    if (found == fileMap_.end()) return;
    if (auto file = liveFile(found->second)) block(file);
}

void KPXSyncFileRegistry::updateAllFilesState(const std::optional<std::string>& prefix, const FileBlock& block) {
    std::lock_guard lock(mutex_);
    const auto entries = fileMap_;  // a block may add or drop entries
    for (const auto& [path, entry] : entries) {
        // The prefix is compared as plain text from the start of the path; without one, every
        // entry is taken.
        if (prefix && path.rfind(*prefix, 0) != 0) continue;
        if (auto file = liveFile(entry)) block(file);
    }
}

bool KPXSyncFileRegistry::isAtOrBelow(const std::string& path, const std::string& changed) {
    if (changed == "/" || path == changed) return true;
    // The slash test keeps siblings out: for "/Work", "/Work/a" matches, but "/Workshop" has an
    // "s" at index 5 and does not.
    return path.size() > changed.size() && path.compare(0, changed.size(), changed) == 0 && path[changed.size()] == '/';
}

void KPXSyncFileRegistry::didChangeFile(const std::string& path, bool invalCache) {
    std::lock_guard lock(mutex_);
    // Collected first, because the second loop erases from fileMap_, which must not happen while
    // walking it.
    std::vector<std::shared_ptr<KPXSyncFileEntry>> changed;
    for (const auto& [known, entry] : fileMap_) {
        if (isAtOrBelow(known, path)) changed.push_back(entry);
    }
    for (const auto& entry : changed) {
        std::shared_ptr<KPXSyncFile> file;
        {
            std::lock_guard entryLock(entry->mutex);
            // Has to come before the test below: dropping an unlocked cache clears doesCacheExist,
            // and an entry without a file can then leave the map. A locked cache is only marked,
            // so its entry stays.
            if (invalCache) entry->invalidateCache();
            file = entry->file.lock();
            // The copy in changed keeps the entry, and the mutex held here, alive after the map
            // lets go of it.
            if (!file && !entry->doesCacheExist) fileMap_.erase(entry->filePath);
        }
        // Sent after the entry's lock is released, so that observers are not called with it held.
        if (file) file->didChangeContents();
    }
}

std::shared_ptr<KPXSyncFileEntry> KPXSyncFileRegistry::entryForPath(const std::string& path) {
    std::lock_guard lock(mutex_);
    // Only looks the path up; unlike acquireFile, it adds no entry for an unknown one.
    const auto found = fileMap_.find(path);
    return found == fileMap_.end() ? nullptr : found->second;
}

std::vector<std::string> KPXSyncFileRegistry::knownPaths() {
    std::lock_guard lock(mutex_);
    // Returned as copies, so the caller can walk them without the lock, though entries may come
    // and go meanwhile.
    std::vector<std::string> paths;
    for (const auto& [path, entry] : fileMap_) paths.push_back(path);
    return paths;
}
