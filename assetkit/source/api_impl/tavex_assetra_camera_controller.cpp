/*
 * Sets up the platform picker as a camera, keeps its delegate alive, and takes orientation answers
 * from the session.
 */
#include "assetkit/source/api_impl/tavex_assetra_camera_controller.h"

#include "assetkit/source/core/session.h"

std::shared_ptr<TavexAssetraCameraController> TavexAssetraCameraController::init() {
    if (!isSourceTypeAvailable(ui::ImagePickerControllerSourceType::Camera)) return nullptr;
    auto camera = std::make_shared<TavexAssetraCameraController>();
    camera->setSourceType(ui::ImagePickerControllerSourceType::Camera);
    camera->setAllowsEditing(false);
    camera->setShowsCameraControls(true);
    // The picker refers to its delegate weakly, so this member must hold the owning reference or
    // the callbacks would have no receiver.
    camera->ownedDelegate_ = std::make_shared<AssetraMuiCameraDelegate>();
    camera->setDelegate(camera->ownedDelegate_);
    return camera;
}

TavexAssetraCameraController::~TavexAssetraCameraController() {
    options_.reset();
    setDelegate({});
    ownedDelegate_.reset();
}

unsigned TavexAssetraCameraController::supportedInterfaceOrientations() const {
    // The session is asked on every call, so a change of the allowed orientations also reaches a
    // camera that already exists.
    return assetra::mui::Session::Acquire().SupportedInterfaceOrientations();
}

bool TavexAssetraCameraController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation o) const {
    return assetra::mui::Session::Acquire().ShouldAutorotateToInterfaceOrientation(static_cast<int>(o));
}

TavexAssetraCameraPtr TavexAssetraCameraCreate() { return TavexAssetraCameraController::init(); }
