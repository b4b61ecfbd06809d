#pragma once
// The one object through which the application reaches the file-synchronisation engine: it owns the sync
// root on the device (version, config and filestatus files, the tmp and files folders), keeps the engine's
// settings, watches the network and keeps the live sync files with their status and activity.
//
// Misuse raises ns::Exception ("Illegal Operation Error", "Argument Error"); expected failures answer false
// with an error through the optional slot.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/error.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/object.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/system_log.h"
#include "platform/foundation/value.h"
#include "platform/net/reachability.h"
#include "platform/net/url_connection.h"
#include "sync/tse_constants.h"
#include "sync/tse_engine_parts.h"

namespace tse {

class TSESyncFile;
using TSESyncFilePtr = std::shared_ptr<TSESyncFile>;
using OptionalString = std::optional<std::string>;

class TSESyncEngine : public ns::Object {
public:
    static std::shared_ptr<TSESyncEngine> get();
    // The job side the singleton is made with: the bridge it runs jobs through and the maker of the started
    // facade's poller. The application's start-up sets them; without them no job runs and nothing polls.
    static void setJobSide(std::function<std::shared_ptr<TSESyncEngineBridge>()> bridgeMaker, TSEEventPollerMaker pollerMaker);
    // Drops the singleton (terminating it first when initialised) so that the next get() makes a new one.
    static void resetSharedForTesting();

    TSESyncEngine();
    ~TSESyncEngine() override;

    // Lifecycle.
    bool initWithRootSyncDirectory(const OptionalString& root, ns::ErrorPtr* error = nullptr);
    void terminate();
    // Starts the facade for the user and token set: a new user on this device begins from a clean state.
    void start();
    // Hands a job to the bridge when started, idle, changes wait and the network allows; else logs the skip.
    void synchronize();
    void abort();
    // An abort after which no new job follows.
    void fail();
    // Nothing unless started. Without a running job the facade stops being started 2 seconds later; a
    // running job's end completes the stop.
    void stop();
    // Removes the collection that keeps the engine's state on the server (not while started). An answer
    // longer than kServerCacheReplyMaximumBytes fails its request.
    static constexpr std::int64_t kServerCacheReplyMaximumBytes = 4 * 1024 * 1024;
    void deleteServerSyncCache();
    void deleteServerSyncCacheFolder(const OptionalString& collectionId);

    // Paths of the sync root.
    std::string rootSyncDirectory();
    std::string versionFile();
    std::string configFile();
    std::string fileStatusFile();
    std::string tmpDirectory();
    std::string filesDirectory();
    std::string gsDataDirectory();
    // The CA bundle's path, written there on first need; nothing when it could not be written, so that no
    // job starts without certificates to check the server against.
    std::optional<std::string> certFile();

    // Settings.
    bool debug() const { return debug_; }
    void setDebug(bool debug);
    std::string serverEndpoint() const;
    void setServerEndpoint(const OptionalString& endpoint);
    OptionalString accessToken() const { return accessToken_; }
    void setAccessToken(const OptionalString& token);
    OptionalString userId() const { return userId_; }
    void setUserId(const OptionalString& userId);
    OptionalString fileFilter() const { return fileFilter_; }
    void setFileFilter(const OptionalString& filter);
    OptionalString proxyHost() const { return proxyHost_; }
    void setProxyHost(const OptionalString& host);
    unsigned proxyPort() const { return proxyPort_; }
    void setProxyPort(unsigned port);
    OptionalString proxyUsername() const { return proxyUsername_; }
    void setProxyUsername(const OptionalString& username);
    OptionalString proxyPassword() const { return proxyPassword_; }
    void setProxyPassword(const OptionalString& password);
    std::string conflictResolutionSuffix();
    void setConflictResolutionSuffix(const OptionalString& suffix);
    int pushNotificationType() const { return pushNotificationType_; }
    void setPushNotificationType(int type);
    unsigned downloadBandwidthLimit() const { return downloadBandwidthLimit_; }
    void setDownloadBandwidthLimit(unsigned limit);
    unsigned uploadBandwidthLimit() const { return uploadBandwidthLimit_; }
    void setUploadBandwidthLimit(unsigned limit);
    int minimumNetworkStateForSynchronizing() const { return minimumNetworkState_; }
    void setMinimumNetworkStateForSynchronizing(int state);
    bool needsSynchronizing() const { return needsSynchronizing_; }
    void setNeedsSynchronizing(bool needs);

    // State flags of the job side.
    bool isInitialized() const { return isInitialized_; }
    bool isStarted() const { return isStarted_; }
    void setIsStarted(bool started);
    bool isStopping() const { return isStopping_; }
    bool isSynchronizing() const { return isSynchronizing_; }
    bool isAborting() const { return isAborting_; }
    bool isFailing() const { return isFailing_; }
    void setIsStopping(bool stopping);
    void setIsSynchronizing(bool synchronizing);
    void setIsAborting(bool aborting);
    void setIsFailing(bool failing);
    bool analysisComplete() const { return analysisComplete_; }
    void setAnalysisComplete(bool complete) { analysisComplete_ = complete; }

    // Files whose job item started and has not finished; an item's end pops what its start pushed.
    void pushFileStack(const TSESyncFilePtr& file);
    TSESyncFilePtr popFileStack();

    std::string version();
    std::string internalVersion();
    std::optional<ns::Date> lastSuccessfulSync();
    void setLastSuccessfulSync(std::optional<ns::Date> date);

    // The parts of the job side, filled in when they exist.
    std::shared_ptr<TSESyncEngineBridge> syncEngineBridge() const { return bridge_; }
    void setSyncEngineBridge(std::shared_ptr<TSESyncEngineBridge> bridge);
    std::shared_ptr<TSEEventPoller> eventPoller() const { return eventPoller_; }
    void setEventPollerMaker(TSEEventPollerMaker maker) { pollerMaker_ = std::move(maker); }

    // Property files.
    bool readVersion(ns::ErrorPtr* error = nullptr);
    bool writeVersion(ns::ErrorPtr* error = nullptr);
    bool readConfig(ns::ErrorPtr* error = nullptr);
    bool writeConfig(ns::ErrorPtr* error = nullptr);
    bool readFileStatus(ns::ErrorPtr* error = nullptr);
    bool writeFileStatus(ns::ErrorPtr* error = nullptr);
    ns::Dictionary config() const;
    ns::Dictionary fileStatus() const;

    // Network state.
    int networkState() const { return networkState_; }
    void loadNetworkState();
    void startNetworkStateTimer();
    void stopNetworkStateTimer();
    bool hasNetworkStateTimer() const { return networkStateTimer_ != nullptr; }
    void networkStateChanged();
    bool networkStateAllowsSynchronizing();
    bool networkStateRequiresAborting();
    void setNetworkState(int state);

    // Registry of live sync files.
    TSESyncFilePtr createFileWithPath(const OptionalString& path);
    void registerFile(const TSESyncFilePtr& file);
    void unregisterFile(const TSESyncFilePtr& file);
    std::vector<TSESyncFilePtr> findRegisteredFilesWithPath(const std::string& path);

    // Status.
    int getFileStatusWithPath(const OptionalString& path);
    int getFileStatusWithFile(const TSESyncFile* file);
    void setFileStatusWithPath(int status, const OptionalString& path, bool writeStatus);
    void setFileStatusWithFile(int status, const TSESyncFile* file, bool writeStatus);
    void resetFileStatusForDirectory(const TSESyncFilePtr& directory);
    void notifyChanged(const TSESyncFile* file);
    void setDirectoryStatusSynchronized(bool settled);
    bool directoryStatusSynchronized() const { return directoryStatusSynchronized_; }

    // Activity.
    int getFileActivityWithFile(const TSESyncFile* file);
    void setFileActivityWithFile(int activity, const TSESyncFile* file);

    // The status changes that job events make (the job side calls these from its job thread).
    // Item started, actions 0-3 and 5: status, warnings and activity of the item's side.
    void applyItemStarted(const TSESyncFilePtr& file, int side, int action);
    // Item finished, actions 0-3 and 5: `file` is the item the start named; activity back to idle.
    void applyItemFinished(const TSESyncFilePtr& file, int action, long code);
    // The destination of a finished move.
    void applyMoveFinished(const TSESyncFilePtr& destination);
    // A finished conflict copy: the conflicting item and its copy.
    void applyConflictFinished(const TSESyncFilePtr& conflicting, const TSESyncFilePtr& copy, long code);
    // Paths the cloud reports changed: 1 becomes 3, with one write for the whole list.
    void applyCloudChangedPaths(const std::vector<std::string>& paths);

    template <typename... Args>
    void logDebug(const std::string& fmt, const Args&... args) {
        if (debug_) ns::NSLog(fmt, args...);
    }

private:
    // The bridge's job and item notifications (they arrive on the job thread).
    void tavexSyncEngineJobStarted();
    void tavexSyncEngineJobProgress(const ns::ObjectPtr& object);
    void tavexSyncEngineJobFinished();
    void tavexSyncEngineError(const ns::ObjectPtr& object);
    void tavexSyncEngineItemStarted(const ns::ObjectPtr& object);
    void tavexSyncEngineItemProgress(const ns::ObjectPtr& object);
    void tavexSyncEngineItemFinished(const ns::ObjectPtr& object);
    void tavexSyncEngineListChangedFiles(const ns::ObjectPtr& object);
    void observeJobNotifications(const std::function<void(const char*, std::function<void(TSESyncEngine&, const ns::Notification&)>)>& on);
    void renewUserState();
    std::optional<net::URLRequest> serverRequest(const std::string& method, const std::string& path);
    friend class TSEServerCacheDelegate;
    void requireInitialized(const char* name = kIllegalOperationError) const;
    // Items can be looked up once a root was given, even when its folders could not be made: such items
    // exist nowhere, and what is done with them fails with the file system's error instead of raising.
    void requireRoot() const;
    void requireNotStarted() const;
    bool ensureFolder(const std::string& path, const char* notAFolder, const char* creationLog, ns::ErrorPtr* error);
    void observeNotifications();
    void networkStateTimerHandler();
    std::string fillDeviceWords(std::string suffix) const;
    void storeStatus(int status, const std::string& path, bool writeStatus);
    void setStatusWithWarning(const TSESyncFilePtr& file, int status, const char* warning, int shown, int action);
    const std::string& rootOrRaise();

    std::string version_;
    OptionalString serverEndpoint_, accessToken_, userId_, fileFilter_;
    int pushNotificationType_ = 0;
    OptionalString proxyHost_;
    unsigned proxyPort_ = 0;
    OptionalString proxyUsername_, proxyPassword_;
    OptionalString conflictResolutionSuffix_;
    std::atomic<bool> debug_{false};
    std::atomic<bool> isInitialized_{false}, isStarted_{false}, isStopping_{false}, isSynchronizing_{false},
        isAborting_{false}, isFailing_{false}, needsSynchronizing_{false};
    unsigned downloadBandwidthLimit_ = 0, uploadBandwidthLimit_ = 0;
    std::optional<ns::Date> lastSuccessfulSync_;
    int minimumNetworkState_ = kTSENetworkStateMobile;
    std::atomic<int> networkState_{kTSENetworkStateUnknown};
    std::shared_ptr<TSESyncEngineBridge> bridge_;
    std::shared_ptr<TSEEventPoller> eventPoller_;
    TSEEventPollerMaker pollerMaker_;
    std::atomic<bool> analysisComplete_{false};
    std::vector<TSESyncFilePtr> fileStack_;
    // The two requests of the server-state deletion and what hears them.
    net::URLConnectionPtr getGSDataDirConnection_, deleteGSDataDirConnection_;
    std::shared_ptr<net::URLConnectionDelegate> serverCacheDelegate_;

    OptionalString root_;
    OptionalString versionFile_, configFile_, fileStatusFile_, tmpDirectory_, filesDirectory_, gsDataDirectory_;
    OptionalString certFile_;
    bool certWritten_ = false;
    OptionalString internalVersion_;

    mutable std::mutex configMutex_;
    std::optional<ns::Dictionary> config_;
    // Guarded by fileRegistryLock_: the status map and the files' status copies change together.
    std::optional<ns::Dictionary> fileStatus_;
    ns::Dictionary fileActivity_;
    std::vector<TSESyncFilePtr> fileRegistry_;
    bool hasRegistry_ = false;
    std::atomic<bool> directoryStatusSynchronized_{false};

    // Taken in this order: activity, then registry.
    std::shared_ptr<std::recursive_mutex> fileActivityLock_, fileRegistryLock_, fileStackLock_;
    std::mutex certMutex_;

    std::shared_ptr<net::Reachability> reachability_;
    std::shared_ptr<ns::Timer> networkStateTimer_;
    std::vector<ns::ObserverToken> observers_;
};

}  // namespace tse
