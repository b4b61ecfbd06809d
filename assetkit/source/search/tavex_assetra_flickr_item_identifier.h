/*
 * Names the shared search identifier template for this service's photos and gives a short way from
 * a tile's variant back to its photo.
 */
#pragma once
// The identifier of one photo-sharing tile.

#include "assetkit/source/network/flickr_photo.h"
#include "assetkit/source/search/tavex_assetra_search_item_identifier.h"

using TavexAssetraFlickrItemIdentifier = TavexAssetraSearchItemIdentifier<assetra::mui::flickr::Photo>;

inline std::shared_ptr<assetra::mui::flickr::Photo> FlickrPhotoOf(const ns::Variant& identifier) {
    return TavexAssetraFlickrItemIdentifier::PhotoOf(identifier);
}
