#pragma once
// One queued extraction of a document's thumbnail on the file systems' shared queue. The listener
// hears the outcome on the main operation queue; a request cancelled before its operation started
// never calls it. Priority changes and cancellation act only while the operation is pending.

#include <memory>
#include <mutex>

#include "framework/Classes/model/kpx_document.h"
#include "platform/foundation/object.h"
#include "platform/foundation/operation_queue.h"

class KPXDocumentThumbnailRequest : public ns::Object {
public:
    ~KPXDocumentThumbnailRequest() override;

    // A scheduled request.
    static std::shared_ptr<KPXDocumentThumbnailRequest> thumbnailRequestForDocument(
        std::shared_ptr<KPXDocument> document, KPXDocument::ThumbnailListener listener);

    const std::shared_ptr<KPXDocument>& document() const { return document_; }
    // The pending extraction; nil once the listener has been told (or the request cancelled).
    std::shared_ptr<ns::BlockOperation> op() const;

    void scheduleRequest();
    void defaultPriority();
    void lowerPriority();
    void cancelRequest();

private:
    void setPriority(int priority);

    std::shared_ptr<KPXDocument> document_;
    KPXDocument::ThumbnailListener listener_;
    mutable std::mutex mutex_;
    std::shared_ptr<ns::BlockOperation> op_;
};
