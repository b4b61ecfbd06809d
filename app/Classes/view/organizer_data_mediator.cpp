/*
 * Turns the organizer's document actions and the file menus' callbacks into page commands. For an
 * import, importNewDocument shows the menu with this object as delegate, and the menu answers
 * through one of two callbacks: a picked picture becomes a new page with the picture placed in it,
 * while a native file is imported and opened as an existing document. Saving goes the same way
 * through the save browser and ends by telling the organizer. The organizer may be gone by the
 * time a callback arrives, so the callbacks check for it.
 */
#include "app/Classes/view/organizer_data_mediator.h"

#include "app/Classes/base/app_data_constants.h"
#include "app/Classes/control/commands/edit_page_command.h"
#include "app/Classes/control/commands/photo_layer_commands.h"
#include "app/Classes/control/services/analytic_service.h"
#include "app/Classes/model/model.h"
#include "app/Classes/model/page_instance.h"
#include "app/Classes/view/organizer_view_controller.h"
#include "framework/Classes/control/kpx_import_native_file_command.h"
#include "framework/Classes/iosplus/kpx_image_functions.h"
#include "framework/Classes/model/kpx_model.h"
#include "framework/Classes/services/kpx_localize_z_string.h"
#include "platform/graphics/image_fitting.h"
#include "platform/uikit/file_url.h"

std::shared_ptr<OrganizerDataMediator> OrganizerDataMediator::createWithOrganizer(
    const std::shared_ptr<OrganizerViewController>& organizer) {
    auto mediator = std::make_shared<OrganizerDataMediator>();
    // The organizer is set first, so it is already in place when init runs.
    mediator->setOrganizer(organizer);
    mediator->init();
    return mediator;
}

void OrganizerDataMediator::createNewDocument(const std::shared_ptr<KPXDocument>& document) {
    // Differs from editExistingDocument only in the fourth argument, true here and false there;
    // neither passes an image.
    EditPageCommand::performWithPageResponderAsyncNewPageWithImage(document, nullptr, true, true, false);
}

void OrganizerDataMediator::editExistingDocument(const std::shared_ptr<KPXDocument>& document) {
    EditPageCommand::performWithPageResponderAsyncNewPageWithImage(document, nullptr, true, false, false);
}

void OrganizerDataMediator::importNewDocument() {
    // The menu takes the delegate as a shared pointer, so the mediator must itself be owned by
    // one, as createWithOrganizer arranges.
    auto self = std::static_pointer_cast<OrganizerDataMediator>(shared_from_this());
    KPXFileImportMenu::prepareMenuFor(organizer(), std::static_pointer_cast<KPXFileImportMenuDelegate>(self), false, {},
                                      PageInstance::MIME_TYPE());
    KPXFileImportMenu::setTitle(kpx::LocalizeZString(kImportTitle));
    KPXFileImportMenu::showFileImportMenu(false);
}

std::optional<cg::Rect> OrganizerDataMediator::fileImportMenuPopUpArrowAnchor() {
    auto o = organizer();
    // Without an organizer the answer is an empty rectangle, not an absent one.
    return o ? o->newItemFromImportAnchor() : cg::Rect{};
}

namespace {

// Tells the source by looking for a service's name anywhere in the path, case included. The tests
// run in order, so a path naming two services counts for the first one tested, and one naming none
// counts as unknown.
void trackDownload(const std::string& path, const std::string& assetType) {
    const char* action = path.find("Skyvault") != std::string::npos ? kAnalyticTrackAssetDownloadSV
                         : path.find("Google") != std::string::npos  ? kAnalyticTrackAssetDownloadGoogle
                         : path.find("Flickr") != std::string::npos  ? kAnalyticTrackAssetDownloadFlickr
                                                                     : kAnalyticTrackAssetDownloadUnknown;
    if (action == kAnalyticTrackAssetDownloadSV) {
        ns::Dictionary context;
        context["AssetType"] = ns::Value(assetType);
        AnalyticService::trackActionWithIdContextData(action, context);
    } else {
        AnalyticService::trackActionWithId(action);
    }
}

cg::ImagePtr upright(const cg::ImagePtr& image) {
    // A missing image passes through as null, and one that is already upright is returned without
    // being redrawn.
    if (!image || image->orientation() == cg::ImageOrientation::Up) return image;
    return kpx::UIImageCreateResizedImage(image, kpx::UIImageSize(*image));
}

}  // namespace

// Tries the sources in a fixed order: a ready image, then a file, then a library asset. The first
// one present decides, so a file that cannot be decoded gives null even if a library asset is
// there as well.
cg::ImagePtr OrganizerDataMediator::pictureOfAsset(const KPXFileImportMenuAsset& asset) {
    if (asset.image) return upright(asset.image->cgImage());
    if (asset.file_path) {
        const auto path = ui::pathFromFileURL(*asset.file_path);
        cg::ImagePtr picture;
        if (path) picture = cg::imageFromFileFittingSize(*path, {kMaximumPictureSide, kMaximumPictureSide});
        // Counted even when decoding failed. A URL that yields no path is tracked by its raw text.
        trackDownload(path.value_or(*asset.file_path), asset.asset_type);
        return picture;
    }
    if (asset.al_asset) {
        auto picture = asset.al_asset->fullResolutionImage();
        return picture ? picture->cgImage() : nullptr;
    }
    return nullptr;
}

cg::Rect OrganizerDataMediator::pictureDestination(bool landscape) {
    cg::Rect rect = AppDataConstants::initialPageViewRect();
    // Swaps both origin and size: {0, 20, 768, 1004} becomes {20, 0, 1004, 768}.
    if (landscape) rect = {rect.origin.y, rect.origin.x, rect.size.height, rect.size.width};
    return rect;
}

// Uses the first picked asset and ignores the others.
void OrganizerDataMediator::fileImportMenuDidSelectAssets(const std::vector<KPXFileImportMenuAsset>& assets) {
    if (assets.empty()) return;
    auto picture = pictureOfAsset(assets.front());
    // The picture is obtained before the document is created, so an unreadable asset leaves no
    // empty document behind.
    if (!picture) return;
    auto framework = KPXModel::instance();
    auto document = framework ? framework->createDocument() : nullptr;
    if (!document) return;
    EditPageCommand::performWithPageResponderAsyncNewPageWithImage(document, nullptr, false, true, true);
    auto model = Model::instance();
    // The image command follows only once a document is being edited, since the picture is meant
    // for the page just opened.
    if (!model || !model->documentBeingEdited()) return;
    auto o = organizer();
    // Without an organizer the page is treated as portrait.
    const bool landscape = o && ui::isLandscape(o->interfaceOrientation());
    SetImageForImageLayerCommand::performWithImageAndDestinationWithTransformAsync(
        picture, pictureDestination(landscape), cg::AffineTransform::identity(), false);
}

void OrganizerDataMediator::fileImportMenuDidSelectOriginalAssetAssetName(const KPXFileImportMenuAsset& asset,
                                                                         const std::string& name) {
    // Only an asset of the page's own type that comes as a file is imported here; others are
    // ignored, as is a failed import below.
    if (asset.asset_type != PageInstance::MIME_TYPE() || !asset.file_path) return;
    const auto path = ui::pathFromFileURL(*asset.file_path);
    if (!path) return;
    if (auto document = KPXImportNativeFileCommand::performWithFilePathAssetName(*path, name))
        editExistingDocument(document);
}

void OrganizerDataMediator::saveItemsAction(const KPXOrganizerItemSet& items) {
    auto self = std::static_pointer_cast<OrganizerDataMediator>(shared_from_this());
    KPXFileSaveBrowser::prepareBrowserForViewController(organizer(),
                                                        std::static_pointer_cast<KPXFileSaveBrowserDelegate>(self));
    std::vector<std::shared_ptr<KPXFile>> files;
    // Items that do not hold a file are skipped, and the browser is shown even if that leaves the
    // list empty.
    for (const auto& item : items)
        if (auto file = item.objectAs<KPXFile>()) files.push_back(file);
    KPXFileSaveBrowser::showFileSaveBrowserMimeType(files, PageInstance::MIME_TYPE());
}

void OrganizerDataMediator::fileSaveBrowserDidCompleteFileSave() {
    if (auto o = organizer()) o->saveItemsFinished();
}
