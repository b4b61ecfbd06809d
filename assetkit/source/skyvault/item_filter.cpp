/*
 * Decides whether a collection member is left out of the listing, testing for null before any
 * other use and asking the caller's filter last, only about assets not known to be trashed.
 */
#include "assetkit/source/skyvault/item_filter.h"

namespace assetra::mui {

bool ItemFilter::operator()(const std::shared_ptr<cloud::Item>& member) const {
    if (!member) return true;
    const auto kind = member->GetKind();
    if (kind != cloud::Item::kKindCollection && kind != cloud::Item::kKindAsset) return true;
    if (member->IsMetadataValid() && member->GetMetadata().GetTrashed()) return true;
    if (kind == cloud::Item::kKindCollection || !mFilter) return false;
    try {
        return !mFilter(member->GetName(), member->GetMimeType(), member->GetDownloadOptionsMetadata());
    } catch (...) {
        return false;
    }
}

}  // namespace assetra::mui
