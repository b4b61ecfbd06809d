/*
 * Styles and fills the parts that layer cells have in common, as free functions that keep no state
 * of their own. The caller hands in the slider, button, cell or thumbnail to change. The view
 * transform comes from the open page's edit state, and a visibility change goes out as a command.
 */
#include "app/Classes/view/nav/layers/layer_cell_parts.h"

#include "app/Classes/control/commands/layer_commands.h"
#include "app/Classes/model/page_edit_state.h"
#include "app/Classes/view/nav/layers/layers_panel.h"
#include "app/Classes/view/nav/layers/layers_panel_page.h"
#include "framework/Classes/uikit/kpx_autorotate_navigation_controller.h"
#include "platform/uikit/image.h"
#include "xplat/libs/sketch/v1/src/view/platform/ios_sketch_graphic_view.h"

namespace layer_cell_parts {

void styleOpacitySlider(KPXSlider& slider) {
    const ui::ImagePtr empty = ui::Image::imageNamed("layers_track_empty.png");
    slider.setMinimumTrackImage(empty, ui::ControlStateNormal);
    slider.setMaximumTrackImage(empty, ui::ControlStateNormal);
    slider.setThumbImage(ui::Image::imageNamed("layers_opacity_handle.png"), ui::ControlStateNormal);
    slider.setThumbInsets({layers_panel::isPad() ? -8.0 : -3.0, 0, 0, 0});
}

void keepSelectedImageWhenHighlighted(ui::Button& button) {
    // The selected image is copied from the button now, so it has to be set before this call.
    button.setImage(button.imageForState(ui::ControlStateSelected),
                    ui::ControlStateSelected | ui::ControlStateHighlighted);
}

void setRowBackground(ui::TableViewCell& cell, bool expanded) {
    // The background view is made once for a cell and only recoloured afterwards.
    if (!cell.backgroundView()) cell.setBackgroundView(ui::View::make(cell.bounds()));
    cell.backgroundView()->setBackgroundColor(expanded ? LayersPanel::activeLayerBackgroundColor()
                                                       : LayersPanel::inactiveLayerBackgroundColor());
}

void updateThumbnailTransform(IOSBasicGraphicView& thumbnail, const LayersPanel* panel) {
    auto state = layers_panel::editState();
    if (!state) return;
    // No panel, or an extent of 0, counts as 1 to avoid dividing by zero. A thumbnail 60 wide with
    // an extent of 300 gives a scale of 0.2.
    const float extent = panel && panel->thumbnailExtent() != 0 ? panel->thumbnailExtent() : 1;
    const cg::Float s = thumbnail.bounds().size.width / extent;
    // The negated angle undoes the turn at which the thumbnail itself stands in the world.
    const cg::AffineTransform upright =
        cg::concat(cg::AffineTransform::makeScale(s, s), cg::AffineTransform::makeRotation(-angleOfViewInWorld(&thumbnail)));
    thumbnail.setTargetToViewTransform(thumbnail.viewFromCenteredTransform(cg::concat(state->viewTransform(), upright)));
}

void showThumbnail(const std::shared_ptr<IOSBasicGraphicView>& thumbnail, const ui::ViewPtr& container,
                   const ui::ViewPtr& checker) {
    if (!thumbnail || !container) return;
    if (checker && checker->superview() == container) container->insertSubviewAboveSubview(thumbnail, checker.get());
    else container->addSubview(thumbnail);
}

void hideThumbnail(const std::shared_ptr<IOSBasicGraphicView>& thumbnail, const ui::ViewPtr& container) {
    // Another container may have taken the thumbnail since; it must not be pulled out of there.
    if (thumbnail && container && thumbnail->superview() == container) thumbnail->removeFromSuperview();
}

void toggleVisibility(int index, bool shownAsVisible) {
    if (shownAsVisible) HideLayerCommand::performWithIndex(index);
    else ShowLayerCommand::performWithIndex(index);
}

}  // namespace layer_cell_parts
