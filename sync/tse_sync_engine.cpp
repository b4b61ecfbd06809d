/*
 * Creates the process-wide facade, takes it from set-up to termination and guards its settings.
 * get() builds one instance from the installed makers; initWithRootSyncDirectory() then prepares
 * folders, property files and observers. The setters for token, user, filter and proxy raise
 * before that has succeeded and again while the facade is started. Settings that can make a job
 * possible end in synchronize(), and a network minimum that is no longer met ends in abort().
 * terminate() undoes the set-up and needs a facade that is not started. The singleton, the config
 * and the file registry each have their own lock.
 */
#include "sync/tse_sync_engine.h"

#include "platform/foundation/device_names.h"
#include "platform/foundation/exception.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/value_object.h"
#include "sync/tse_sync_engine_version.h"
#include "sync/tse_sync_file.h"

namespace tse {
namespace {

constexpr const char* kNotInitialized = "SyncEngine is not initialized.";
constexpr const char* kAlreadyStarted = "SyncEngine is already started.";
constexpr const char* kDefaultSuffix = " (Conflicted copy from %MANUFACTURER% %MODEL% on %YYYY%-%MM%-%DD%)";

std::mutex& sharedMutex() {
    static std::mutex mutex;
    return mutex;
}

// This pointer and jobSide() are read and written under sharedMutex().
std::shared_ptr<TSESyncEngine>& sharedInstance() {
    static std::shared_ptr<TSESyncEngine> instance;
    return instance;
}

struct JobSide {
    std::function<std::shared_ptr<TSESyncEngineBridge>()> bridgeMaker;
    TSEEventPollerMaker pollerMaker;
};
JobSide& jobSide() {
    static JobSide side;
    return side;
}

// The search goes on behind the inserted text, so a replacement that contains the word cannot loop
// forever: "a" to "aa" in "aba" gives "aaba", then "aabaa", and stops.
std::string replaceAll(std::string text, const std::string& word, const std::string& replacement) {
    for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + replacement.size())) {
        text.replace(at, word.size(), replacement);
    }
    return text;
}

ns::ErrorPtr cocoaError(long code, const std::string& description) {
    return ns::Error::make(ns::NSCocoaErrorDomain, code, {{ns::NSLocalizedDescriptionKey, description}});
}

// Setters of texts store nothing new when the text is the one already stored.
bool storeText(OptionalString& field, const OptionalString& value) {
    // An unset text and an empty one differ here, so a change from one to the other is stored.
    if (field == value) return false;
    field = value;
    return true;
}

}  // namespace

// The makers are copied only when the instance is created, so a later setJobSide() affects the
// next instance and not the present one. The lock is held throughout, so two threads cannot create
// two facades.
std::shared_ptr<TSESyncEngine> TSESyncEngine::get() {
    std::lock_guard lock(sharedMutex());
    auto& instance = sharedInstance();
    if (instance) return instance;
    instance = std::make_shared<TSESyncEngine>();
    instance->reachability_ = net::Reachability::reachabilityForInternetConnection();
    instance->loadNetworkState();
    // Without a maker the bridge stays null, which is why the setters below test it before each
    // use.
    if (jobSide().bridgeMaker) instance->bridge_ = jobSide().bridgeMaker();
    instance->pollerMaker_ = jobSide().pollerMaker;
    // Runs after the bridge is in place, because setDebug() also hands the flag to the bridge.
    instance->setDebug(false);
    return instance;
}

void TSESyncEngine::setJobSide(std::function<std::shared_ptr<TSESyncEngineBridge>()> bridgeMaker,
                               TSEEventPollerMaker pollerMaker) {
    std::lock_guard lock(sharedMutex());
    jobSide() = {std::move(bridgeMaker), std::move(pollerMaker)};
}

void TSESyncEngine::resetSharedForTesting() {
    std::shared_ptr<TSESyncEngine> old;
    {
        // The lock covers only the copy of the pointer. sharedMutex() is not recursive, so
        // anything that called get() during the teardown would hang if it were still held.
        std::lock_guard lock(sharedMutex());
        old = sharedInstance();
    }
    if (old) {
        // Cleared directly because terminate() raises while started; setIsStarted(false) would
        // also post the stopped notification.
        old->isStarted_ = false;
        if (old->isInitialized_) old->terminate();
        old->stopNetworkStateTimer();
    }
    std::lock_guard lock(sharedMutex());
    sharedInstance().reset();
}

TSESyncEngine::TSESyncEngine() = default;

TSESyncEngine::~TSESyncEngine() {
    if (networkStateTimer_) networkStateTimer_->invalidate();
}

void TSESyncEngine::requireInitialized(const char* name) const {
    if (!isInitialized_) ns::raise(name, kNotInitialized);
}

// A set-up that failed on a folder leaves root_ and the registry behind, and that is enough here.
// Before the first attempt and after terminate() they are gone and the call raises.
void TSESyncEngine::requireRoot() const {
    if (!isInitialized_ && !(root_ && hasRegistry_)) ns::raise(kIllegalOperationError, kNotInitialized);
}

void TSESyncEngine::requireNotStarted() const {
    if (isStarted_) ns::raise(kIllegalOperationError, kAlreadyStarted);
}

// The reference points into root_, so it must not be kept across terminate().
const std::string& TSESyncEngine::rootOrRaise() {
    if (!root_) ns::raise(kIllegalOperationsError, kNotInitialized);
    return *root_;
}

// Answers true when the folder exists or could be created along with its missing parents. A plain
// file at the path is left alone and gives code 20 with the caller's text; a failed creation is
// logged and passes on the file manager's own error.
bool TSESyncEngine::ensureFolder(const std::string& path, const char* notAFolder, const char* creationLog,
                                 ns::ErrorPtr* error) {
    const auto& fileManager = ns::FileManager::defaultManager();
    bool isDirectory = false;
    if (fileManager->fileExistsAtPath(path, &isDirectory)) {
        if (isDirectory) return true;
        if (error) *error = cocoaError(20, notAFolder);
        return false;
    }
    ns::ErrorPtr creationError;
    if (!fileManager->createDirectoryAtPath(path, true, {}, &creationError)) {
        ns::NSLog(creationLog, path);
        // Both sides can be null: the caller may not want an error, and a creation may fail
        // without giving one.
        if (error && creationError) {
            *error = ns::Error::make(creationError->domain(), creationError->code(), creationError->userInfo(),
                                     creationError->underlyingError());
        }
        return false;
    }
    return true;
}

// Raises on misuse (a second set-up, a nil root) but answers false when a folder cannot be had.
// isInitialized_ is set only at the very end, so after a false answer the setters still raise.
bool TSESyncEngine::initWithRootSyncDirectory(const OptionalString& root, ns::ErrorPtr* error) {
    if (isInitialized_) ns::raise(kIllegalOperationError, "SyncEngine is already initialized.");
    if (!root) ns::raise(kArgumentError, "The root sync directory is nil.");

    pushNotificationType_ = kTSEPushNotificationTypeDisabled;
    minimumNetworkState_ = kTSENetworkStateMobile;
    isStarted_ = false;
    root_ = *root;

    fileActivityLock_ = std::make_shared<std::recursive_mutex>();
    fileRegistryLock_ = std::make_shared<std::recursive_mutex>();
    fileStackLock_ = std::make_shared<std::recursive_mutex>();
    {
        // The registry must exist before the folders are tried, since requireRoot() accepts a
        // failed set-up only when hasRegistry_ is set.
        std::lock_guard lock(*fileRegistryLock_);
        fileRegistry_.clear();
        hasRegistry_ = true;
    }

    if (!ensureFolder(*root_, "The root sync directory is not a directory.",
                      "ERROR: Failed to create root directory: %@", error)) {
        return false;
    }
    const auto& fileManager = ns::FileManager::defaultManager();
    // A folder that cannot take the property files still initialises: their results are not needed here.
    if (fileManager->fileExistsAtPath(versionFile())) readVersion();
    if (fileManager->fileExistsAtPath(configFile())) {
        readConfig();
    } else {
        // With no config file yet, the current state is written out, so the next set-up finds a
        // file to read. The file status below works the same way.
        writeConfig();
    }
    if (fileManager->fileExistsAtPath(fileStatusFile())) {
        readFileStatus();
    } else {
        writeFileStatus();
    }
    if (!ensureFolder(tmpDirectory(), "The root sync directory does not contain an expected temporary directory.",
                      "ERROR: Failed to create temp directory: %@", error)) {
        return false;
    }
    // Copies staged for a replacement that a crash interrupted: the item they were for is whole.
    if (auto names = fileManager->contentsOfDirectoryAtPath(tmpDirectory())) {
        for (const auto& name : *names) {
            // Matches names that begin with the mark: ".staged-1" is removed, "a.staged-1" stays.
            if (name.rfind(".staged-", 0) == 0) fileManager->removeItemAtPath(tmpDirectory() + "/" + name);
        }
    }
    if (!ensureFolder(filesDirectory(), "The root sync directory does not contain an expected files directory.",
                      "ERROR: Failed to create files directory: %@", error)) {
        return false;
    }
    // Comes after readVersion(), which has to see the stored version before it is written anew,
    // and after the folder checks, so a set-up that fails on a folder does not touch the version
    // file.
    writeVersion();
    if (reachability_) reachability_->startNotifier();
    observeNotifications();
    isInitialized_ = true;
    return true;
}

void TSESyncEngine::observeNotifications() {
    const auto& center = ns::NotificationCenter::defaultCenter();
    observers_.clear();
    // The handlers hold the facade weakly. A strong pointer would form a cycle through observers_
    // and keep the facade alive. shared_from_this() also requires that a shared_ptr owns the
    // facade, as get() ensures.
    std::weak_ptr<TSESyncEngine> weak = std::static_pointer_cast<TSESyncEngine>(shared_from_this());
    auto on = [&](const char* name, std::function<void(TSESyncEngine&, const ns::Notification&)> handler) {
        observers_.push_back(center->addObserver(name, nullptr, [weak, handler](const ns::Notification& note) {
            if (auto self = weak.lock(); self && handler) handler(*self, note);
        }));
    };
    on(kTavexSyncEngineDebugMessageNotification, [](TSESyncEngine& self, const ns::Notification& note) {
        if (!note.object()) return;
        if (auto text = std::dynamic_pointer_cast<ns::ValueObject>(note.object())) {
            self.logDebug("%@", text->value().stringValue());
        }
    });
    observeJobNotifications(on);
    // Observed without a handler: the wrapper above tests for null and does nothing.
    on(kTavexSyncEngineEventRegistrationFailedNotification, nullptr);
    on(kTavexSyncEngineSyncFromCloudNotification, [](TSESyncEngine& self, const ns::Notification&) {
        // setNeedsSynchronizing() raises on an uninitialised facade, and a notification handler
        // must not raise for that, hence the test.
        if (self.isInitialized_) self.setNeedsSynchronizing(true);
    });
    on(net::kReachabilityChangedNotification,
       [](TSESyncEngine& self, const ns::Notification&) { self.networkStateChanged(); });
}

// Puts the settings back and forgets the root, so that another one can be set up. The setters
// called along the way raise on an uninitialised facade, so isInitialized_ may fall only after the
// last of them.
void TSESyncEngine::terminate() {
    if (isStarted_) ns::raise(kIllegalOperationError, "SyncEngine is started.");
    if (reachability_) reachability_->stopNotifier();
    stopNetworkStateTimer();
    observers_.clear();
    // Must come before eventPoller_ is reset, so that a poller still present hears of the change
    // to disabled.
    setPushNotificationType(kTSEPushNotificationTypeDisabled);

    proxyUsername_.reset();
    proxyPassword_.reset();
    proxyHost_.reset();
    proxyPort_ = 0;
    downloadBandwidthLimit_ = 0;
    uploadBandwidthLimit_ = 0;
    serverEndpoint_.reset();
    fileFilter_.reset();
    userId_.reset();
    accessToken_.reset();
    eventPoller_.reset();
    needsSynchronizing_ = false;

    {
        std::lock_guard lock(configMutex_);
        config_.reset();
    }
    // These paths were derived from the old root; left in place, the getters would go on returning
    // them under a new one.
    gsDataDirectory_.reset();
    filesDirectory_.reset();
    tmpDirectory_.reset();
    configFile_.reset();
    fileStatusFile_.reset();
    versionFile_.reset();
    internalVersion_.reset();
    root_.reset();
    std::vector<TSESyncFilePtr> dropped;
    if (fileActivityLock_ && fileRegistryLock_) {
        // Activity before registry, the order that holds for these two locks everywhere; the
        // reverse could deadlock with another thread.
        std::lock_guard activityLock(*fileActivityLock_);
        std::lock_guard registryLock(*fileRegistryLock_);
        fileStatus_.reset();
        // The swap only moves the pointers out, so no file is destroyed while the locks are held.
        dropped.swap(fileRegistry_);
        hasRegistry_ = false;
        fileActivity_.clear();
    }
    conflictResolutionSuffix_.reset();

    setNetworkState(kTSENetworkStateUnknown);
    // Goes through synchronize() or abort() like any change of the minimum, but isStarted_ is
    // already false, so no job is handed over.
    setMinimumNetworkStateForSynchronizing(kTSENetworkStateMobile);
    isInitialized_ = false;
    // The files go last, outside the locks: their ends may log through the facade.
    dropped.clear();
}

// Either direction clears isStopping_, as a pending stop is then settled or overtaken. The flag
// changes before the notification goes out, so observers already see the new state, and the first
// synchronize() follows them.
void TSESyncEngine::setIsStarted(bool started) {
    requireInitialized();
    isStarted_ = started;
    isStopping_ = false;
    if (started) {
        ns::NotificationCenter::defaultCenter()->post(kTavexSyncEngineStartedNotification);
        synchronize();
    } else {
        ns::NotificationCenter::defaultCenter()->post(kTavexSyncEngineStoppedNotification);
    }
}

// --- paths ---

std::string TSESyncEngine::rootSyncDirectory() {
    return rootOrRaise();
}

// Each getter builds its path on first use and keeps it; the debug log line appears only then. The
// base is evaluated only while the field is empty, so a missing root raises at that moment.
#define TSE_PATH_GETTER(getter, field, base, name, label) \
    std::string TSESyncEngine::getter() {                  \
        if (!field) {                                      \
            field = base + "/" + name;                     \
            logDebug(label, *field);                       \
        }                                                  \
        return *field;                                     \
    }

// With the root "/r" this gives "/r/version", while gsDataDirectory() builds on filesDirectory()
// and gives "/r/files/_gsdata_".
TSE_PATH_GETTER(versionFile, versionFile_, rootOrRaise(), "version", "Version file: %@")
TSE_PATH_GETTER(configFile, configFile_, rootOrRaise(), "config", "Config file: %@")
TSE_PATH_GETTER(fileStatusFile, fileStatusFile_, rootOrRaise(), "filestatus", "File status file: %@")
TSE_PATH_GETTER(tmpDirectory, tmpDirectory_, rootOrRaise(), "tmp", "Temp directory: %@")
TSE_PATH_GETTER(filesDirectory, filesDirectory_, rootOrRaise(), "files", "Files directory: %@")
TSE_PATH_GETTER(gsDataDirectory, gsDataDirectory_, filesDirectory(), "_gsdata_", "GSData directory: %@")

#undef TSE_PATH_GETTER

// --- settings ---

void TSESyncEngine::setDebug(bool debug) {
    debug_ = debug;
    if (bridge_) bridge_->setDebug(debug);
}

void TSESyncEngine::setSyncEngineBridge(std::shared_ptr<TSESyncEngineBridge> bridge) {
    bridge_ = std::move(bridge);
    // A bridge that arrives later has missed earlier setDebug() calls, so it gets the current flag
    // here.
    if (bridge_) bridge_->setDebug(debug_);
}

std::string TSESyncEngine::serverEndpoint() const {
    return serverEndpoint_.value_or(kTavexSyncEngineDefaultServerEndpoint);
}

// Unlike the token and the user, the endpoint may change while started. Nil brings back the
// default; an empty text is kept as it is.
void TSESyncEngine::setServerEndpoint(const OptionalString& endpoint) {
    requireInitialized(kIllegalOperationsError);
    storeText(serverEndpoint_, endpoint);
}

void TSESyncEngine::setAccessToken(const OptionalString& token) {
    requireInitialized();
    requireNotStarted();
    storeText(accessToken_, token);
}

void TSESyncEngine::setUserId(const OptionalString& userId) {
    requireInitialized();
    requireNotStarted();
    storeText(userId_, userId);
}

void TSESyncEngine::setFileFilter(const OptionalString& filter) {
    requireInitialized();
    requireNotStarted();
    storeText(fileFilter_, filter);
}

void TSESyncEngine::setProxyHost(const OptionalString& host) {
    requireInitialized();
    requireNotStarted();
    storeText(proxyHost_, host);
}

void TSESyncEngine::setProxyPort(unsigned port) {
    requireInitialized();
    requireNotStarted();
    proxyPort_ = port;
}

void TSESyncEngine::setProxyUsername(const OptionalString& username) {
    requireInitialized();
    requireNotStarted();
    proxyUsername_ = username;
}

void TSESyncEngine::setProxyPassword(const OptionalString& password) {
    requireInitialized();
    requireNotStarted();
    storeText(proxyPassword_, password);
}

// Fills only the two device words. The date words, such as %YYYY%, stay in the text as they are.
std::string TSESyncEngine::fillDeviceWords(std::string suffix) const {
    suffix = replaceAll(std::move(suffix), "%MANUFACTURER%", ns::deviceManufacturerName());
    return replaceAll(std::move(suffix), "%MODEL%", ns::deviceModelName());
}

std::string TSESyncEngine::conflictResolutionSuffix() {
    if (!conflictResolutionSuffix_) conflictResolutionSuffix_ = fillDeviceWords(kDefaultSuffix);
    return *conflictResolutionSuffix_;
}

// The words are filled before the comparison, because the stored suffix is a filled one. Nil
// clears the field, and the next read builds the default again.
void TSESyncEngine::setConflictResolutionSuffix(const OptionalString& suffix) {
    requireInitialized();
    requireNotStarted();
    const OptionalString filled = suffix ? OptionalString(fillDeviceWords(*suffix)) : std::nullopt;
    storeText(conflictResolutionSuffix_, filled);
}

void TSESyncEngine::setPushNotificationType(int type) {
    requireInitialized();
    if (type == pushNotificationType_) return;
    pushNotificationType_ = type;
    static const char* const names[] = {"disabled", "short polling", "long polling", "APN"};
    // The range test guards the index into names: type 2 logs "long polling", while a type outside
    // 0 to 3 is stored and passed on without a log line.
    if (type >= 0 && type <= 3) ns::NSLog("Push notification type: %@", std::string(names[type]));
    if (eventPoller_) eventPoller_->setPushNotificationType(type);
}

void TSESyncEngine::setDownloadBandwidthLimit(unsigned limit) {
    requireInitialized();
    downloadBandwidthLimit_ = limit;
    // The bridge is told only during a running job; otherwise the limit is just kept in the field.
    // The upload limit works the same way.
    if (isSynchronizing_ && bridge_) bridge_->setBandwidthDownloadLimit(limit);
}

void TSESyncEngine::setUploadBandwidthLimit(unsigned limit) {
    requireInitialized();
    uploadBandwidthLimit_ = limit;
    if (isSynchronizing_ && bridge_) bridge_->setBandwidthUploadLimit(limit);
}

void TSESyncEngine::setMinimumNetworkStateForSynchronizing(int state) {
    requireInitialized();
    // A wrong state raises before anything is stored, so the old minimum stays in force.
    if (state != kTSENetworkStateWifi && state != kTSENetworkStateMobile) {
        ns::raise(kArgumentError,
                  "The minimumNetworkStateForSynchronizing must be kTSENetworkStateMobile or kTSENetworkStateWifi.");
    }
    // Stored before the question below, so that the decision is made with the new minimum.
    minimumNetworkState_ = state;
    if (networkStateRequiresAborting()) {
        abort();
    } else {
        synchronize();
    }
}

void TSESyncEngine::setNeedsSynchronizing(bool needs) {
    requireInitialized();
    // The flag is set first because synchronize() hands over a job only when changes wait.
    needsSynchronizing_ = needs;
    if (needs) synchronize();
}

std::string TSESyncEngine::version() {
    if (version_.empty()) version_ = TSESyncEngineVersion::version();
    return version_;
}

std::string TSESyncEngine::internalVersion() {
    // Reads the file only when a root is known and nothing was read yet; without a version the
    // answer is "".
    if (!internalVersion_ && root_) readVersion();
    return internalVersion_.value_or("");
}

std::optional<ns::Date> TSESyncEngine::lastSuccessfulSync() {
    requireInitialized();
    // The job thread sets it while the main thread reads it: the cache lives under the settings' lock.
    std::lock_guard lock(configMutex_);
    // An entry that is missing or not a date leaves the cache empty, so the next call looks in the
    // config again.
    if (!lastSuccessfulSync_ && config_) {
        if (auto entry = config_->find("lastSuccessfulSync"); entry != config_->end() && entry->second.isDate()) {
            lastSuccessfulSync_ = entry->second.dateValue();
        }
    }
    return lastSuccessfulSync_;
}

// Drops the cached date instead of replacing it, so the next read takes it from the config. No
// date removes the entry.
void TSESyncEngine::setLastSuccessfulSync(std::optional<ns::Date> date) {
    {
        std::lock_guard lock(configMutex_);
        lastSuccessfulSync_.reset();
        if (!config_) config_ = ns::Dictionary();
        if (date) {
            (*config_)["lastSuccessfulSync"] = *date;
        } else {
            config_->erase("lastSuccessfulSync");
        }
    }
    // Runs after the lock is released: configMutex_ is not recursive, so taking it again inside
    // would hang.
    writeConfig();
}

}  // namespace tse
