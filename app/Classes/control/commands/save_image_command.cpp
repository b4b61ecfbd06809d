/*
 * Renders the open page to an image and passes it to the photo album. Control runs from the render
 * to saveImageToAlbumResponder, and from there to the album's completion, which gives the
 * responder its answer. A failed render skips the album and faults at once.
 */
#include "app/Classes/control/commands/save_image_command.h"

#include <string>
#include <utility>

#include "app/Classes/model/model.h"
#include "framework/Classes/model/kpx_errors.h"
#include "platform/uikit/photo_library.h"

std::shared_ptr<KPXCommandResponder> SaveImageCommand::performSaveToAlbumWidthHeightScale(
    std::shared_ptr<KPXCommandResponder> responder, unsigned width, unsigned height, float scale) {
    std::shared_ptr<KPXCommandResponder> wrapped = errorResponder(std::move(responder));
    auto model = Model::instance();
    auto page = model && model->sketchEditingState() ? model->sketchBeingEdited() : nullptr;
    cg::ImagePtr rendered;
    ns::ErrorPtr error = page ? page->createImage(&rendered, width, height, scale) : nullptr;
    // With no page, error is null too, so the missing image is what catches that case.
    if (error || !rendered) {
        // The fault arrives before the caller has the returned responder in hand.
        wrapped->fault(kpx::NSCommandFailed(kCreateImageFailedText, error));
        return wrapped;
    }
    // The image carries the scale it was rendered at, so its size in points matches the request.
    saveImageToAlbumResponder(std::make_shared<const ui::Image>(rendered, scale), wrapped);
    return wrapped;
}

void SaveImageCommand::saveImageToAlbumResponder(const ui::ImagePtr& image,
                                                 std::shared_ptr<KPXCommandResponder> responder) {
    // The completion holds the responder until the album has answered.
    ui::imageWriteToSavedPhotosAlbum(image, [image, responder = std::move(responder)](const std::string&,
                                                                                       ns::ErrorPtr error) {
        imageDidFinishSavingWithErrorContextInfo(image, error, responder);
    });
}

void SaveImageCommand::imageDidFinishSavingWithErrorContextInfo(const ui::ImagePtr&, const ns::ErrorPtr& error,
                                                                const std::shared_ptr<KPXCommandResponder>& responder) {
    if (!responder) return;
    // A null error means the album took the picture; the result itself carries no value.
    if (error)
        responder->fault(kpx::NSCommandFailed(kFailedText, error));
    else
        responder->result(ns::Variant());
}
