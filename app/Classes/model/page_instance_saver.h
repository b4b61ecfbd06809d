#pragma once
// Writes an open page back into its package folder. Made on the main thread, where it takes a
// snapshot of what the save needs and decides file by file what is due; savePage then writes those
// files under temporary names (normally on a background operation) and puts them in place with one
// commit; finishSave marks the page saved on the main thread. A save that fails at any step replaces
// nothing, reports the error and leaves the page unsaved.
//
// Between the snapshot and finishSave the page must not be edited: the drawing is read in place.

#include <cstdint>
#include <memory>
#include <vector>

#include "app/Classes/model/page_instance.h"
#include "framework/Classes/uikit/colorPicker/kpx_color_value.h"
#include "platform/foundation/error.h"
#include "platform/graphics/affine_transform.h"

class PageInstanceSaver {
public:
    static std::shared_ptr<PageInstanceSaver> saverFor(std::shared_ptr<PageInstance> page);
    // The snapshot and the decisions; main thread.
    explicit PageInstanceSaver(std::shared_ptr<PageInstance> page);

    // Writes what is due and commits; true when anything was due. A failure puts its error in the
    // slot; callers treat a non-empty slot as failure.
    bool savePage(ns::ErrorPtr* error);
    // Marks the page saved; only after a savePage that reported no error.
    void finishSave();

    bool writeThumb() const { return writeThumb_; }
    bool writePage() const { return writePage_; }
    bool writeTSE() const { return writeTSE_; }
    bool writeArtwork() const { return writeArtwork_; }

private:
    ns::ErrorPtr saveThumbnails(bool& imageFailed);
    ns::ErrorPtr saveArtwork();

    std::shared_ptr<PageInstance> page_;
    artwork::Artwork* artwork_ = nullptr;
    std::shared_ptr<UCFFSContainer> resourceSet_;
    cg::AffineTransform viewTransform_{0, 0, 0, 0, 0, 0};
    std::int32_t activeLayerIndex_ = -1;
    std::vector<KPXColorValuePtr> paletteColors_;
    bool writeThumb_ = false;
    bool writePage_ = false;
    bool writeTSE_ = false;
    bool writeArtwork_ = false;
};
