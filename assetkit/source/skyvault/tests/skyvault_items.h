/*
 * Turns a guid and metadata text into the shared identifier objects that the browser lists. Both
 * helpers follow the same path: the metadata becomes a service record, the record a cloud item,
 * and the item is wrapped in a new identifier.
 */
#pragma once
// Cloud items of the browser's tests, made from service metadata texts.
#include <memory>
#include <string>

#include "assetkit/core/nimbo/item_impl.h"
#include "assetkit/source/network/collection.h"
#include "assetkit/source/network/tests/cloud_fixtures.h"
#include "assetkit/source/skyvault/tavex_assetra_svb_item_identifier.h"

namespace skyvault_items {

inline TavexAssetraSVBItemIdentifierPtr AssetIdentifier(const std::string& guid, const std::string& json) {
    return std::make_shared<TavexAssetraSVBItemIdentifier>(
        assetra::mui::cloud::Item::Create(cloud_fixtures::ServiceAsset(guid, json)));
}

inline TavexAssetraSVBItemIdentifierPtr FolderIdentifier(const std::string& guid, const std::string& name) {
    // The name goes into the JSON text as it is, so it must not contain a quote or a backslash.
    auto record = assetra::nimbo::CollectionImpl::Create(
        guid, assetra::nimbo::Item::kMetadataFromService,
        cloud_fixtures::MetadataFromJson(R"({"type": "application/vnd.tavex.driftcell.collection", "name": ")" + name +
                                         R"("})"));
    return std::make_shared<TavexAssetraSVBItemIdentifier>(assetra::mui::cloud::Item::Create(record));
}

}  // namespace skyvault_items
