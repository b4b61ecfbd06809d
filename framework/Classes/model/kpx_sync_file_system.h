#pragma once
// The framework's concrete file system: the synchronised tree of the sync facade under <root>/sync, with
// the unpacked document caches and their registry under <root>/data. A process-wide singleton, set up
// once by the framework model. Every file change ends as a change notice whose work runs on the main
// thread: the files' and folders' change counts rise there, and a move posts KPXFileMovedNotification
// before either folder's count rises.
//
// The synchronisation switch has no effect here: setSynchronizingOn does nothing and isSynchronizingOn
// stays NO.
//
// It listens to the sync engine's notifications from the end of initializeAt until terminate. Whatever
// thread posts one, its handling runs on the main thread while the poster waits, so status properties and
// file flags change there only, in posting order.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "framework/Classes/model/kpx_file_system.h"
#include "platform/foundation/error.h"
#include "platform/foundation/observer_token.h"
#include "platform/foundation/value.h"

namespace tse {
class TSESyncEngine;
class TSESyncFile;
}  // namespace tse
class KPXSyncFile;
class KPXSyncFileRegistry;

// Model option: an NSNumber boolean that turns on the sync engine's debug output.
inline constexpr const char* kKPXModelDebugSyncEngine = "syncEngineDebug";

class KPXSyncFileSystem : public KPXFileSystem {
public:
    using SyncFilePtr = std::shared_ptr<tse::TSESyncFile>;

    static std::shared_ptr<KPXSyncFileSystem> instance();
    // Drops the singleton so that the next instance() makes a fresh one.
    static void resetSharedForTesting();

    KPXSyncFileSystem();
    ~KPXSyncFileSystem() override;

    void initializeAt(const std::string& root, const std::string& extension, const ns::Dictionary& options);

    void initiate() override;
    void saveState() override;
    void resumeState() override;
    void terminate() override;
    void checkConnectivity() override;
    void setCredentialsAccessTokenServerEndpoint(const std::optional<std::string>& userId,
                                                 const std::shared_ptr<KPXAccountToken>& accessToken,
                                                 const std::optional<std::string>& serverEndpoint) override;

    bool isSynchronizingOn() const override { return synchronizingOn_; }
    void setSynchronizingOn(bool on) override;
    // The switch is never on in the application; tests reach what it guards through this.
    void setSynchronizingOnForTesting(bool on) { synchronizingOn_ = on; }
    bool isWifiOnly() const override { return isWifiOnly_; }
    void setIsWifiOnly(bool wifiOnly) override;
    std::uint32_t downloadBandwidthLimit() const override { return downloadBandwidthLimit_; }
    void setDownloadBandwidthLimit(std::uint32_t limit) override;
    std::uint32_t uploadBandwidthLimit() const override { return uploadBandwidthLimit_; }
    void setUploadBandwidthLimit(std::uint32_t limit) override;
    bool isSynchronizing() const override { return isSynchronizing_; }
    void setIsSynchronizing(bool value);
    bool isSynchronized() const override { return isSynchronized_; }
    void setIsSynchronized(bool value);
    std::optional<double> percentSynchronized() const override { return percentSynchronized_; }
    void setPercentSynchronized(std::optional<double> value);
    std::int32_t synchronizationErrorCode() const override { return synchronizationErrorCode_; }
    void setSynchronizationErrorCode(std::int32_t code);
    bool isQuotaExceeded() const override { return quotaExceeded_; }
    void setQuotaExceeded(bool exceeded) override;
    bool isFileSystemFull() const override { return fileSystemFull_; }
    void setFileSystemFull(bool full) override;

    std::shared_ptr<KPXFile> rootFile() override;
    std::shared_ptr<KPXFile> fileAtPath(const std::string& path) override;
    bool fileExistsAtPathCaseInsensitive(const std::string& path) override;
    std::optional<std::vector<std::string>> filePathsAtPath(const std::optional<std::string>& path,
                                                            ns::ErrorPtr* error) override;

    // The one live file of the sync path (normalised first).
    std::shared_ptr<KPXSyncFile> syncFileAtPath(const std::string& path);
    void cleanUpCache();
    void didChangeFile(const std::string& path, bool invalCache);
    void didChangeDirectoryContentsAtPath(const std::string& path);
    void setFileSynchronizingDown(const std::shared_ptr<KPXSyncFile>& file, bool value);

    // Change notices: callable from any thread, never blocking; their work runs on the main thread.
    static void didCreateSyncFile(const SyncFilePtr& file, bool invalCache);
    static void didUpdateSyncFile(const SyncFilePtr& file, bool invalCache);
    static void didDeleteSyncFile(const SyncFilePtr& file);
    static void didMoveSyncFile(const SyncFilePtr& oldFile, const SyncFilePtr& newFile, bool invalCache);

    // Engine errors and sync-run outcomes (main thread).
    void processError(const ns::ErrorPtr& error);
    // Clears the kept error states; a state already clear is not announced again.
    void clearErrors();
    // Works out isSynchronized of every live file and of the whole tree at the end of a run.
    void checkAllSynchronized();
    // After a renewal of the token: asks for the token once more.
    void recheckConnectivity();
    void checkConnectivity(bool recheck);
    bool didTokenExpire() const { return didTokenExpire_; }
    bool didErrorHappenDuringSync() const { return didErrorHappenDuringSync_; }
    bool allFilesSynchronized() const { return allFilesSynchronized_; }
    // Writes the "KPXSync: " lines of the engine events to the system log; off unless a developer sets it.
    bool logging() const { return logging_; }
    void setLogging(bool logging) { logging_ = logging; }

    std::shared_ptr<KPXSyncFileRegistry> registry() const;
    const std::string& syncRootPath() const { return syncRootPath_; }
    // Why the folders could not be set up at initialisation, naming the folder and the cause; nil when
    // they were. The file system then works with no items, and nothing that was there is touched.
    ns::ErrorPtr setupError() const { return setupError_; }
    std::string cacheRootPath() const;
    const std::shared_ptr<tse::TSESyncEngine>& syncEngine() const { return syncEngine_; }
    const std::optional<std::string>& userId() const { return userId_; }
    const std::optional<std::string>& serverEndPoint() const { return serverEndPoint_; }
    const std::shared_ptr<KPXAccountToken>& accountToken() const { return accountToken_; }

private:
    struct EngineObservation;
    static const EngineObservation kEngineObservations[];
    void addObservers();
    void removeObservers();

    // Main-thread handlers of the engine's notifications, each given the notification's object.
    void handleEngineStopped(const ns::ObjectPtr&);
    void handleSyncStarted(const ns::ObjectPtr&);
    void handleSyncProgress(const ns::ObjectPtr& event);
    void handleSyncCompleted(const ns::ObjectPtr&);
    void handleSyncAborted(const ns::ObjectPtr&);
    void handleSyncError(const ns::ObjectPtr& event);
    void handleSyncFileError(const ns::ObjectPtr& event);
    void handleSyncFileStarted(const ns::ObjectPtr& file);
    void handleSyncFileProgress(const ns::ObjectPtr& event);
    void handleSyncFileCompleted(const ns::ObjectPtr& event);
    void handleSyncFileCreated(const ns::ObjectPtr& event);
    void handleSyncFileUpdated(const ns::ObjectPtr& event);
    void handleSyncFileDeleted(const ns::ObjectPtr& event);
    void handleSyncFileMoveCompleted(const ns::ObjectPtr& event);
    void handleSyncFileConflictCompleted(const ns::ObjectPtr& event);

    // Runs an engine setter; an engine that is not initialised refuses it, which must not end the process.
    template <class Call>
    void tellEngine(Call&& call);

    std::shared_ptr<tse::TSESyncEngine> syncEngine_;
    mutable std::mutex registryMutex_;  // terminate replaces the registry while workers use it
    std::shared_ptr<KPXSyncFileRegistry> registry_;
    std::string syncRootPath_;
    ns::ErrorPtr setupError_;
    std::shared_ptr<KPXAccountToken> accountToken_;
    std::optional<std::string> userId_;
    std::optional<std::string> serverEndPoint_;
    bool isSynchronizing_ = false;
    bool isSynchronized_ = false;
    bool isWifiOnly_ = false;
    bool quotaExceeded_ = false;
    bool fileSystemFull_ = false;
    std::optional<double> percentSynchronized_;
    std::uint32_t downloadBandwidthLimit_ = 0;
    std::uint32_t uploadBandwidthLimit_ = 0;
    std::int32_t synchronizationErrorCode_ = 0;

    // Engine-event state; main thread only.
    std::vector<ns::ObserverToken> engineObservers_;
    bool synchronizingOn_ = false;
    bool didErrorHappenDuringSync_ = false;
    bool allFilesSynchronized_ = false;
    bool didTokenExpire_ = false;
    bool logging_ = false;
};
