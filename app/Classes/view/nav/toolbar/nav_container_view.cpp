/*
 * Turns a hit on the container itself into null; hits on subviews stand.
 */
#include "app/Classes/view/nav/toolbar/nav_container_view.h"

ui::ViewPtr NavContainerView::hitTest(cg::Point point, ui::Event* event) {
    auto hit = ui::View::hitTest(point, event);
    return hit.get() == this ? nullptr : hit;
}
