#pragma once
// A folder in the picker's model.

#include <memory>

#include "assetkit/core/nimbo/item.h"
#include "assetkit/source/network/item.h"

namespace assetra::mui::cloud {

class Collection : public Item {
public:
    // Item::Create for a folder: empty when the record is not one.
    static std::shared_ptr<Collection> Create(const std::shared_ptr<nimbo::Collection>& collection);

    explicit Collection(const std::shared_ptr<nimbo::Collection>& collection);

    std::shared_ptr<nimbo::Item> GetNimboItem() const override;
    const std::shared_ptr<nimbo::Collection>& GetNimboCollection() const { return mNimboCollection; }
    // Whether the client's record is the service's root; false without a record.
    bool GetIsRootCollection() const;

private:
    std::shared_ptr<nimbo::Collection> mNimboCollection;
};

}  // namespace assetra::mui::cloud
