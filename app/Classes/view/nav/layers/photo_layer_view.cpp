/*
 * Shows the photo layer's row and turns its controls into commands. The cell is given its row and
 * panel first, then updateFromModel copies the layer's state into the controls, while
 * layoutSubviews places them for the editing and delete modes. The handlers don't change the layer
 * themselves: they pass an index or a value to a command. The thumbnail belongs to the row and is
 * borrowed while the cell is on display; when display ends the row is let go, so a reused cell
 * needs setRowData again.
 */
#include "app/Classes/view/nav/layers/photo_layer_view.h"

#include "app/Classes/control/commands/layer_commands.h"
#include "app/Classes/control/commands/photo_layer_commands.h"
#include "app/Classes/view/components/button_extensions.h"
#include "app/Classes/view/nav/layers/layer_cell_parts.h"
#include "app/Classes/view/nav/layers/layers_panel.h"
#include "app/Classes/view/nav/layers/layers_panel_page.h"
#include "app/Classes/view/nav/layers/layers_panel_row_data.h"
#include "framework/Classes/services/kpx_localize_z_string.h"
#include "xplat/libs/sketch/v1/src/view/platform/ios_sketch_graphic_view.h"

namespace {

void setX(const ui::ViewPtr& view, cg::Float x) {
    if (!view) return;
    cg::Rect f = view->frame();
    f.origin.x = x;
    view->setFrame(f);
}

cg::Float widthOf(const ui::ViewPtr& view) { return view ? view->frame().size.width : 0; }

}  // namespace

PhotoLayerView::PhotoLayerView(const cg::Rect& frame)
    : LayersPanelCell(ui::TableViewCellStyle::Default, kInterfaceFile) {
    setFrame(frame);
}

void PhotoLayerView::awakeFromNib() {
    // The outlets have to be set before this runs, since a missing one is skipped and its text or
    // style is not applied later here.
    if (o_.selectPhotoLabel) o_.selectPhotoLabel->setText(kpx::LocalizeZString("$$$/PhotoLayerView/SelectPhoto=Select photo"));
    if (o_.photoLayerLabel) o_.photoLayerLabel->setText(kpx::LocalizeZString("$$$/PhotoLayerView/PhotoLayer=Photo layer"));
    if (o_.buttonCancel)
        o_.buttonCancel->setTitle(kpx::LocalizeZString("$$$/PhotoLayerView/Cancel=Cancel"), ui::ControlStateNormal);
    if (o_.buttonDelete)
        o_.buttonDelete->setTitle(kpx::LocalizeZString("$$$/PhotoLayerView/Delete=Delete"), ui::ControlStateNormal);
    setClipsToBounds(true);
    if (o_.buttonVisibleSet) {
        layer_cell_parts::keepSelectedImageWhenHighlighted(*o_.buttonVisibleSet);
        // A disabled button that is also highlighted is a state of its own, so it is given the
        // disabled image explicitly to look the same while pressed.
        o_.buttonVisibleSet->setImage(o_.buttonVisibleSet->imageForState(ui::ControlStateDisabled),
                                      ui::ControlStateDisabled | ui::ControlStateHighlighted);
    }
    if (o_.opacitySlider) layer_cell_parts::styleOpacitySlider(*o_.opacitySlider);
    for (const auto& button : {o_.buttonCamera, o_.buttonDelete, o_.buttonCancel})
        if (button) makeBackgoundStretchableWithCapSize(*button, {3, 3});
}

// Guards the handlers and updates that read the layer, which may have gone while the cell still
// shows its row.
bool PhotoLayerView::canAct() const { return rowData_ && rowData_->layer() && layers_panel::pageLayers(); }

void PhotoLayerView::updateFromModel() {
    if (!canAct()) return;
    artwork::Layer* layer = rowData_->layer();
    const bool picture = rowData_->hasImage();
    const bool expanded = rowData_->expanded();
    // Exactly one of the two main views is shown, depending on whether the layer holds a picture.
    if (o_.mainViewEmpty) o_.mainViewEmpty->setHidden(picture);
    if (o_.mainViewSet) o_.mainViewSet->setHidden(!picture);
    // Selected means visible; buttonVisibleClick relies on this when it passes the button's state
    // on.
    if (o_.buttonVisibleSet) o_.buttonVisibleSet->setSelected(layer->visible());
    if (o_.checkerViewSet) o_.checkerViewSet->setHidden(!expanded);
    if (o_.buttonCamera) o_.buttonCamera->setHidden(!expanded);
    updateViewTransform();
    if (o_.opacitySlider) o_.opacitySlider->setValue(layer->opacity());
    if (o_.buttonDelete) o_.buttonDelete->setEnabled(picture);
    layer_cell_parts::setRowBackground(*this, expanded);
}

void PhotoLayerView::willDisplayCell() {
    if (rowData_) layer_cell_parts::showThumbnail(rowData_->thumbnailView(), o_.mainViewSet, o_.checkerViewSet);
}

void PhotoLayerView::didEndDisplayingCell() {
    if (rowData_) layer_cell_parts::hideThumbnail(rowData_->thumbnailView(), o_.mainViewSet);
    // Released last, because hiding the thumbnail still needs the row.
    rowData_.reset();
}

void PhotoLayerView::updateViewTransform() {
    if (!canAct()) return;
    if (auto thumbnail = rowData_->thumbnailView())
        layer_cell_parts::updateThumbnailTransform(*thumbnail, layersPanel().get());
}

void PhotoLayerView::layoutSubviews() {
    LayersPanelCell::layoutSubviews();
    const bool editing = isEditing();
    // The margin of the visibility buttons.
    const cg::Float m = layers_panel::isPad() ? 20 : 15;
    auto panel = layersPanel();
    const bool deleting = panel && panel->inDeleteMode();
    // Outside editing the main views start 37 points to the left; in editing they start at 0.
    setX(o_.mainViewEmpty, editing ? 0 : -37);
    setX(o_.buttonVisibleEmpty, editing ? m : 37 - widthOf(o_.buttonVisibleEmpty));
    if (o_.mainViewSet) {
        cg::Rect f = o_.mainViewSet->frame();
        f.origin.x = editing ? 0 : -37;
        // The width follows the panel's; without a panel the present width is kept.
        if (panel) f.size.width = panel->frame().size.width;
        o_.mainViewSet->setFrame(f);
    }
    // Outside editing the button's right edge ends one margin short of 37. On the phone a button
    // 20 wide gets x = 37 - 15 - 20 = 2 and ends at 22.
    setX(o_.buttonVisibleSet, editing ? 0 : 37 - m - widthOf(o_.buttonVisibleSet));
    // The options and the Delete and Cancel items take turns: delete mode shows one set and hides
    // the other.
    if (o_.optionsView) o_.optionsView->setHidden(deleting);
    if (o_.deleteItemsContainer) o_.deleteItemsContainer->setHidden(!deleting);
    // The camera button needs an expanded row outside delete mode. Layout can run when no row is
    // set, hence the test of rowData_.
    if (o_.buttonCamera) o_.buttonCamera->setHidden(deleting || !(rowData_ && rowData_->expanded()));
}

// --- Actions --------------------------------------------------------------------------------------------

void PhotoLayerView::touchUpInRow() {
    if (!canAct()) return;
    // The photo layer is child 0, so the index needs no lookup.
    SetActiveLayerCommand::performWithIndex(0);
    // An empty photo layer has nothing to show yet, so the tap goes on to choosing an image.
    if (!rowData_->hasImage())
        if (auto panel = layersPanel())
            if (auto delegate = panel->layersDelegate()) delegate->handleChooseImageFromFilePickerAction();
}

void PhotoLayerView::buttonVisibleClick() {
    if (!canAct() || !o_.buttonVisibleSet) return;
    // Passes the state the button shows, which updateFromModel took from the layer.
    layer_cell_parts::toggleVisibility(layers_panel::indexOfLayer(rowData_->layer()), o_.buttonVisibleSet->isSelected());
}

void PhotoLayerView::valueChangedInOpacitySlider() {
    if (!canAct() || !o_.opacitySlider) return;
    // The index is looked up for each change of value, as the row keeps none.
    SetLayerOpacityCommand::performWithIndexAndOpacity(layers_panel::indexOfLayer(rowData_->layer()),
                                                       o_.opacitySlider->value());
}

void PhotoLayerView::buttonCameraClick() {
    if (auto panel = layersPanel())
        if (auto delegate = panel->layersDelegate()) delegate->handleChooseImageFromFilePickerAction();
}

void PhotoLayerView::buttonDeleteClick() {
    auto panel = layersPanel();
    if (panel) {
        // The delay is set before delete mode ends and before the picture is cleared, so it is
        // already in force for both steps.
        panel->setDelayClosing(true);
        panel->setInDeleteModeAnimated(false, true);
    }
    // Runs without a panel too; it clears the picture and takes no index.
    ClearImageForImageLayerCommand::perform();
}

void PhotoLayerView::buttonCancelClick() {
    // Leaves delete mode and sends no command, so the picture stays.
    if (auto panel = layersPanel()) panel->setInDeleteModeAnimated(false, true);
}
