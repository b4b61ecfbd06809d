#pragma once
// Which members of a collection the cloud-storage browser leaves out of its listing.
#include <memory>
#include "assetkit/source/network/item.h"
#include "assetkit/source/skyvault/tavex_assetra_svb_options.h"

namespace assetra::mui {

class ItemFilter {
public:
    explicit ItemFilter(TavexAssetraSVBOptions::FileFilter filter) : mFilter(std::move(filter)) {}
    // True drops the member: no item, an item of neither kind, a trashed item, or an asset the caller's
    // filter refuses. A filter that throws keeps the asset.
    bool operator()(const std::shared_ptr<cloud::Item>& member) const;

private:
    TavexAssetraSVBOptions::FileFilter mFilter;
};

}  // namespace assetra::mui
