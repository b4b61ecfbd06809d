#pragma once
// One hit of the web image search and the search's results. Changed on the main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/value.h"
#include "platform/net/url.h"
#include "platform/uikit/image.h"

namespace assetra::mui::google {

// 1 face, 2 photo, 3 clip art, 4 line art; others put no kind filter.
enum ContentType : int { kContentFace = 1, kContentPhoto = 2, kContentClipArt = 3, kContentLineArt = 4 };
// 1 to 12: black, blue, brown, gray, green, orange, pink, purple, red, teal, white, yellow.
enum Color : int { kColorNone = 0 };
// 0 no rights filter; 1 to 4 the free-licence filters; any other value public domain only.
enum LicenseType : int { kLicenseAny = 0 };
enum FileType : int { kFileTypeAny = 0 };

class Photo {
public:
    // Null without the strings "imageId" and "url".
    static std::shared_ptr<Photo> Create(const ns::Dictionary& result);

    const std::string& GetIdentifier() const { return mImageId; }
    // The title without formatting.
    const std::string& GetTitle() const { return mTitleNoFormatting; }
    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    int GetThumbnailWidth() const { return mThumbnailWidth; }
    int GetThumbnailHeight() const { return mThumbnailHeight; }
    const std::string& GetThumbnailUrl() const { return mThumbnailUrl; }
    const ui::ImagePtr& GetThumbnail() const { return mThumbnail; }
    const ui::ImagePtr& GetRendition() const { return mRendition; }
    // A file path; empty before a download.
    const std::string& GetFile() const { return mFile; }
    std::optional<net::URL> GetUnescapedUrl() const;
    std::optional<net::URL> GetOriginalContextUrl() const;
    const std::string& GetUnescapedUrlString() const { return mUnescapedUrl; }

    void ChangeThumbnail(const ui::ImagePtr& image) { mThumbnail = image; }
    void ChangeRendition(const ui::ImagePtr& image) { mRendition = image; }
    void ChangeFile(const std::string& path) { mFile = path; }

private:
    int mWidth = 0;
    int mHeight = 0;
    std::string mImageId;
    int mThumbnailWidth = 0;
    int mThumbnailHeight = 0;
    std::string mUnescapedUrl;
    std::string mUrl;
    std::string mVisibleUrl;
    std::string mTitle;
    std::string mTitleNoFormatting;
    std::string mOriginalContextUrl;
    std::string mContent;
    std::string mContentNoFormatting;
    std::string mThumbnailUrl;
    ui::ImagePtr mThumbnail;
    ui::ImagePtr mRendition;
    std::string mFile;
};

class PhotoCollection {
public:
    // Null unless the reply holds a dictionary "responseData" with an array "results".
    static std::shared_ptr<PhotoCollection> Create(const ns::Dictionary& reply);

    const std::vector<std::shared_ptr<Photo>>& GetPhotoList() const { return mPhotos; }
    int GetSearchGenerationCount() const { return mGeneration; }
    void ChangeSearchGenerationCount(int generation) { mGeneration = generation; }

    // Ignored when the generations differ.
    void Append(const PhotoCollection& page);
    void PrepareForNewSearch();
    void ReleaseMemory();
    void ReleaseAllRenditions();

private:
    int mGeneration = 0;
    std::vector<std::shared_ptr<Photo>> mPhotos;
};

}  // namespace assetra::mui::google
