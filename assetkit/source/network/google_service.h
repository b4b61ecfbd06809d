#pragma once
// The web image search's requests. Each queues one task with an id on the screen's network queue, returns
// the id and answers through its block on the main thread; a cancelled task calls no block and changes no
// photo or collection. Without a configured service every request answers 1 and sends nothing.

#include <functional>
#include <memory>
#include <string>

#include "assetkit/source/network/google_photo.h"
#include "assetkit/source/network/network_queue.h"

namespace assetra::mui::google {

using ResultType = cloud::NetworkTask::ResultType;
using SearchBlock = std::function<void(ResultType, int page, std::shared_ptr<PhotoCollection>& target)>;
using TaskPhotoBlock = std::function<void(ResultType, unsigned long taskIdentifier, std::shared_ptr<Photo>& photo)>;
using ProgressBlock =
    std::function<void(unsigned long taskIdentifier, unsigned long long current, unsigned long long expected)>;

// `target` is the screen's collection variable; it must outlive the queue.
unsigned long RequestSearch(cloud::NetworkQueue& queue, std::shared_ptr<PhotoCollection>& target,
                            const std::string& text, int page, ContentType content, Color color,
                            LicenseType license, SearchBlock block);
// The thumbnail address into memory, without progress.
unsigned long RequestThumbnail(cloud::NetworkQueue& queue, std::shared_ptr<Photo>& photo, FileType type,
                               TaskPhotoBlock block);
// The image into the download folder's "Google" file of the photo, with progress.
unsigned long RequestRendition(cloud::NetworkQueue& queue, std::shared_ptr<Photo>& photo, TaskPhotoBlock block,
                               ProgressBlock progress);
// The image into memory, without progress.
unsigned long RequestPreview(cloud::NetworkQueue& queue, std::shared_ptr<Photo>& photo, TaskPhotoBlock block,
                             ProgressBlock progress);

// The search's query after "v=1.0" (exposed for tests of its exact form).
std::string SearchQuery(const std::string& text, int page, ContentType content, Color color, LicenseType license,
                        const std::string& language);

}  // namespace assetra::mui::google
