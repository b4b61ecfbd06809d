// The layers panel header's one link to the layer operations menu: these four are everything the header
// asks of it.
#include "app/Classes/view/nav/layers/layer_operations_menu_view_controller.h"
#include "app/Classes/view/nav/layers/layers_panel_table_header.h"

void LayersPanelTableHeader::makeLayerOperationsMenu() {
    layerOperationsMenu_ = LayerOperationsMenuViewController::makeWithLayersPanel(layersPanel());
}

bool LayersPanelTableHeader::layerOperationsMenuIsShowing() const {
    return layerOperationsMenu_ && layerOperationsMenu_->isPopoverShowing();
}

void LayersPanelTableHeader::showLayerOperationsMenu(const cg::Rect& rect, bool animated) {
    if (layerOperationsMenu_) layerOperationsMenu_->showLayerOperationsMenuAnimated(rect, animated);
}

void LayersPanelTableHeader::dismissLayerOperationsMenu(bool animated) {
    if (layerOperationsMenu_) layerOperationsMenu_->dismissLayerOperationsMenuAnimated(animated);
}
