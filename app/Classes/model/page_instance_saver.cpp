/*
 * Turns a snapshot of an open page into package files. The constructor weighs the page's unsaved
 * flags and the files present into four write decisions. savePage follows them in the order
 * thumbnails, page.xml, theme file, drawing, and commits last, so an early return leaves the
 * commit undone. finishSave compares the change counts kept from the constructor with the page's
 * present ones.
 */
#include "app/Classes/model/page_instance_saver.h"

#include <exception>
#include <filesystem>

#include "app/Classes/model/page_thumbnails.h"
#include "app/Classes/model/page_xml_parser_generator.h"
#include "app/Classes/model/tse_generator.h"
#include "framework/Classes/iosplus/kpx_geometry_functions.h"
#include "framework/Classes/iosplus/kpx_image_functions.h"
#include "framework/Classes/model/kpx_errors.h"
#include "xplat/libs/sketch/v1/src/base/platform/ns_error_with_exception.h"

namespace {
constexpr unsigned long kThumbnailSize = 768;
// readThumbnail takes a thumbnail.png 100 wide as the small one and builds a larger image from the
// sized files, so the two values must agree.
constexpr cg::Float kOrganizerThumbnailSize = 100;
}  // namespace

std::shared_ptr<PageInstanceSaver> PageInstanceSaver::saverFor(std::shared_ptr<PageInstance> page,
                                                                 const graphics::Graphic* leaveOut) {
    return std::make_shared<PageInstanceSaver>(std::move(page), leaveOut);
}

PageInstanceSaver::PageInstanceSaver(std::shared_ptr<PageInstance> page, const graphics::Graphic* leaveOut)
    : page_(std::move(page)) {
    const auto& contents = page_->contents();
    const auto& editState = page_->editState();
    const auto& palette = page_->palette();
    artwork_ = contents ? contents->artwork() : nullptr;
    artworkTouches_ = contents ? contents->touchCount() : 0;
    resourceSet_ = page_->resources();
    if (editState) {
        viewTransform_ = editState->viewTransform();
        // page.xml gets the previous draw layer, while finishSave hands the active layer to the
        // edit state, so both indexes are kept.
        activeLayerIndex_ = editState->previousDrawLayerIndex();
        shownLayerIndex_ = editState->activeLayerIndex();
    }
    if (palette) {
        // A new vector of pointers: a swatch set later replaces the page's pointer and leaves this
        // list as it was.
        paletteColors_ = palette->colors();
        palette_ = palette.get();
        paletteChanges_ = palette->changeCount();
    }

    const bool contentsChanged = contents && contents->hasUnsavedChanges();
    const bool editChanged = editState && editState->hasUnsavedChanges();
    const bool paletteChanged = palette && palette->hasUnsavedChanges();
    auto exists = [this](const char* name) { return resourceSet_->didResourceExist(name); };
    writeThumb_ = !exists(PageInstance::THUMBNAIL_FILE()) || contentsChanged || editChanged;
    // page.xml holds the colours too, so a palette change alone, in a complete package, makes
    // page.xml and the theme file due but neither thumbnails nor drawing.
    writePage_ = !exists(PageInstance::PAGE_FILE()) || contentsChanged || editChanged || paletteChanged;
    writeTSE_ = !exists(PageInstance::TSE_FILE()) || paletteChanged;
    // The drawing file is written turned by the view's orientation, so a new orientation makes it
    // due even when no figure changed.
    writeArtwork_ = contentsChanged || (editState && editState->hasViewOrientationChanged());
    if (artwork_ && (writeThumb_ || writeArtwork_)) drawing_ = std::make_unique<artwork::Snapshot>(*artwork_, leaveOut);
    // The drawing shown holds more than the file will: it stays unsaved.
    drawingLeftOut_ = leaveOut != nullptr;
}

ns::ErrorPtr PageInstanceSaver::saveThumbnails(bool& imageFailed) {
    // Old sizes go first, as only 768 is written again: a 320 file left behind would be chosen by
    // readThumbnail where 320 is wanted, and show the old drawing.
    resourceSet_->removeResourcesWithPrefix(PageInstance::THUMBNAIL_DIR());
    cg::ImagePtr image;
    try {
        image = drawing_ ? drawing_->newThumbnailImage(PageInstance::drawingTransform(viewTransform_), kThumbnailSize,
                                                       kThumbnailSize)
                         : artwork::Artwork::newEmptyThumbnailImage(kThumbnailSize);
    } catch (const std::exception& e) {
        imageFailed = true;
        return base::NSErrorWithException(e);
    }
    if (!image) {
        imageFailed = true;
        return kpx::NSLogicError("The page thumbnail could not be drawn.");
    }
    if (auto error = resourceSet_->putImageAsPNG(*image, PageInstance::THUMBNAIL_FILE_768())) return error;
    const int size = static_cast<int>(kThumbnailSize);
    auto shown = page_thumbnails::cropToCentre(image, page_thumbnails::wantedSize(), size);
    auto small = kpx::UIImageCreateResizedImage(shown, {kOrganizerThumbnailSize, kOrganizerThumbnailSize});
    if (!small) return nullptr;
    return resourceSet_->putImageAsPNG(*small, PageInstance::THUMBNAIL_FILE());
}

ns::ErrorPtr PageInstanceSaver::saveArtwork() {
    const int orientation = kpx::CGAffineTransformGetOrientation(viewTransform_);
    const std::string temporary = resourceSet_->tempName(PageInstance::ARTWORK_FXG_FILE());
    try {
        // Orientation 1 passes 3 and 3 passes 1; the remainder keeps 0 at 0 instead of 4.
        drawing_->saveAsFXG(resourceSet_->pathForResource(temporary), (4 - orientation) % 4);
    } catch (const std::exception& e) {
        // A partly written drawing file must never be put in place.
        resourceSet_->withdrawReplacement(temporary);
        return base::NSErrorWithException(e);
    }
    resourceSet_->removeResource(PageInstance::ARTWORK_XML_FILE());
    return nullptr;
}

bool PageInstanceSaver::savePage(ns::ErrorPtr* error) {
    bool written = false;
    artworkWritten_ = false;
    // The page's flags are left alone: only finishSave, after a save that reached the disk, clears them.
    auto fail = [&](ns::ErrorPtr e, bool result) {
        if (error) *error = e;
        // A commit can fail after the drawing was written, and finishSave must not take it as
        // saved.
        artworkWritten_ = false;
        return result;
    };

    if (writeThumb_) {
        written = true;
        bool imageFailed = false;
        // The result is false when the image could not be drawn and true when a file could not be
        // put; both report the error.
        if (auto e = saveThumbnails(imageFailed)) return fail(e, !imageFailed);
    }
    if (writePage_) {
        written = true;
        PageXMLParserGenerator generator;
        generator.setActiveLayerIndex(activeLayerIndex_);
        generator.setViewTransform(viewTransform_);
        generator.setColors(paletteColors_);
        if (auto e = resourceSet_->putXML(*generator.generate(), PageInstance::PAGE_FILE())) return fail(e, true);
    }
    if (writeTSE_) {
        written = true;
        if (auto e = resourceSet_->putData(TSEGenerator::generateOutput(paletteColors_), PageInstance::TSE_FILE())) {
            return fail(e, true);
        }
    }
    if (writeArtwork_ && drawing_) {
        written = true;
        if (auto e = saveArtwork()) return fail(e, true);
        artworkWritten_ = true;
    }
    // A commit that could not put every file in place is a failed save: the page must stay unsaved.
    if (auto e = resourceSet_->commit()) return fail(e, true);
    // readThumbnail returns the cached image before it looks at other files, so a stale one would
    // hide the new picture. It goes after the commit, since a reader could otherwise rebuild it
    // from the old files.
    if (written) {
        std::error_code ignored;
        std::filesystem::remove(resourceSet_->pathForResource(PageInstance::OPTIMIZED_THUMB_FILE()), ignored);
    }
    return written;
}

void PageInstanceSaver::finishSave() {
    // Whatever changed after the snapshot awaits the next save.
    const auto& contents = page_->contents();
    if (artworkWritten_ && !drawingLeftOut_ && contents && contents->artwork() == artwork_ &&
        contents->touchCount() == artworkTouches_)
        contents->artwork()->setChanged(false);
    if (const auto& editState = page_->editState()) editState->setSavedState(viewTransform_, shownLayerIndex_);
    const auto& palette = page_->palette();
    // setPalette may have put in another palette whose count happens to match, such as 0 and 0, so
    // the object is compared too.
    if (palette && palette.get() == palette_ && palette->changeCount() == paletteChanges_)
        palette->setHasUnsavedChanges(false);
}
