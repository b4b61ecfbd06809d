#pragma once
// The synchronised file system's table of known sync paths: one entry per path with its unpacked cache
// folder (<root>/data/files/GUID), and at most one live KPXSyncFile per path. The entries with a cache
// survive a suspension in <root>/data/registry, a property list written by saveState and dropped at the
// next resume or launch.
//
// The recursive registry lock guards the map and is always taken before any entry's lock.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "framework/Classes/model/kpx_sync_file_entry.h"

class KPXSyncFile;

class KPXSyncFileRegistry : public std::enable_shared_from_this<KPXSyncFileRegistry> {
public:
    using FileBlock = std::function<void(const std::shared_ptr<KPXSyncFile>&)>;

    // A registry with no paths and no entries.
    static std::shared_ptr<KPXSyncFileRegistry> registry();

    // Sets the paths under `root`, creates the cache folder and loads the saved state.
    void initializeAt(const std::string& root);
    void loadState();
    void saveState();
    void resumeState();
    // Deletes the cache folders no entry claims and the entries (with their caches) of items that are gone
    // and have no live file. Waits on the main thread for each existence check: call it off the main thread
    // or from it, never while holding the registry lock.
    void cleanUpCache();

    // The one live file of the (normalised) sync path.
    std::shared_ptr<KPXSyncFile> acquireFile(const std::string& path);
    // Called as a file dies: forgets a cache-less entry.
    void releaseFile(const std::shared_ptr<KPXSyncFileEntry>& entry);

    void updateFileState(const std::string& path, const FileBlock& block);
    void updateAllFilesState(const std::optional<std::string>& prefix, const FileBlock& block);
    // A change of the item at `path` and of everything below it: drops their caches when asked and raises
    // the live files' change counts.
    void didChangeFile(const std::string& path, bool invalCache);

    const std::string& registryPath() const { return registryPath_; }
    const std::string& cacheFilesPath() const { return cacheFilesPath_; }
    // The entry of a path, or null (tests and diagnostics).
    std::shared_ptr<KPXSyncFileEntry> entryForPath(const std::string& path);
    std::vector<std::string> knownPaths();

private:
    // Whether `path` is `changed` itself or lies below it.
    static bool isAtOrBelow(const std::string& path, const std::string& changed);
    std::shared_ptr<KPXSyncFile> liveFile(const std::shared_ptr<KPXSyncFileEntry>& entry);
    // Gives a cache with unpacked changes back to the document its marker names, if that has none.
    void claimMarkedCache(const std::string& cachePath, const std::string& markerPath);

    std::recursive_mutex mutex_;
    std::string registryPath_;
    std::string cacheFilesPath_;
    std::map<std::string, std::shared_ptr<KPXSyncFileEntry>> fileMap_;
};
