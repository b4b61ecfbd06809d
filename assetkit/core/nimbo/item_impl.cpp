/*
 * Keeps an item's metadata as a shared pointer to an unchanging map, guarded by the item's own
 * lock. Readers copy the pointer and go on without the lock, while writers put another map in its
 * place. Identifier and type are fixed at construction, so the casts can test the type without
 * locking.
 */
#include "assetkit/core/nimbo/item_impl.h"

#include "assetkit/core/nimbo/asset.h"
#include "assetkit/core/nimbo/exception_impl.h"
#include "assetkit/core/nimbo/metadata.h"

namespace assetra::nimbo {

ItemImpl::ItemImpl(const std::string& identifier, Item::Type type, Item::MetadataKind kind, const Metadata& metadata)
    : mIdentifier(identifier), mType(type), mKind(kind), mMetadata(std::make_shared<const Metadata>(metadata)) {
    Require(type != Item::kTypeInvalid);
}

MetadataPtr ItemImpl::GetMetadata() const {
    thread::LockGuard<ItemImpl> guard(*this);
    return mMetadata;
}

void ItemImpl::ReplaceMetadata(Item::MetadataKind kind, const MetadataPtr& metadata) {
    MetadataPtr released = metadata;  // the old map goes after the lock
    thread::LockGuard<ItemImpl> guard(*this);
    std::swap(mMetadata, released);
    mKind.store(kind);
}

void ItemImpl::UpdateMetadataEntry(const std::string& key, const serialize::JsonValue& value) {
    if (key.empty()) return;
    // Declared before the guard, hence destroyed after it: the old map is freed outside the lock.
    MetadataPtr released;
    thread::LockGuard<ItemImpl> guard(*this);
    // The copy is made under the lock; otherwise two concurrent updates could start from the same
    // map and one key would be lost.
    auto updated = mMetadata ? std::make_shared<Metadata>(*mMetadata) : std::make_shared<Metadata>();
    (*updated)[key] = value;
    released = std::move(mMetadata);
    mMetadata = std::move(updated);
}

CollectionImpl::CollectionImpl(const std::string& identifier, MetadataKind kind, const Metadata& metadata)
    : ItemOf<Collection>(identifier, kTypeCollection, kind, metadata) {}

std::shared_ptr<CollectionImpl> CollectionImpl::Create(const std::string& identifier, MetadataKind kind,
                                                       const Metadata& metadata) {
    return std::make_shared<CollectionImpl>(identifier, kind, metadata);
}

bool CollectionImpl::GetIsRootCollection() const {
    // The local pointer keeps the map alive during the lookup even if another thread replaces it.
    MetadataPtr metadata = GetMetadata();
    return metadata && nimbo::GetIsRootCollection(*metadata);
}

std::shared_ptr<Asset> CastToAsset(const std::shared_ptr<Item>& item) {
    if (!item || item->GetType() != Item::kTypeAsset) return nullptr;
    return std::dynamic_pointer_cast<Asset>(item);
}

std::shared_ptr<Collection> CastToCollection(const std::shared_ptr<Item>& item) {
    if (!item || item->GetType() != Item::kTypeCollection) return nullptr;
    return std::dynamic_pointer_cast<Collection>(item);
}

}  // namespace assetra::nimbo
