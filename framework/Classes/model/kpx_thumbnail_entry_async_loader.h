#pragma once
// One asynchronous thumbnail read for an entry, through a document thumbnail request on the file
// systems' shared queue. The outcome goes to the entry if it still exists; a loader released while
// its read is under way cancels it. Main thread only.

#include <memory>

#include "framework/Classes/model/kpx_document_thumbnail_request.h"
#include "platform/foundation/object.h"

class KPXThumbnailEntry;

class KPXThumbnailEntryAsyncLoader : public ns::Object {
public:
    static std::shared_ptr<KPXThumbnailEntryAsyncLoader> loader();
    ~KPXThumbnailEntryAsyncLoader() override;

    std::shared_ptr<KPXThumbnailEntry> entry() const { return entry_.lock(); }
    const std::shared_ptr<KPXDocumentThumbnailRequest>& request() const { return request_; }

    void startLoading(const std::shared_ptr<KPXThumbnailEntry>& entry);
    void cancelLoading();
    void defaultPriority();
    void lowerPriority();

private:
    std::weak_ptr<KPXThumbnailEntry> entry_;
    std::shared_ptr<KPXDocumentThumbnailRequest> request_;
};
