#pragma once
// The framework's model singleton. Built once at start-up from the application's document type and an
// options dictionary, it owns what the framework's screens show: the account (accountData), the
// organizer with its file system (organizerData), the thumbnail cache and the colour-capture state.
// It lays out the document root, configures the language packs, keeps the device identifier in the
// shared keychain and the organizer and synchronisation settings in "ModelData.plist" in the root,
// drives the file system through start, resume, suspend and terminate, and creates documents.
//
// Screens observe key paths that start at classObject() and run through "instance", for example
// "instance.organizerData.currentFolder.folder". Observable properties: "accountData",
// "organizerData", "thumbnailCache", "nonUserIdentifiableDeviceGuid", "filePickerDownloadDirectory",
// "colorCaptureState". Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/Classes/model/kpx_account_model.h"
#include "framework/Classes/model/kpx_color_capture_state.h"
#include "framework/Classes/model/kpx_document.h"
#include "framework/Classes/model/kpx_document_type.h"
#include "framework/Classes/model/kpx_organizer_model.h"
#include "framework/Classes/model/kpx_thumbnail_cache.h"
#include "platform/foundation/error.h"
#include "platform/foundation/object.h"
#include "platform/foundation/value.h"

// Model options: the language-pack server's base address (without it language packs are off) and
// the seconds between two checks with it (86400 when absent).
inline constexpr const char* kKPXModelDldURL = "dldURL";
inline constexpr const char* kKPXModelDldQuietPeriod = "dldQuietPeriod";
inline constexpr std::int32_t kKPXModelDefaultDldQuietPeriod = 86400;

// The stored state in the document root, and the keychain item of the device identifier.
inline constexpr const char* kKPXModelDataFileName = "ModelData.plist";
inline constexpr const char* kKPXModelOrganizerDataKey = "organizerData";
inline constexpr const char* kKPXModelSyncDataKey = "syncData";
inline constexpr const char* kKPXModelWifiEnabledKey = "wifiEnabled";
inline constexpr const char* kKPXModelSyncEnabledKey = "syncEnabled";
inline constexpr const char* kKPXModelDeviceGuidKey = "Non-user Identifiable Device GUID";

class KPXModel : public ns::Object {
public:
    KPXModel();
    ~KPXModel() override;

    // The document root: Library/"Private Documents"/documents.
    static std::string rootPath();
    // The installed model; none before installation.
    static std::shared_ptr<KPXModel> instance();
    // Replaces the installed model; observers of "instance" hear of it only when the model changes.
    static void setInstance(std::shared_ptr<KPXModel> model);
    // The class object, root of the "instance." key paths.
    static std::shared_ptr<ns::ClassObject> classObject();

    // Lays out the document root, initialises the synchronised file system there, configures the
    // language packs from the options (loading a stored pack at once) and makes the account, the
    // organizer and the thumbnail cache. Not installed.
    static std::shared_ptr<KPXModel> modelWithDocumentTypeWithOptions(const std::shared_ptr<KPXDocumentType>& type,
                                                                      const ns::Dictionary& options);

    // Empties the file picker's download folder, then loads the stored state.
    ns::ErrorPtr restore();
    // Refreshes the account, starts the file system, deletes the language packs first when asked,
    // then checks for a newer language pack.
    ns::ErrorPtr start(bool deleteLanguagePacks);
    // restore, then start when that worked.
    ns::ErrorPtr initiate(bool deleteLanguagePacks);
    ns::ErrorPtr resume();
    // Let the main task queue settle (cancelling what a suspension may cancel), then save the file
    // system's state and the model's.
    ns::ErrorPtr suspend();
    ns::ErrorPtr terminate();

    // A document, not yet existing, in the organizer's current folder with the next numbered title.
    std::shared_ptr<KPXDocument> createDocument();
    // The closed document over the file at `path`.
    std::shared_ptr<KPXDocument> documentForPath(const std::string& path);
    // The paths of all files under the folder `path` (the whole store when none).
    std::optional<std::vector<std::string>> documentPathsAtPath(const std::optional<std::string>& path,
                                                                ns::ErrorPtr* error);
    std::shared_ptr<KPXAccountToken> getAccountToken() const;

    // The device identifier from the keychain (made once), then "ModelData.plist" when it reads.
    ns::ErrorPtr loadFromStorage();
    // "ModelData.plist", written atomically; a failed write is not reported.
    ns::ErrorPtr saveToStorage();
    // "wifiEnabled", then "syncEnabled"; an absent key leaves its setting alone.
    ns::ErrorPtr syncDataFromDictionary(const ns::Dictionary& dictionary);
    ns::Dictionary syncDataToDictionary() const;
    // After a sign-out elsewhere, synchronisation off and the first-save workflow on; then the
    // account reloads and, at start-up or when it changed, the file system gets its credentials.
    void refreshAccountState(bool resuming);

    const std::shared_ptr<KPXAccountModel>& accountData() const { return accountData_; }
    void setAccountData(std::shared_ptr<KPXAccountModel> account);
    const std::shared_ptr<KPXOrganizerModel>& organizerData() const { return organizerData_; }
    void setOrganizerData(std::shared_ptr<KPXOrganizerModel> organizer);
    const std::shared_ptr<KPXThumbnailCache>& thumbnailCache() const { return thumbnailCache_; }
    void setThumbnailCache(std::shared_ptr<KPXThumbnailCache> cache);
    const std::optional<std::string>& nonUserIdentifiableDeviceGuid() const { return deviceGuid_; }
    void setNonUserIdentifiableDeviceGuid(std::optional<std::string> guid);
    const std::string& filePickerDownloadDirectory() const { return filePickerDownloadDirectory_; }
    void setFilePickerDownloadDirectory(std::string path);
    const std::shared_ptr<KPXColorCaptureState>& colorCaptureState() const { return colorCaptureState_; }
    void setColorCaptureState(std::shared_ptr<KPXColorCaptureState> state);

    // Where the stored state lives.
    static std::string modelDataPath();

    // The organizer's file system; null without one.
    std::shared_ptr<KPXFileSystem> fileSystem() const;
    // The same of the installed model; null without one.
    static std::shared_ptr<KPXFileSystem> currentFileSystem();

private:

    std::shared_ptr<KPXAccountModel> accountData_;
    std::shared_ptr<KPXOrganizerModel> organizerData_;
    std::shared_ptr<KPXThumbnailCache> thumbnailCache_;
    std::optional<std::string> deviceGuid_;
    std::string filePickerDownloadDirectory_;
    std::shared_ptr<KPXColorCaptureState> colorCaptureState_;
};

namespace kpx {
// Applies the language-pack options to the shared downloader: with "dldURL" it is configured, enabled
// and loads the stored pack; without it, it is disabled.
void ConfigureLanguagePacks(const ns::Dictionary& options);
}  // namespace kpx
