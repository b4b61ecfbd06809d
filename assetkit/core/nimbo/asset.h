#pragma once
// The cloud-storage client's record of one file in cloud storage. It answers the item operations only;
// its identifier is the file's path below the service's base URL and never changes.

#include "assetkit/core/nimbo/item.h"

namespace assetra::nimbo {

class Asset : public Item {};

}  // namespace assetra::nimbo
