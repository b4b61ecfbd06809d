#pragma once
// What the cloud-storage client finds in cloud storage: collections (folders) and assets (files),
// each with an identifier (its path below the service's base URL), a type and the metadata the
// service delivered. Items are shared between the worker threads that create and update them and
// the main thread that reads them.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "assetkit/core/serialize/json_value.h"

namespace assetra::nimbo {

using Metadata = std::map<std::string, serialize::JsonValue>;
// A published map never changes: a change publishes a new one, so a holder keeps a consistent snapshot.
using MetadataPtr = std::shared_ptr<const Metadata>;

class Item {
public:
    enum Type : std::int32_t {
        kTypeInvalid = 0,
        kTypeCollection = 1,
        kTypeAsset = 2,
    };

    enum MetadataKind : std::int32_t {
        kMetadataFromService = 1,  // what the service returned for the item
        kMetadataLocal = 2,        // made up here until the service describes the item
    };

    virtual ~Item() = default;
    virtual const std::string& GetGuid() const = 0;
    virtual Type GetType() const = 0;
    virtual MetadataKind GetMetadataKind() const = 0;
    // May be empty.
    virtual MetadataPtr GetMetadata() const = 0;
};

class Collection : public Item {
public:
    virtual bool GetIsRootCollection() const = 0;
};

class Asset;

// The item as the derived type when it is one; empty otherwise.
std::shared_ptr<Asset> CastToAsset(const std::shared_ptr<Item>& item);
std::shared_ptr<Collection> CastToCollection(const std::shared_ptr<Item>& item);

}  // namespace assetra::nimbo
