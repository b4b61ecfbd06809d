#pragma once
// The camera source as the host sees it: options, the screen's protocol and its factory. The screen has no
// delegate: whoever presents it dismisses it from the completion handler.

#include <memory>

#include "assetkit/source/core/tavex_assetra_stored_options.h"
#include "platform/uikit/view_controller.h"

class TavexAssetraCameraOptions : public TavexAssetraStoredOptions {
public:
    // Writes a new photo to the saved-photos album before it is delivered.
    bool save_to_camera_roll = false;
};

using TavexAssetraCameraOptionsPtr = std::shared_ptr<TavexAssetraCameraOptions>;

class TavexAssetraCamera {
public:
    virtual ~TavexAssetraCamera() = default;
    virtual TavexAssetraCameraOptionsPtr options() const = 0;
    virtual void setOptions(TavexAssetraCameraOptionsPtr options) = 0;
    virtual ui::ViewControllerPtr view_controller() = 0;
};

using TavexAssetraCameraPtr = std::shared_ptr<TavexAssetraCamera>;

// A new camera screen; none when the machine has no camera.
TavexAssetraCameraPtr TavexAssetraCameraCreate();
