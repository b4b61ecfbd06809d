#pragma once
// The file import menu behind the framework's seam: it offers the sources, opens the chosen one over the
// presenting controller (the kit's screens modally, the framework's image picker for a single photo from
// the library), passes the result on to its delegate, and shows itself in a pad popover or drop-down or as
// the phone's sliding sheet.
//
// Every show ends in exactly one delegate call: the picked assets, the original of a cloud document, or the
// cancellation. A show the user leaves without a pick (a tap outside the popover or drop-down, the image
// picker cancelled or closed without a picture, a source that cannot be opened or is closed from outside)
// ends with the cancellation, so the client can put back what it hid for the menu. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "assetkit/source/api_impl/tavex_assetra_camera.h"
#include "assetkit/source/api_impl/tavex_assetra_camera_roll.h"
#include "assetkit/source/core/tavex_assetra_options.h"
#include "assetkit/source/search/tavex_assetra_flickr_controller.h"
#include "assetkit/source/search/tavex_assetra_google_controller.h"
#include "assetkit/source/skyvault/tavex_assetra_svb_controller.h"
#include "framework/Classes/uikit/kpx_any_drop_down_dialog.h"
#include "framework/Classes/view/assetpicker/kpx_file_import_choices.h"
#include "framework/Classes/uikit/kpx_any_popover_view.h"
#include "framework/Classes/view/kpx_file_import_menu_view.h"
#include "framework/Classes/view/kpx_file_import_seams.h"
#include "platform/foundation/object.h"
#include "platform/uikit/image_picker_controller.h"

// How the menu makes its sources: the kit's create functions, and whether the device has a camera. A source
// whose factory gives nothing is not presented.
struct KPXFileImportSources {
    std::function<std::shared_ptr<TavexAssetraSVB>()> skyvault;
    std::function<std::shared_ptr<TavexAssetraGoogle>()> google;
    std::function<std::shared_ptr<TavexAssetraFlickr>()> flickr;
    std::function<std::shared_ptr<TavexAssetraCameraRoll>()> cameraRoll;
    std::function<std::shared_ptr<TavexAssetraCamera>()> camera;
    std::function<bool()> cameraAvailable;

    static KPXFileImportSources kit();
};

KPXFileImportMenuAsset KPXFileImportMenuAssetFromKitAsset(const TavexAssetraAsset& asset);

class KPXFileImportMenuInternal : public ns::Object,
                                  public TavexAssetraDataSourceControllerDelegate,
                                  public ui::ImagePickerControllerDelegate,
                                  public KPXAnyPopoverViewDelegate {
public:
    static std::shared_ptr<KPXFileImportMenuInternal> make(KPXFileImportSources sources = KPXFileImportSources::kit());
    explicit KPXFileImportMenuInternal(KPXFileImportSources sources);

    // The steps of a prepare after the kit's set-up: an empty acceptable set means the default one.
    void prepare(const ui::ViewControllerPtr& controller, std::weak_ptr<KPXFileImportMenuDelegate> delegate,
                 bool multiSelect, const std::set<std::string>& acceptableMimeTypes, const std::string& originalMimeType);
    void createView();
    void createButtons();
    void setUseDropDown();
    void dropDownClosed();
    void addCustomOptionWithLabel(int tag, const std::string& label);
    bool isShowing() const;
    // Starts a show: the delegate owes one call from now on.
    void show(bool dropDown);
    void showAndAnimate(bool animated);
    void hideAndAnimate(bool animated);
    void hideDidStop();
    void setTitle(const std::string& title);
    // The client's own close: the show ends as cancelled.
    void dismiss();
    void willAnimateRotation();
    bool fileFilter(const std::string& name, const std::string& mimeType, const ns::Value& metadata) const;
    void handleAssetSelectionWithAssets(AssetraResult result, const std::optional<TavexAssetraAssetArray>& assets);
    void dismissSkyvaultFilePickerIfShowing();
    void dismissSkyvaultFilePicker() { dismissSkyvaultFilePickerIfShowing(); }

    // Button actions.
    void showSkyvaultFilePicker();
    void showCameraRollFilePicker();
    void showCameraFilePicker();
    void showGoogleFilePicker();
    void showFlickrFilePicker();
    void showCustomOption(const ns::Variant& sender);
    void hideView();

    // TavexAssetraDataSourceControllerDelegate.
    void DataSourceShouldBeDismissed(const ui::ViewControllerPtr& controller) override;
    // The framework's image picker.
    void imagePickerControllerDidFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                                            const ui::ImagePickerMediaInfo& info) override;
    void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override;
    // KPXAnyPopoverViewDelegate.
    void popoverDismissed() override;

    bool multiSelectEnabled() const { return multiSelectEnabled_; }
    ui::ViewControllerPtr presentingViewController() const { return presentingViewController_.lock(); }
    const ui::ViewControllerPtr& contentViewController() const { return contentViewController_; }
    const std::shared_ptr<KPXFileImportMenuView>& fimView() const { return fimView_; }
    const std::shared_ptr<KPXAnyPopoverView>& popOver() const { return popOver_; }
    const std::shared_ptr<KPXAnyDropDownDialog>& fileDropDown() const { return fileDropDown_; }
    const std::shared_ptr<TavexAssetraSVB>& skyvaultController() const { return skyvaultController_; }
    const std::shared_ptr<TavexAssetraGoogle>& googleController() const { return googleController_; }
    const std::shared_ptr<TavexAssetraFlickr>& flickrController() const { return flickrController_; }
    const std::shared_ptr<TavexAssetraCameraRoll>& cameraRollController() const { return cameraRollController_; }
    const std::shared_ptr<TavexAssetraCamera>& cameraController() const { return cameraController_; }
    std::shared_ptr<KPXFileImportMenuDelegate> delegate() const { return delegate_.lock(); }
    const std::set<std::string>& acceptableMimeTypes() const { return acceptableMimeTypes_; }
    const std::string& originalMimeType() const { return originalMimeType_; }
    const std::optional<std::string>& originalAssetName() const { return originalAssetName_; }
    // A show is under way and its delegate has not had its call yet.
    bool showPending() const { return showPending_; }

    // How a cloud asset of that type and name is to be fetched; an original notes the name it goes under.
    kpx::file_import::DownloadChoice downloadChoiceFor(const std::string& assetType, const std::string& assetName);

private:
    template <class Source, class Options>
    void openKitSource(std::shared_ptr<Source>& holder, const std::function<std::shared_ptr<Source>()>& factory,
                       const std::function<void(Options&)>& configure);
    ui::ViewControllerPtr visibleViewController() const;
    void finishShow();
    // Ends a pending show as cancelled; answerCancel answers whatever the show's state.
    void cancelShow();
    void answerCancel();
    void showPhotoLibraryFilePicker();
    void installDownloadOptions(TavexAssetraSVBOptions& options, std::weak_ptr<KPXFileImportMenuInternal> weak);
    void deliverAssets(const std::vector<KPXFileImportMenuAsset>& assets);

    KPXFileImportSources sources_;
    bool multiSelectEnabled_ = false;
    std::weak_ptr<ui::ViewController> presentingViewController_;
    ui::ViewControllerPtr contentViewController_;
    std::shared_ptr<KPXFileImportMenuView> fimView_;
    std::shared_ptr<KPXAnyPopoverView> popOver_;
    std::shared_ptr<TavexAssetraSVB> skyvaultController_;
    std::shared_ptr<TavexAssetraGoogle> googleController_;
    std::shared_ptr<TavexAssetraFlickr> flickrController_;
    std::shared_ptr<TavexAssetraCameraRoll> cameraRollController_;
    std::shared_ptr<TavexAssetraCamera> cameraController_;
    std::weak_ptr<KPXFileImportMenuDelegate> delegate_;
    std::set<std::string> acceptableMimeTypes_;
    std::shared_ptr<KPXAnyDropDownDialog> fileDropDown_;
    std::string originalMimeType_;
    std::optional<std::string> originalAssetName_;

    bool showPending_ = false;
    // The menu is closing its own popover or drop-down, so the close is not the user's tap outside.
    bool closingPopover_ = false;
    bool closingDropDown_ = false;
};
