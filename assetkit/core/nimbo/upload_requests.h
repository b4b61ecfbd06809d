#pragma once
// The blocking requests that send content: a new asset uploaded into a collection, and the content of an
// existing asset replaced under an entity-tag condition.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "assetkit/core/network/http_request.h"
#include "assetkit/core/nimbo/asset.h"
#include "assetkit/core/nimbo/resource_provider.h"
#include "assetkit/core/nimbo/result.h"
#include "assetkit/core/nimbo/task.h"
#include "assetkit/core/serialize/json_value.h"

namespace assetra::nimbo {

// Passed by the host (0) and accepted; the service has one kind of storage.
using StorageType = std::int32_t;

// PUT into the last collection of the list under the URL-encoded "name" of the metadata, with its "type"
// (150 without one; nothing is sent), only when no asset has that name yet ("If-None-Match: *"; 107 when
// one has). The new asset is the output, then its metadata is read: the answer is that read's. 151 for
// content the service refuses as infected; 108 without a path at all.
Result AssetUploadFromFile(ResourceProvider& provider, double timeout, TaskProxy& proxy,
                           const std::shared_ptr<network::HttpRequestObserver>& observer, const std::string& source,
                           const serialize::JsonValue& metadata, StorageType storageType,
                           const std::shared_ptr<const std::vector<std::shared_ptr<Collection>>>& collections,
                           std::shared_ptr<Asset>& output);

// PUT over the asset, its type from the metadata or else the asset's own (150 when it has none); only when
// its tag still matches (or, without a tag, when it exists): 107 otherwise.
Result AssetUpdateFromFile(ResourceProvider& provider, double timeout, TaskProxy& proxy,
                           const std::shared_ptr<network::HttpRequestObserver>& observer,
                           const std::shared_ptr<Asset>& asset, const std::string& source,
                           const serialize::JsonValue& metadata, StorageType storageType, const std::string& etag);

}  // namespace assetra::nimbo
