/*
 * Wraps client records as Asset or Collection objects and caches the metadata, name and thumbnail
 * shown for them. Create picks the subclass and then runs UpdateMetadata, which reaches the record
 * through the virtual GetNimboItem. Until that has succeeded once, the MIME type and download
 * options read as empty. The free functions at the end accept null items and check the kind or the
 * thumbnail flag first.
 */
#include "assetkit/source/network/item.h"

#include "assetkit/source/network/asset.h"
#include "assetkit/source/network/collection.h"

namespace assetra::mui::cloud {

Item::Item(Kind kind, const std::shared_ptr<nimbo::Item>& record)
    : mKind(kind), mGuid(record ? record->GetGuid() : std::string()) {}

std::shared_ptr<Item> Item::Create(const std::shared_ptr<nimbo::Item>& record) {
    std::shared_ptr<Item> item;
    if (std::shared_ptr<nimbo::Asset> asset = nimbo::CastToAsset(record))
        item = std::make_shared<Asset>(asset);
    else if (std::shared_ptr<nimbo::Collection> collection = nimbo::CastToCollection(record))
        item = std::make_shared<Collection>(collection);
    // Has to wait until the object is built: during Item's own constructor the virtual
    // GetNimboItem would not reach the subclass.
    if (item) item->UpdateMetadata();
    return item;
}

void Item::UpdateMetadata() {
    std::shared_ptr<nimbo::Item> record = GetNimboItem();
    // Without a record the previous name and metadata stay as they were, and so do their flags.
    if (!record) return;
    // Only the first pass starts from blank metadata; later passes call Update on the digest
    // already held.
    if (!mMetadataValid) {
        mMetadata = Metadata();
        mMetadataValid = true;
    }
    mMetadata.Update(record->GetMetadata(), record->GetMetadataKind());
    mName = mMetadata.GetName();
    mNameKnown = true;
}

std::string Item::GetMimeType() const { return mMetadataValid ? mMetadata.GetType() : std::string(); }

ns::Value Item::GetDownloadOptionsMetadata() const {
    return mMetadataValid ? mMetadata.GetDownloadOptions() : ns::Value();
}

void Item::ChangeThumbnail(const Rendition& rendition) {
    mThumbnail = rendition;
    mThumbnailValid = true;
}

std::shared_ptr<Asset> CastToAsset(const std::shared_ptr<Item>& item) {
    if (!item || item->GetKind() != Item::kKindAsset) return nullptr;
    // The cast shares ownership with the argument and still gives null if the object is not an
    // Asset despite its kind.
    return std::dynamic_pointer_cast<Asset>(item);
}

std::shared_ptr<Collection> CastToCollection(const std::shared_ptr<Item>& item) {
    if (!item || item->GetKind() != Item::kKindCollection) return nullptr;
    return std::dynamic_pointer_cast<Collection>(item);
}

ui::ImagePtr GetThumbnail(const std::shared_ptr<Item>& item) {
    if (!item || !item->IsThumbnailValid()) return nullptr;
    return item->GetThumbnailRendition().GetImage();
}

void ReleaseRenditions(const std::vector<std::shared_ptr<Item>>& items) {
    for (const std::shared_ptr<Item>& item : items)
        if (item) item->ChangeThumbnail(Rendition());
}

}  // namespace assetra::mui::cloud
