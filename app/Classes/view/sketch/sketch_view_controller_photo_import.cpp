// A picture for the open page's photo layer, picked from the file import menu. It goes over the part of the
// drawing that was visible when the menu opened, however the view moved while the user was choosing.

#include "app/Classes/control/commands/photo_layer_commands.h"
#include "app/Classes/model/model.h"
#include "app/Classes/view/organizer_data_mediator.h"
#include "app/Classes/view/sketch/sketch_view_controller.h"
#include "framework/Classes/services/kpx_localize_z_string.h"

namespace {

constexpr const char* kFileImportMenuTitle = "$$$/SketchViewController/FileImportMenuTitle=Select photo";

bool photoLayerHasPicture() {
    auto model = Model::instance();
    auto state = model ? model->sketchEditingState() : nullptr;
    auto page = state ? state->page() : nullptr;
    auto contents = page ? page->contents() : nullptr;
    if (!contents || !contents->artwork()) return false;
    auto* photo = contents->artwork()->layers().image();
    return photo && photo->hasLayerImage();
}

}  // namespace

void SketchViewController::chooseImageFromFilePicker() {
    if (!drawingView_) return;
    imageTargetFrame_ = cg::apply(drawingView_->viewToTargetTransform(), drawingView_->bounds());
    imageTargetTransform_ = cg::invert(drawingView_->worldFromViewTransform(drawingView_->targetToViewTransform()));
    auto self = selfPtr();
    KPXFileImportMenu::prepareMenuFor(self, std::weak_ptr<KPXFileImportMenuDelegate>(self), false, {}, std::string());
    KPXFileImportMenu::setTitle(kpx::LocalizeZString(kFileImportMenuTitle));
    KPXFileImportMenu::showFileImportMenu(false);
}

cg::Rect SketchViewController::photoImportAnchor() {
    auto model = Model::instance();
    const bool right = model && model->appData() && model->appData()->toolbarPosition() == 1;
    const int o = currentInterfaceOrientation();
    const bool portrait = o == 1 || o == 2;
    const bool picture = photoLayerHasPicture();
    static const cg::Point origins[2][2][2] = {
        // left: landscape {no, yes}, portrait {no, yes}
        {{{169, 672}, {359, 610}}, {{169, 800}, {359, 740}}},
        // right
        {{{692, 671}, {882, 612}}, {{436, 800}, {625, 740}}},
    };
    const cg::Point origin = origins[right ? 1 : 0][portrait ? 1 : 0][picture ? 1 : 0];
    return cg::Rect(origin.x, origin.y, 40, 40);
}

void SketchViewController::fileImportMenuDidSelectAssets(const std::vector<KPXFileImportMenuAsset>& assets) {
    if (assets.empty()) return;
    // Upright, a downloaded file decoded no larger than the photo layer takes, its source counted.
    auto picture = OrganizerDataMediator::pictureOfAsset(assets.front());
    if (!picture) return;
    SetImageForImageLayerCommand::performWithImageAndDestinationWithTransformAsync(picture, imageTargetFrame_,
                                                                                 imageTargetTransform_, true);
}

void SketchViewController::fileImportMenuDidCancelFileImport() {
    if (isViewLoaded() && navMainView_) navMainView_->showLayersAnimated(false, true);
}
