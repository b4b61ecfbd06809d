#pragma once
// The implementation shared by collections and assets, the template that answers an item's operations
// from it, and the collection class built on it (the asset class has a file of its own).

#include <atomic>
#include <memory>
#include <string>

#include "assetkit/core/nimbo/item.h"
#include "assetkit/core/thread/lockable.h"

namespace assetra::nimbo {

class ItemImpl : public thread::Lockable {
public:
    // Copies the map. Raises "Require failure" for the invalid type.
    ItemImpl(const std::string& identifier, Item::Type type, Item::MetadataKind kind, const Metadata& metadata);

    const std::string& GetGuid() const { return mIdentifier; }
    Item::Type GetType() const { return mType; }
    Item::MetadataKind GetMetadataKind() const { return mKind.load(); }
    MetadataPtr GetMetadata() const;

    void ReplaceMetadata(Item::MetadataKind kind, const MetadataPtr& metadata);
    // Publishes a copy of the map with the key set to the value; an empty key does nothing.
    void UpdateMetadataEntry(const std::string& key, const serialize::JsonValue& value);

private:
    const std::string mIdentifier;
    const Item::Type mType;
    std::atomic<Item::MetadataKind> mKind;
    MetadataPtr mMetadata;
};

// An item interface answered by its ItemImpl part.
template <class Interface>
class ItemOf : public Interface, public ItemImpl {
public:
    ItemOf(const std::string& identifier, Item::Type type, Item::MetadataKind kind, const Metadata& metadata)
        : ItemImpl(identifier, type, kind, metadata) {}

    const std::string& GetGuid() const override { return ItemImpl::GetGuid(); }
    Item::Type GetType() const override { return ItemImpl::GetType(); }
    Item::MetadataKind GetMetadataKind() const override { return ItemImpl::GetMetadataKind(); }
    MetadataPtr GetMetadata() const override { return ItemImpl::GetMetadata(); }
};

class CollectionImpl : public ItemOf<Collection> {
public:
    static std::shared_ptr<CollectionImpl> Create(const std::string& identifier, MetadataKind kind,
                                                  const Metadata& metadata);
    CollectionImpl(const std::string& identifier, MetadataKind kind, const Metadata& metadata);

    bool GetIsRootCollection() const override;
};

}  // namespace assetra::nimbo
