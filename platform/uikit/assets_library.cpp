#include "platform/uikit/assets_library.h"

#include <filesystem>

#include "platform/uikit/photo_library.h"

namespace ui {

std::string ALAsset::filename() const { return std::filesystem::path(path_).filename().string(); }

ImagePtr ALAsset::fullResolutionImage() const { return Image::imageWithContentsOfFile(path_); }

std::shared_ptr<ALAssetsLibrary> ALAssetsLibrary::make() { return makeForFolder(picturesDirectory()); }

std::shared_ptr<ALAssetsLibrary> ALAssetsLibrary::makeForFolder(std::string folder) {
    return std::make_shared<ALAssetsLibrary>(std::move(folder));
}

std::vector<ALAssetPtr> ALAssetsLibrary::assetsInFolder(const std::string& folder) {
    std::vector<ALAssetPtr> assets;
    for (auto& path : picturesInFolder(folder.empty() ? folder_ : folder))
        assets.push_back(std::make_shared<ALAsset>(path, shared_from_this()));
    return assets;
}

}  // namespace ui
