/*
 * Builds one page of results from a reply and joins pages of the same search into one list.
 * Entries that are not dictionaries, or that Photo::Create rejects, are left out, so a page can
 * hold fewer photos than the reply listed.
 */
#include "assetkit/source/network/flickr_photo_collection.h"

#include <algorithm>

#include "assetkit/source/network/json_readers.h"

namespace assetra::mui::flickr {

std::shared_ptr<PhotoCollection> PhotoCollection::Create(const ns::Dictionary& photos) {
    ns::Array list;
    if (!cloud::GetArrayValue(photos, "photo", list)) return nullptr;
    auto collection = std::make_shared<PhotoCollection>();
    // Set before the reads, so the count starts from a single page.
    collection->mPage = 1;
    collection->mPages = 1;
    cloud::GetIntValue(photos, "page", collection->mPage);
    cloud::GetIntValue(photos, "pages", collection->mPages);
    cloud::GetIntValue(photos, "perpage", collection->mPerPage);
    for (const ns::Value& element : list) {
        if (!element.isDictionary()) continue;
        if (auto photo = Photo::Create(element.dictionaryValue())) collection->mPhotos.push_back(std::move(photo));
    }
    return collection;
}

void PhotoCollection::Append(const PhotoCollection& page) {
    if (page.mGeneration != mGeneration) return;
    // Pages may arrive out of order: after page 3, a late page 2 leaves this at 3.
    mPage = std::max(mPage, page.mPage);
    mPhotos.insert(mPhotos.end(), page.mPhotos.begin(), page.mPhotos.end());
}

void PhotoCollection::PrepareForNewSearch() {
    ++mGeneration;
    mPage = mPages = mPerPage = -1;
    mPhotos.clear();
}

void PhotoCollection::ReleaseMemory() {
    for (const auto& photo : mPhotos) photo->ReleaseMemory();
}

}  // namespace assetra::mui::flickr
