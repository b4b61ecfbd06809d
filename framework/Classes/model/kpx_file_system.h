#pragma once
// The whole document store: its lifecycle, its files and its synchronisation state and settings.
// Paths are file-system paths rooted at "/". The base answers nil, NO or 0 and does nothing; a
// concrete file system overrides every operation.
//
// Observable: "synchronizingOn" (also under its getter's name "isSynchronizingOn"), "isWifiOnly",
// "downloadBandwidthLimit", "uploadBandwidthLimit", "isSynchronizing", "isSynchronized",
// "percentSynchronized", "synchronizationErrorCode", "quotaExceeded", "fileSystemFull". A concrete
// file system announces their changes on the main thread ("synchronizingOn" under both names).
//
// operationQueue() is the file systems' shared queue: at most two operations at once. The framework
// queues on it with the platform's priorities: ns::NSOperationQueuePriorityHigh (4) for opening and
// saving a document, Normal (0) for closing one and for a wanted thumbnail, Low (-4) for a thumbnail
// that nobody shows any more.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/error.h"
#include "platform/foundation/object.h"
#include "platform/foundation/operation_queue.h"

class KPXFile;
// The signed-in account's token source, owned by the account layer; file systems only keep it.
class KPXAccountToken;

class KPXFileSystem : public ns::Object {
public:
    static constexpr int kMaxConcurrentOperations = 2;

    KPXFileSystem();
    ~KPXFileSystem() override;

    // Made on first use and kept for the life of the process.
    static std::shared_ptr<ns::OperationQueue> operationQueue();

    // --- Lifecycle ----------------------------------------------------------------------------
    // Starts the file system once the framework model has handed it the account credentials.
    virtual void initiate();
    // Writes the state to the device (the application is suspended or terminated).
    virtual void saveState();
    // Reloads it (the application resumes).
    virtual void resumeState();
    // Stops the file system for good.
    virtual void terminate();
    // Looks at the network again.
    virtual void checkConnectivity();
    // The signed-in account; each may be nil when signed out.
    virtual void setCredentialsAccessTokenServerEndpoint(const std::optional<std::string>& userId,
                                                         const std::shared_ptr<KPXAccountToken>& accessToken,
                                                         const std::optional<std::string>& serverEndpoint);

    // --- Synchronisation settings and state -----------------------------------------------------
    virtual bool isSynchronizingOn() const;
    virtual void setSynchronizingOn(bool on);
    virtual bool isWifiOnly() const;
    virtual void setIsWifiOnly(bool wifiOnly);
    virtual std::uint32_t downloadBandwidthLimit() const;
    virtual void setDownloadBandwidthLimit(std::uint32_t limit);
    virtual std::uint32_t uploadBandwidthLimit() const;
    virtual void setUploadBandwidthLimit(std::uint32_t limit);
    virtual bool isSynchronizing() const;
    virtual bool isSynchronized() const;
    // Progress of the running pass; nil when unknown.
    virtual std::optional<double> percentSynchronized() const;
    // The last synchronisation error; 0 for none.
    virtual std::int32_t synchronizationErrorCode() const;
    virtual bool isQuotaExceeded() const;
    virtual void setQuotaExceeded(bool exceeded);
    virtual bool isFileSystemFull() const;
    virtual void setFileSystemFull(bool full);

    // --- Files ----------------------------------------------------------------------------------
    // The root folder, path "/".
    virtual std::shared_ptr<KPXFile> rootFile();
    // The one live file of `path`, whether or not anything exists there yet (a new document's
    // destination is named this way).
    virtual std::shared_ptr<KPXFile> fileAtPath(const std::string& path);
    // Whether the path's folder holds an item whose path equals `path` with case ignored.
    virtual bool fileExistsAtPathCaseInsensitive(const std::string& path);
    // The paths of all files (not folders) at any depth under the folder `path` (the whole store when
    // nil), or nothing with the error.
    virtual std::optional<std::vector<std::string>> filePathsAtPath(const std::optional<std::string>& path,
                                                                    ns::ErrorPtr* error);
};
