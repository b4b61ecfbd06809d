#pragma once
// What the camera source's picker tells: a photo taken becomes one record (saved to the album first when the
// options ask), a cancel a cancellation. It reads everything from the picker that calls it, and says nothing
// to a picker that is not the kit's camera.

#include "assetkit/source/core/tavex_assetra_options.h"
#include "platform/uikit/image_picker_controller.h"

class AssetraMuiCameraDelegate : public ui::ImagePickerControllerDelegate {
public:
    static TavexAssetraCompletionHandler CompletionHandlerFromPicker(ui::ImagePickerController& picker);

    void imagePickerControllerDidFinishPickingMediaWithInfo(ui::ImagePickerController& picker,
                                                            const ui::ImagePickerMediaInfo& info) override;
    void imagePickerControllerDidCancel(ui::ImagePickerController& picker) override;
};
