/*
 * Decides at each hit test whether the coming touch is held back.
 */
#include "app/Classes/view/nav/layers/layers_panel_table_view.h"

#include "platform/uikit/slider.h"

ui::ViewPtr LayersPanelTableView::hitTest(cg::Point point, ui::Event* event) {
    // Starts afresh, so an earlier slider touch has no lasting effect.
    delaysTouches_ = true;
    ui::ViewPtr hit = ui::TableView::hitTest(point, event);
    // Climbs from the hit view because it may lie inside the slider.
    for (ui::ViewPtr view = hit; view && view.get() != this; view = view->superview()) {
        if (dynamic_cast<ui::Slider*>(view.get())) {
            delaysTouches_ = false;
            break;
        }
    }
    return hit;
}
