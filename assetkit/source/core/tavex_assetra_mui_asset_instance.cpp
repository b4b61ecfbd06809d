/*
 * Makes records of picks: a factory fills in what its source already holds, and the remaining
 * fields keep the defaults set in the class until the caller sets them.
 */
#include "assetkit/source/core/tavex_assetra_mui_asset_instance.h"

std::shared_ptr<TavexAssetraMUIAssetInstance> TavexAssetraMUIAssetInstance::assetWithImage(ui::ImagePtr image) {
    auto asset = std::make_shared<TavexAssetraMUIAssetInstance>();
    asset->setImage(std::move(image));
    return asset;
}

std::shared_ptr<TavexAssetraMUIAssetInstance> TavexAssetraMUIAssetInstance::assetWithURL(std::string fileURL) {
    auto asset = std::make_shared<TavexAssetraMUIAssetInstance>();
    asset->setFile_path(std::move(fileURL));
    return asset;
}

// Both arguments are stored as given, null included, and the library is shared with its other
// owners.
std::shared_ptr<TavexAssetraMUIAssetInstance> TavexAssetraMUIAssetInstance::assetWithALAssetLibrary(
    ui::ALAssetPtr alAsset, std::shared_ptr<ui::ALAssetsLibrary> library) {
    auto asset = std::make_shared<TavexAssetraMUIAssetInstance>();
    asset->setAl_asset(std::move(alAsset));
    asset->setAl_asset_library(std::move(library));
    return asset;
}
