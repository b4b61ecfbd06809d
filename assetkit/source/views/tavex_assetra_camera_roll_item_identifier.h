#pragma once
// One node of the photo-library screen's tree: the root, an album or a photo. The grid keys its tiles and
// selection by the node object itself.

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/object.h"
#include "platform/foundation/variant.h"
#include "platform/uikit/assets_library.h"
#include "platform/uikit/image.h"

class TavexAssetraCameraRollItemIdentifier;
using TavexAssetraCameraRollItemIdentifierPtr = std::shared_ptr<TavexAssetraCameraRollItemIdentifier>;

class TavexAssetraCameraRollItemIdentifier : public ns::Object {
public:
    enum GroupState { kNotLoaded = 0, kLoading = 1, kLoaded = 2 };

    static TavexAssetraCameraRollItemIdentifierPtr init();
    static TavexAssetraCameraRollItemIdentifierPtr initWithItem(ui::ALAssetPtr asset);
    static TavexAssetraCameraRollItemIdentifierPtr initWithGroup(ui::ALAssetsGroupPtr group);

    // The node in the form the grid keys tiles by, and back.
    static ns::Variant VariantFor(const TavexAssetraCameraRollItemIdentifierPtr& node) { return ns::Variant(node); }
    static TavexAssetraCameraRollItemIdentifierPtr NodeOf(const ns::Variant& identifier) {
        return identifier.objectAs<TavexAssetraCameraRollItemIdentifier>();
    }

    bool is_root() const { return isRoot_; }
    const ui::ALAssetPtr& asset() const { return asset_; }
    const ui::ALAssetsGroupPtr& group() const { return group_; }
    std::vector<TavexAssetraCameraRollItemIdentifierPtr>& item_list() { return itemList_; }
    const std::vector<TavexAssetraCameraRollItemIdentifierPtr>& item_list() const { return itemList_; }
    const std::string& name() const { return name_; }
    int groupState() const { return groupState_; }
    void setGroupState(int state) { groupState_ = state; }

    // An album's is the folder icon; a photo's is its scaled copy once one has been made off the main thread
    // (none until then: reading it never decodes a picture); the root has none.
    ui::ImagePtr thumbnail();
    void setThumbnail(ui::ImagePtr image) { thumbnail_ = std::move(image); }
    // Whether a photo still waits for its scaled copy.
    bool NeedsThumbnail() const { return IsItem() && !thumbnail_; }

    void MakeRoot() { isRoot_ = true; }
    bool IsGroup() const { return isRoot_ || group_ != nullptr; }
    bool IsItem() const { return asset_ != nullptr; }
    // Drops the thumbnails of this node and of everything below it.
    void ReleaseMemory();

private:
    bool isRoot_ = false;
    ui::ALAssetPtr asset_;
    ui::ALAssetsGroupPtr group_;
    std::vector<TavexAssetraCameraRollItemIdentifierPtr> itemList_;
    ui::ImagePtr thumbnail_;
    std::string name_;
    int groupState_ = kNotLoaded;
};
