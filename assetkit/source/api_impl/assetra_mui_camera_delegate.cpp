/*
 * Turns the picker's two callbacks into calls of the completion handler kept in the camera's
 * options. Each callback looks the handler up first and does nothing without one. A finished pick
 * then goes from media info to a record, an optional save to the album, and delivery.
 */
#include "assetkit/source/api_impl/assetra_mui_camera_delegate.h"

#include "assetkit/source/api_impl/tavex_assetra_camera_controller.h"
#include "assetkit/source/core/session.h"
#include "assetkit/source/core/tavex_assetra_mui_asset_instance.h"
#include "platform/uikit/photo_library.h"

using assetra::mui::Session;

TavexAssetraCompletionHandler AssetraMuiCameraDelegate::CompletionHandlerFromPicker(ui::ImagePickerController& picker) {
    // The cast gives null for a picker of another class, and the empty handler returned then is
    // what both callbacks test for.
    auto* camera = dynamic_cast<TavexAssetraCameraController*>(&picker);
    if (!camera || !camera->options()) return {};
    return camera->options()->completion_handler();
}

void AssetraMuiCameraDelegate::imagePickerControllerDidFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                                                                const ui::ImagePickerMediaInfo& info) {
    try {
        const TavexAssetraCompletionHandler handler = CompletionHandlerFromPicker(picker);
        if (!handler) return;
        // An edited picture wins over the original, and the reference URL is read only when there
        // is neither.
        const ui::ImagePtr image = info.editedImage ? info.editedImage : info.originalImage;
        std::string referenceURL;
        TavexAssetraAssetPtr record;
        if (image) {
            record = TavexAssetraMUIAssetInstance::assetWithImage(image);
        } else {
            referenceURL = info.referenceURL;
            if (!referenceURL.empty()) record = TavexAssetraMUIAssetInstance::assetWithURL(referenceURL);
        }
        auto* camera = dynamic_cast<TavexAssetraCameraController*>(&picker);
        if (camera && camera->options() && camera->options()->save_to_camera_roll && image && referenceURL.empty())
            ui::imageWriteToSavedPhotosAlbum(image, nullptr);
        // With no image and no URL there is no record, and the empty optional reaches the handler
        // as a cancelled result rather than as a success with nothing in it.
        if (record)
            Session::InvokeCompletionHandler(handler, record);
        else
            Session::InvokeCompletionHandler(handler, std::optional<TavexAssetraAssetArray>());
    } catch (...) {
        // A broken record or handler must not take the picker down with it.
    }
}

void AssetraMuiCameraDelegate::imagePickerControllerDidCancel(ui::ImagePickerController& picker) {
    try {
        if (const TavexAssetraCompletionHandler handler = CompletionHandlerFromPicker(picker))
            Session::InvokeCompletionHandlerWithCancel(handler);
    } catch (...) {
        // As above: the picker outlives whatever the handler threw.
    }
}
