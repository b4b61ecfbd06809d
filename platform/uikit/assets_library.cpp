/*
 * Lists picture folders as groups and their pictures as assets, handing them to the caller's block
 * through the main run loop. Both enumerations take their list at the time of the call and pass it
 * to reportStepwise, which delivers one entry per pass and a null entry at the end. Pictures added
 * or removed meanwhile do not change a running enumeration.
 */
#include "platform/uikit/assets_library.h"

#include <filesystem>

#include "platform/foundation/run_loop.h"
#include "platform/graphics/image_fitting.h"
#include "platform/uikit/photo_library.h"

namespace ui {

namespace {

// Reports items[next] on a later pass, then the next one, and the end (a null item) after the last.
template <class Item, class Report>
void reportStepwise(std::shared_ptr<std::vector<Item>> items, std::size_t next, Report report) {
    // Posting each step anew, not looping, lets other run loop work go between items. Two items
    // take three passes: index 0, index 1, then the null item with -1. If the block sets stop at
    // index 0, nothing more is reported, not even the null item.
    ns::RunLoop::main().post([items = std::move(items), next, report = std::move(report)]() mutable {
        bool stop = false;
        if (next >= items->size()) {
            report(Item(), -1, &stop);
            return;
        }
        report((*items)[next], static_cast<long>(next), &stop);
        if (!stop) reportStepwise(std::move(items), next + 1, std::move(report));
    });
}

}  // namespace

std::string ALAsset::filename() const { return std::filesystem::path(path_).filename().string(); }

ImagePtr ALAsset::fullResolutionImage() const { return Image::imageWithContentsOfFile(path_); }

ImagePtr ALAsset::aspectRatioThumbnail(double maxPixels, double scale) const {
    cg::ImagePtr reduced = cg::imageFromFileFittingSize(path_, {maxPixels, maxPixels});
    // A failed reduction gives a null result, not an Image wrapped around nothing.
    return reduced ? std::make_shared<Image>(std::move(reduced), scale) : nullptr;
}

// Lists the folder again on each call, so the count can differ from an enumeration begun earlier.
std::size_t ALAssetsGroup::numberOfAssets() const { return picturesInFolder(folder_).size(); }

void ALAssetsGroup::enumerateAssetsUsingBlock(AssetBlock block) {
    auto assets = std::make_shared<std::vector<ALAssetPtr>>(library_->assetsInFolder(folder_));
    reportStepwise(std::move(assets), 0, [block = std::move(block)](const ALAssetPtr& asset, long index, bool* stop) {
        block(asset, index, stop);
    });
}

std::shared_ptr<ALAssetsLibrary> ALAssetsLibrary::make() { return makeForFolder(picturesDirectory()); }

std::shared_ptr<ALAssetsLibrary> ALAssetsLibrary::makeForFolder(std::string folder) {
    return std::make_shared<ALAssetsLibrary>(std::move(folder));
}

std::vector<ALAssetPtr> ALAssetsLibrary::assetsInFolder(const std::string& folder) {
    std::vector<ALAssetPtr> assets;
    // An empty folder name stands for the library's own folder.
    for (auto& path : picturesInFolder(folder.empty() ? folder_ : folder))
        assets.push_back(std::make_shared<ALAsset>(path, shared_from_this()));
    return assets;
}

void ALAssetsLibrary::enumerateGroupsWithTypes(unsigned types, GroupBlock block, FailureBlock failure) {
    const AuthorizationStatus status = photoLibraryAuthorizationStatus();
    // Only these two statuses refuse; with any other the enumeration goes ahead.
    if (status == AuthorizationStatus::Denied || status == AuthorizationStatus::Restricted) {
        const int code = status == AuthorizationStatus::Denied ? ALAssetsLibraryAccessUserDeniedError
                                                               : ALAssetsLibraryAccessGloballyDeniedError;
        // Posted, not called directly, so a failure arrives after this method has returned, just
        // as the groups do.
        ns::RunLoop::main().post([failure = std::move(failure), code] {
            if (failure) failure(ns::Error::make(ALAssetsLibraryErrorDomain, code, {}));
        });
        return;
    }
    auto self = shared_from_this();
    auto groups = std::make_shared<std::vector<ALAssetsGroupPtr>>();
    // The types are bit flags, so one call can ask for both kinds, with saved photos first. That
    // group is left out when its folder has no pictures; if no group matches, the block gets just
    // the closing null.
    if ((types & ALAssetsGroupSavedPhotos) && !picturesInFolder(folder_).empty())
        groups->push_back(std::make_shared<ALAssetsGroup>(folder_, kSavedPhotosGroupName, ALAssetsGroupSavedPhotos, self));
    if (types & ALAssetsGroupAlbum)
        for (const std::string& album : albumsInFolder(folder_))
            groups->push_back(std::make_shared<ALAssetsGroup>(
                album, std::filesystem::path(album).filename().string(), ALAssetsGroupAlbum, self));
    reportStepwise(std::move(groups), 0,
                   [block = std::move(block)](const ALAssetsGroupPtr& group, long, bool* stop) { block(group, stop); });
}

}  // namespace ui
