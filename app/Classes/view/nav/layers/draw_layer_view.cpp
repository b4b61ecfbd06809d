/*
 * Shows one drawing layer as a row of the layers panel and turns touches on the row into commands
 * on that layer. The row data supplies the layer, its thumbnail view and the expanded flag.
 * updateFromModel copies the layer's values into the controls, while the handlers go the other
 * way, looking up the layer's index and running a command with it. The thumbnail comes from the
 * row data, so it is put into the cell when the row appears and taken out when it goes.
 * layoutSubviews picks the visible controls from the editing flag and the panel's mode.
 */
#include "app/Classes/view/nav/layers/draw_layer_view.h"

#include <sstream>

#include "app/Classes/control/commands/layer_commands.h"
#include "app/Classes/control/commands/merge_layers_commands.h"
#include "app/Classes/view/components/button_extensions.h"
#include "app/Classes/view/nav/layers/layer_cell_parts.h"
#include "app/Classes/view/nav/layers/layers_panel.h"
#include "app/Classes/view/nav/layers/layers_panel_page.h"
#include "app/Classes/view/nav/layers/layers_panel_row_data.h"
#include "framework/Classes/services/kpx_localize_z_string.h"
#include "xplat/libs/sketch/v1/src/view/platform/ios_sketch_graphic_view.h"

namespace {

// Changes only the horizontal position and keeps the rest of the frame. A null view is skipped, so
// an outlet can be passed unchecked.
void setX(const ui::ViewPtr& view, cg::Float x) {
    if (!view) return;
    cg::Rect f = view->frame();
    f.origin.x = x;
    view->setFrame(f);
}

}  // namespace

DrawLayerView::DrawLayerView(const cg::Rect& frame) : LayersPanelCell(ui::TableViewCellStyle::Default, kInterfaceFile) {
    setFrame(frame);
}

// Sets up what does not depend on a layer. It needs the outlets connected, which is why this is
// not done in the constructor.
void DrawLayerView::awakeFromNib() {
    const std::string cancel = kpx::LocalizeZString("$$$/DrawLayerView/Cancel=Cancel");
    if (o_.buttonCancel) o_.buttonCancel->setTitle(cancel, ui::ControlStateNormal);
    if (o_.buttonCancelMerge) o_.buttonCancelMerge->setTitle(cancel, ui::ControlStateNormal);
    if (o_.buttonDelete)
        o_.buttonDelete->setTitle(kpx::LocalizeZString("$$$/DrawLayerView/Delete=Delete"), ui::ControlStateNormal);
    if (o_.buttonMerge)
        o_.buttonMerge->setTitle(kpx::LocalizeZString("$$$/DrawLayerView/MergeConfirm=Confirm"), ui::ControlStateNormal);
    if (o_.layerTitle) o_.layerTitle->setText(kpx::LocalizeZString("$$$/DrawLayerView/DrawLayer=Draw layer"));
    // The main items are moved to x -37 outside editing, so clipping keeps the part beyond the
    // row's left edge from being drawn.
    setClipsToBounds(true);
    if (o_.buttonVisible) layer_cell_parts::keepSelectedImageWhenHighlighted(*o_.buttonVisible);
    if (o_.opacitySlider) layer_cell_parts::styleOpacitySlider(*o_.opacitySlider);
    for (const auto& button : {o_.buttonCancel, o_.buttonDelete})
        if (button) makeBackgoundStretchableWithCapSize(*button, {2, 2});
}

std::string DrawLayerView::description() const {
    std::ostringstream text;
    text << "DrawLayerView: " << reinterpret_cast<std::uintptr_t>(this)
         << " rowData=" << reinterpret_cast<std::uintptr_t>(rowData_.get());
    return text.str();
}

// Looks the index up on each call, since a layer's place can change while its row is on screen. It
// gives -1 without row data or an open page, and the handlers then do nothing.
int DrawLayerView::layerIndex() const {
    if (!rowData_ || !layers_panel::pageLayers()) return -1;
    return layers_panel::indexOfLayer(rowData_->layer());
}

// Without row data, an open page or a layer it returns early and leaves the controls as they were.
void DrawLayerView::updateFromModel() {
    if (!rowData_ || !layers_panel::pageLayers()) return;
    artwork::Layer* layer = rowData_->layer();
    if (!layer) return;
    updateViewTransform();
    if (o_.buttonVisible) {
        o_.buttonVisible->setEnabled(true);
        o_.buttonVisible->setSelected(layer->visible());
    }
    if (o_.checkerView) o_.checkerView->setHidden(!rowData_->expanded());
    if (o_.opacitySlider) o_.opacitySlider->setValue(layer->opacity());
    layer_cell_parts::setRowBackground(*this, rowData_->expanded());
}

void DrawLayerView::willDisplayCell() {
    if (rowData_) layer_cell_parts::showThumbnail(rowData_->thumbnailView(), o_.mainItemsContainer, o_.checkerView);
}

void DrawLayerView::didEndDisplayingCell() {
    // The thumbnail is reached through the row data, so it has to be taken out before the data is
    // dropped. From then on layerIndex gives -1 and a late touch has no effect.
    if (rowData_) layer_cell_parts::hideThumbnail(rowData_->thumbnailView(), o_.mainItemsContainer);
    rowData_.reset();
}

void DrawLayerView::updateViewTransform() {
    if (!rowData_ || !rowData_->layer() || !layers_panel::pageLayers()) return;
    if (auto thumbnail = rowData_->thumbnailView())
        layer_cell_parts::updateThumbnailTransform(*thumbnail, layersPanel().get());
}

void DrawLayerView::layoutSubviews() {
    LayersPanelCell::layoutSubviews();
    const bool editing = isEditing();
    const bool pad = layers_panel::isPad();
    setX(o_.mainItemsContainer, editing ? 0 : -37);
    // Outside editing the button's right edge is kept at x 37 whatever its width: a button 30 wide
    // starts at 7.
    if (o_.buttonVisible) setX(o_.buttonVisible, editing ? 0 : 37 - o_.buttonVisible->frame().size.width);
    if (o_.layerTitle) {
        const bool expanded = rowData_ && rowData_->expanded();
        cg::Rect f = o_.layerTitle->frame();
        f.origin.y = expanded ? (pad ? 13 : 8) : (pad ? 10 : 6);
        o_.layerTitle->setFrame(f);
    }
    if (o_.optionItemsContainer) o_.optionItemsContainer->setHidden(!editing);
    auto panel = layersPanel();
    // A cell without a panel counts as being in normal mode, which hides both the delete and the
    // merge controls.
    const int mode = panel ? panel->layerMode() : LayersPanel::kLayerModeNormal;
    if (o_.deleteItemsContainer) o_.deleteItemsContainer->setHidden(mode != LayersPanel::kLayerModeDelete);
    if (o_.mergeItemsContainer) o_.mergeItemsContainer->setHidden(mode != LayersPanel::kLayerModeMerge);
}

// --- Actions --------------------------------------------------------------------------------------------

void DrawLayerView::touchUpInRow() {
    const int index = layerIndex();
    if (index >= 0) SetActiveLayerCommand::performWithIndex(index);
}

void DrawLayerView::touchUpInHideShowButton() {
    const int index = layerIndex();
    // The button's selected state mirrors the layer's visibility, as set in updateFromModel, so it
    // tells the toggle which way to go.
    if (index >= 0 && o_.buttonVisible) layer_cell_parts::toggleVisibility(index, o_.buttonVisible->isSelected());
}

void DrawLayerView::valueChangedInOpacitySlider() {
    const int index = layerIndex();
    if (index >= 0 && o_.opacitySlider) SetLayerOpacityCommand::performWithIndexAndOpacity(index, o_.opacitySlider->value());
}

void DrawLayerView::buttonCancelClick() {
    if (auto panel = layersPanel()) panel->setInDeleteModeAnimated(false, true);
}

void DrawLayerView::buttonDeleteClick() {
    // The index is taken before delete mode ends, so the command does not depend on what leaving
    // the mode does to this row.
    const int index = layerIndex();
    if (index < 0) return;
    if (auto panel = layersPanel()) panel->setInDeleteModeAnimated(false, true);
    // The last drawing layer stays.
    if (layers_panel::layerCount() > 2) DeleteSketchLayerCommand::performWithIndex(index);
}

void DrawLayerView::buttonCancelMergeClick() {
    // The merge is called off before the panel leaves merge mode. No index is passed, because the
    // command does not concern this row alone.
    CancelMergeSketchLayersCommand::perform();
    if (auto panel = layersPanel()) panel->setInMergeModeAnimated(false, true);
}

void DrawLayerView::buttonMergeClick() {
    // Runs while the panel is still in merge mode, which ends only after the command returns.
    ConfirmMergeSketchLayersCommand::perform();
    if (auto panel = layersPanel()) panel->setInMergeModeAnimated(false, true);
}
