/*
 * Turns a decoded search reply into photos and keeps the result list of a search.
 * PhotoCollection::Create builds a collection by handing the dictionaries in "results" to
 * Photo::Create, and Append joins one collection to another. The generation number guards that
 * join: PrepareForNewSearch raises it, so a page numbered for an earlier search adds nothing.
 * Thumbnails and renditions hang on the photos and can be let go while the hits stay listed.
 */
#include "assetkit/source/network/google_photo.h"

#include "assetkit/source/network/json_readers.h"

namespace assetra::mui::google {

namespace {

std::optional<net::URL> urlOf(const std::string& text) {
    if (text.empty()) return std::nullopt;
    return net::URL::URLWithString(text);
}

}  // namespace

std::shared_ptr<Photo> Photo::Create(const ns::Dictionary& result) {
    using cloud::GetIntValue;
    using cloud::GetStringValue;
    auto photo = std::make_shared<Photo>();
    if (!GetStringValue(result, "imageId", photo->mImageId) || !GetStringValue(result, "url", photo->mUrl))
        return nullptr;
    // From here on a missing or unusable key leaves the field at its default, so a size stays 0
    // and a text stays empty.
    GetIntValue(result, "width", photo->mWidth);
    GetIntValue(result, "height", photo->mHeight);
    GetIntValue(result, "tbWidth", photo->mThumbnailWidth);
    GetIntValue(result, "tbHeight", photo->mThumbnailHeight);
    GetStringValue(result, "unescapedUrl", photo->mUnescapedUrl);
    GetStringValue(result, "visibleUrl", photo->mVisibleUrl);
    GetStringValue(result, "title", photo->mTitle);
    GetStringValue(result, "titleNoFormatting", photo->mTitleNoFormatting);
    GetStringValue(result, "originalContextUrl", photo->mOriginalContextUrl);
    GetStringValue(result, "content", photo->mContent);
    GetStringValue(result, "contentNoFormatting", photo->mContentNoFormatting);
    GetStringValue(result, "tbUrl", photo->mThumbnailUrl);
    return photo;
}

std::optional<net::URL> Photo::GetUnescapedUrl() const { return urlOf(mUnescapedUrl); }

std::optional<net::URL> Photo::GetOriginalContextUrl() const { return urlOf(mOriginalContextUrl); }

std::shared_ptr<PhotoCollection> PhotoCollection::Create(const ns::Dictionary& reply) {
    ns::Dictionary responseData;
    ns::Array results;
    if (!cloud::GetDictionaryValue(reply, "responseData", responseData) ||
        !cloud::GetArrayValue(responseData, "results", results))
        return nullptr;
    auto collection = std::make_shared<PhotoCollection>();
    for (const ns::Value& element : results) {
        if (!element.isDictionary()) continue;
        // An entry without its required strings is skipped, so the list can be shorter than the
        // reply's, or empty in a non-null collection.
        if (auto photo = Photo::Create(element.dictionaryValue())) collection->mPhotos.push_back(std::move(photo));
    }
    return collection;
}

void PhotoCollection::Append(const PhotoCollection& page) {
    // Create leaves a page at generation 0, so its number must be set before this call. After two
    // PrepareForNewSearch calls the list is at 2, and a page numbered 1 is ignored.
    if (page.mGeneration != mGeneration) return;
    mPhotos.insert(mPhotos.end(), page.mPhotos.begin(), page.mPhotos.end());
}

void PhotoCollection::PrepareForNewSearch() {
    ++mGeneration;
    mPhotos.clear();
}

void PhotoCollection::ReleaseMemory() {
    for (const auto& photo : mPhotos) {
        photo->ChangeThumbnail(nullptr);
        photo->ChangeRendition(nullptr);
    }
}

void PhotoCollection::ReleaseAllRenditions() {
    for (const auto& photo : mPhotos) photo->ChangeRendition(nullptr);
}

}  // namespace assetra::mui::google
