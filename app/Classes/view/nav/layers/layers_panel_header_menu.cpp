// The layers panel header's one link to the layer operations menu: these four are everything the header
// asks of it. Until the menu joins, the layer operations button opens nothing.
#include "app/Classes/view/nav/layers/layers_panel_table_header.h"

void LayersPanelTableHeader::makeLayerOperationsMenu() {}

bool LayersPanelTableHeader::layerOperationsMenuIsShowing() const { return false; }

void LayersPanelTableHeader::showLayerOperationsMenu(const cg::Rect&, bool) {}

void LayersPanelTableHeader::dismissLayerOperationsMenu(bool) {}
