#pragma once
// What the organizer needs of the asset picker and file import: the import menu ("New From") with its
// delegate, and the browser that saves documents to cloud storage. The asset picker fills the slots when
// it starts; an empty slot shows nothing (and so never calls its delegate).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/geometry.h"
#include "platform/uikit/assets_library.h"
#include "platform/uikit/image.h"
#include "platform/uikit/view_controller.h"

class KPXFile;

// One picked item: a picture, a downloaded file or a photo-library entry, with its MIME type and what the
// source knows of where it came from.
struct KPXFileImportMenuAsset {
    // Pictures carry their orientation with them.
    ui::ImagePtr image;
    std::optional<std::string> file_path;  // a file URL
    // A photo-library entry; its picture is read when asked for.
    ui::ALAssetPtr al_asset;
    // Empty for a picture of the framework's own image picker.
    std::string asset_type;
    // The cloud item's identifier.
    std::string sv_asset_id;
    int flickr_license = 0;
    std::optional<std::string> flickr_public_url;
    std::optional<std::string> google_unescaped_url;
    std::optional<std::string> google_original_context_url;
    // The web image's original could not be fetched, so a smaller picture came instead.
    bool google_original_not_found = false;

    // A picture picked through the framework's image picker.
    static KPXFileImportMenuAsset assetWithImage(ui::ImagePtr image) {
        KPXFileImportMenuAsset asset;
        asset.image = std::move(image);
        return asset;
    }
};

// The client of the import menu. Every show ends in exactly one of the three calls: the picked assets, the
// original of a cloud document, or the cancellation. The other methods are optional: their defaults act as a
// delegate that does not implement them (an empty answer means "not implemented").
class KPXFileImportMenuDelegate {
public:
    virtual ~KPXFileImportMenuDelegate() = default;
    virtual void fileImportMenuDidSelectAssets(const std::vector<KPXFileImportMenuAsset>& assets) = 0;
    virtual void fileImportMenuDidCancelFileImport() = 0;

    // Whether fileImportMenuDidSelectOriginalAssetAssetName is implemented: without it an original download
    // arrives through fileImportMenuDidSelectAssets.
    virtual bool implementsFileImportMenuDidSelectOriginalAsset() const { return false; }
    // One cloud document of the original MIME type, fetched unchanged, with its name less its extension.
    virtual void fileImportMenuDidSelectOriginalAssetAssetName(const KPXFileImportMenuAsset&, const std::string&) {}
    // A custom entry's tag.
    virtual void fileImportMenuDidSelectCustomOption(int) {}
    // The preferred longest edge of cloud image renditions.
    virtual std::optional<int> fileImportMenuSizeForCloudImages() { return std::nullopt; }
    // The pad drop-down closed, however it closed.
    virtual void fileImportMenuDropDownClosed() {}
    // Whether to offer each source.
    virtual std::optional<bool> shouldShowSkyvaultButton() { return std::nullopt; }
    virtual std::optional<bool> shouldShowPhotoLibraryButton() { return std::nullopt; }
    virtual std::optional<bool> shouldShowCameraButton() { return std::nullopt; }
    virtual std::optional<bool> shouldShowGoogleButton() { return std::nullopt; }
    virtual std::optional<bool> shouldShowFlickrButton() { return std::nullopt; }
    // The popover's anchor, in the presenting view, and its permitted arrow directions.
    virtual std::optional<cg::Rect> fileImportMenuPopUpArrowAnchor() { return std::nullopt; }
    virtual std::optional<unsigned> fileImportMenuPopUpArrowDirection() { return std::nullopt; }
    // The top-right corner of the pad drop-down.
    virtual std::optional<cg::Point> fileImportMenuTopRightPosition() { return std::nullopt; }
    // For clients' own use; the menu never calls it.
    virtual void setFileImportMenuTopRightPosition(cg::Point) {}
};

class IKPXFileImportMenu {
public:
    virtual ~IKPXFileImportMenu() = default;
    virtual void prepareMenuFor(const ui::ViewControllerPtr& controller, std::weak_ptr<KPXFileImportMenuDelegate> delegate,
                                bool multiSelect, const std::vector<std::string>& acceptableMimeTypes,
                                const std::string& originalMimeType) = 0;
    virtual void setTitle(const std::string& title) = 0;
    // The tag comes back through fileImportMenuDidSelectCustomOption; the label is a Z-string.
    virtual void addCustomOptionWithLabel(int, const std::string&) {}
    virtual void showFileImportMenu(bool dropDown) = 0;
    virtual void dismissFileImportMenu() {}
    virtual void willAnimateRotation() = 0;
    // Closes the cloud file picker when it is open.
    virtual void dismissSkyvaultFilePicker() {}
    // Sets the asset kit up for the import menu's sources.
    virtual void setUpFilePicker() {}
};

class KPXFileImportMenu {
public:
    KPXFileImportMenu() = delete;
    static void setImplementation(std::shared_ptr<IKPXFileImportMenu> menu);
    static std::shared_ptr<IKPXFileImportMenu> implementation();
    // An empty list of acceptable MIME types means the default set.
    static void prepareMenuFor(const ui::ViewControllerPtr& controller, std::weak_ptr<KPXFileImportMenuDelegate> delegate,
                               bool multiSelect, const std::vector<std::string>& acceptableMimeTypes,
                               const std::string& originalMimeType);
    static void setTitle(const std::string& title);
    static void addCustomOptionWithLabel(int tag, const std::string& label);
    static void showFileImportMenu(bool dropDown);
    static void dismissFileImportMenu();
    static void willAnimateRotation();
    static void dismissSkyvaultFilePicker();
    static void setUpFilePicker();
};

class KPXFileSaveBrowserDelegate {
public:
    virtual ~KPXFileSaveBrowserDelegate() = default;
    virtual void fileSaveBrowserDidCompleteFileSave() = 0;
    // `saved`: every document reached cloud storage (false after a cancel, a failure, or when nothing could
    // be sent). A delegate that does not ask hears the call above.
    virtual void fileSaveBrowserDidCompleteFileSave(bool saved) { fileSaveBrowserDidCompleteFileSave(); }
};

class IKPXFileSaveBrowser {
public:
    virtual ~IKPXFileSaveBrowser() = default;
    virtual void prepareBrowserForViewController(const ui::ViewControllerPtr& controller,
                                                 std::weak_ptr<KPXFileSaveBrowserDelegate> delegate) = 0;
    virtual void showFileSaveBrowserMimeType(const std::vector<std::shared_ptr<KPXFile>>& items,
                                             const std::string& mimeType) = 0;
    // Closes the cloud browser of a save when it is on screen.
    virtual void dismissFileSaveBrowser() {}
};

class KPXFileSaveBrowser {
public:
    KPXFileSaveBrowser() = delete;
    static void setImplementation(std::shared_ptr<IKPXFileSaveBrowser> browser);
    static void prepareBrowserForViewController(const ui::ViewControllerPtr& controller,
                                                std::weak_ptr<KPXFileSaveBrowserDelegate> delegate);
    static void showFileSaveBrowserMimeType(const std::vector<std::shared_ptr<KPXFile>>& items,
                                            const std::string& mimeType);
    static void dismissFileSaveBrowser();
};
