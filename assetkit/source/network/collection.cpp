/*
 * Wraps a client folder record as a picker item and keeps it under its folder type, so folder
 * questions need no cast.
 */
#include "assetkit/source/network/collection.h"

namespace assetra::mui::cloud {

Collection::Collection(const std::shared_ptr<nimbo::Collection>& collection)
    : Item(kKindCollection, collection), mNimboCollection(collection) {}

// The base factory builds the item; the cast narrows it to a folder.
std::shared_ptr<Collection> Collection::Create(const std::shared_ptr<nimbo::Collection>& collection) {
    return CastToCollection(Item::Create(collection));
}

std::shared_ptr<nimbo::Item> Collection::GetNimboItem() const { return mNimboCollection; }

bool Collection::GetIsRootCollection() const { return mNimboCollection && mNimboCollection->GetIsRootCollection(); }

}  // namespace assetra::mui::cloud
