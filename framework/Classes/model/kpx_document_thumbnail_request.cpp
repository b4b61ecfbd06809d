#include "framework/Classes/model/kpx_document_thumbnail_request.h"

#include <utility>

#include "framework/Classes/model/kpx_file_system.h"

KPXDocumentThumbnailRequest::~KPXDocumentThumbnailRequest() = default;

std::shared_ptr<KPXDocumentThumbnailRequest> KPXDocumentThumbnailRequest::thumbnailRequestForDocument(
    std::shared_ptr<KPXDocument> document, KPXDocument::ThumbnailListener listener) {
    auto request = std::make_shared<KPXDocumentThumbnailRequest>();
    request->document_ = std::move(document);
    request->listener_ = std::move(listener);
    request->scheduleRequest();
    return request;
}

std::shared_ptr<ns::BlockOperation> KPXDocumentThumbnailRequest::op() const {
    std::lock_guard lock(mutex_);
    return op_;
}

void KPXDocumentThumbnailRequest::scheduleRequest() {
    // The operation holds the request until it has run; the request lets go of the operation once
    // its listener has been told, or when it is cancelled, so neither outlives the other for good.
    auto self = std::static_pointer_cast<KPXDocumentThumbnailRequest>(shared_from_this());
    auto operation = ns::BlockOperation::make([self] {
        ns::ErrorPtr error;
        auto image = self->document_ ? self->document_->extractThumbnail(&error) : nullptr;
        ns::OperationQueue::mainQueue()->addOperationWithBlock([self, image, error] {
            if (self->listener_) self->listener_(image, error);
            std::lock_guard lock(self->mutex_);
            self->op_.reset();
        });
    });
    operation->setQueuePriority(ns::NSOperationQueuePriorityNormal);
    {
        std::lock_guard lock(mutex_);
        op_ = operation;
    }
    KPXFileSystem::operationQueue()->addOperation(operation);
}

void KPXDocumentThumbnailRequest::setPriority(int priority) {
    std::lock_guard lock(mutex_);
    if (op_) op_->setQueuePriority(priority);
}

void KPXDocumentThumbnailRequest::defaultPriority() { setPriority(ns::NSOperationQueuePriorityNormal); }

void KPXDocumentThumbnailRequest::lowerPriority() { setPriority(ns::NSOperationQueuePriorityLow); }

void KPXDocumentThumbnailRequest::cancelRequest() {
    std::lock_guard lock(mutex_);
    if (!op_) return;
    op_->cancel();
    // An operation cancelled before it started never runs its block, which would have let go of it;
    // one already running still tells the listener.
    if (!op_->isExecuting()) op_.reset();
}
