/*
 * Climbs from each touch's view through its superviews until it meets the wanted view; a null view
 * gives an empty set.
 */
#include "app/Classes/view/components/event_extensions.h"

ui::TouchSet touchesForViewTree(const ui::Event& event, const ui::View* view) {
    ui::TouchSet found;
    if (!view) return found;
    for (const ui::TouchPtr& touch : event.allTouches()) {
        for (ui::ViewPtr v = touch->view(); v; v = v->superview()) {
            if (v.get() == view) {
                found.push_back(touch);
                break;
            }
        }
    }
    return found;
}
