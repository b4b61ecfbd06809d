/*
 * Calls didEndDisplayingCell whenever a move leaves the cell with no superview.
 */
#include "app/Classes/view/nav/layers/layers_panel_cell.h"

void LayersPanelCell::didMoveToSuperview() {
    ui::TableViewCell::didMoveToSuperview();
    if (!superview()) didEndDisplayingCell();
}
