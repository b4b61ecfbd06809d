#pragma once
// The organizer tiles' thumbnails: one entry per file path, at most 50 kept, handed out through
// requests that show the image now and hear of each newer one. Reads run on the file systems' shared
// queue, at normal priority while a tile wants the thumbnail and at low priority when none does.
// Main thread only.

#include <memory>
#include <string>

#include "framework/Classes/model/kpx_document_type.h"
#include "framework/Classes/model/kpx_file.h"
#include "framework/Classes/model/kpx_thumbnail_entry.h"
#include "framework/Classes/model/kpx_thumbnail_request.h"
#include "platform/foundation/cache.h"
#include "platform/foundation/object.h"
#include "platform/graphics/image.h"

class KPXThumbnailCache : public ns::Object {
public:
    static constexpr std::size_t kMaxEntries = 50;

    // Reads asynchronously, shows no image before the first read.
    static std::shared_ptr<KPXThumbnailCache> createWithDocumentType(std::shared_ptr<KPXDocumentType> documentType);

    bool asyncFetching() const { return asyncFetching_; }
    void setAsyncFetching(bool asyncFetching) { asyncFetching_ = asyncFetching; }
    const std::shared_ptr<KPXDocumentType>& documentType() const { return documentType_; }
    void setDocumentType(std::shared_ptr<KPXDocumentType> type) { documentType_ = std::move(type); }
    const cg::ImagePtr& emptyThumb() const { return emptyThumb_; }
    void setEmptyThumb(cg::ImagePtr image) { emptyThumb_ = std::move(image); }

    // A new request on the entry of the file's path; a new entry is read at once.
    std::shared_ptr<KPXThumbnailRequest> acquireEntry(const std::shared_ptr<KPXFile>& file, ns::ObjectPtr target,
                                                      ns::Selector selector);
    // Before a rename: the old entry's image moves on to the new path, without a read.
    void renamingFile(const std::shared_ptr<KPXFile>& oldFile, const std::shared_ptr<KPXFile>& newFile);

    // The entry kept for the path, if any.
    std::shared_ptr<KPXThumbnailEntry> entryForPath(const std::string& path) { return entries_.objectForKey(path); }
    std::size_t entryCount() const { return entries_.count(); }

private:
    ns::Cache<std::string, KPXThumbnailEntry> entries_;
    bool asyncFetching_ = true;
    std::shared_ptr<KPXDocumentType> documentType_;
    cg::ImagePtr emptyThumb_;
};
