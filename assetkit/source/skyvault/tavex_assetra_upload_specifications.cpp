/*
 * Looks up a text entry of the metadata without inserting a key that is missing.
 */
#include "assetkit/source/skyvault/tavex_assetra_upload_specifications.h"

std::string TavexAssetraAssetSpecification::entry(const char* key) const {
    const auto found = meta_data_.find(key);
    if (found == meta_data_.end() || !found->second.isString()) return {};
    return found->second.stringValue();
}
