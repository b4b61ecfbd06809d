#pragma once
// Renders the open page and writes the picture to the device's saved-photos album, reporting the
// outcome to a responder once the album has the picture.

#include <memory>

#include "app/Classes/control/commands/any_command.h"
#include "framework/Classes/control/kpx_command_responder.h"
#include "platform/foundation/error.h"
#include "platform/uikit/image.h"

class SaveImageCommand : public AnyCommand {
public:
    static constexpr const char* kCreateImageFailedText =
        "$$$/SaveImageHandler/CreateImageFailed=Could not create the page image";
    static constexpr const char* kFailedText = "$$$/SaveImageHandler/Failed=Could not save the page image";

    // Renders at the size in points and the scale. Returns the responder wrapped with the shared error
    // responder, which hears the outcome. With no page open it renders nothing and reports the
    // create-image fault.
    static std::shared_ptr<KPXCommandResponder> performSaveToAlbumWidthHeightScale(
        std::shared_ptr<KPXCommandResponder> responder, unsigned width, unsigned height, float scale);
    // Hands the image to the album; the completion below reports to the responder.
    static void saveImageToAlbumResponder(const ui::ImagePtr& image, std::shared_ptr<KPXCommandResponder> responder);
    // The album's completion.
    static void imageDidFinishSavingWithErrorContextInfo(const ui::ImagePtr& image, const ns::ErrorPtr& error,
                                                         const std::shared_ptr<KPXCommandResponder>& responder);
};
