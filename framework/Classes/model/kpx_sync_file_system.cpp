/*
 * Sets up the synchronised tree and its caches, keeps the status properties and answers path
 * queries. initializeAt has to run first: it obtains the engine and gives the registry its paths,
 * and only an engine that accepted its root gets settings and observers. Status setters write
 * their field inside changeValueForKey, and those with an engine counterpart pass the value on
 * through tellEngine. Lookups of a file go to the registry, while the existence check and the path
 * listing read the engine's items directly. Calls reach the registry through registry(), whose
 * shared pointer keeps it alive even if terminate replaces it meanwhile.
 */
#include "framework/Classes/model/kpx_sync_file_system.h"

#include <deque>

#include "framework/Classes/model/kpx_data_folder_error.h"
#include "framework/Classes/model/kpx_sync_file.h"
#include "framework/Classes/model/kpx_sync_paths.h"
#include "framework/Classes/model/kpx_sync_file_registry.h"
#include "framework/Classes/services/kpx_host_strings.h"
#include "platform/foundation/file_errors.h"
#include "platform/foundation/notification_center.h"
#include "sync/tse_sync_engine.h"
#include "sync/tse_sync_file.h"

namespace {

// Guards sharedInstance, so two threads asking at once get the same object.
std::mutex instanceMutex;
std::shared_ptr<KPXSyncFileSystem> sharedInstance;



// Folds byte by byte. The cast to unsigned char is needed because std::tolower is undefined for
// negative values, which the bytes of UTF-8 text beyond ASCII can be where char is signed.
std::string lowercased(const std::string& text) {
    std::string lower = text;
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

}  // namespace

std::shared_ptr<KPXSyncFileSystem> KPXSyncFileSystem::instance() {
    std::lock_guard lock(instanceMutex);
    // Shared ownership is required, not just handy: addObservers calls shared_from_this.
    if (!sharedInstance) sharedInstance = std::make_shared<KPXSyncFileSystem>();
    return sharedInstance;
}

void KPXSyncFileSystem::resetSharedForTesting() {
    // Declared before the lock so that it is destroyed after the lock is released; the old file
    // system's destructor then never runs under instanceMutex.
    std::shared_ptr<KPXSyncFileSystem> old;
    std::lock_guard lock(instanceMutex);
    old = std::move(sharedInstance);
}

KPXSyncFileSystem::KPXSyncFileSystem() : registry_(KPXSyncFileRegistry::registry()) {}

KPXSyncFileSystem::~KPXSyncFileSystem() = default;

template <class Call>
void KPXSyncFileSystem::tellEngine(Call&& call) {
    // Before initializeAt there is no engine and the call is dropped.
    if (!syncEngine_) return;
    try {
        call(*syncEngine_);
    } catch (const std::exception&) {
        // The engine refused its initialisation or was terminated; it takes no settings then.
    }
}

void KPXSyncFileSystem::initializeAt(const std::string& root, const std::string& extension, const ns::Dictionary& options) {
    syncEngine_ = tse::TSESyncEngine::get();
    syncRootPath_ = kpx::joinDevicePath(root, "sync");
    registry()->initializeAt(root);
    bool initialised = false;
    ns::ErrorPtr cause;
    // Forgets the failure of an earlier call, so a successful retry reports no error.
    setupError_ = nullptr;
    try {
        initialised = syncEngine_->initWithRootSyncDirectory(syncRootPath_, &cause);
    } catch (const std::exception&) {
        // An exception counts as a refusal; cause then holds only what the engine stored before
        // throwing, possibly nothing.
        initialised = false;
    }
    // On failure the settings, the initial property values and the observers are all left out, so
    // no engine notification is handled.
    if (!initialised) {
        setupError_ = kpx::DataFolderError(root, kpx::joinDevicePath(root, "sync/files"), cause);
        return;
    }
    tellEngine([&](tse::TSESyncEngine& engine) {
        // With the extension "abc" the filter reads "*.abc, isfolder".
        engine.setFileFilter("*." + extension + ", isfolder");
        std::string suffix = "-CONFLICT";
        if (auto strings = kpx::HostStrings()) suffix = strings->syncConflictSuffix();
        engine.setConflictResolutionSuffix(suffix);
        engine.setPushNotificationType(2);
        engine.setDebug(false);
        // Debug output was switched off just above, so a missing option leaves it off.
        if (const auto found = options.find(kKPXModelDebugSyncEngine); found != options.end()) {
            engine.setDebug(found->second.boolValue());
        }
    });
    setPercentSynchronized(0.0);
    setIsWifiOnly(true);
    addObservers();
}

void KPXSyncFileSystem::initiate() {
    // The queued block holds its own reference, so the clean-up finishes on this registry even if
    // terminate installs another one first.
    auto registry = this->registry();
    KPXFileSystem::operationQueue()->addOperationWithBlock([registry] { registry->cleanUpCache(); });
}

void KPXSyncFileSystem::saveState() { registry()->saveState(); }
void KPXSyncFileSystem::resumeState() { registry()->resumeState(); }

void KPXSyncFileSystem::terminate() {
    // Observers go first, so notifications posted while the engine terminates no longer reach the
    // handlers.
    removeObservers();
    tellEngine([](tse::TSESyncEngine& engine) { engine.terminate(); });
    std::lock_guard lock(registryMutex_);
    // The new registry has no paths and no entries until initializeAt is called again.
    registry_ = KPXSyncFileRegistry::registry();
}

void KPXSyncFileSystem::setCredentialsAccessTokenServerEndpoint(const std::optional<std::string>& userId,
                                                                const std::shared_ptr<KPXAccountToken>& accessToken,
                                                                const std::optional<std::string>& serverEndpoint) {
    if (!syncEngine_) return;
    // Error states belong to a user. They are dropped for the first user and on a change of user,
    // but a new token for the same user keeps, for example, a raised quotaExceeded_.
    if (!userId_ || userId != userId_) {
        if (quotaExceeded_) setQuotaExceeded(false);
        if (fileSystemFull_) setFileSystemFull(false);
        if (synchronizationErrorCode_ != 0) setSynchronizationErrorCode(0);
    }
    accountToken_ = accessToken;
    userId_ = userId;
    serverEndPoint_ = serverEndpoint;
}

void KPXSyncFileSystem::setSynchronizingOn(bool) {}

void KPXSyncFileSystem::setIsWifiOnly(bool wifiOnly) {
    changeValueForKey("isWifiOnly", [&] {
        isWifiOnly_ = wifiOnly;
        // The engine takes a number here: 1 when restricted to Wi-Fi, 2 otherwise.
        tellEngine([&](tse::TSESyncEngine& engine) { engine.setMinimumNetworkStateForSynchronizing(wifiOnly ? 1 : 2); });
    });
}

void KPXSyncFileSystem::setDownloadBandwidthLimit(std::uint32_t limit) {
    // The field starts at 0, so setting 0 first neither announces a change nor reaches the engine.
    // Without an engine the limit is not stored either.
    if (!syncEngine_ || limit == downloadBandwidthLimit_) return;
    changeValueForKey("downloadBandwidthLimit", [&] {
        downloadBandwidthLimit_ = limit;
        tellEngine([&](tse::TSESyncEngine& engine) { engine.setDownloadBandwidthLimit(limit); });
    });
}

void KPXSyncFileSystem::setUploadBandwidthLimit(std::uint32_t limit) {
    if (!syncEngine_ || limit == uploadBandwidthLimit_) return;
    changeValueForKey("uploadBandwidthLimit", [&] {
        uploadBandwidthLimit_ = limit;
        tellEngine([&](tse::TSESyncEngine& engine) { engine.setUploadBandwidthLimit(limit); });
    });
}

void KPXSyncFileSystem::setIsSynchronizing(bool value) {
    changeValueForKey("isSynchronizing", [&] { isSynchronizing_ = value; });
}

void KPXSyncFileSystem::setIsSynchronized(bool value) {
    changeValueForKey("isSynchronized", [&] { isSynchronized_ = value; });
}

void KPXSyncFileSystem::setPercentSynchronized(std::optional<double> value) {
    changeValueForKey("percentSynchronized", [&] { percentSynchronized_ = value; });
}

void KPXSyncFileSystem::setSynchronizationErrorCode(std::int32_t code) {
    changeValueForKey("synchronizationErrorCode", [&] { synchronizationErrorCode_ = code; });
}

void KPXSyncFileSystem::setQuotaExceeded(bool exceeded) {
    changeValueForKey("quotaExceeded", [&] { quotaExceeded_ = exceeded; });
}

void KPXSyncFileSystem::setFileSystemFull(bool full) {
    changeValueForKey("fileSystemFull", [&] { fileSystemFull_ = full; });
}

std::shared_ptr<KPXSyncFileRegistry> KPXSyncFileSystem::registry() const {
    std::lock_guard lock(registryMutex_);
    return registry_;
}

std::string KPXSyncFileSystem::cacheRootPath() const { return registry()->cacheFilesPath(); }

std::shared_ptr<KPXFile> KPXSyncFileSystem::rootFile() { return registry()->acquireFile("/"); }

std::shared_ptr<KPXFile> KPXSyncFileSystem::fileAtPath(const std::string& path) { return syncFileAtPath(path); }

std::shared_ptr<KPXSyncFile> KPXSyncFileSystem::syncFileAtPath(const std::string& path) {
    const auto normalised = tse::TSESyncFile::getFileSystemRepresentation(path).value_or(path);
    return registry()->acquireFile(normalised);
}

bool KPXSyncFileSystem::fileExistsAtPathCaseInsensitive(const std::string& path) {
    const auto normalised = tse::TSESyncFile::getFileSystemRepresentation(path).value_or(path);
    ns::ErrorPtr error;
    auto listing = tse::TSESyncFile::create(kpx::syncParentPath(normalised))->getDirectoryListing(&error);
    // A parent folder that cannot be listed counts as holding the name, so a caller is not told
    // that a name is free when that is unknown.
    if (error) return true;
    if (!listing) return false;
    // Whole paths are compared, so "/Docs/Plan" matches an item "/docs/plan" that the parent's
    // listing returns.
    const auto wanted = lowercased(normalised);
    for (const auto& item : *listing) {
        if (lowercased(item->path()) == wanted) return true;
    }
    return false;
}

std::optional<std::vector<std::string>> KPXSyncFileSystem::filePathsAtPath(const std::optional<std::string>& path,
                                                                           ns::ErrorPtr* error) {
    const auto normalised = tse::TSESyncFile::getFileSystemRepresentation(path);
    // Starts at the root when the path has no file system representation.
    std::deque<SyncFilePtr> folders{normalised ? tse::TSESyncFile::create(normalised) : tse::TSESyncFile::root()};
    std::vector<std::string> result;
    // Walks breadth first: files of a folder come before those of its subfolders. For a root with
    // file a and folder b holding c, the result is a, c; b itself is not reported.
    while (!folders.empty()) {
        const auto folder = folders.front();
        folders.pop_front();
        ns::ErrorPtr listingError;
        auto listing = folder->getDirectoryListing(&listingError);
        if (listingError) {
            // One failed listing discards everything collected so far; the caller gets the error
            // and no partial list.
            if (error) *error = listingError;
            return std::nullopt;
        }
        // No listing and no error means nothing to add, and the walk goes on.
        if (!listing) continue;
        for (const auto& item : *listing) {
            if (item->isDirectory()) {
                folders.push_back(item);
            } else {
                result.push_back(item->path());
            }
        }
    }
    return result;
}

void KPXSyncFileSystem::cleanUpCache() { registry()->cleanUpCache(); }

void KPXSyncFileSystem::didChangeFile(const std::string& path, bool invalCache) { registry()->didChangeFile(path, invalCache); }

void KPXSyncFileSystem::didChangeDirectoryContentsAtPath(const std::string& path) {
    registry()->updateFileState(path, [](const std::shared_ptr<KPXSyncFile>& folder) { folder->didChangeContents(); });
}

void KPXSyncFileSystem::setFileSynchronizingDown(const std::shared_ptr<KPXSyncFile>& file, bool value) {
    if (file) file->setIsSynchronizingDown(value);
}
