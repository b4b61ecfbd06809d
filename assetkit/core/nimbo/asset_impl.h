#pragma once
// The one concrete asset: all of its state is the shared item state, so a record made on a worker can be
// read on the main thread while a later worker replaces its metadata.

#include <memory>
#include <string>

#include "assetkit/core/nimbo/asset.h"
#include "assetkit/core/nimbo/item_impl.h"

namespace assetra::nimbo {

class AssetImpl : public ItemOf<Asset> {
public:
    // The record keeps a copy of the map. A record made from what the client knows itself (a new upload)
    // has the local kind until the service's metadata is installed.
    static std::shared_ptr<AssetImpl> Create(const std::string& identifier, MetadataKind kind,
                                             const Metadata& metadata);
    AssetImpl(const std::string& identifier, MetadataKind kind, const Metadata& metadata);
};

}  // namespace assetra::nimbo
