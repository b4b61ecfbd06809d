#pragma once
// The drawing of the one open page. The contents create, replace and destroy it, tell the page before
// and after each replacement, and count the drawing's touches for observers. Main thread only.
//
// Observable keys: "artwork" (the drawing's address as an integer, nil when none is installed; the
// drawing is no platform object) and "touchCount".

#include <cstdint>
#include <memory>

#include "app/Classes/model/i_page_instance.h"
#include "platform/foundation/error.h"
#include "platform/foundation/object.h"
#include "platform/graphics/geometry.h"
#include "xplat/libs/sketch/v1/src/artwork/artwork.h"

class PageContents : public ns::Object {
public:
    explicit PageContents(std::weak_ptr<IPageInstance> page);
    ~PageContents() override;

    static std::shared_ptr<PageContents> make(std::weak_ptr<IPageInstance> page);

    std::shared_ptr<IPageInstance> page() const { return page_.lock(); }
    artwork::Artwork* artwork() const { return artwork_.get(); }
    std::int32_t touchCount() const { return touchCount_; }
    void setTouchCount(std::int32_t count);

    // Installs a new empty drawing counted as saved, unless one is installed already.
    ns::ErrorPtr open();
    // open, then reads the drawing file on the calling thread and installs it.
    ns::ErrorPtr openAndFetch();
    void close();

    // Replaces the drawing (null removes it); the contents own what they are given.
    void setArtwork(std::unique_ptr<artwork::Artwork> artwork);
    void handleArtworkTouched(const artwork::Touched& event);

    // The drawing's changed flag; false without a drawing.
    bool hasUnsavedChanges() const;
    // The drawing space centred on the origin, whatever the drawing holds.
    cg::Rect drawingBounds() const;

private:
    void releaseArtwork();

    std::weak_ptr<IPageInstance> page_;
    std::int32_t touchCount_ = 0;
    std::unique_ptr<artwork::Artwork> artwork_;
};
