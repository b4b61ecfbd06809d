/*
 * Links a target's selector to a thumbnail entry, from registration on creation to removal on
 * destruction, and passes the entry's image through.
 */
#include "framework/Classes/model/kpx_thumbnail_request.h"

#include <utility>

#include "framework/Classes/model/kpx_thumbnail_entry.h"
#include "platform/foundation/variant.h"

std::shared_ptr<KPXThumbnailRequest> KPXThumbnailRequest::createWithEntryTargetSelector(
    std::shared_ptr<KPXThumbnailEntry> entry, ns::ObjectPtr target, ns::Selector selector) {
    auto request = std::make_shared<KPXThumbnailRequest>();
    request->entry_ = std::move(entry);
    request->target_ = std::move(target);
    request->selector_ = std::move(selector);
    // The entry is given a shared pointer, so registering waits until the request is owned by one;
    // without an entry, image() returns null.
    if (request->entry_) request->entry_->addRequest(request);
    return request;
}

KPXThumbnailRequest::~KPXThumbnailRequest() {
    if (entry_) entry_->removeRequest(this);
}

cg::ImagePtr KPXThumbnailRequest::image() const { return entry_ ? entry_->image() : nullptr; }

void KPXThumbnailRequest::notifyLoaded() {
    if (target_) target_->performSelector(selector_, ns::Variant(shared_from_this()));
}
