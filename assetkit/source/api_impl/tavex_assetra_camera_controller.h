#pragma once
// The camera source: the platform's image picker set to the camera, with the kit's orientation rules and a
// delegate of its own that turns the picture taken into a record for the options' completion handler.

#include <memory>

#include "assetkit/source/api_impl/assetra_mui_camera_delegate.h"
#include "assetkit/source/api_impl/tavex_assetra_camera.h"
#include "platform/uikit/image_picker_controller.h"

class TavexAssetraCameraController : public ui::ImagePickerController, public TavexAssetraCamera {
public:
    // None when the platform has no camera.
    static std::shared_ptr<TavexAssetraCameraController> init();
    TavexAssetraCameraController() = default;
    ~TavexAssetraCameraController() override;

    TavexAssetraCameraOptionsPtr options() const override { return options_; }
    void setOptions(TavexAssetraCameraOptionsPtr options) override { options_ = std::move(options); }
    ui::ViewControllerPtr view_controller() override { return std::static_pointer_cast<ui::ViewController>(shared_from_this()); }
    const std::shared_ptr<AssetraMuiCameraDelegate>& owned_delegate() const { return ownedDelegate_; }

    bool shouldAutorotate() const { return true; }
    unsigned supportedInterfaceOrientations() const override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const override;

private:
    TavexAssetraCameraOptionsPtr options_;
    std::shared_ptr<AssetraMuiCameraDelegate> ownedDelegate_;
};
