#pragma once
// What the data connection remembers between requests: the root folder and the member list of every
// folder listed. The lists hold the very items the browser holds, so their thumbnails are cached with them.

#include <memory>
#include <vector>

#include "assetkit/source/network/collection.h"
#include "assetkit/source/network/guid.h"
#include "assetkit/source/network/key_pointer_list.h"

namespace assetra::mui::cloud {

struct CloudCache {
    using ItemList = std::vector<std::shared_ptr<Item>>;

    std::shared_ptr<Collection> root;
    KeyPointerList<Guid, ItemList, true> lists;
};

}  // namespace assetra::mui::cloud
