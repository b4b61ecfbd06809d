/*
 * Holds one file's image and refreshes it when the file's change count moves. A blocking read sets
 * the image directly, while an asynchronous one goes through a loader that reports back to
 * asyncLoadComplete(). loader_ is set only for an asynchronous read, and priority changes from
 * adding or removing requests go through it.
 */
#include "framework/Classes/model/kpx_thumbnail_entry.h"

#include <utility>
#include <vector>

#include "framework/Classes/model/kpx_document.h"
#include "framework/Classes/model/kpx_thumbnail_entry_async_loader.h"
#include "framework/Classes/model/kpx_thumbnail_request.h"
#include "platform/foundation/key_value_observing.h"

std::shared_ptr<KPXThumbnailEntry> KPXThumbnailEntry::createWithFileTypeImageAsyncFetching(
    std::shared_ptr<KPXFile> file, std::shared_ptr<KPXDocumentType> type, cg::ImagePtr image, bool asyncFetching) {
    auto entry = std::make_shared<KPXThumbnailEntry>();
    entry->file_ = std::move(file);
    entry->type_ = std::move(type);
    entry->image_ = std::move(image);
    entry->asyncFetching_ = asyncFetching;
    // A weak reference, because the entry owns the observation and should not be kept alive by its
    // own callback.
    std::weak_ptr<KPXThumbnailEntry> weakEntry = entry;
    entry->changeObservation_ = ns::observeKeyPath(entry->file_, "didChangeCount", ns::NSKeyValueObservingOptionNew,
                                                   [weakEntry](const ns::KeyValueChange&) {
                                                       if (auto strong = weakEntry.lock()) strong->fileContentsChanged();
                                                   });
    return entry;
}

KPXThumbnailEntry::~KPXThumbnailEntry() {
    changeObservation_.remove();
    if (loader_) loader_->cancelLoading();
}

void KPXThumbnailEntry::setLoader(std::shared_ptr<KPXThumbnailEntryAsyncLoader> loader) { loader_ = std::move(loader); }

void KPXThumbnailEntry::addRequest(const std::shared_ptr<KPXThumbnailRequest>& request) {
    if (!request) return;
    // Keyed by address, so adding the same request twice keeps one record, and removal needs only
    // the raw pointer, which still works while the request is being destroyed.
    requests_[request.get()] = request;
    if (loader_) loader_->defaultPriority();
}

void KPXThumbnailEntry::removeRequest(const KPXThumbnailRequest* request) {
    requests_.erase(request);
    // With two requests, removing the first changes nothing; removing the second lowers the
    // priority of a read under way.
    if (requests_.empty() && loader_) loader_->lowerPriority();
}

void KPXThumbnailEntry::load() {
    auto document = KPXDocument::documentForFile(file_, type_);
    image_ = document->extractThumbnail(nullptr);
}

void KPXThumbnailEntry::loadAsync() {
    // The earlier loader, if any, cancels its read when released.
    loader_ = KPXThumbnailEntryAsyncLoader::loader();
    loader_->startLoading(std::static_pointer_cast<KPXThumbnailEntry>(shared_from_this()));
}

void KPXThumbnailEntry::asyncLoadComplete(const cg::ImagePtr& image, const ns::ErrorPtr& error) {
    // Released before the requests are told, so a new read started by a target is not dropped here
    // afterwards.
    loader_.reset();
    image_ = nullptr;
    if (!error) image_ = image;
    notifyRequests();
}

void KPXThumbnailEntry::notifyRequests() {
    // Held for the round: a target may release its request, or others, while told.
    std::vector<std::shared_ptr<KPXThumbnailRequest>> live;
    for (const auto& [key, weak] : requests_) {
        if (auto request = weak.lock()) live.push_back(std::move(request));
    }
    // Walks the copy rather than requests_, since removeRequest() erases from that map and could
    // invalidate the iterator in use.
    for (const auto& request : live) request->notifyLoaded();
}

void KPXThumbnailEntry::fileContentsChanged() {
    if (asyncFetching_) {
        loadAsync();
    } else {
        load();
        // Needed only here: load() stays silent, whereas the asynchronous path notifies on
        // completion.
        notifyRequests();
    }
}
