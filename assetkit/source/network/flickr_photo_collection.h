#pragma once
// The photo-sharing search's results across its pages. A new search bumps the generation, so the answers
// of older searches are not appended.

#include <memory>
#include <vector>

#include "assetkit/source/network/flickr_photo.h"

namespace assetra::mui::flickr {

class PhotoCollection {
public:
    // Null when the reply's "photos" dictionary has no "photo" array.
    static std::shared_ptr<PhotoCollection> Create(const ns::Dictionary& photos);

    const std::vector<std::shared_ptr<Photo>>& GetPhotoList() const { return mPhotos; }
    int GetSearchGenerationCount() const { return mGeneration; }
    void ChangeSearchGenerationCount(int generation) { mGeneration = generation; }
    int GetPage() const { return mPage; }
    int GetPages() const { return mPages; }
    int GetPerPage() const { return mPerPage; }

    // Another page of the same search: ignored when its generation differs.
    void Append(const PhotoCollection& page);
    void PrepareForNewSearch();
    void ReleaseMemory();

private:
    int mGeneration = 0;
    int mPage = -1;
    int mPages = -1;
    int mPerPage = -1;
    std::vector<std::shared_ptr<Photo>> mPhotos;
};

}  // namespace assetra::mui::flickr
