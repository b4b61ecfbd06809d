/*
 * Builds asset records by passing the asset type tag and the caller's arguments to the shared item
 * base.
 */
#include "assetkit/core/nimbo/asset_impl.h"

namespace assetra::nimbo {

AssetImpl::AssetImpl(const std::string& identifier, MetadataKind kind, const Metadata& metadata)
    : ItemOf<Asset>(identifier, kTypeAsset, kind, metadata) {}

std::shared_ptr<AssetImpl> AssetImpl::Create(const std::string& identifier, MetadataKind kind,
                                             const Metadata& metadata) {
    // make_shared needs the constructor public.
    return std::make_shared<AssetImpl>(identifier, kind, metadata);
}

}  // namespace assetra::nimbo
