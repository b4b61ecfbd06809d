#pragma once
// The blocking requests that read the tree: the one fixed root collection (no request) and the paged
// member listing of a collection. They run on a worker, inside a network task or with any proxy.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "assetkit/core/nimbo/item.h"
#include "assetkit/core/nimbo/resource_provider.h"
#include "assetkit/core/nimbo/result.h"
#include "assetkit/core/nimbo/task.h"

namespace assetra::nimbo {

using CollectionList = std::vector<std::shared_ptr<Collection>>;
using ItemList = std::vector<std::shared_ptr<Item>>;

// A listing reads at most this many pages: a service that never stops paging ends with 108. Besides the
// pages, what a listing holds in memory is bounded too, far beyond any real folder: at most this many members
// and this many bytes of answers (the page bodies and their next-start values together); past either the
// listing ends with 108.
inline constexpr std::size_t kMaximumListingPages = 100000;
inline constexpr std::size_t kMaximumListingMembers = 100000;
inline constexpr std::size_t kMaximumListingBytes = 64 * 1024 * 1024;

// Only an empty name is supported (9 otherwise): the root "files", made up here.
Result CollectionGetRoots(ResourceProvider& provider, const std::string* name, TaskProxy& proxy,
                          std::shared_ptr<const CollectionList>& output);

// Every page in order. The output is set only when every page was read: a page that cannot be read, a
// next-start value given twice, or more pages, members or bytes than the limits end the listing with 108.
Result CollectionGetMembers(ResourceProvider& provider, TaskProxy& proxy, const std::shared_ptr<Collection>& collection,
                            std::shared_ptr<const ItemList>& output);

}  // namespace assetra::nimbo
