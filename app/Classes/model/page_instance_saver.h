#pragma once
// Writes an open page back into its package folder. Made on the main thread, where it takes a
// snapshot of what the save needs (the drawing's layers copied, its figures shared) and decides file by
// file what is due; savePage then writes those files under temporary names (normally on a background
// operation) and puts them in place with one commit; finishSave marks the page saved on the main thread,
// as far as nothing changed since the snapshot. A save that fails at any step replaces nothing, reports
// the error and leaves the page unsaved.
//
// The page may be edited while savePage runs; its package folder may not (the page's resource set is
// the saver's until savePage returns).

#include <cstdint>
#include <memory>
#include <vector>

#include "app/Classes/model/page_instance.h"
#include "xplat/libs/sketch/v1/src/artwork/artwork_snapshot.h"
#include "framework/Classes/uikit/colorPicker/kpx_color_value.h"
#include "platform/foundation/error.h"
#include "platform/graphics/affine_transform.h"

class PageInstanceSaver {
public:
    // `leaveOut`: a graphic of the drawing the save goes without (the preview of a stroke under way).
    static std::shared_ptr<PageInstanceSaver> saverFor(std::shared_ptr<PageInstance> page,
                                                       const graphics::Graphic* leaveOut = nullptr);
    // The snapshot and the decisions; main thread.
    PageInstanceSaver(std::shared_ptr<PageInstance> page, const graphics::Graphic* leaveOut);

    // Writes what is due and commits; true when anything was due. A failure puts its error in the
    // slot; callers treat a non-empty slot as failure.
    bool savePage(ns::ErrorPtr* error);
    // Marks saved what the snapshot held and the page still holds; only after a savePage that reported
    // no error. Main thread.
    void finishSave();

    bool writeThumb() const { return writeThumb_; }
    bool writePage() const { return writePage_; }
    bool writeTSE() const { return writeTSE_; }
    bool writeArtwork() const { return writeArtwork_; }

private:
    ns::ErrorPtr saveThumbnails(bool& imageFailed);
    ns::ErrorPtr saveArtwork();

    std::shared_ptr<PageInstance> page_;
    // The drawing as the snapshot found it; taken only when a file made from it is due.
    std::unique_ptr<const artwork::Snapshot> drawing_;
    std::shared_ptr<UCFFSContainer> resourceSet_;
    cg::AffineTransform viewTransform_{0, 0, 0, 0, 0, 0};
    std::int32_t activeLayerIndex_ = -1;
    std::vector<KPXColorValuePtr> paletteColors_;
    // What finishSave compares with the page, to tell whether it changed after the snapshot.
    const artwork::Artwork* artwork_ = nullptr;
    std::int32_t artworkTouches_ = 0;
    std::int32_t shownLayerIndex_ = 0;
    const PagePalette* palette_ = nullptr;
    std::uint64_t paletteChanges_ = 0;
    bool drawingLeftOut_ = false;
    bool artworkWritten_ = false;
    bool writeThumb_ = false;
    bool writePage_ = false;
    bool writeTSE_ = false;
    bool writeArtwork_ = false;
};
