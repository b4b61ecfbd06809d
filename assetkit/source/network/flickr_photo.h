#pragma once
// One hit of a photo-sharing search: the photo's identity on the service, what its information and sizes
// replies told, and the images and file fetched for it. Changed on the main thread only; a worker works on
// its own copy, merged back with UpdateFromThreadCopy.

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/value.h"
#include "platform/uikit/image.h"

namespace assetra::mui::flickr {

// Bit set.
enum MediaType : int { kMediaPhotos = 1, kMediaVideos = 2 };
// Bit set.
enum ContentType : int { kContentPhotographs = 1, kContentScreenshots = 2, kContentOtherImages = 4 };
// 0 to 4 pick the service's size letters "s", "t", "m", "z", "b"; 5 the largest listed size that is not
// the original.
enum RenditionType : int {
    kRenditionSquare = 0,
    kRenditionThumbnail = 1,
    kRenditionSmall = 2,
    kRenditionMedium = 3,
    kRenditionLarge = 4,
    kRenditionLargestAvailable = 5,
};

class Photo {
public:
    struct SizeInfo {
        std::string label;
        int width = 0;
        int height = 0;
        std::string source;
        bool is_original = false;
    };
    using SizeInfoList = std::vector<SizeInfo>;

    // Null unless the hit has "farm", "server", "secret" and "id", and "ispublic" is true.
    static std::shared_ptr<Photo> Create(const ns::Dictionary& hit);

    const std::string& GetIdentifier() const { return mId; }
    const std::string& GetTitle() const { return mTitle; }
    const std::string& GetSecret() const { return mSecret; }
    const std::string& GetOwner() const { return mOwner; }
    int GetLicense() const { return mLicense; }
    const std::string& GetPhotoUrl() const { return mPhotoUrl; }
    const SizeInfoList& GetSizeInfoList() const { return mSizes; }
    const ui::ImagePtr& GetThumbnail() const { return mThumbnail; }
    const ui::ImagePtr& GetPreview() const { return mPreview; }
    const ui::ImagePtr& GetRendition() const { return mRendition; }
    // A file path; empty before a download.
    const std::string& GetFile() const { return mFile; }
    // The first listed size that is not the original, or the list's end.
    SizeInfoList::const_iterator GetLargestRenditionInfo() const;
    bool DidUpdatePhotoInformation() const { return mInfoApplied; }
    bool DidUpdateSizeInformation() const { return mSizesApplied; }

    // Apply an information or sizes reply: 0, or 11 for a reply of the wrong shape.
    int UpdatePhotoInformation(const ns::Value& reply);
    int UpdateSizeInformation(const ns::Value& reply);

    // The image host's address of this photo in the type's size ("t" above 4); empty while no image host is
    // configured.
    std::string GetImageStorageUrl(RenditionType type) const;

    void ChangeThumbnail(const ui::ImagePtr& image) { mThumbnail = image; }
    void ChangeFile(const std::string& path) { mFile = path; }
    void ChangePhotoUrl(const std::string& url) { mPhotoUrl = url; }
    // Before a downloaded copy is merged in.
    void ClearRenditionAndFile();
    // Takes what a worker learned on its copy where this photo lacks it.
    void UpdateFromThreadCopy(Photo& copy);
    void ReleaseMemory();

private:
    std::string mFarm;
    std::string mId;
    bool mIsFamily = false;
    bool mIsFriend = false;
    bool mIsPublic = false;
    std::string mOriginalFormat;
    std::string mOriginalSecret;
    std::string mOwner;
    std::string mSecret;
    std::string mServer;
    std::string mTitle;
    int mLicense = -1;
    bool mInfoApplied = false;
    std::string mPhotoUrl;
    SizeInfoList mSizes;
    bool mSizesApplied = false;
    ui::ImagePtr mThumbnail;
    ui::ImagePtr mRendition;
    ui::ImagePtr mPreview;
    std::string mFile;
};

}  // namespace assetra::mui::flickr
