/*
 * Answers questions about an asset's size, layers and pages from the metadata of the client's
 * asset. Layers and pages each have a flag beside the value, because an empty list or a count of 0
 * can also be the outcome of a finished read. UpdateMetadata clears both, so it has to run after
 * the client's metadata changes or the old values stay.
 */
#include "assetkit/source/network/asset.h"

#include "assetkit/core/nimbo/constants.h"
#include "assetkit/core/nimbo/whole_number.h"

namespace assetra::mui::cloud {

Asset::Asset(const std::shared_ptr<nimbo::Asset>& asset) : Item(kKindAsset, asset), mNimboAsset(asset) {}

std::shared_ptr<nimbo::Item> Asset::GetNimboItem() const { return mNimboAsset; }

void Asset::UpdateMetadata() {
    Item::UpdateMetadata();
    mLayerInfoList.clear();
    mLayerInfoValid = false;
    mPageCount = 0;
    mPageInfoValid = false;
}

std::uint32_t Asset::GetWidth() const { return IsMetadataValid() ? GetMetadata().GetWidth() : 0; }

std::uint32_t Asset::GetHeight() const { return IsMetadataValid() ? GetMetadata().GetHeight() : 0; }

bool Asset::HasLayerInfoList() {
    ReadLayerInfoList();
    return !mLayerInfoList.empty();
}

// The reference is to the member itself, so a later UpdateMetadata empties the list under a caller
// still holding it.
const std::vector<LayerInfo>& Asset::GetLayerInfoList() {
    ReadLayerInfoList();
    return mLayerInfoList;
}

bool Asset::HasPageInfo() {
    ReadPageInfo();
    return mPageCount != 0;
}

std::uint32_t Asset::GetPageInfo() {
    ReadPageInfo();
    return mPageCount;
}

void Asset::ReadLayerInfoList() {
    if (mLayerInfoValid) return;
    // A failed read stays empty until the next metadata update.
    mLayerInfoValid = true;
    // Metadata of another kind yields no layers; the page count below has no such condition.
    if (!mNimboAsset || mNimboAsset->GetMetadataKind() != nimbo::Item::kMetadataFromService) return;
    nimbo::MetadataPtr metadata = mNimboAsset->GetMetadata();
    if (metadata) mLayerInfoList = cloud::ReadLayerInfoList(*metadata);
}

void Asset::ReadPageInfo() {
    if (mPageInfoValid) return;
    mPageInfoValid = true;
    mPageCount = 0;
    nimbo::MetadataPtr metadata = mNimboAsset ? mNimboAsset->GetMetadata() : nullptr;
    if (!metadata) return;
    auto pages = metadata->find(nimbo::metadata::kPageCount);
    if (pages == metadata->end() || pages->second.GetType() != serialize::JsonValue::kNumber) return;
    // A number that gives no value here counts as 0, which HasPageInfo reports as having no page
    // information.
    mPageCount = nimbo::WholeNumberWithin<std::uint32_t>(pages->second.GetNumber()).value_or(0);
}

}  // namespace assetra::mui::cloud
