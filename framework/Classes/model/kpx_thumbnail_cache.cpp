/*
 * Finds or creates the thumbnail entry for a file's path and wraps it in a new request for each
 * caller. Only a miss starts a read; a hit shares the existing entry and its image. A rename
 * copies the image already held to the entry of the new path.
 */
#include "framework/Classes/model/kpx_thumbnail_cache.h"

#include <utility>

std::shared_ptr<KPXThumbnailCache> KPXThumbnailCache::createWithDocumentType(
    std::shared_ptr<KPXDocumentType> documentType) {
    auto cache = std::make_shared<KPXThumbnailCache>();
    cache->documentType_ = std::move(documentType);
    cache->entries_.setCountLimit(kMaxEntries);
    cache->entries_.setEvictsObjectsWithDiscardedContent(true);
    return cache;
}

std::shared_ptr<KPXThumbnailRequest> KPXThumbnailCache::acquireEntry(const std::shared_ptr<KPXFile>& file,
                                                                     ns::ObjectPtr target, ns::Selector selector) {
    if (!file) return nullptr;
    const std::string path = file->path();
    auto entry = entries_.objectForKey(path);
    if (!entry) {
        // The entry takes the cache's document type, placeholder and fetching mode as they are
        // now; later setter calls on the cache do not reach it.
        entry = KPXThumbnailEntry::createWithFileTypeImageAsyncFetching(file, documentType_, emptyThumb_, asyncFetching_);
        entries_.setObjectForKey(entry, path);
        if (asyncFetching_) {
            entry->loadAsync();
        } else {
            // load() notifies nobody, but it finishes before the request below is created.
            entry->load();
        }
    }
    return KPXThumbnailRequest::createWithEntryTargetSelector(entry, std::move(target), std::move(selector));
}

void KPXThumbnailCache::renamingFile(const std::shared_ptr<KPXFile>& oldFile, const std::shared_ptr<KPXFile>& newFile) {
    if (!oldFile || !newFile) return;
    auto oldEntry = entries_.objectForKey(oldFile->path());
    // Without an entry for the old path there is no image to carry over, and the new path gets its
    // entry on first acquire.
    if (!oldEntry) return;
    const std::string newPath = newFile->path();
    if (auto newEntry = entries_.objectForKey(newPath)) {
        newEntry->setImage(oldEntry->image());
        return;
    }
    entries_.setObjectForKey(KPXThumbnailEntry::createWithFileTypeImageAsyncFetching(newFile, documentType_,
                                                                                    oldEntry->image(), asyncFetching_),
                             newPath);
}
