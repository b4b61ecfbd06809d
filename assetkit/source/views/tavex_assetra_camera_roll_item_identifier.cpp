/*
 * Builds the nodes of the photo-library tree and looks after their thumbnails. Each factory sets
 * only the fields that mark its kind of node and leaves the child list empty for the caller to
 * fill.
 */
#include "assetkit/source/views/tavex_assetra_camera_roll_item_identifier.h"

#include <map>

#include "assetkit/source/core/device_idiom.h"

namespace {

// Shared by every album and read from the bundle once per process.
ui::ImagePtr FolderIcon() {
    static std::map<std::string, ui::ImagePtr> loaded;
    const std::string name = assetra::mui::IsPadIdiom() ? "folder_icon_ipad_fp" : "folder_icon_iphone_fp";
    auto at = loaded.find(name);
    if (at == loaded.end()) at = loaded.emplace(name, ui::Image::imageNamed(name)).first;
    return at->second;
}

}  // namespace

TavexAssetraCameraRollItemIdentifierPtr TavexAssetraCameraRollItemIdentifier::init() {
    auto root = std::make_shared<TavexAssetraCameraRollItemIdentifier>();
    root->isRoot_ = true;
    return root;
}

TavexAssetraCameraRollItemIdentifierPtr TavexAssetraCameraRollItemIdentifier::initWithItem(ui::ALAssetPtr asset) {
    auto photo = std::make_shared<TavexAssetraCameraRollItemIdentifier>();
    photo->asset_ = std::move(asset);
    return photo;
}

TavexAssetraCameraRollItemIdentifierPtr TavexAssetraCameraRollItemIdentifier::initWithGroup(ui::ALAssetsGroupPtr group) {
    auto album = std::make_shared<TavexAssetraCameraRollItemIdentifier>();
    // Read before the move on the next line, which leaves the parameter null. A null group gives
    // an unnamed node that is not a group.
    if (group) album->name_ = group->name();
    album->group_ = std::move(group);
    return album;
}

ui::ImagePtr TavexAssetraCameraRollItemIdentifier::thumbnail() {
    if (!thumbnail_ && group_) thumbnail_ = FolderIcon();
    return thumbnail_;
}

// An album gets its icon back at the next thumbnail() call, while a photo stays without one until
// setThumbnail.
void TavexAssetraCameraRollItemIdentifier::ReleaseMemory() {
    thumbnail_.reset();
    for (const auto& child : itemList_) child->ReleaseMemory();
}
