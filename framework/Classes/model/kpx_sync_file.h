#pragma once
// The file of the synchronised file system: one object per sync path, made only by the registry. It
// joins the facade's item (tse::TSESyncFile) and the registry's entry, whose lock is the file's lock:
// every operation on the cache or the item holds it (both entries' locks for two-file operations, taken
// in one fixed order). Each change ends as a change notice on the main thread.

#include <atomic>
#include <memory>
#include <mutex>

#include "framework/Classes/model/kpx_file.h"
#include "framework/Classes/model/kpx_sync_file_entry.h"

namespace tse {
class TSESyncFile;
}
class KPXSyncFileRegistry;

class KPXSyncFile : public KPXFile {
public:
    KPXSyncFile(std::shared_ptr<tse::TSESyncFile> syncFile, std::shared_ptr<KPXSyncFileEntry> entry,
                std::weak_ptr<KPXSyncFileRegistry> registry);
    ~KPXSyncFile() override;

    std::shared_ptr<KPXFileSystem> fileSystem() const override;
    std::string path() const override;
    std::string name() const override;
    std::optional<ns::Date> creationDate() const override;
    bool exists() const override;
    bool isFolder() const override;
    std::shared_ptr<KPXFolderIndex> folderIndex() const override;
    std::optional<std::string> cachePath() const override;
    bool isSynchronized() const override { return isSynchronized_; }
    std::optional<double> percentSynchronized() const override;
    bool isSynchronizingUp() const override { return isSynchronizingUp_; }
    bool isSynchronizingDown() const override { return isSynchronizingDown_; }
    std::int32_t didChangeCount() const override { return didChangeCount_; }
    std::shared_ptr<KPXFile> parent() const override;

    void lockCache() override;
    void unlockCache() override;
    bool isLocked() const override;

    ns::ErrorPtr acquireContents(const UnpackBlock& unpack) override;
    ns::ErrorPtr updateData(const PackBlock& pack) override;
    ns::ErrorPtr moveTo(const std::shared_ptr<KPXFile>& destination) override;
    ns::ErrorPtr duplicateTo(const std::shared_ptr<KPXFile>& destination) override;
    std::optional<std::string> duplicateToTemporaryDirectory() override;
    ns::ErrorPtr moveFrom(const std::string& devicePath) override;
    ns::ErrorPtr deleteFile() override;
    ns::ErrorPtr swapCache(const std::shared_ptr<KPXFile>& other) override;

    // Status setters; each announces its key.
    void setIsSynchronized(bool value);
    void setPercentSynchronized(std::optional<double> value);
    void setIsSynchronizingUp(bool value);
    void setIsSynchronizingDown(bool value);
    void setHasConflict(bool value);
    bool hasConflict() const { return hasConflict_; }
    // The item's contents or listing changed: the change count rises by one.
    void didChangeContents();
    // Copies isSynchronized to every folder above.
    void updateParentIsSynchronized();

    const std::shared_ptr<tse::TSESyncFile>& syncFile() const { return syncFile_; }
    const std::shared_ptr<KPXSyncFileEntry>& entry() const { return entry_; }

private:
    // `file` as a file of this file system, or null.
    static std::shared_ptr<KPXSyncFile> sameSystem(const std::shared_ptr<KPXFile>& file);
    // Sets isSynchronized NO on the main thread, without waiting.
    void markChangedLocally();

    const std::shared_ptr<tse::TSESyncFile> syncFile_;
    const std::shared_ptr<KPXSyncFileEntry> entry_;
    const std::weak_ptr<KPXSyncFileRegistry> registry_;
    std::atomic<bool> isSynchronized_{false};
    std::atomic<bool> isSynchronizingUp_{false};
    std::atomic<bool> isSynchronizingDown_{false};
    std::atomic<bool> hasConflict_{false};
    std::atomic<std::int32_t> didChangeCount_{0};
    mutable std::mutex percentMutex_;
    std::optional<double> percentSynchronized_;
};
