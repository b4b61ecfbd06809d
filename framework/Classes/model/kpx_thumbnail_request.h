#pragma once
// A tile's hold on a thumbnail entry: the image now, and a call of the target's selector (with the
// request as its one argument) whenever a newer image has been read. Main thread only. The request
// keeps its entry alive and takes itself out of the entry's requests when released.

#include <memory>

#include "platform/foundation/object.h"
#include "platform/graphics/image.h"

class KPXThumbnailEntry;

class KPXThumbnailRequest : public ns::Object {
public:
    // Attaches the new request to the entry.
    static std::shared_ptr<KPXThumbnailRequest> createWithEntryTargetSelector(std::shared_ptr<KPXThumbnailEntry> entry,
                                                                              ns::ObjectPtr target,
                                                                              ns::Selector selector);
    ~KPXThumbnailRequest() override;

    const std::shared_ptr<KPXThumbnailEntry>& entry() const { return entry_; }
    const ns::ObjectPtr& target() const { return target_; }
    const ns::Selector& selector() const { return selector_; }
    // The entry's current image.
    cg::ImagePtr image() const;
    void notifyLoaded();

private:
    std::shared_ptr<KPXThumbnailEntry> entry_;
    ns::ObjectPtr target_;
    ns::Selector selector_;
};
