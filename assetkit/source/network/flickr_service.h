#pragma once
// The photo-sharing service's requests. Each queues one task on the screen's network queue and answers
// through its block on the main thread; a cancelled task calls no block and changes nothing. Requests
// queued with an id return it; the others return 0. Without a configured service every request answers 1
// and sends nothing.

#include <functional>
#include <memory>
#include <string>

#include "assetkit/source/network/flickr_photo.h"
#include "assetkit/source/network/flickr_photo_collection.h"
#include "assetkit/source/network/network_queue.h"

namespace assetra::mui::flickr {

using ResultType = cloud::NetworkTask::ResultType;
using SearchBlock = std::function<void(ResultType, int page, std::shared_ptr<PhotoCollection>& target)>;
using PhotoBlock = std::function<void(ResultType, std::shared_ptr<Photo>& photo)>;
using TaskPhotoBlock = std::function<void(ResultType, unsigned long taskIdentifier, std::shared_ptr<Photo>& photo)>;
using ProgressBlock =
    std::function<void(unsigned long taskIdentifier, unsigned long long current, unsigned long long expected)>;

// `target` is the screen's collection variable: a first answer becomes it, later ones are appended to it.
// It must outlive the queue (whose end cancels the request).
unsigned long RequestSearch(cloud::NetworkQueue& queue, std::shared_ptr<PhotoCollection>& target,
                            const std::string& text, int page, MediaType media, ContentType content,
                            SearchBlock block);
unsigned long RequestPhotoInfo(cloud::NetworkQueue& queue, std::shared_ptr<Photo> photo, PhotoBlock block);
unsigned long RequestPhotoSizes(cloud::NetworkQueue& queue, std::shared_ptr<Photo> photo, PhotoBlock block);
// The image in the type's size, into the photo's thumbnail.
unsigned long RequestRendition(cloud::NetworkQueue& queue, std::shared_ptr<Photo> photo, RenditionType type,
                               TaskPhotoBlock block, ProgressBlock progress);
// The largest size that is not the original, into the download folder's "Flickr" file of the photo.
unsigned long RequestPhotoDownload(cloud::NetworkQueue& queue, std::shared_ptr<Photo> photo, TaskPhotoBlock block,
                                   ProgressBlock progress);

// The parts of the service's addresses (exposed for tests of their exact form).
std::string SearchQuery(const std::string& text, int page, MediaType media, ContentType content);
std::string PhotoInfoQuery(const std::string& identifier, const std::string& secret);
std::string PhotoSizesQuery(const std::string& identifier);

}  // namespace assetra::mui::flickr
