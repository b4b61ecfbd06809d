/*
 * Carries one asynchronous thumbnail read for an entry and passes the result back to it. The entry
 * owns the loader and the loader refers back weakly, so neither keeps the other alive in a cycle.
 * Releasing the loader cancels a pending request.
 */
#include "framework/Classes/model/kpx_thumbnail_entry_async_loader.h"

#include "framework/Classes/model/kpx_document.h"
#include "framework/Classes/model/kpx_thumbnail_entry.h"

std::shared_ptr<KPXThumbnailEntryAsyncLoader> KPXThumbnailEntryAsyncLoader::loader() {
    return std::make_shared<KPXThumbnailEntryAsyncLoader>();
}

KPXThumbnailEntryAsyncLoader::~KPXThumbnailEntryAsyncLoader() {
    if (request_) request_->cancelRequest();
}

void KPXThumbnailEntryAsyncLoader::startLoading(const std::shared_ptr<KPXThumbnailEntry>& entry) {
    entry_ = entry;
    if (!entry) return;
    auto document = KPXDocument::documentForFile(entry->file(), entry->type());
    std::weak_ptr<KPXThumbnailEntryAsyncLoader> weakLoader =
        std::static_pointer_cast<KPXThumbnailEntryAsyncLoader>(shared_from_this());
    request_ = document->extractThumbnailWithCompletionHandler(
        [weakLoader](const cg::ImagePtr& image, const ns::ErrorPtr& error) {
            // This strong reference keeps the loader alive through the callback, even though the
            // entry releases it in asyncLoadComplete().
            auto loader = weakLoader.lock();
            if (!loader) return;
            // Cleared first so that the destructor does not cancel a finished request.
            loader->request_.reset();
            if (auto target = loader->entry_.lock()) target->asyncLoadComplete(image, error);
        });
}

void KPXThumbnailEntryAsyncLoader::cancelLoading() {
    // Forgetting the entry first means a completion that still arrives finds no target.
    entry_.reset();
    if (request_) {
        request_->cancelRequest();
        request_.reset();
    }
}

void KPXThumbnailEntryAsyncLoader::defaultPriority() {
    if (request_) request_->defaultPriority();
}

void KPXThumbnailEntryAsyncLoader::lowerPriority() {
    if (request_) request_->lowerPriority();
}
