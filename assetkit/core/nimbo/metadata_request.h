#pragma once
// The blocking request that reads an asset's metadata from the service: the whole map, or one entry.

#include <memory>
#include <string>

#include "assetkit/core/nimbo/asset.h"
#include "assetkit/core/nimbo/resource_provider.h"
#include "assetkit/core/nimbo/result.h"
#include "assetkit/core/nimbo/task.h"

namespace assetra::nimbo {

// An empty key replaces the asset's metadata with the reply (kind 1); a key sets that entry to the
// reply's "value" when there is one. On any failure the asset keeps its metadata.
Result AssetGetMetadata(ResourceProvider& provider, TaskProxy& proxy, const std::shared_ptr<Asset>& asset,
                        const std::string& key);

}  // namespace assetra::nimbo
