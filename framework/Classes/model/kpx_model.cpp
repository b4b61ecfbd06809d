/*
 * Holds the application's one installed model and ties its parts together: account, organizer with
 * its file system, thumbnail cache and language packs. modelWithDocumentTypeWithOptions builds a
 * model, setInstance publishes it, and initiate (restore, then start) brings it to life; resume,
 * suspend and terminate follow the application's lifecycle. The file system is reached through the
 * organizer, so without an organizer most operations quietly do nothing or return null. Property
 * setters go through changeValueForKey to keep observers informed.
 */
#include "framework/Classes/model/kpx_model.h"

#include <mutex>

#include "framework/Classes/iosplus/kpx_file_functions.h"
#include "framework/Classes/model/kpx_model_task_queue.h"
#include "framework/Classes/model/kpx_sync_file_system.h"
#include "framework/Classes/model/kpx_sync_paths.h"
#include "framework/Classes/services/kpx_host_strings.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/paths.h"
#include "shared/dld/src/dld.h"

namespace {

const char* const kInstance = "instance";
// The same constants serve the declarations in the constructor and the setters below; a key that
// differed between the two would leave observers without the change.
const char* const kAccountData = "accountData";
const char* const kOrganizerData = "organizerData";
const char* const kThumbnailCache = "thumbnailCache";
const char* const kDeviceGuid = "nonUserIdentifiableDeviceGuid";
const char* const kFilePickerDownloadDirectory = "filePickerDownloadDirectory";
const char* const kColorCaptureState = "colorCaptureState";

// Guards installedModel. It is not recursive, so nothing that may call instance() can run while it
// is held.
std::mutex instanceMutex;
std::shared_ptr<KPXModel> installedModel;

}  // namespace

KPXModel::KPXModel() {
    declareProperty(kAccountData, [this] { return ns::Variant(accountData_); });
    declareProperty(kOrganizerData, [this] { return ns::Variant(organizerData_); });
    declareProperty(kThumbnailCache, [this] { return ns::Variant(thumbnailCache_); });
    declareProperty(kDeviceGuid, [this] { return deviceGuid_ ? ns::Variant(*deviceGuid_) : ns::Variant(); });
    declareProperty(kFilePickerDownloadDirectory, [this] { return ns::Variant(filePickerDownloadDirectory_); });
    declareProperty(kColorCaptureState, [this] { return ns::Variant(colorCaptureState_); });
}

KPXModel::~KPXModel() = default;

std::string KPXModel::rootPath() { return kpx::joinDevicePath(kpx::NSPrivateDocumentsDirectory(), "documents"); }

std::string KPXModel::modelDataPath() { return kpx::joinDevicePath(rootPath(), kKPXModelDataFileName); }

// The returned copy shares ownership, so the caller's model stays alive even if another one is
// installed a moment later.
std::shared_ptr<KPXModel> KPXModel::instance() {
    std::lock_guard lock(instanceMutex);
    return installedModel;
}

// "instance" belongs to the class and not to one model, so it is observed on this single class
// object, which outlives each model that gets replaced.
std::shared_ptr<ns::ClassObject> KPXModel::classObject() {
    static const std::shared_ptr<ns::ClassObject> object = [] {
        auto classObject = ns::ClassObject::make("KPXModel");
        classObject->declareProperty(kInstance, [] { return ns::Variant(instance()); });
        return classObject;
    }();
    return object;
}

void KPXModel::setInstance(std::shared_ptr<KPXModel> model) {
    // Installing the current model again notifies nobody.
    if (instance() == model) return;
    // Documents name their conflict copies through the installed model's organizer.
    KPXDocument::setOrganizerModelSource([]() -> std::shared_ptr<KPXOrganizerModel> {
        auto installed = instance();
        return installed ? installed->organizerData() : nullptr;
    });
    // Declared outside the locked block so that the old model is not destroyed under the mutex,
    // where any call to instance() from its teardown would deadlock.
    std::shared_ptr<KPXModel> previous;
    const auto classObject = KPXModel::classObject();
    // Both change calls stay outside the lock, because an observer that reads "instance" goes
    // through instance(), which takes the same mutex.
    classObject->willChangeValueForKey(kInstance);
    {
        std::lock_guard lock(instanceMutex);
        previous = std::exchange(installedModel, std::move(model));
    }
    classObject->didChangeValueForKey(kInstance);
    // The replaced model (and with its organizer, its file system) goes once every observer moved on.
    previous.reset();
}

// Builds a model without installing or starting it: until setInstance is called, instance() and
// currentFileSystem() do not see it. The root folder is created before the file system is
// initialised there, and the organizer then receives that same file system. A null type gives an
// empty extension.
std::shared_ptr<KPXModel> KPXModel::modelWithDocumentTypeWithOptions(const std::shared_ptr<KPXDocumentType>& type,
                                                                     const ns::Dictionary& options) {
    const auto root = rootPath();
    ns::FileManager::defaultManager()->createDirectoryAtPath(root, true);
    auto fileSystem = KPXSyncFileSystem::instance();
    fileSystem->initializeAt(root, type ? type->extension() : std::string(), options);

    kpx::ConfigureLanguagePacks(options);

    auto model = std::make_shared<KPXModel>();
    model->setAccountData(KPXAccountModel::createWithOptions(options));
    model->setOrganizerData(KPXOrganizerModel::createWithFileSystemDocumentType(fileSystem, type));
    model->setThumbnailCache(KPXThumbnailCache::createWithDocumentType(type));
    model->setFilePickerDownloadDirectory(kpx::joinDevicePath(ns::paths::temporaryDirectory(), "file_picker_download"));
    return model;
}

std::shared_ptr<KPXFileSystem> KPXModel::fileSystem() const {
    return organizerData_ ? organizerData_->fileSystem() : nullptr;
}

std::shared_ptr<KPXFileSystem> KPXModel::currentFileSystem() {
    const auto model = instance();
    return model ? model->fileSystem() : nullptr;
}

// Clears leftovers before loading the stored state. The result of the removal is not looked at, so
// a missing folder does not stop the start, and the returned error is null on every path.
ns::ErrorPtr KPXModel::restore() {
    // What the file picker fetched in an earlier run is of no use any more.
    if (!filePickerDownloadDirectory_.empty()) {
        ns::FileManager::defaultManager()->removeItemAtPath(filePickerDownloadDirectory_);
    }
    loadFromStorage();
    return nullptr;
}

ns::ErrorPtr KPXModel::start(bool deleteLanguagePacks) {
    // The account comes first so that the file system has its credentials before initiate runs.
    // Passing false hands them over even when the stored account has not changed.
    refreshAccountState(false);
    if (auto files = fileSystem()) files->initiate();
    const auto packs = Dld::shared();
    // Deletion has to precede the download request, which would otherwise be made while the old
    // packs are still there.
    if (deleteLanguagePacks) packs->deleteAllLanguagePacks();
    packs->downloadResources();
    return nullptr;
}

ns::ErrorPtr KPXModel::initiate(bool deleteLanguagePacks) {
    // The stored state is loaded first, and an error from that step would keep start from running.
    if (auto error = restore()) return error;
    return start(deleteLanguagePacks);
}

// The account is refreshed before the file system reloads its state, and the network is checked
// last, once both are up to date.
ns::ErrorPtr KPXModel::resume() {
    refreshAccountState(true);
    const auto files = fileSystem();
    if (files) files->resumeState();
    Dld::shared()->downloadResources();
    if (files) files->checkConnectivity();
    return nullptr;
}

// Tasks are prepared before anything is written, so whatever that changes is still included in the
// two saves that follow.
ns::ErrorPtr KPXModel::suspend() {
    KPXModelTaskQueue::mainQueue()->prepareAllTasksForSuspend();
    if (auto files = fileSystem()) files->saveState();
    saveToStorage();
    return nullptr;
}

ns::ErrorPtr KPXModel::terminate() {
    KPXModelTaskQueue::mainQueue()->prepareAllTasksForTerminate();
    if (auto files = fileSystem()) files->saveState();
    saveToStorage();
    return nullptr;
}

// Brings the file system in line with the stored account. For a signed-in user with synchronising
// on, a changed account means: switch off, hand over the new credentials, switch on again. Without
// an account or a file system it does nothing.
void KPXModel::refreshAccountState(bool resuming) {
    const auto files = fileSystem();
    if (!accountData_ || !files) return;
    if (accountData_->checkForSharedSignOut()) {
        // Switching off here also makes wasOn false further down, so synchronising stays off after
        // a shared sign-out even if a user id is present.
        files->setSynchronizingOn(false);
        if (organizerData_) organizerData_->setFirstSaveWorkflowEnabled(true);
    }
    const bool changed = accountData_->refreshFromStorage(resuming);
    // On resume an unchanged account leaves a running synchronisation undisturbed; at start the
    // credentials are handed over regardless.
    if (resuming && !changed) return;
    // Read before the switch-off below, which would otherwise erase the setting that is to be
    // restored.
    const bool wasOn = files->isSynchronizingOn();
    files->setSynchronizingOn(false);
    const auto userId = accountData_->userId();
    files->setCredentialsAccessTokenServerEndpoint(userId, accountData_->getAccountToken(),
                                                   accountData_->serverEndpoint());
    // The earlier setting returns only with a user id: on with a user gives on, on without one
    // gives off.
    files->setSynchronizingOn(userId ? wasOn : false);
}

std::shared_ptr<KPXDocument> KPXModel::createDocument() {
    const auto files = fileSystem();
    // A non-null file system implies an organizer, since fileSystem() reaches it through
    // organizerData_; that is why organizerData_ is used without a check of its own.
    if (!files || !organizerData_->currentFolder()) return nullptr;
    const auto folder = organizerData_->currentFolder()->folder();
    if (!folder) return nullptr;
    const auto host = kpx::HostStrings();
    // Without the application's texts a new document is still numbered, just without a word.
    const std::string format = host ? host->modelDocumentTitleFormat() : std::string("%d");
    const auto title = organizerData_->nextDocumentTitleInFolderWithFormat(folder, format);
    const auto& type = organizerData_->documentType();
    // Title "Untitled 1" with extension "dorvo" gives the file name "Untitled 1.dorvo" inside the
    // current folder.
    const auto path = kpx::joinDevicePath(folder->path(), title + "." + (type ? type->extension() : std::string()));
    return KPXDocument::documentForFile(files->fileAtPath(path), type);
}

std::shared_ptr<KPXDocument> KPXModel::documentForPath(const std::string& path) {
    const auto files = fileSystem();
    if (!files) return nullptr;
    return KPXDocument::documentForFile(files->fileAtPath(path), organizerData_->documentType());
}

// Without a file system the result is empty and the error is left as the caller set it, so an
// empty result does not guarantee an error.
std::optional<std::vector<std::string>> KPXModel::documentPathsAtPath(const std::optional<std::string>& path,
                                                                      ns::ErrorPtr* error) {
    const auto files = fileSystem();
    if (!files) return std::nullopt;
    return files->filePathsAtPath(path, error);
}

std::shared_ptr<KPXAccountToken> KPXModel::getAccountToken() const {
    return accountData_ ? accountData_->getAccountToken() : nullptr;
}

// The assignment runs inside changeValueForKey so that observers of the key learn of it; writing
// the field directly would bypass them. The setters below follow the same pattern.
void KPXModel::setAccountData(std::shared_ptr<KPXAccountModel> account) {
    changeValueForKey(kAccountData, [&] { accountData_ = std::move(account); });
}

void KPXModel::setOrganizerData(std::shared_ptr<KPXOrganizerModel> organizer) {
    changeValueForKey(kOrganizerData, [&] { organizerData_ = std::move(organizer); });
}

void KPXModel::setThumbnailCache(std::shared_ptr<KPXThumbnailCache> cache) {
    changeValueForKey(kThumbnailCache, [&] { thumbnailCache_ = std::move(cache); });
}

void KPXModel::setNonUserIdentifiableDeviceGuid(std::optional<std::string> guid) {
    changeValueForKey(kDeviceGuid, [&] { deviceGuid_ = std::move(guid); });
}

void KPXModel::setFilePickerDownloadDirectory(std::string path) {
    changeValueForKey(kFilePickerDownloadDirectory, [&] { filePickerDownloadDirectory_ = std::move(path); });
}

void KPXModel::setColorCaptureState(std::shared_ptr<KPXColorCaptureState> state) {
    changeValueForKey(kColorCaptureState, [&] { colorCaptureState_ = std::move(state); });
}
